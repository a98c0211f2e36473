#pragma once
// One serial line as the port thread sees it. The platform backends (a termios
// device, an FTDI adapter through libftdi, later a simulator) sit behind this
// interface; which ones are built is decided by the build, not in the code.
#include "protocol/Bytes.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tvx {

// Line settings in the converter's own terms. Parity: 0 none, 1 odd, 2 even,
// 3 mark, 4 space. Stop bits: 0 one, 1 one and a half, 2 two.
struct TLineSettings {
    std::uint32_t baud = 19200;
    std::uint8_t dataBits = 8;
    std::uint8_t parity = 0;
    std::uint8_t stopBits = 0;

    bool operator==(const TLineSettings&) const = default;
};

// Milliseconds. A backend that only reads the bytes already waiting has no use
// for the read values except as a bound on how long a read may block.
struct TLinkTimeouts {
    std::uint32_t readInterval = 15;
    std::uint32_t readTotalMultiplier = 1;
    std::uint32_t readTotalConstant = 150;
    std::uint32_t writeTotalMultiplier = 1;
    std::uint32_t writeTotalConstant = 150;

    bool operator==(const TLinkTimeouts&) const = default;
};

// Driver queue sizes in KiB; a backend applies them where its platform allows.
struct TLinkQueueSizes {
    std::uint32_t inputKiB = 32;
    std::uint32_t outputKiB = 8;
};

enum class TLinkKind { Serial, Usb };

struct TLinkOpenResult {
    bool ok = false;
    int osError = 0;  // errno for a serial device, the library status for a USB adapter
    std::string line; // explanatory line for the message dialog; empty when none fits
    // The user may not open the device: the message then also says what to do.
    bool accessDenied = false;
};

class ISerialLink {
public:
    virtual ~ISerialLink() = default;
    virtual TLinkKind Kind() const = 0;
    virtual TLinkOpenResult Open(const TLineSettings& settings, const TLinkTimeouts& timeouts,
                                 const TLinkQueueSizes& queues) = 0;
    // True when the link is closed afterwards.
    virtual bool Close() = 0;
    virtual bool IsOpen() const = 0;
    // Replaces `out` with the bytes waiting now (possibly none) without waiting
    // for more; false when the read failed.
    virtual bool ReadWaiting(TBytes& out) = 0;
    // Blocks until bytes are waiting, `limit` has passed, or the wait is woken
    // (WakeWaiter, or Close from another thread); true when bytes are waiting.
    // A closed link returns false at once. The port thread calls this without
    // its link lock, so it must be safe against Write, WakeWaiter and Close on
    // the main thread, and Close must not return while a wait still uses the device.
    virtual bool WaitForData(std::chrono::milliseconds limit) = 0;
    // Ends the wait in progress, or the next one when none is in progress.
    virtual void WakeWaiter() = 0;
    // Writes all bytes within the write timeout; false on failure or timeout.
    virtual bool Write(const std::uint8_t* bytes, std::size_t count) = 0;
    // The settings the device reports as applied; nothing when closed or unknown.
    virtual std::optional<TLineSettings> AppliedSettings() const = 0;
    // True once the device has gone away (an adapter pulled, the other end of a
    // pseudo-terminal closed): every later read would fail the same way. Safe to
    // ask from the port thread while the main thread writes.
    virtual bool Lost() const { return false; }
};

// A wait that only a wake or its limit ends, for links without a device to
// wait on: their owner wakes it when bytes arrive (Wake) or to end it.
class TLinkWaiter {
public:
    // True when woken (the wake is used up), false when `limit` passed first.
    bool Wait(std::chrono::steady_clock::duration limit);
    void Wake();

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool woken_ = false;
};

// "USB" followed by a decimal n >= 1 names FTDI device index n - 1; a name that
// starts with "USB" but has no valid number gives nothing (the open then fails).
bool IsUsbPortName(const std::string& portName);
std::optional<int> UsbDeviceIndex(const std::string& portName);

// The explanatory line for an errno of a failed open; empty when none fits. Every
// backend tells the user the same words, the in-process ones included.
std::string SerialOpenErrorLine(int err);

// The link of the built transports (link/LinkRegistry.h) for a port name: an
// adapter for names starting with "USB", else the platform's serial device.
std::unique_ptr<ISerialLink> CreateDefaultLink(const std::string& portName);

} // namespace tvx
