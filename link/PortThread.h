#pragma once
// The program's only link object: owns the line to the converter (a serial
// device or an FTDI USB adapter), waits on it on its own thread and hands every
// received chunk to the main thread, waiting until the receive callback has
// returned. Opening, closing, the setters and writing happen on the main thread.
//
// The thread wakes as soon as bytes arrive; the poll interval only bounds how
// long one pass may wait, so a link that cannot tell is still read that often.
//
// Lifetime: create and destroy it on the main thread; the message dialog and
// the gate must outlive it. It must not be destroyed from inside its own
// receive callback.
#include "base/MessageDialog.h"
#include "link/MainThreadGate.h"
#include "link/SerialLink.h"
#include "protocol/Bytes.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tvx {

// What the user is told to do when a port may not be opened for lack of
// permission, after the port's own error line.
std::vector<std::string> AccessDeniedLines(TLinkKind kind);

class TPortThread {
public:
    using TReceiveCallback = std::function<void(const TBytes&)>;
    using TLinkFactory = std::function<std::unique_ptr<ISerialLink>(const std::string& portName)>;

    static constexpr std::uint32_t kDefaultPollIntervalMs = 1;
    static constexpr std::uint32_t kPresetPollIntervalMs = 10;
    static constexpr std::size_t kMaxWriteCount = 255;

    TPortThread(IMessageDialog& dialog, IMainThreadGate& gate);
    ~TPortThread();
    TPortThread(const TPortThread&) = delete;
    TPortThread& operator=(const TPortThread&) = delete;

    // Closes the port, takes `portName` as the port name and sets the line and
    // poll interval by the preset (0: 19200 8N1 and 10 ms; 1: 38400 8N1; 2: `baud`
    // 7E1; anything else: no line change). The port stays closed.
    void ApplyLinkPreset(int preset, std::uint32_t baud, const std::string& portName);
    // The same, keeping the current port name.
    void ApplyLinkPreset(int preset, std::uint32_t baud);

    // While open each of these closes the port, stores the value and opens it
    // again; while closed it only stores the value.
    void SetPortName(const std::string& portName);
    void SetBaud(std::uint32_t baud);
    void SetDataBits(std::uint8_t dataBits);
    void SetParity(std::uint8_t parity);
    void SetStopBits(std::uint8_t stopBits);

    const std::string& PortName() const { return portName_; }
    bool IsOpen() const { return open_.load(); }
    const TLineSettings& LineSettings() const { return settings_; }
    const TLinkTimeouts& Timeouts() const { return timeouts_; }
    const TLinkQueueSizes& QueueSizes() const { return queues_; }

    void SetPollInterval(std::uint32_t ms) { pollIntervalMs_.store(ms); }
    // Whole frames: bytes read are held until they include a frame's end byte, the
    // line stays quiet for kHoldQuietMs, or kMaxHoldBytes are held, and then handed
    // over at once; while the frame's length says how much is still to come, the
    // thread sleeps through most of it instead of waking for every few bytes. The
    // receiver acts on whole frames only, so it misses nothing and wakes once a
    // frame. Off, every read is handed over as it comes.
    void SetWholeFrames(bool on) { wholeFrames_.store(on); }
    static constexpr std::uint32_t kHoldQuietMs = 3;
    static constexpr std::size_t kMaxHoldBytes = 1024;
    std::uint32_t PollInterval() const { return pollIntervalMs_.load(); }
    void SetReportOpenErrors(bool report) { reportOpenErrors_ = report; }
    bool ReportOpenErrors() const { return reportOpenErrors_; }

    // Decided at every open from the port name.
    bool IsUsb() const { return isUsb_; }
    // 0-based FTDI device index of the last USB open; -1 when the name had no valid number.
    int UsbDeviceIndex() const { return usbDeviceIndex_; }
    // Library status of the last USB open (0 = success).
    int LastUsbStatus() const { return lastUsbStatus_; }
    void SetLastUsbStatus(int status) { lastUsbStatus_ = status; }

    // Does nothing when already open; returns the open state afterwards.
    // A failed open of the port that was lost is not reported again.
    bool Open();
    // Does nothing unless open; returns true when the port is closed afterwards.
    bool Close();
    // False when closed or when `count` would not fit the 8-bit count (nothing is
    // sent then); otherwise the outcome of the write.
    bool Write(const std::uint8_t* bytes, std::size_t count);
    bool Write(const TBytes& bytes) { return Write(bytes.data(), bytes.size()); }

    void SetReceiveCallback(TReceiveCallback callback) { callback_ = std::move(callback); }
    // Builds the link for a port name at every open; the default is CreateDefaultLink.
    void SetLinkFactory(TLinkFactory factory);

    // The port whose device went away while open (closed then and reported once);
    // empty once a port has opened again or after ForgetLostPort.
    const std::string& LostPortName() const { return lostPortName_; }
    void ForgetLostPort() { lostPortName_.clear(); }

    // The read loop runs from the first successful open until destruction.
    bool IsRunning() const { return thread_.joinable(); }
    // The settings the open device reports as applied (for checks and diagnostics).
    std::optional<TLineSettings> AppliedSettings() const;

private:
    void ReadLoop(std::stop_token stop);
    void Deliver(const TBytes& chunk, std::uint64_t session);
    void HandOver(std::shared_ptr<TBytes>& held, std::uint64_t session, std::stop_token stop);
    std::chrono::microseconds FrameRestSleep(const TBytes& held) const;
    void ReportOpenFailure(TLinkKind kind, const TLinkOpenResult& result);
    void OnLinkLost(std::uint64_t session);
    template <typename F> void Reconfigure(F&& change);

    IMessageDialog& dialog_;
    IMainThreadGate& gate_;
    TLinkFactory factory_;

    std::string portName_ = "COM1";
    TLineSettings settings_;
    TLinkTimeouts timeouts_;
    TLinkQueueSizes queues_;
    std::atomic<std::uint32_t> pollIntervalMs_{kDefaultPollIntervalMs};
    std::atomic<bool> wholeFrames_{false};
    std::atomic<std::uint32_t> byteMicros_{0}; // of the open line
    bool reportOpenErrors_ = false;
    bool isUsb_ = false;
    int usbDeviceIndex_ = -1;
    int lastUsbStatus_ = 0;
    std::string lostPortName_;
    TReceiveCallback callback_;

    // The port thread reads while the main thread may write, close or reopen:
    // every use of the link (and the swap of the link itself) is under this lock.
    // The port thread never holds it while it waits on a hand-over.
    // The port thread waits on the device without this lock (a write must not
    // sit out the wait): it keeps its own reference so a close cannot free the
    // link under the wait, and the link's Close ends the wait.
    mutable std::mutex linkMutex_;
    std::shared_ptr<ISerialLink> link_;
    std::atomic<bool> open_{false};
    // Counts closes, so a chunk read before a close is not delivered after it.
    std::atomic<std::uint64_t> session_{0};

    // While the port is closed the thread sleeps here; an open ends the sleep.
    std::mutex sleepMutex_;
    std::condition_variable_any sleepCv_;
    std::uint64_t opens_ = 0;
    std::jthread thread_;
};

} // namespace tvx
