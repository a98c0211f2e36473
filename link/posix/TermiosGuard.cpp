#include "link/posix/TermiosGuard.h"

#include "link/CrashRestore.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

namespace tvx {

namespace {

// A slot is taken by storing its descriptor last (after the settings), and freed
// by clearing the descriptor first, so the handler never reads half a slot.
struct TSlot {
    std::atomic<int> fd{-1};
    termios own{};
};

std::array<TSlot, kGuardedDevices>& Slots() {
    static std::array<TSlot, kGuardedDevices> slots;
    return slots;
}

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTERM, SIGINT, SIGHUP};

void OnFatalSignal(int signal) {
    RestoreGuardedDevices();
    // The handler was installed to run once: the default action follows.
    ::raise(signal);
}

} // namespace

bool GuardDevice(int fd, const termios& own) {
    static std::atomic<bool> busy{false}; // one writer at a time; opens are rare
    while (busy.exchange(true)) {
    }
    bool stored = false;
    for (TSlot& slot : Slots()) {
        if (slot.fd.load() != -1) continue;
        slot.own = own;
        slot.fd.store(fd);
        stored = true;
        break;
    }
    busy.store(false);
    return stored;
}

void UnguardDevice(int fd) {
    for (TSlot& slot : Slots()) {
        int expected = fd;
        slot.fd.compare_exchange_strong(expected, -1);
    }
}

void RestoreGuardedDevices() {
    for (TSlot& slot : Slots()) {
        const int fd = slot.fd.load();
        if (fd >= 0) ::tcsetattr(fd, TCSANOW, &slot.own);
    }
}

void InstallPortRestoreOnCrash() {
    for (const int signal : kSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0) continue;
        // A handler somebody else installed (a sanitizer, a debugger) is left alone.
        if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO) != 0) continue;
        struct sigaction action {};
        action.sa_handler = OnFatalSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace tvx
