#include "base/MessageDialog.h"
#include "link/MainThreadGate.h"
#include "link/PortList.h"
#include "link/PortThread.h"
#include "link/sim/SimLink.h"
#include "sim/SampleConverter.h"
#include "protocol/FrameCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tvx {
namespace {

constexpr auto kDeadline = std::chrono::seconds(20);

// The PC's end: cuts frames at their end byte and answers each display frame
// with an identify request until the directory arrives.
struct TPcSide {
    explicit TPcSide(TPortThread& t) : thread(t) {}
    TPortThread& thread;
    TBytes pending;
    std::vector<std::uint8_t> types;
    TBytes directory;
    int identifiesSent = 0;
    bool identify = true;

    void OnChunk(const TBytes& chunk) {
        for (const std::uint8_t b : chunk) {
            pending.push_back(b);
            if (b != kFrameEnd) continue;
            TBytes payload;
            const auto start = std::find(pending.begin(), pending.end(), kFrameStart);
            const std::uint8_t type =
                start == pending.end()
                    ? kInvalidFrame
                    : DecodeFrame(std::span<const std::uint8_t>(&*start, static_cast<std::size_t>(pending.end() - start)),
                                  payload);
            pending.clear();
            types.push_back(type);
            if (type == msg::Configuration && directory.empty()) directory = payload;
            if (type == msg::Display && identify && directory.empty()) {
                const std::array<std::uint16_t, 1> values{0};
                thread.Write(EncodeFrame(BuildRequestPayload(0, 0, req::Identify, 0, values)));
                ++identifiesSent;
            }
        }
    }
};

bool PumpUntil(TPumpedMainThreadGate& gate, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        gate.WaitAndProcess(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(SimLink, IdentifyOverThePortThreadGetsTheDirectory) {
    TScriptedMessageDialog dialog;
    TPumpedMainThreadGate gate;
    TPortThread thread(dialog, gate);
    thread.SetLinkFactory(CreateLinkWithSim);
    thread.ApplyLinkPreset(0, 19200, kSimPortName);
    TPcSide pc(thread);
    thread.SetReceiveCallback([&](const TBytes& chunk) { pc.OnChunk(chunk); });

    ASSERT_TRUE(thread.Open()) << (dialog.Shown().empty() ? "" : dialog.Shown()[0].title);
    EXPECT_FALSE(thread.IsUsb());
    ASSERT_TRUE(PumpUntil(gate, [&] { return !pc.directory.empty(); }))
        << "frames seen: " << pc.types.size() << ", identify requests: " << pc.identifiesSent;
    EXPECT_EQ(pc.directory[0], msg::Configuration);
    EXPECT_GT(PayloadWordCount(pc.directory), 0u);
    for (const std::uint8_t t : pc.types)
        EXPECT_NE(t, kInvalidFrame) << "every frame from the simulator decodes";

    // Closed and opened again, the same converter is on the line and still answers.
    ASSERT_TRUE(thread.Close());
    const TBytes first = pc.directory;
    pc.directory.clear();
    pc.pending.clear();
    ASSERT_TRUE(thread.Open());
    ASSERT_TRUE(PumpUntil(gate, [&] { return !pc.directory.empty(); }));
    EXPECT_EQ(pc.directory, first);
    thread.Close();
}

TEST(SimLink, FactoryGivesTheSimulatorOnlyForSim) {
    auto sim = CreateLinkWithSim("SIM");
    EXPECT_NE(dynamic_cast<TSimLink*>(sim.get()), nullptr);
    EXPECT_EQ(dynamic_cast<TSimLink*>(sim.get())->BenchError(), "");
    for (const char* other : {"ttyS0", "USB1", "sim", "SIM1"})
        EXPECT_EQ(dynamic_cast<TSimLink*>(CreateLinkWithSim(other).get()), nullptr) << other;
}

// A bench on a hand-turned clock: the converter moves only as time is said to pass.
struct ManualBench : ::testing::Test {
    std::chrono::steady_clock::time_point now{std::chrono::seconds(100)};
    std::shared_ptr<TSimBench> bench;

    void SetUp() override {
        std::string error;
        bench = TSimBench::Create(SampleConverterDescription(), error, [this] { return now; });
        ASSERT_TRUE(bench) << error;
    }
};

TEST_F(ManualBench, BytesArriveAtTheLineRate) {
    TSimLink link(bench);
    ASSERT_TRUE(link.Open({}, {}, {}).ok);
    TBytes out;
    ASSERT_TRUE(link.ReadWaiting(out));
    EXPECT_TRUE(out.empty()) << "no time has passed";

    // 19200 baud 8N1 is 1920 bytes a second: never more than that in one second.
    std::size_t total = 0;
    for (int i = 0; i < 10; ++i) {
        now += std::chrono::milliseconds(100);
        ASSERT_TRUE(link.ReadWaiting(out));
        EXPECT_LE(out.size(), 192u + 40u) << "read " << i;
        total += out.size();
    }
    EXPECT_GT(total, 0u);
    EXPECT_LE(total, 1920u + 40u);
}

TEST_F(ManualBench, OneLinkAtATimeAndStateKeptAcrossReopen) {
    TSimLink a(bench), b(bench);
    ASSERT_TRUE(a.Open({}, {}, {}).ok);
    const TLinkOpenResult busy = b.Open({}, {}, {});
    EXPECT_FALSE(busy.ok);
    EXPECT_FALSE(busy.line.empty());

    now += std::chrono::seconds(1);
    TBytes out;
    a.ReadWaiting(out);
    std::uint64_t simTime = 0;
    bench->WithSim([&](TConverterSim& s) { simTime = s.NowMicros(); });
    EXPECT_EQ(simTime, 1'000'000u);

    ASSERT_TRUE(a.Close());
    EXPECT_FALSE(a.ReadWaiting(out));
    EXPECT_FALSE(a.Write(out.data(), 0));
    now += std::chrono::seconds(30); // unplugged: nobody listens
    ASSERT_TRUE(b.Open({}, {}, {}).ok);
    now += std::chrono::milliseconds(500);
    b.ReadWaiting(out);
    bench->WithSim([&](TConverterSim& s) { simTime = s.NowMicros(); });
    EXPECT_EQ(simTime, 1'500'000u) << "the same converter goes on where it was left";
}

TEST_F(ManualBench, AStalledReaderLosesTheOldestBytesNotTheNewest) {
    TSimLink link(bench);
    TLinkQueueSizes queues;
    queues.inputKiB = 1;
    ASSERT_TRUE(link.Open({}, {}, queues).ok);
    now += std::chrono::seconds(3);
    TBytes out;
    ASSERT_TRUE(link.ReadWaiting(out));
    EXPECT_EQ(out.size(), 1024u);
    EXPECT_GT(bench->Overruns(), 0u);
}

// On the steady clock: the wait's limit is far beyond the test's deadline, so it
// can only end by the converter's bytes.
TEST(SimBench, WaitEndsWhenTheConverterSends) {
    constexpr std::chrono::minutes kLong{10};
    std::string error;
    auto bench = TSimBench::Create(SampleConverterDescription(), error);
    ASSERT_TRUE(bench) << error;
    TSimLink link(bench);
    EXPECT_FALSE(link.WaitForData(kLong)); // closed: at once
    ASSERT_TRUE(link.Open({}, {}, {}).ok);
    // The converter sends its display frames whether anyone answers or not.
    TBytes all;
    while (all.size() < 100) {
        ASSERT_TRUE(link.WaitForData(kLong));
        TBytes out;
        ASSERT_TRUE(link.ReadWaiting(out));
        EXPECT_FALSE(out.empty()) << "the wait ended with bytes waiting";
        all.insert(all.end(), out.begin(), out.end());
    }
}

// On a clock that stands, nothing the converter sends can end a wait: only a wake
// or a close does, whether the waiter is already waiting or comes a moment later.
// (On the steady clock a frame falling due between the two would end it first.)
TEST_F(ManualBench, AWaitEndsOnAWakeAndOnACloseFromAnotherThread) {
    constexpr std::chrono::minutes kLong{10};
    TSimLink link(bench);
    ASSERT_TRUE(link.Open({}, {}, {}).ok);
    now += std::chrono::seconds(1);
    TBytes out;
    ASSERT_TRUE(link.ReadWaiting(out));
    ASSERT_FALSE(out.empty());
    link.WakeWaiter();
    EXPECT_FALSE(link.WaitForData(kLong));
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = link.WaitForData(kLong) ? 1 : 0; });
    ASSERT_TRUE(link.Close());
    waiter.join();
    EXPECT_EQ(result.load(), 0);
}

TEST(SimBench, BadDescriptionIsRefusedWithAReason) {
    std::string error;
    EXPECT_EQ(TSimBench::Create("[identity]\nnonsense here\n", error), nullptr);
    EXPECT_FALSE(error.empty());
    TSimLink link(nullptr, error);
    const TLinkOpenResult r = link.Open({}, {}, {});
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.line.empty());
}

} // namespace
} // namespace tvx
