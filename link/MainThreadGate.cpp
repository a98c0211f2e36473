#include "link/MainThreadGate.h"

namespace tvx {

bool TGateJob::Run() {
    std::function<void()> job;
    {
        std::lock_guard lock(mutex_);
        if (state_ != TState::Pending) return false;
        state_ = TState::Running;
        job = std::move(job_);
    }
    // Run without the lock: the job may hand other work around or take long.
    job();
    {
        std::lock_guard lock(mutex_);
        state_ = TState::Done;
    }
    done_.notify_all();
    return true;
}

bool TGateJob::Wait(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    if (done_.wait(lock, stop, [this] { return state_ == TState::Done; })) return true;
    // Stopped. A job still pending is cancelled. A running one can only be running
    // because the stop was requested from inside it (on the main thread); waiting
    // for it would deadlock, so leave it to finish on its own.
    if (state_ == TState::Pending) state_ = TState::Abandoned;
    return false;
}

bool TPumpedMainThreadGate::RunOnMainThread(std::function<void()> job, std::stop_token stop) {
    if (std::this_thread::get_id() == mainThread_) {
        job();
        return true;
    }
    auto handOver = std::make_shared<TGateJob>(std::move(job));
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(handOver);
    }
    arrived_.notify_all();
    return handOver->Wait(stop);
}

std::size_t TPumpedMainThreadGate::ProcessPending() {
    std::size_t ran = 0;
    for (;;) {
        std::shared_ptr<TGateJob> job;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) return ran;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        if (job->Run()) ++ran;
    }
}

std::size_t TPumpedMainThreadGate::WaitAndProcess(std::chrono::milliseconds timeout) {
    WaitForPending(timeout);
    return ProcessPending();
}

std::size_t TPumpedMainThreadGate::PendingCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

bool TPumpedMainThreadGate::WaitForPending(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [this] { return !queue_.empty(); });
}

} // namespace tvx
