// The desktop hand-over: chunks reach the receive callback through the Qt event
// loop of the main thread, and shutdown never waits on an event loop that does
// not run.
#include "link/qt/QtMainThreadGate.h"
#include "link/PortThread.h"
#include "tests/link/LinkTestSupport.h"

#include <QCoreApplication>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace tvx {
namespace {

template <typename Pred> bool ProcessEventsUntil(Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + test::kDeadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::yield();
    }
    return true;
}

TEST(QtGate, ChunksArriveThroughTheEventLoopInOrder) {
    test::TPtyPair pty;
    TScriptedMessageDialog dialog;
    TQtMainThreadGate gate;
    TPortThread port(dialog, gate);
    const auto mainId = std::this_thread::get_id();
    TBytes received;
    int offThread = 0;
    port.SetReceiveCallback([&](const TBytes& chunk) {
        if (std::this_thread::get_id() != mainId) ++offThread;
        received.insert(received.end(), chunk.begin(), chunk.end());
    });
    port.SetPortName(pty.SlavePath());
    ASSERT_TRUE(port.Open());

    TBytes sent(2000);
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<std::uint8_t>(i * 13);
    pty.WriteToMaster(sent);
    ASSERT_TRUE(ProcessEventsUntil([&] { return received.size() >= sent.size(); }));
    EXPECT_EQ(received, sent);
    EXPECT_EQ(offThread, 0);
}

TEST(QtGate, DestroyingWithAQueuedHandOverDoesNotDeadlock) {
    auto script = std::make_shared<test::TFakeLinkScript>();
    TScriptedMessageDialog dialog;
    TQtMainThreadGate gate;
    int delivered = 0;
    {
        TPortThread port(dialog, gate);
        port.SetLinkFactory(
            [script](const std::string& name) { return std::make_unique<test::TFakeLink>(script, name); });
        port.SetReceiveCallback([&](const TBytes&) { ++delivered; });
        ASSERT_TRUE(port.Open());
        script->Feed(TBytes{1});
        // Wait until the port thread has taken the chunk (and so is waiting on the
        // queued call), without running the event loop.
        const auto deadline = std::chrono::steady_clock::now() + test::kDeadline;
        for (;;) {
            {
                std::lock_guard lock(script->mutex);
                if (script->incoming.empty() && script->reads > 0) break;
            }
            ASSERT_LT(std::chrono::steady_clock::now(), deadline);
            std::this_thread::yield();
        }
    }
    // The queued call may still be in the event queue; it must not run the job.
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
}

TEST(QtGate, OnTheMainThreadRunsDirectly) {
    TQtMainThreadGate gate;
    int ran = 0;
    EXPECT_TRUE(gate.RunOnMainThread([&] { ++ran; }, std::stop_token{}));
    EXPECT_EQ(ran, 1);
}

} // namespace
} // namespace tvx
