#pragma once
// A serial device through termios. "ttyS0" or "ttyUSB0" opens /dev/ plus the
// name; a name with a '/' is taken as a path (so a pseudo-terminal works too).
#include "link/SerialLink.h"

#include <atomic>
#include <mutex>
#include <string>
#include <termios.h>
#include <vector>

namespace tvx {

// The tty devices under `sysClassTty` that have real hardware behind them: a
// `device` link, and for the 8250-style ttyS ports a serial type other than
// unknown (0), because the kernel lists every possible ttyS port in sysfs.
std::vector<std::string> SystemSerialDevices(const std::string& sysClassTty = "/sys/class/tty");
// A failed open as the link reports it for an errno: the error, its line, and
// whether it was for lack of permission (EACCES, EPERM).
TLinkOpenResult SerialOpenFailure(int err);
std::string SerialDevicePath(const std::string& portName);
// Baud rate as a termios speed; false for a rate the platform has no speed for.
bool BaudToSpeed(std::uint32_t baud, speed_t& speed);
std::optional<std::uint32_t> SpeedToBaud(speed_t speed);
// The device's own settings turned raw with the requested framing; false for a
// framing or rate the platform cannot express. Some drivers (ptys among them)
// then keep only part of it: AppliedSettings tells what the device took.
bool MakeRawTermios(const termios& own, const TLineSettings& settings, termios& out);

class TPosixSerialLink final : public ISerialLink {
public:
    explicit TPosixSerialLink(std::string portName);
    ~TPosixSerialLink() override;
    TPosixSerialLink(const TPosixSerialLink&) = delete;
    TPosixSerialLink& operator=(const TPosixSerialLink&) = delete;

    TLinkKind Kind() const override { return TLinkKind::Serial; }
    TLinkOpenResult Open(const TLineSettings& settings, const TLinkTimeouts& timeouts,
                         const TLinkQueueSizes& queues) override;
    bool Close() override;
    bool IsOpen() const override { return fd_ >= 0; }
    bool ReadWaiting(TBytes& out) override;
    bool WaitForData(std::chrono::milliseconds limit) override;
    void WakeWaiter() override;
    bool Write(const std::uint8_t* bytes, std::size_t count) override;
    std::optional<TLineSettings> AppliedSettings() const override;
    bool Lost() const override { return lost_.load(); }

    const std::string& DevicePath() const { return path_; }

private:
    TLinkOpenResult Fail(int err);
    void NoteFailure(int err);

    std::string path_;
    int fd_ = -1;
    // A pipe whose byte ends a wait; it lives as long as the link, so a wake
    // never races the descriptors' close. -1 when it could not be made: the
    // wait then ends only by data, close or its limit.
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    // Held by a wait for its whole poll and by Close around releasing the
    // device, so the descriptor is never closed (and its number reused) under a poll.
    std::mutex waitMutex_;
    termios saved_{}; // the device's own settings, restored at close
    TLinkTimeouts timeouts_;
    // Set by the port thread's wait and read, read by it and by the main thread.
    std::atomic<bool> lost_{false};
};

} // namespace tvx
