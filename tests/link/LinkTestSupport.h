#pragma once
// Helpers of the link tests: a pseudo-terminal pair standing in for a serial
// device, a scripted link, and waiting with a deadline (never a fixed sleep).
#include "link/MainThreadGate.h"
#include "link/SerialLink.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <termios.h>
#include <thread>
#include <vector>

namespace tvx::test {

inline constexpr std::chrono::seconds kDeadline{10};

// A pty pair; the test keeps the slave open so that it can read the terminal's
// settings back and so that the master keeps working after the link closes.
class TPtyPair {
public:
    TPtyPair();
    ~TPtyPair();
    TPtyPair(const TPtyPair&) = delete;
    TPtyPair& operator=(const TPtyPair&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    int Master() const { return master_; }
    termios SlaveTermios() const;
    void SetSlaveTermios(const termios& t) const;
    void WriteToMaster(const TBytes& bytes) const;
    // Reads from the master until `count` bytes arrived or the deadline passed.
    TBytes ReadFromMaster(std::size_t count) const;

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

// Polls `done` until it holds or the deadline passes; returns `done()`.
template <typename Pred> bool WaitUntil(Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Pumps the gate until `done` holds or the deadline passes; returns `done()`.
template <typename Pred> bool PumpUntil(TPumpedMainThreadGate& gate, Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        gate.WaitAndProcess(std::chrono::milliseconds(20));
    }
    return true;
}

// What a scripted link saw and what it is told to do; shared with the test.
struct TFakeLinkScript {
    std::mutex mutex;
    TLinkKind kind = TLinkKind::Serial;
    TLinkOpenResult openResult{true, 0, {}};
    bool refuseClose = false;
    bool failWrite = false;
    std::vector<std::string> namesOpened;
    std::vector<TLineSettings> settingsOpened;
    int closes = 0;
    std::vector<TBytes> written;
    std::deque<TBytes> incoming; // one entry per read
    int reads = 0;

    // Every wait of the port thread: the limit it was given and what ended it.
    enum class TWaitEnd { Data, Woken, Closed, Limit };
    struct TWait {
        std::chrono::milliseconds limit;
        TWaitEnd end;
    };
    std::vector<TWait> waits;
    int waiting = 0; // waits in progress
    bool wakePending = false;
    // Wakes a wait, like bytes arriving on a device.
    std::condition_variable arrived;

    void Feed(TBytes chunk) {
        {
            std::lock_guard lock(mutex);
            incoming.push_back(std::move(chunk));
        }
        arrived.notify_all();
    }
    // Several reads' worth at once, so the thread cannot see the line go quiet between them.
    void FeedAll(std::vector<TBytes> chunks) {
        {
            std::lock_guard lock(mutex);
            for (auto& c : chunks) incoming.push_back(std::move(c));
        }
        arrived.notify_all();
    }
    std::vector<TWait> Waits() {
        std::lock_guard lock(mutex);
        return waits;
    }
    int Waiting() {
        std::lock_guard lock(mutex);
        return waiting;
    }
};

class TFakeLink final : public ISerialLink {
public:
    TFakeLink(std::shared_ptr<TFakeLinkScript> script, std::string name)
        : script_(std::move(script)), name_(std::move(name)) {}
    TLinkKind Kind() const override { return script_->kind; }
    TLinkOpenResult Open(const TLineSettings& s, const TLinkTimeouts&, const TLinkQueueSizes&) override {
        std::lock_guard lock(script_->mutex);
        script_->namesOpened.push_back(name_);
        script_->settingsOpened.push_back(s);
        open_ = script_->openResult.ok;
        settings_ = s;
        return script_->openResult;
    }
    bool Close() override {
        {
            std::lock_guard lock(script_->mutex);
            ++script_->closes;
            if (script_->refuseClose) return false;
            open_ = false;
        }
        script_->arrived.notify_all();
        return true;
    }
    bool IsOpen() const override {
        std::lock_guard lock(script_->mutex);
        return open_;
    }
    bool WaitForData(std::chrono::milliseconds limit) override {
        using End = TFakeLinkScript::TWaitEnd;
        std::unique_lock lock(script_->mutex);
        End end = End::Limit;
        ++script_->waiting;
        script_->arrived.wait_for(lock, limit, [&] {
            if (!open_) end = End::Closed;
            else if (!script_->incoming.empty()) end = End::Data;
            else if (script_->wakePending) end = End::Woken;
            else return false;
            return true;
        });
        --script_->waiting;
        script_->wakePending = false;
        script_->waits.push_back({limit, end});
        return end == End::Data;
    }
    void WakeWaiter() override {
        {
            std::lock_guard lock(script_->mutex);
            script_->wakePending = true;
        }
        script_->arrived.notify_all();
    }
    bool ReadWaiting(TBytes& out) override {
        std::lock_guard lock(script_->mutex);
        ++script_->reads;
        out.clear();
        if (!script_->incoming.empty()) {
            out = std::move(script_->incoming.front());
            script_->incoming.pop_front();
        }
        return true;
    }
    bool Write(const std::uint8_t* bytes, std::size_t count) override {
        std::lock_guard lock(script_->mutex);
        if (script_->failWrite) return false;
        script_->written.emplace_back(bytes, bytes + count);
        return true;
    }
    std::optional<TLineSettings> AppliedSettings() const override {
        if (!IsOpen()) return std::nullopt;
        return settings_;
    }

private:
    std::shared_ptr<TFakeLinkScript> script_;
    std::string name_;
    bool open_ = false;
    TLineSettings settings_;
};

} // namespace tvx::test
