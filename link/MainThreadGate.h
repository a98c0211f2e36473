#pragma once
// The port thread hands every received chunk to the main thread and waits until
// it has been handled there. The gate is that hand-over; the desktop program uses
// one that wakes the Qt event loop, tests and the companion one that the main
// thread pumps itself.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace tvx {

class IMainThreadGate {
public:
    virtual ~IMainThreadGate() = default;
    // Runs `job` on the main thread and returns once it has returned (true).
    // When `stop` is requested first, gives up at once and the job never runs
    // (false); this is what lets the owner of a waiting thread join it without
    // deadlock. Called on the main thread itself, runs the job directly.
    virtual bool RunOnMainThread(std::function<void()> job, std::stop_token stop) = 0;
};

// One hand-over between the waiting thread and the main thread.
class TGateJob {
public:
    explicit TGateJob(std::function<void()> job) : job_(std::move(job)) {}
    // Main thread: runs the job unless the waiting side has given up.
    // Returns true when the job ran.
    bool Run();
    // Waiting thread: true once the job has run; false when `stop` came first.
    bool Wait(std::stop_token stop);

private:
    enum class TState { Pending, Running, Done, Abandoned };
    std::mutex mutex_;
    std::condition_variable_any done_;
    std::function<void()> job_;
    TState state_ = TState::Pending;
};

// The main thread (the thread that creates the gate) runs the handed-over jobs
// when it calls ProcessPending or WaitAndProcess.
class TPumpedMainThreadGate final : public IMainThreadGate {
public:
    TPumpedMainThreadGate() : mainThread_(std::this_thread::get_id()) {}
    bool RunOnMainThread(std::function<void()> job, std::stop_token stop) override;

    // Runs every job waiting now; returns how many ran.
    std::size_t ProcessPending();
    // Waits up to `timeout` for a job to arrive, then runs what is waiting.
    std::size_t WaitAndProcess(std::chrono::milliseconds timeout);
    // Jobs handed over and not yet taken by the main thread.
    std::size_t PendingCount() const;
    // Waits up to `timeout` until at least one job is waiting, without running it.
    bool WaitForPending(std::chrono::milliseconds timeout) const;

private:
    const std::thread::id mainThread_;
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::deque<std::shared_ptr<TGateJob>> queue_;
};

} // namespace tvx
