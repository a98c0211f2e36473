#include "link/PortThread.h"

#include "protocol/FrameCodec.h"

#include <algorithm>
#include <chrono>

namespace tvx {

TPortThread::TPortThread(IMessageDialog& dialog, IMainThreadGate& gate)
    : dialog_(dialog), gate_(gate), factory_(CreateDefaultLink) {}

TPortThread::~TPortThread() {
    if (thread_.joinable()) {
        // Wakes the sleep and any hand-over the thread is waiting on.
        thread_.request_stop();
        {
            // ... and its wait on the device; the wake is kept if it has not begun yet.
            std::lock_guard lock(linkMutex_);
            if (link_) link_->WakeWaiter();
        }
        thread_.join();
    }
    Close();
}

void TPortThread::SetLinkFactory(TLinkFactory factory) {
    factory_ = factory ? std::move(factory) : TLinkFactory(CreateDefaultLink);
}

void TPortThread::ApplyLinkPreset(int preset, std::uint32_t baud, const std::string& portName) {
    Close();
    portName_ = portName;
    ApplyLinkPreset(preset, baud);
}

void TPortThread::ApplyLinkPreset(int preset, std::uint32_t baud) {
    Close();
    switch (preset) {
    case 0:
        settings_ = TLineSettings{19200, 8, 0, 0};
        pollIntervalMs_.store(kPresetPollIntervalMs);
        break;
    case 1:
        settings_ = TLineSettings{38400, 8, 0, 0};
        break;
    case 2:
        settings_ = TLineSettings{baud, 7, 2, 0};
        break;
    default:
        break;
    }
}

template <typename F> void TPortThread::Reconfigure(F&& change) {
    const bool wasOpen = IsOpen();
    if (wasOpen) Close();
    change();
    if (wasOpen) Open();
}

void TPortThread::SetPortName(const std::string& portName) {
    Reconfigure([&] { portName_ = portName; });
}
void TPortThread::SetBaud(std::uint32_t baud) {
    Reconfigure([&] { settings_.baud = baud; });
}
void TPortThread::SetDataBits(std::uint8_t dataBits) {
    Reconfigure([&] { settings_.dataBits = dataBits; });
}
void TPortThread::SetParity(std::uint8_t parity) {
    Reconfigure([&] { settings_.parity = parity; });
}
void TPortThread::SetStopBits(std::uint8_t stopBits) {
    Reconfigure([&] { settings_.stopBits = stopBits; });
}

bool TPortThread::Open() {
    if (IsOpen()) return true;
    isUsb_ = IsUsbPortName(portName_);
    usbDeviceIndex_ = isUsb_ ? tvx::UsbDeviceIndex(portName_).value_or(-1) : -1;

    std::unique_ptr<ISerialLink> link = factory_(portName_);
    TLinkOpenResult result;
    if (link) result = link->Open(settings_, timeouts_, queues_);
    const TLinkKind kind = link ? link->Kind() : (isUsb_ ? TLinkKind::Usb : TLinkKind::Serial);
    if (kind == TLinkKind::Usb) lastUsbStatus_ = result.ok ? 0 : result.osError;
    if (!result.ok) {
        // The loss was told once; the reopen attempts after it stay quiet.
        if (reportOpenErrors_ && portName_ != lostPortName_) ReportOpenFailure(kind, result);
        return false;
    }
    lostPortName_.clear();
    {
        std::lock_guard lock(linkMutex_);
        link_ = std::move(link);
        // A character's time on the line, with one stop bit at most, so that a
        // sleep through the rest of a frame never outlasts it.
        const unsigned bits = 1u + settings_.dataBits + (settings_.parity != 0 ? 1u : 0u) + 1u;
        byteMicros_.store(settings_.baud ? bits * 1'000'000u / settings_.baud : 0u);
        open_.store(true);
    }
    {
        std::lock_guard lock(sleepMutex_);
        ++opens_;
    }
    sleepCv_.notify_all();
    if (!thread_.joinable()) thread_ = std::jthread([this](std::stop_token stop) { ReadLoop(stop); });
    return true;
}

bool TPortThread::Close() {
    if (!IsOpen()) return true;
    std::lock_guard lock(linkMutex_);
    if (!link_->Close()) return false;
    link_.reset();
    open_.store(false);
    session_.fetch_add(1);
    return true;
}

bool TPortThread::Write(const std::uint8_t* bytes, std::size_t count) {
    // The count is 8-bit: a longer buffer is refused whole rather than cut short,
    // which would put half a frame on the line.
    if (count > kMaxWriteCount || !IsOpen()) return false;
    std::lock_guard lock(linkMutex_);
    return link_ && link_->Write(bytes, count);
}

std::optional<TLineSettings> TPortThread::AppliedSettings() const {
    std::lock_guard lock(linkMutex_);
    if (!link_) return std::nullopt;
    return link_->AppliedSettings();
}

std::vector<std::string> AccessDeniedLines(TLinkKind kind) {
    std::vector<std::string> lines;
    if (kind == TLinkKind::Usb)
        lines.emplace_back("Nincs jogosultság az USB átalakító használatához.");
    else
        lines.emplace_back("Nincs jogosultság a soros port használatához.");
    lines.emplace_back("A felhasználónak a dialout csoport tagjának kell lennie:");
    lines.emplace_back("sudo usermod -aG dialout $USER");
    lines.emplace_back("majd ki kell jelentkezni, és újra be.");
    if (kind == TLinkKind::Usb) {
        lines.emplace_back("Az FTDI átalakítóhoz a 60-tarvolinex-ftdi.rules udev szabály is kell");
        lines.emplace_back("(a csomag telepíti); utána az átalakítót újra kell csatlakoztatni.");
    }
    return lines;
}

void TPortThread::ReportOpenFailure(TLinkKind kind, const TLinkOpenResult& result) {
    // A USB adapter has no line of its own: the library's status means nothing to the user.
    if (kind == TLinkKind::Serial && !result.line.empty()) dialog_.QueueLine(result.line);
    if (result.accessDenied)
        for (const auto& line : AccessDeniedLines(kind))
            dialog_.QueueLine(line);
    dialog_.Show(TIconKind::Error, "Hiba!", kind == TLinkKind::Usb ? "USB port hiba!" : "Soros port hiba!",
                 btn::Ok);
}

void TPortThread::OnLinkLost(std::uint64_t session) {
    // Main thread. A close or reopen since the loss was seen has dealt with it.
    if (!IsOpen() || session != session_.load()) return;
    const bool usb = isUsb_;
    Close();
    lostPortName_ = portName_;
    dialog_.QueueLine("A(z) " + portName_ + " port eltűnt (kihúzták az átalakítót?).");
    dialog_.QueueLine("A program újra megnyitja, amint visszatér.");
    dialog_.Show(TIconKind::Error, "Hiba!", usb ? "USB port hiba!" : "Soros port hiba!", btn::Ok);
}

void TPortThread::ReadLoop(std::stop_token stop) {
    // Bytes read and not yet handed over (only while a hand-over mark is set), and
    // the session they were read in.
    auto held = std::make_shared<TBytes>();
    std::uint64_t heldSession = 0;
    while (!stop.stop_requested()) {
        const bool holding = !held->empty();
        const std::chrono::milliseconds limit(holding ? kHoldQuietMs : pollIntervalMs_.load());
        std::uint64_t opens = 0;
        {
            // Taken before the link, so an open in between ends the sleep below.
            std::lock_guard lock(sleepMutex_);
            opens = opens_;
        }
        std::shared_ptr<ISerialLink> link;
        {
            std::lock_guard lock(linkMutex_);
            if (open_.load()) link = link_;
        }
        if (!link) {
            held->clear(); // closed: what was held belonged to the closed session
            std::unique_lock lock(sleepMutex_);
            sleepCv_.wait_for(lock, stop, limit, [&] { return opens_ != opens; });
            continue;
        }
        // Every pass reads, whatever ended the wait: a link that misses an
        // arrival is still read once per poll interval.
        const bool arrived = link->WaitForData(limit);
        if (stop.stop_requested()) break;
        if (link->Lost()) {
            std::uint64_t session = 0;
            {
                std::lock_guard lock(linkMutex_);
                if (!open_.load() || link_ != link) continue;
                session = session_.load();
            }
            link.reset();
            // What was held before the loss still reaches the receiver, in order.
            if (!held->empty()) HandOver(held, heldSession, stop);
            gate_.RunOnMainThread([this, session] { OnLinkLost(session); }, stop);
            continue;
        }

        TBytes chunk;
        std::uint64_t session = 0;
        bool read = false;
        {
            std::lock_guard lock(linkMutex_);
            // Closed (or closed and reopened) during the wait: the next pass takes the new link.
            if (open_.load() && link_ == link) {
                read = link_->ReadWaiting(chunk) && !chunk.empty();
                session = session_.load();
            }
        }
        link.reset();
        if (!read) {
            // The line stayed quiet for the hold's gap: hand over what is held.
            if (holding && !arrived) HandOver(held, heldSession, stop);
            continue;
        }
        if (!held->empty() && heldSession != session) held->clear();
        heldSession = session;
        const bool whole = wholeFrames_.load();
        const bool complete = !whole || std::find(chunk.begin(), chunk.end(), kFrameEnd) != chunk.end();
        held->insert(held->end(), chunk.begin(), chunk.end());
        if (complete || held->size() >= kMaxHoldBytes) {
            HandOver(held, heldSession, stop);
            continue;
        }
        // The rest of the frame cannot be here sooner than the line carries it.
        const auto rest = FrameRestSleep(*held);
        if (rest.count() > 0) {
            std::unique_lock lock(sleepMutex_);
            sleepCv_.wait_for(lock, stop, rest, [&] { return opens_ != opens; });
        }
    }
}

std::chrono::microseconds TPortThread::FrameRestSleep(const TBytes& held) const {
    // Wake two characters early: the last ones are waited for on the device, so
    // the frame's end is seen the moment it comes.
    constexpr std::size_t kEarlyBytes = 2;
    const std::size_t missing = FrameBytesMissing(held);
    if (missing <= kEarlyBytes) return std::chrono::microseconds(0);
    return std::chrono::microseconds(std::uint64_t{missing - kEarlyBytes} * byteMicros_.load());
}

void TPortThread::HandOver(std::shared_ptr<TBytes>& held, std::uint64_t session, std::stop_token stop) {
    // The chunk is shared with the job: if the hand-over is abandoned at
    // shutdown while the job is somehow still running, it keeps its data.
    std::shared_ptr<TBytes> chunk = std::move(held);
    held = std::make_shared<TBytes>();
    gate_.RunOnMainThread([this, chunk, session] { Deliver(*chunk, session); }, stop);
}

void TPortThread::Deliver(const TBytes& chunk, std::uint64_t session) {
    // Runs on the main thread, where Close runs too: no race on these reads.
    if (!IsOpen() || session != session_.load()) return;
    if (callback_) callback_(chunk);
}

} // namespace tvx
