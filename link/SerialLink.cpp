/*
 * Maps the errno of a failed open to the user's explanatory line, tells adapter names from serial
 * device names and turns "USBn" into a 0-based device index, and implements the wake-or-limit wait
 * for links without a device. Each TLinkWaiter keeps its own wake flag under its own mutex.
 */
#include "link/SerialLink.h"

#include <cerrno>
#include <limits>

namespace tvx {

namespace {

struct TErrnoLine {
    int err;
    const char* line;
};

// Why an open failed, in the user's words. EAGAIN is EWOULDBLOCK here: the lock
// of another program that holds the device.
constexpr TErrnoLine kOpenErrorLines[] = {
    {ENOENT, "Nincs ilyen soros port"},
    {ENOTDIR, "Nincs ilyen soros port"},
    {ENAMETOOLONG, "Nincs ilyen soros port"},
    {EBUSY, "Más eszköz használja a soros portot"},
    {EWOULDBLOCK, "Más eszköz használja a soros portot"},
    {EACCES, "Az eszköz nem nyitható meg"},
    {EPERM, "Az eszköz nem nyitható meg"},
    {EROFS, "Az eszköz nem nyitható meg"},
    {EMFILE, "Az eszköz nem nyitható meg"},
    {ENFILE, "Az eszköz nem nyitható meg"},
    {ENXIO, "Nincs ilyen eszköz"},
    {ENODEV, "Nincs ilyen eszköz"},
    {ENOTTY, "Nincs soros eszköz"},
    {EISDIR, "Nincs soros eszköz"},
    {EIO, "Hibás IO eszköz"},
    {EINVAL, "Nem támogatott eszköz"},
    {EOPNOTSUPP, "Nem támogatott eszköz"},
    {ETXTBSY, "Foglalt eszköz"},
};

} // namespace

std::string SerialOpenErrorLine(int err) {
    // A linear search; the first matching entry wins, and an unlisted errno gives the empty line.
    for (const auto& e : kOpenErrorLines)
        if (e.err == err) return e.line;
    return {};
}

bool IsUsbPortName(const std::string& portName) {
    return portName.compare(0, 3, "USB") == 0;
}

std::optional<int> UsbDeviceIndex(const std::string& portName) {
    if (!IsUsbPortName(portName) || portName.size() == 3) return std::nullopt;
    long long n = 0;
    for (std::size_t i = 3; i < portName.size(); ++i) {
        const char c = portName[i];
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
        // Checked after every digit, so a long run of digits is refused before n can overflow.
        if (n > std::numeric_limits<int>::max()) return std::nullopt;
    }
    // "USB0" is refused here; "USB3" gives index 2.
    if (n < 1) return std::nullopt;
    return static_cast<int>(n - 1);
}

bool TLinkWaiter::Wait(std::chrono::steady_clock::duration limit) {
    std::unique_lock lock(mutex_);
    const bool woken = cv_.wait_for(lock, limit, [this] { return woken_; });
    // Clearing the flag uses the wake up: a Wake made while no Wait runs ends the next Wait at
    // once, and only that one.
    woken_ = false;
    return woken;
}

void TLinkWaiter::Wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    cv_.notify_all();
}

} // namespace tvx
