#pragma once
// An FTDI USB-serial adapter through libftdi, chosen by its index among the FTDI
// devices the library finds.
#include "link/SerialLink.h"

#include <atomic>
#include <mutex>

struct ftdi_context;

namespace tvx {

// Status of an open that found no adapter at the requested index, or was given
// no valid index; library statuses are negative, so this cannot collide.
inline constexpr int kFtdiNoSuchDevice = -1000;
inline constexpr int kFtdiNoContext = -1001;
inline constexpr int kFtdiBadLineSettings = -1002;
inline constexpr std::uint8_t kFtdiLatencyMs = 2;

// libftdi1's statuses of ftdi_usb_open_dev that may mean missing permission: -4
// when the USB device node could not be opened (for whatever reason), -8 when
// the kernel driver could not be detached for lack of permission.
inline constexpr int kFtdiOpenFailed = -4;
inline constexpr int kFtdiNoPermission = -8;

// A failed adapter open as the link reports it: `nodeDenied` tells whether this
// user is refused the adapter's USB device node, which -4 alone does not say.
TLinkOpenResult FtdiOpenFailure(int status, bool nodeDenied);

struct TFtdiCountResult {
    int status = 0; // 0 on success, the library status otherwise
    int count = 0;
};
// The FTDI devices libftdi finds (its default vendor and product ids, the same
// list an open by index walks).
TFtdiCountResult CountFtdiDevices();

class TFtdiLink final : public ISerialLink {
public:
    // A negative index never opens.
    explicit TFtdiLink(int deviceIndex);
    ~TFtdiLink() override;
    TFtdiLink(const TFtdiLink&) = delete;
    TFtdiLink& operator=(const TFtdiLink&) = delete;

    TLinkKind Kind() const override { return TLinkKind::Usb; }
    TLinkOpenResult Open(const TLineSettings& settings, const TLinkTimeouts& timeouts,
                         const TLinkQueueSizes& queues) override;
    bool Close() override;
    bool IsOpen() const override;
    bool ReadWaiting(TBytes& out) override;
    // The library has nothing to poll: the wait reads. With the latency timer at
    // 2 ms the adapter answers every read within one period, with data or without,
    // so each read returns that quickly and the wait looks again.
    bool WaitForData(std::chrono::milliseconds limit) override;
    void WakeWaiter() override { waiter_.Wake(); }
    bool Write(const std::uint8_t* bytes, std::size_t count) override;
    std::optional<TLineSettings> AppliedSettings() const override;
    bool Lost() const override { return lost_.load(); }

    int DeviceIndex() const { return index_; }

private:
    void ReleaseLocked();
    void NoteReadFailure(int status);
    static constexpr int kLibraryDeviceUnavailable = -666;

    const int index_;
    // A libftdi context is not thread-safe: the read of the port thread must not
    // run into a write or close of the main thread, so every call holds this.
    mutable std::mutex mutex_;
    ftdi_context* ctx_ = nullptr;
    bool open_ = false;
    TLineSettings applied_;
    // What a wait read, handed out by the next ReadWaiting; a failed read is
    // kept for it to report.
    TBytes pending_;
    bool readFailed_ = false;
    // The adapter left the bus; set under the mutex, read without it.
    std::atomic<bool> lost_{false};
    TLinkWaiter waiter_;
};

} // namespace tvx
