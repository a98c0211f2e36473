#pragma once
// The devices a link holds open, with their own settings, in a fixed table that a
// signal handler may read: only async-signal-safe calls are made from it.
#include <termios.h>

namespace tvx {

inline constexpr int kGuardedDevices = 8;

// Remembered at open; false when the table is full (the device is then simply
// not restored by a crash).
bool GuardDevice(int fd, const termios& own);
// Forgotten at close, before the descriptor is released.
void UnguardDevice(int fd);
// Gives every guarded device its own settings back (what the handler does).
void RestoreGuardedDevices();

} // namespace tvx
