#pragma once
// The port "SIM": a converter emulated inside the program, reached like a serial
// line. The converter runs on the steady clock at the line's pace: each read
// moves it on by the time that passed and returns what has arrived since.
//
// One converter lives on the bench for the whole run, so closing and reopening
// the port finds it as it was left, like a converter on a real bench.
#include "link/SerialLink.h"
#include "sim/ConverterSim.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tvx {

class TSimBench {
public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;

    // Builds the converter from a description text; null with `error` set when it
    // does not parse or does not fit.
    static std::shared_ptr<TSimBench> Create(std::string_view descriptionText, std::string& error,
                                             TClock clock = {});
    // The sample converter, built at its first use and kept for the run; null
    // (with `error`) when it cannot be built.
    static std::shared_ptr<TSimBench> Shared(std::string& error);

    explicit TSimBench(TClock clock);
    TSimBench(const TSimBench&) = delete;
    TSimBench& operator=(const TSimBench&) = delete;

    // A link takes the bench: the clock starts from now and nothing from before
    // is waiting. False when another link has it.
    bool Connect(std::size_t inputLimit);
    void Disconnect();
    bool Connected() const;

    // Moves the converter to now and replaces `out` with what arrived meanwhile.
    void Receive(TBytes& out);
    // Moves the converter to now: zero when bytes have arrived, else the
    // converter's time until it next does something; nothing when no link has it.
    std::optional<std::chrono::microseconds> UntilNextDue();
    // Moves the converter to now and hands it what the PC wrote.
    void Send(std::span<const std::uint8_t> bytes);

    // Runs `f` with the converter, for tests and diagnostics.
    void WithSim(const std::function<void(TConverterSim&)>& f);
    // Bytes lost because nobody read them in time (the input queue overflowed).
    std::uint64_t Overruns() const;

private:
    void AdvanceToNowLocked();

    mutable std::mutex mutex_;
    TClock clock_;
    std::unique_ptr<TConverterSim> sim_;
    TBytes arrived_;
    std::size_t inputLimit_ = 0;
    std::chrono::steady_clock::time_point last_{};
    bool connected_ = false;
    std::uint64_t overruns_ = 0;
};

class TSimLink final : public ISerialLink {
public:
    // A null bench never opens; `benchError` explains why.
    explicit TSimLink(std::shared_ptr<TSimBench> bench, std::string benchError = {});
    ~TSimLink() override;

    TLinkKind Kind() const override { return TLinkKind::Serial; }
    TLinkOpenResult Open(const TLineSettings& settings, const TLinkTimeouts& timeouts,
                         const TLinkQueueSizes& queues) override;
    bool Close() override;
    bool IsOpen() const override { return open_.load(); }
    bool ReadWaiting(TBytes& out) override;
    // Sleeps until the converter next does something, so bytes are read when
    // they are due; a write wakes it, since the converter's plans change.
    bool WaitForData(std::chrono::milliseconds limit) override;
    void WakeWaiter() override { waiter_.Wake(); }
    bool Write(const std::uint8_t* bytes, std::size_t count) override;
    std::optional<TLineSettings> AppliedSettings() const override;

    const std::string& BenchError() const { return benchError_; }

private:
    std::shared_ptr<TSimBench> bench_;
    std::string benchError_;
    std::atomic<bool> open_{false};
    TLinkWaiter waiter_;
    TLineSettings applied_;
};

class TLinkRegistry;

// The transport of the port "SIM": the shared bench's converter. It has nothing
// to enumerate, since the port list always ends in "SIM".
void RegisterSimTransport(TLinkRegistry& registry);
// "SIM" first, then the built transports.
const TLinkRegistry& TransportsWithSim();

// The link factory for TPortThread::SetLinkFactory: "SIM" is the bench's
// converter, every other name the platform's link.
std::unique_ptr<ISerialLink> CreateLinkWithSim(const std::string& portName);

} // namespace tvx
