/*
 * Simulated converter behind the port name kSimPortName: a TSimBench owns a TConverterSim and a
 * byte queue, and a TSimLink drives it as a serial link. The bench's mutex guards all its state.
 * Each call that touches the converter first advances the converter's timeline by the real time
 * passed since the last call, with a cap. Bytes the converter sends land in the queue through its
 * sink, and the oldest are dropped past the input limit. ReadWaiting swaps the queued bytes out,
 * WaitForData sleeps until the converter's next due step, and one link at a time may hold the
 * shared bench.
 */
#include "link/sim/SimLink.h"
#include "sim/SampleConverter.h"

#include "link/LinkRegistry.h"
#include "link/PortList.h"

#include <algorithm>
#include <cerrno>

namespace tvx {

namespace {

// A reader that stalls longer than this (a suspended machine) does not make the
// converter catch up on all of it at once; the input queue would have overflowed anyway.
constexpr auto kMaxCatchUp = std::chrono::seconds(20);

std::chrono::steady_clock::time_point SteadyNow() { return std::chrono::steady_clock::now(); }

} // namespace

std::shared_ptr<TSimBench> TSimBench::Create(std::string_view descriptionText, std::string& error, TClock clock) {
    TSimDescription description;
    if (!ParseSimDescription(descriptionText, description, error)) return nullptr;
    auto bench = std::make_shared<TSimBench>(std::move(clock));
    TSimBench* raw = bench.get();
    // The sink runs inside the converter's calls, which hold the bench's lock.
    auto sim = TConverterSim::Create(
        description, TSimOptions{},
        [raw](std::span<const std::uint8_t> bytes) {
            raw->arrived_.insert(raw->arrived_.end(), bytes.begin(), bytes.end());
            // A limit of zero keeps everything; otherwise the oldest bytes go: with a limit of
            // 4096 and 4100 queued, the first 4 are dropped and 4 is added to the overruns.
            if (raw->inputLimit_ && raw->arrived_.size() > raw->inputLimit_) {
                const std::size_t excess = raw->arrived_.size() - raw->inputLimit_;
                raw->arrived_.erase(raw->arrived_.begin(), raw->arrived_.begin() + static_cast<std::ptrdiff_t>(excess));
                raw->overruns_ += excess;
            }
        },
        error);
    if (!sim) return nullptr;
    bench->sim_ = std::move(sim);
    return bench;
}

std::shared_ptr<TSimBench> TSimBench::Shared(std::string& error) {
    static std::string buildError;
    // Built once on the first call; a failed build stays failed, and every later call gets its
    // saved error.
    static const std::shared_ptr<TSimBench> bench = Create(SampleConverterDescription(), buildError);
    if (!bench) error = buildError;
    return bench;
}

// An empty clock falls back to the steady clock.
TSimBench::TSimBench(TClock clock) : clock_(clock ? std::move(clock) : TClock(SteadyNow)) {}

bool TSimBench::Connect(std::size_t inputLimit) {
    std::lock_guard lock(mutex_);
    // A second link on the same bench fails here, which TSimLink::Open reports as EBUSY.
    if (connected_) return false;
    connected_ = true;
    inputLimit_ = inputLimit;
    // Nobody listened while the port was closed: the converter's clock waited too.
    last_ = clock_();
    arrived_.clear();
    return true;
}

void TSimBench::Disconnect() {
    std::lock_guard lock(mutex_);
    connected_ = false;
    arrived_.clear();
}

bool TSimBench::Connected() const {
    std::lock_guard lock(mutex_);
    return connected_;
}

void TSimBench::AdvanceToNowLocked() {
    const auto now = clock_();
    // A clock that stands still or steps back advances nothing; a stall of 45 s advances the
    // converter by only 20 s.
    if (now <= last_) return;
    const auto elapsed = std::min<std::chrono::steady_clock::duration>(now - last_, kMaxCatchUp);
    last_ = now;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    if (micros > 0) sim_->Advance(static_cast<std::uint64_t>(micros));
}

void TSimBench::Receive(TBytes& out) {
    std::lock_guard lock(mutex_);
    out.clear();
    if (!connected_) return;
    AdvanceToNowLocked();
    // out was just cleared, so the swap leaves the queue empty.
    out.swap(arrived_);
}

std::optional<std::chrono::microseconds> TSimBench::UntilNextDue() {
    std::lock_guard lock(mutex_);
    if (!connected_) return std::nullopt;
    AdvanceToNowLocked();
    // Queued bytes make the answer zero, which WaitForData takes as data ready.
    if (!arrived_.empty()) return std::chrono::microseconds::zero();
    return std::chrono::microseconds(sim_->NextDueMicros() - sim_->NowMicros());
}

void TSimBench::Send(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    if (!connected_) return;
    // The bytes meet the converter at the right moment of its own timeline.
    AdvanceToNowLocked();
    sim_->OnBytesFromPc(bytes);
}

void TSimBench::WithSim(const std::function<void(TConverterSim&)>& f) {
    std::lock_guard lock(mutex_);
    f(*sim_);
}

std::uint64_t TSimBench::Overruns() const {
    std::lock_guard lock(mutex_);
    return overruns_;
}

TSimLink::TSimLink(std::shared_ptr<TSimBench> bench, std::string benchError)
    : bench_(std::move(bench)), benchError_(std::move(benchError)) {}

TSimLink::~TSimLink() { Close(); }

TLinkOpenResult TSimLink::Open(const TLineSettings& settings, const TLinkTimeouts&, const TLinkQueueSizes& queues) {
    if (open_) return {true, 0, {}};
    if (!bench_) return {false, ENODEV, SerialOpenErrorLine(ENODEV)};
    // The limit is in bytes: an inputKiB of 4 gives 4096, and 0 leaves the queue unbounded.
    if (!bench_->Connect(std::size_t{queues.inputKiB} * 1024u)) return {false, EBUSY, SerialOpenErrorLine(EBUSY)};
    open_ = true;
    applied_ = settings;
    return {true, 0, {}};
}

bool TSimLink::Close() {
    if (!open_) return true;
    bench_->Disconnect();
    open_ = false;
    // Lets a WaitForData sleeping on the waiter stop without sleeping out its step.
    waiter_.Wake();
    return true;
}

bool TSimLink::WaitForData(std::chrono::milliseconds limit) {
    // Not less than this at a time: a step due now that sends nothing must not spin.
    constexpr auto kMinStep = std::chrono::microseconds(100);
    const auto deadline = SteadyNow() + limit;
    for (;;) {
        if (!open_) return false;
        const auto due = bench_->UntilNextDue();
        if (!due) return false;
        if (*due == std::chrono::microseconds::zero()) return true;
        const auto left = deadline - SteadyNow();
        if (left <= std::chrono::steady_clock::duration::zero()) return false;
        // A converter due in 30 µs still sleeps 100 µs, and the step never passes the time left
        // before the limit.
        const std::chrono::steady_clock::duration step = std::max<std::chrono::steady_clock::duration>(*due, kMinStep);
        // A true from the waiter ends the wait, reporting no data.
        if (waiter_.Wait(std::min(step, left))) return false;
    }
}

bool TSimLink::ReadWaiting(TBytes& out) {
    out.clear();
    if (!open_) return false;
    bench_->Receive(out);
    return true;
}

bool TSimLink::Write(const std::uint8_t* bytes, std::size_t count) {
    if (!open_) return false;
    bench_->Send(std::span<const std::uint8_t>(bytes, count));
    // Wakes a waiting WaitForData, whose sleep was sized before these bytes reached the converter.
    waiter_.Wake();
    return true;
}

std::optional<TLineSettings> TSimLink::AppliedSettings() const {
    if (!open_) return std::nullopt;
    return applied_;
}

void RegisterSimTransport(TLinkRegistry& registry) {
    registry.Add({"sim",
                  [](const std::string& portName) { return portName == kSimPortName; },
                  [](const std::string&) -> std::unique_ptr<ISerialLink> {
                      std::string error;
                      // Every open wraps the same shared bench; when the bench could not be built,
                      // the link holds none and its Open fails with ENODEV.
                      auto bench = TSimBench::Shared(error);
                      return std::make_unique<TSimLink>(std::move(bench), std::move(error));
                  },
                  {}});
}

const TLinkRegistry& TransportsWithSim() {
    // The sim entry goes in ahead of the built transports, among which the posix one claims every
    // name.
    static const TLinkRegistry registry = [] {
        TLinkRegistry r;
        RegisterSimTransport(r);
        RegisterBuiltTransports(r);
        return r;
    }();
    return registry;
}

std::unique_ptr<ISerialLink> CreateLinkWithSim(const std::string& portName) {
    return TransportsWithSim().Open(portName);
}

} // namespace tvx
