#include "link/ftdi/FtdiLink.h"

#include <ftdi.h>
#include <libusb.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace tvx {

namespace {

constexpr int kReadChunk = 4096;

bool ToLineProperties(const TLineSettings& s, ftdi_bits_type& bits, ftdi_stopbits_type& stop,
                      ftdi_parity_type& parity) {
    switch (s.dataBits) {
    case 7:
        bits = BITS_7;
        break;
    case 8:
        bits = BITS_8;
        break;
    default:
        return false;
    }
    switch (s.stopBits) {
    case 0:
        stop = STOP_BIT_1;
        break;
    case 1:
        stop = STOP_BIT_15;
        break;
    case 2:
        stop = STOP_BIT_2;
        break;
    default:
        return false;
    }
    switch (s.parity) {
    case 0:
        parity = NONE;
        break;
    case 1:
        parity = ODD;
        break;
    case 2:
        parity = EVEN;
        break;
    case 3:
        parity = MARK;
        break;
    case 4:
        parity = SPACE;
        break;
    default:
        return false;
    }
    return true;
}

// libftdi1 opens the adapter through its node under /dev/bus/usb, which udev
// gives to root alone unless a rule says otherwise.
bool UsbNodeDenied(libusb_device* device) {
    char node[64];
    std::snprintf(node, sizeof node, "/dev/bus/usb/%03u/%03u", unsigned{libusb_get_bus_number(device)},
                  unsigned{libusb_get_device_address(device)});
    return ::access(node, R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM);
}

int ClampTimeout(std::uint32_t ms) {
    return ms > 60'000 ? 60'000 : static_cast<int>(ms);
}

} // namespace

TLinkOpenResult FtdiOpenFailure(int status, bool nodeDenied) {
    return TLinkOpenResult{
        false, status, {}, status == kFtdiNoPermission || (status == kFtdiOpenFailed && nodeDenied)};
}

TFtdiLink::TFtdiLink(int deviceIndex) : index_(deviceIndex) {}

TFtdiLink::~TFtdiLink() {
    std::lock_guard lock(mutex_);
    ReleaseLocked();
}

void TFtdiLink::ReleaseLocked() {
    pending_.clear();
    readFailed_ = false;
    lost_.store(false);
    if (!ctx_) return;
    if (open_) ftdi_usb_close(ctx_);
    ftdi_free(ctx_);
    ctx_ = nullptr;
    open_ = false;
}

// The driver's queue sizes have no counterpart here: libftdi buffers in its own chunks.
TLinkOpenResult TFtdiLink::Open(const TLineSettings& settings, const TLinkTimeouts& timeouts,
                                const TLinkQueueSizes&) {
    std::lock_guard lock(mutex_);
    if (open_) return TLinkOpenResult{true, 0, {}};
    auto fail = [this](int status) {
        ReleaseLocked();
        return TLinkOpenResult{false, status, {}};
    };
    if (index_ < 0) return fail(kFtdiNoSuchDevice);
    ftdi_bits_type bits{};
    ftdi_stopbits_type stop{};
    ftdi_parity_type parity{};
    if (!ToLineProperties(settings, bits, stop, parity)) return fail(kFtdiBadLineSettings);

    ctx_ = ftdi_new();
    if (!ctx_) return fail(kFtdiNoContext);

    // Vendor and product 0: the FTDI chips libftdi knows by default.
    ftdi_device_list* devices = nullptr;
    const int found = ftdi_usb_find_all(ctx_, &devices, 0, 0);
    if (found < 0) return fail(found);
    ftdi_device_list* d = devices;
    for (int i = 0; d && i < index_; ++i)
        d = d->next;
    int status = d ? ftdi_usb_open_dev(ctx_, d->dev) : kFtdiNoSuchDevice;
    const bool nodeDenied = status == kFtdiOpenFailed && UsbNodeDenied(d->dev);
    ftdi_list_free(&devices);
    if (status < 0) {
        ReleaseLocked();
        return FtdiOpenFailure(status, nodeDenied);
    }
    open_ = true;

    if (settings.baud > static_cast<std::uint32_t>(INT32_MAX)) return fail(kFtdiBadLineSettings);
    if ((status = ftdi_set_baudrate(ctx_, static_cast<int>(settings.baud))) < 0) return fail(status);
    if ((status = ftdi_set_line_property(ctx_, bits, stop, parity)) < 0) return fail(status);
    ctx_->usb_read_timeout = ClampTimeout(timeouts.readTotalConstant);
    ctx_->usb_write_timeout = ClampTimeout(timeouts.writeTotalConstant);
    if ((status = ftdi_set_latency_timer(ctx_, kFtdiLatencyMs)) < 0) return fail(status);
    applied_ = settings;
    return TLinkOpenResult{true, 0, {}};
}

// libftdi releases the device even when releasing the interface fails, so the
// link is always closed afterwards.
bool TFtdiLink::Close() {
    std::lock_guard lock(mutex_);
    ReleaseLocked();
    return true;
}

bool TFtdiLink::IsOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

bool TFtdiLink::ReadWaiting(TBytes& out) {
    out.clear();
    std::lock_guard lock(mutex_);
    if (!open_) return false;
    if (readFailed_) {
        readFailed_ = false;
        return false;
    }
    if (!pending_.empty()) {
        out.swap(pending_);
        return true;
    }
    // Returns what the adapter holds; an empty packet (sent every latency period)
    // ends the read, so this does not wait for more.
    out.resize(kReadChunk);
    const int n = ftdi_read_data(ctx_, out.data(), kReadChunk);
    if (n < 0) {
        NoteReadFailure(n);
        out.clear();
        return false;
    }
    out.resize(static_cast<std::size_t>(n));
    return true;
}

void TFtdiLink::NoteReadFailure(int status) {
    // The library's "device unavailable" and the USB stack's "no device": the
    // adapter was pulled. Other failures may pass with the next read.
    if (status == kLibraryDeviceUnavailable || status == LIBUSB_ERROR_NO_DEVICE) lost_.store(true);
}

bool TFtdiLink::WaitForData(std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    for (;;) {
        bool failed = false;
        {
            // Taken per read, not for the whole wait: a write waits one latency period at most.
            std::lock_guard lock(mutex_);
            if (!open_) return false;
            if (!pending_.empty() || readFailed_) return true;
            TBytes got(kReadChunk);
            const int n = ftdi_read_data(ctx_, got.data(), kReadChunk);
            if (n > 0) {
                got.resize(static_cast<std::size_t>(n));
                pending_ = std::move(got);
                return true;
            }
            failed = readFailed_ = n < 0;
            if (failed) NoteReadFailure(n);
        }
        // An unplugged adapter fails every read at once: the failure is reported
        // after the limit, not in a busy loop.
        if (failed) {
            waiter_.Wait(deadline - Clock::now());
            return true;
        }
        if (waiter_.Wait(Clock::duration::zero()) || Clock::now() >= deadline) return false;
    }
}

bool TFtdiLink::Write(const std::uint8_t* bytes, std::size_t count) {
    std::lock_guard lock(mutex_);
    if (!open_ || count > static_cast<std::size_t>(INT32_MAX)) return false;
    return ftdi_write_data(ctx_, bytes, static_cast<int>(count)) == static_cast<int>(count);
}

std::optional<TLineSettings> TFtdiLink::AppliedSettings() const {
    std::lock_guard lock(mutex_);
    if (!open_) return std::nullopt;
    return applied_;
}

} // namespace tvx
