// The hand-over: jobs run on the pumping thread, the caller waits for them, and
// a stop releases a waiting caller without running its job.
#include "link/MainThreadGate.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace tvx {
namespace {

TEST(PumpedGate, JobsRunOnTheMainThreadInOrderAndTheCallerWaits) {
    TPumpedMainThreadGate gate;
    const auto mainId = std::this_thread::get_id();
    std::vector<int> order;       // touched only by jobs, i.e. the main thread
    std::atomic<int> returned{0}; // hand-overs that came back to the worker
    std::atomic<int> ranBeforeReturn{0};
    std::atomic<int> wrongThread{0};
    std::atomic<int> ranSoFar{0};

    std::jthread worker([&](std::stop_token stop) {
        for (int i = 0; i < 20; ++i) {
            const bool ran = gate.RunOnMainThread(
                [&, i] {
                    if (std::this_thread::get_id() != mainId) ++wrongThread;
                    order.push_back(i);
                    ++ranSoFar;
                },
                stop);
            // Synchronous: by the time the call returns the job has finished.
            if (ran && ranSoFar.load() == i + 1) ++ranBeforeReturn;
            ++returned;
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (returned.load() < 20 && std::chrono::steady_clock::now() < deadline)
        gate.WaitAndProcess(std::chrono::milliseconds(20));
    worker.join();

    ASSERT_EQ(returned.load(), 20);
    EXPECT_EQ(ranBeforeReturn.load(), 20);
    EXPECT_EQ(wrongThread.load(), 0);
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i)
        expected[i] = i;
    EXPECT_EQ(order, expected);
}

TEST(PumpedGate, OnTheMainThreadItselfRunsDirectly) {
    TPumpedMainThreadGate gate;
    int ran = 0;
    EXPECT_TRUE(gate.RunOnMainThread([&] { ++ran; }, std::stop_token{}));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(gate.PendingCount(), 0u);
}

TEST(PumpedGate, StopReleasesTheWaiterAndTheJobNeverRuns) {
    TPumpedMainThreadGate gate;
    std::atomic<bool> ran{false};
    std::atomic<int> result{-1};
    std::jthread worker(
        [&](std::stop_token stop) { result = gate.RunOnMainThread([&] { ran = true; }, stop) ? 1 : 0; });
    ASSERT_TRUE(gate.WaitForPending(std::chrono::seconds(10)));
    worker.request_stop();
    worker.join(); // would hang if the stop did not release the waiter
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(gate.ProcessPending(), 0u);
    EXPECT_FALSE(ran.load());
}

TEST(GateJob, RunsOnceAndNotAfterBeingAbandoned) {
    int ran = 0;
    TGateJob job([&] { ++ran; });
    EXPECT_TRUE(job.Run());
    EXPECT_FALSE(job.Run());
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(job.Wait(std::stop_token{}));

    std::stop_source stopped;
    stopped.request_stop();
    TGateJob abandoned([&] { ++ran; });
    EXPECT_FALSE(abandoned.Wait(stopped.get_token()));
    EXPECT_FALSE(abandoned.Run());
    EXPECT_EQ(ran, 1);
}

} // namespace
} // namespace tvx
