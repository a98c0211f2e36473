#pragma once
// Helpers of the link tests: a pseudo-terminal pair standing in for a serial
// device, a scripted link, and waiting with a deadline (never a fixed sleep).
#include "link/MainThreadGate.h"
#include "link/SerialLink.h"

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <termios.h>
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

    void Feed(TBytes chunk) {
        std::lock_guard lock(mutex);
        incoming.push_back(std::move(chunk));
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
        std::lock_guard lock(script_->mutex);
        ++script_->closes;
        if (script_->refuseClose) return false;
        open_ = false;
        return true;
    }
    bool IsOpen() const override { return open_; }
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
        if (!open_) return std::nullopt;
        return settings_;
    }

private:
    std::shared_ptr<TFakeLinkScript> script_;
    std::string name_;
    bool open_ = false;
    TLineSettings settings_;
};

} // namespace tvx::test
