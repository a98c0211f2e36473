#include "link/SerialLink.h"

#include <limits>

namespace tvx {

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
        if (n > std::numeric_limits<int>::max()) return std::nullopt;
    }
    if (n < 1) return std::nullopt;
    return static_cast<int>(n - 1);
}

bool TLinkWaiter::Wait(std::chrono::steady_clock::duration limit) {
    std::unique_lock lock(mutex_);
    const bool woken = cv_.wait_for(lock, limit, [this] { return woken_; });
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
