// The live trend's sampling on the line: which blocks cover a choice, which values
// a trend shows unless told otherwise, how the sampler shares the PC's turns with
// the status poll and the terminal's keys, and, under seeded timings with the
// emulated motor running, that every sample is the converter's own value of its
// parameter at its time, that other jobs pause the trend and a lost line is a gap.
#include "line/TrendSampler.h"
#include "tests/line/LineHarness.h"
#include "tests/support/Seeds.h"
#include "trend/TrendSeries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace tvx {
namespace {

using linetest::Describe;
using linetest::DrawOptions;
using linetest::MenuOf;
using linetest::THarnessOptions;
using linetest::TLineHarness;
using readouttest::Sample;
using test::TTempFolder;

constexpr std::uint16_t kFreq = 1, kCurrent = 2, kVoltage = 3, kPower = 4, kSpeed = 5;
constexpr std::uint16_t kAccel = 23, kDecel = 24;

// The parameters of the values a new trend draws.
std::vector<std::uint16_t> DefaultParams(const TFrequencyConverter& converter) {
    std::vector<std::uint16_t> params;
    for (const TTrendSeries& s : DefaultTrendSeries(converter)) params.push_back(s.ParamIndex);
    return params;
}

class TRecTrend final : public ITrendSink {
public:
    struct TSample {
        std::uint64_t atMs;
        std::vector<std::uint16_t> params;
        std::vector<std::uint16_t> words;
    };
    void TrendSample(std::uint64_t atMs, std::span<const std::uint16_t> params,
                     std::span<const std::uint16_t> words) override {
        samples.push_back({atMs, {params.begin(), params.end()}, {words.begin(), words.end()}});
    }
    void TrendGap(std::uint64_t atMs) override { gaps.push_back(atMs); }
    void TrendPaused(bool paused) override { pauses.push_back(paused); }

    // The word of `param` in sample i.
    static std::uint16_t WordOf(const TSample& s, std::uint16_t param) {
        const auto at = std::find(s.params.begin(), s.params.end(), param);
        return s.words.at(static_cast<std::size_t>(at - s.params.begin()));
    }
    std::vector<TSample> samples;
    std::vector<std::uint64_t> gaps;
    std::vector<bool> pauses;
};

// ---------------------------------------------------------------- blocks

TEST(TrendSampler, TheFewestBlocksOfAtMost32WordsCoverTheChoice) {
    struct Case {
        std::vector<std::uint16_t> params;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> blocks; // first, count
    } cases[] = {
        {{1, 2, 3, 4, 5}, {{1, 5}}},
        {{5, 3, 3, 1}, {{1, 5}}},     // sorted, once each
        {{1, 32}, {{1, 32}}},         // 32 words still one block
        {{1, 33}, {{1, 2}, {33, 3}}}, // 33 do not; no block of one word, no two of one length
        {{0, 40, 41, 71, 72}, {{0, 2}, {40, 32}, {72, 3}}},
        {{7, 20, 1021, 1023}, {{7, 14}, {1021, 3}}}, // a block of 3 at the RAM's end
        {{7, 20, 1023}, {{7, 14}, {1022, 2}}},       // grows downwards
        {{}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.params));
        const auto blocks = TTrendSampler::CoverBlocks(c.params);
        ASSERT_EQ(blocks.size(), c.blocks.size());
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i].first, c.blocks[i].first);
            EXPECT_EQ(blocks[i].count, c.blocks[i].second);
            for (const auto p : blocks[i].params)
                EXPECT_LT(p - blocks[i].first, blocks[i].count);
        }
    }
}

// ---------------------------------------------------------------- on single frames

// A converter whose tables have been read, the line then driven frame by frame.
class TrendFrames : public ::testing::Test {
protected:
    void SetUp() override {
        line = std::make_unique<readouttest::TSimLine>(Sample(), TCacheFolders::Under(folder.Path()));
        ASSERT_TRUE(line->ConnectAndRead());
        ASSERT_EQ(rig().engine.LinkState().IdentificationState, TIdentification::Identified);
        ASSERT_FALSE(rig().engine.LineBusy());
        rig().engine.SetSendHoldoff(0);
    }
    readouttest::TReadoutRig& rig() { return line->rig; }
    // A display frame at `ms`; the payload the PC sent on its turn.
    TBytes Display(std::uint64_t ms) {
        rig().clock.now = ms;
        const std::size_t before = rig().writer.frames.size();
        rig().FeedPayload(enginetest::RowPayload(0, "f 12.5 Hz"));
        EXPECT_EQ(rig().writer.frames.size(), before + 1) << "one frame a turn";
        return rig().writer.LastPayload();
    }
    void Answer(std::uint64_t ms, const TWords& words) {
        rig().clock.now = ms;
        rig().FeedPayload(enginetest::WordsPayload(msg::DataWords, words));
    }
    static bool IsTrendRead(const TBytes& p, std::uint32_t address, std::uint16_t count) {
        return p.size() >= 8 && p[3] == req::ReadData && HighFirstWord(p[4], p[5]) == (address & 0xFFFF) &&
               HighFirstWord(p[6], p[7]) == count;
    }
    TTempFolder folder;
    std::unique_ptr<readouttest::TSimLine> line;
    TRecTrend sink;
};

TEST_F(TrendFrames, LateAndRepeatedAnswersAreNeverTakenAsNewerSamples) {
    TTrendSampler trend(rig().converter, rig().engine, sink);
    ASSERT_TRUE(trend.Start({kFreq, kCurrent, kVoltage}));
    const std::uint32_t address = rig().converter.RamStart + kFreq;
    // Make sure the status poll is not due in the next turns.
    std::uint64_t ms = 10000;
    while (TLinkEngineProbe::PollDivider(rig().engine) != TLinkEngine::kPollPeriod) {
        const TBytes p = Display(ms += 50);
        if (IsTrendRead(p, address, 3)) Answer(ms + 5, {1, 2, 3});
    }
    sink.samples.clear();
    const std::uint64_t taken = trend.SamplesTaken();

    // Two requests go out, the first answer is late: each answer belongs to its own request.
    ASSERT_TRUE(IsTrendRead(Display(ms += 50), address, 3));
    const std::uint64_t first = ms;
    ASSERT_TRUE(IsTrendRead(Display(ms += 50), address, 3));
    Answer(ms += 10, {100, 200, 400});
    ASSERT_EQ(sink.samples.size(), 1u);
    EXPECT_EQ(sink.samples[0].atMs, ms) << "stamped when it arrived";
    EXPECT_GT(sink.samples[0].atMs, first);
    EXPECT_EQ(sink.samples[0].params, (std::vector<std::uint16_t>{kFreq, kCurrent, kVoltage}));
    EXPECT_EQ(sink.samples[0].words, (TWords{100, 200, 400}));
    Answer(ms += 10, {101, 201, 401});
    ASSERT_EQ(sink.samples.size(), 2u);
    EXPECT_EQ(sink.samples[1].words, (TWords{101, 201, 401}));

    // The same answer once more, and one of another length: nobody asked, nothing is stored.
    Answer(ms += 10, {101, 201, 401});
    Answer(ms += 10, {7, 7});
    EXPECT_EQ(sink.samples.size(), 2u);
    EXPECT_EQ(trend.SamplesTaken(), taken + 2);
}

TEST_F(TrendFrames, TheStatusPollKeepsEveryTenthTurnAndKeysGoInEveryFrame) {
    TTrendSampler trend(rig().converter, rig().engine, sink);
    const auto choice = DefaultParams(rig().converter);
    ASSERT_TRUE(trend.Start(choice));
    const std::uint32_t address = rig().converter.RamStart + choice.front();
    const std::uint32_t status = rig().converter.StatusAddress;
    rig().terminal.PressKey(0); // Up, held
    int polls = 0, reads = 0;
    std::uint64_t ms = 20000;
    for (int turn = 0; turn < 40; ++turn) {
        const bool pollDue = TLinkEngineProbe::PollDivider(rig().engine) == 1;
        const TBytes p = Display(ms += 60);
        ASSERT_GE(p.size(), 8u);
        EXPECT_EQ(p[1] | p[2] << 8, rig().terminal.KeyByte0() | rig().terminal.KeyByte1() << 8) << turn;
        EXPECT_NE(p[1] | p[2], 0) << "the held key goes out, turn " << turn;
        if (pollDue) {
            EXPECT_TRUE(IsTrendRead(p, status, 1)) << "the status poll at turn " << turn;
            ++polls;
            Answer(ms + 5, {0});
        } else {
            EXPECT_TRUE(IsTrendRead(p, address, 5)) << turn;
            ++reads;
            // The answer's turn ends the converter's wait at once.
            const std::size_t before = rig().writer.frames.size();
            Answer(ms + 5, {500, 12, 230, 300, 1470});
            EXPECT_EQ(rig().writer.frames.size(), before + 1);
        }
    }
    EXPECT_EQ(polls, 4);
    EXPECT_EQ(reads, 36);
    EXPECT_EQ(sink.samples.size(), 36u);
}

TEST_F(TrendFrames, AMinimumIntervalSpacesTheRoundsAndNoTrendLeavesTheTurnsAlone) {
    const std::uint32_t address = rig().converter.RamStart + kFreq;
    std::uint64_t ms = 30000;
    {
        TTrendSampler trend(rig().converter, rig().engine, sink);
        ASSERT_TRUE(trend.Start({kFreq, kCurrent}, 500));
        int reads = 0;
        for (int turn = 0; turn < 40; ++turn) { // 2 s of turns, 50 ms apart
            const TBytes p = Display(ms += 50);
            if (IsTrendRead(p, address, 2)) {
                ++reads;
                Answer(ms + 5, {1, 2});
            }
        }
        EXPECT_GE(reads, 3);
        EXPECT_LE(reads, 4);
        for (std::size_t i = 1; i < sink.samples.size(); ++i)
            EXPECT_GE(sink.samples[i].atMs - sink.samples[i - 1].atMs, 500u);
        trend.Stop();
        for (int turn = 0; turn < 12; ++turn)
            EXPECT_FALSE(IsTrendRead(Display(ms += 50), address, 2));
    }
    // Gone with its sampler: the turns are idle again.
    for (int turn = 0; turn < 12; ++turn)
        EXPECT_FALSE(IsTrendRead(Display(ms += 50), address, 2));
}

// ---------------------------------------------------------------- under seeded timings

constexpr int kSeeds = 40;
constexpr int kBatches = 4;

// What the converter held for the chosen parameters, from when the harness saw it.
struct THistory {
    std::vector<std::uint64_t> fromMs;
    std::vector<std::vector<std::uint16_t>> words;
    void Note(std::uint64_t ms, const TConverterSim& sim, const std::vector<std::uint16_t>& params) {
        std::vector<std::uint16_t> now;
        for (const auto p : params)
            now.push_back(sim.RamWord(p));
        if (!words.empty() && words.back() == now) return;
        fromMs.push_back(ms);
        words.push_back(std::move(now));
    }
    // Whether the converter held `w` for `params` (a subset of the noted ones, in
    // the same order) at some time within [fromMs, toMs].
    bool Held(const std::vector<std::uint16_t>& all, const TRecTrend::TSample& s, std::uint64_t from,
              std::uint64_t to) const {
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::uint64_t end = i + 1 < fromMs.size() ? fromMs[i + 1] : UINT64_MAX;
            if (fromMs[i] > to || end < from) continue;
            bool same = true;
            for (std::size_t k = 0; k < s.params.size(); ++k) {
                const auto at = std::find(all.begin(), all.end(), s.params[k]) - all.begin();
                same = same && words[i][static_cast<std::size_t>(at)] == s.words[k];
            }
            if (same) return true;
        }
        return false;
    }
};

class TrendTiming : public ::testing::TestWithParam<int> {
protected:
    template <typename F> void ForEachLine(F run) {
        linetest::ForEachReadLine(GetParam(), kBatches, kSeeds, 9000u, [&](TLineHarness& line, int, const THarnessOptions& options) {
            // Slow ramps (25 s to the 50 Hz maximum, 2 Hz a second) keep the values moving.
            line.sim->ChangeParameterAtConverter(kAccel, 250);
            line.sim->ChangeParameterAtConverter(kDecel, 250);
            run(line, options);
        });
    }
    static std::uint64_t NowMs(const TLineHarness& line) { return line.NowMicros() / 1000u; }
};

TEST_P(TrendTiming, SamplesAreTheConvertersValuesAtTheirTimeWhileTheMotorRamps) {
    ForEachLine([](TLineHarness& line, const THarnessOptions& options) {
        auto& rig = line.rig;
        // Two blocks: the five running values, and the DC link voltage and the
        // heat sink far enough away to need a block of their own.
        const std::vector<std::uint16_t> params{kFreq, kCurrent, kVoltage, kPower, kSpeed, 7, 8, 40};
        TRecTrend sink;
        TTrendSampler trend(rig.converter, rig.engine, sink);
        ASSERT_TRUE(trend.Start(params));
        ASSERT_EQ(trend.Blocks().size(), 2u);
        THistory history;
        const auto note = [&] {
            history.Note(NowMs(line), *line.sim, params);
            return false;
        };
        const std::uint64_t start = NowMs(line);
        line.sim->SetRunning(true);
        line.RunUntil(note, 6000);
        // A change at the converter is still seen by the status poll.
        // (The status word names the decel time until then, so the accel line is unmarked.)
        const std::uint16_t accelMenu = MenuOf(rig.converter, kAccel);
        EXPECT_FALSE(rig.converter.MenuTable[accelMenu].Has(TMenuFlag::ChangedInConverter));
        line.sim->ChangeParameterAtConverter(kAccel, 249);
        line.RunUntil(note, 4000);
        EXPECT_TRUE(rig.converter.MenuTable[accelMenu].Has(TMenuFlag::ChangedInConverter)) << "changed mark";
        const std::uint64_t stop = NowMs(line);
        line.sim->SetRunning(false);
        line.RunUntil(note, 8000);

        ASSERT_GT(sink.samples.size(), 40u);
        EXPECT_TRUE(sink.gaps.empty());
        // A late answer may have left the converter up to a display cycle, a frame
        // and the delivery's delay before it was handled.
        const std::uint64_t window = options.maxDelayMs + 400;
        std::uint64_t last = 0;
        std::vector<std::uint16_t> rising, falling;
        for (const auto& s : sink.samples) {
            SCOPED_TRACE(s.atMs);
            EXPECT_GE(s.atMs, start);
            EXPECT_GE(s.atMs, last) << "in the order they came";
            last = s.atMs;
            EXPECT_TRUE(history.Held(params, s, s.atMs > window ? s.atMs - window : 0, s.atMs))
                << ::testing::PrintToString(s.words);
            if (s.params.front() != kFreq) continue;
            (s.atMs < stop ? rising : falling).push_back(TRecTrend::WordOf(s, kFreq));
        }
        // Every answer is newer than the one before: the frequency only rises, then only falls.
        ASSERT_GT(rising.size(), 10u);
        ASSERT_GT(falling.size(), 10u);
        EXPECT_TRUE(std::is_sorted(rising.begin(), rising.end())) << ::testing::PrintToString(rising);
        EXPECT_TRUE(std::is_sorted(falling.rbegin(), falling.rend() - 2))
            << ::testing::PrintToString(falling);
        EXPECT_GT(rising.back(), rising.front() + 100) << "the ramp is seen";
    });
}

TEST_P(TrendTiming, ReadoutsAndTransfersPauseTheTrendAndItResumesAfter) {
    ForEachLine([](TLineHarness& line, const THarnessOptions&) {
        auto& rig = line.rig;
        TRecTrend sink;
        TTrendSampler trend(rig.converter, rig.engine, sink);
        ASSERT_TRUE(trend.Start(DefaultParams(rig.converter)));
        line.sim->SetRunning(true);
        const auto samplesFor = [&](std::uint64_t ms) {
            const std::size_t before = sink.samples.size();
            line.RunUntil([] { return false; }, ms);
            return sink.samples.size() - before;
        };
        ASSERT_GT(samplesFor(2000), 5u);

        const auto during = [&](const char* what, const std::function<bool()>& start,
                                const std::function<bool()>& done) {
            SCOPED_TRACE(what);
            sink.pauses.clear();
            ASSERT_TRUE(start());
            EXPECT_TRUE(trend.Paused());
            const std::size_t before = sink.samples.size();
            const std::uint64_t began = NowMs(line);
            ASSERT_TRUE(line.RunUntil(done, 600000));
            // An answer on its way when the job began may still arrive, nothing after.
            for (std::size_t i = before; i < sink.samples.size(); ++i)
                EXPECT_LT(sink.samples[i].atMs, began + 1000);
            EXPECT_EQ(sink.pauses, (std::vector<bool>{true, false}));
            EXPECT_FALSE(trend.Paused());
            EXPECT_GT(samplesFor(2000), 5u) << "resumed";
        };
        during(
            "memories", [&] { return rig.readout.StartReadout(TReadoutMode::Memories); },
            [&] { return !rig.readout.Running() && !rig.engine.LineBusy(); });
        during(
            "event log", [&] { return rig.readout.StartReadout(TReadoutMode::EventLog); },
            [&] { return !rig.readout.Running() && !rig.engine.LineBusy(); });
        during(
            "whole set",
            [&] { return static_cast<bool>(rig.transfer.StartTransfer(TSelectionCode::FullAll, false, 0)); },
            [&] {
                if (!rig.transfer.Finished()) return false;
                rig.transfer.Close();
                return !rig.engine.LineBusy();
            });
    });
}

TEST_P(TrendTiming, ALostConnectionIsAGapAndSamplingGoesOnWhenItReturns) {
    ForEachLine([](TLineHarness& line, const THarnessOptions&) {
        auto& rig = line.rig;
        TRecTrend sink;
        TTrendSampler trend(rig.converter, rig.engine, sink);
        ASSERT_TRUE(trend.Start({kFreq, kCurrent}));
        line.sim->SetRunning(true);
        line.RunUntil([] { return false; }, 2000);
        ASSERT_FALSE(sink.samples.empty());
        line.SetPortOpen(false);
        const std::uint64_t closed = NowMs(line);
        const std::size_t before = sink.samples.size();
        line.RunUntil([] { return false; }, 3000);
        EXPECT_EQ(sink.samples.size(), before) << "nothing invented while nothing comes";
        ASSERT_EQ(sink.gaps.size(), 1u);
        EXPECT_GT(sink.gaps[0], closed);
        line.SetPortOpen(true);
        ASSERT_TRUE(line.RunUntil([&] { return sink.samples.size() > before + 5; }, 20000));
        EXPECT_GT(sink.samples.back().atMs, sink.gaps[0]);
        EXPECT_EQ(sink.gaps.size(), 1u);
    });
}

TEST_P(TrendTiming, AfterABreakNothingIsSampledUntilTheConverterIsKnownAgain) {
    // Half a second without a frame, and another converter (other serial number and
    // values) answers: none of its words is taken as the old one's values; sampling
    // goes on only once its own tables have been read.
    ForEachLine([](TLineHarness& line, const THarnessOptions&) {
        auto& rig = line.rig;
        TRecTrend sink;
        TTrendSampler trend(rig.converter, rig.engine, sink);
        ASSERT_TRUE(trend.Start({kFreq, kCurrent}));
        line.RunUntil([] { return false; }, 1000);
        ASSERT_FALSE(sink.samples.empty());
        line.BreakFor(500);
        line.Restart(linetest::SameTypeOtherConverter(), 7);
        const std::uint64_t back = NowMs(line);
        const std::size_t tablesBefore = rig.host.tables.size();
        line.SetCable(true);
        std::uint64_t tablesRead = 0;
        ASSERT_TRUE(line.RunUntil(
            [&] {
                if (!tablesRead && rig.host.tables.size() > tablesBefore) tablesRead = NowMs(line);
                return tablesRead && NowMs(line) > tablesRead + 2000;
            },
            600000));
        EXPECT_EQ(sink.gaps.size(), 1u);
        for (const auto& sample : sink.samples)
            EXPECT_FALSE(sample.atMs >= back && sample.atMs <= tablesRead) << "sampled at " << sample.atMs;
        EXPECT_GT(sink.samples.back().atMs, tablesRead) << "goes on with the new converter";
    });
}

INSTANTIATE_TEST_SUITE_P(Seeds, TrendTiming, ::testing::Range(0, kBatches));

} // namespace
} // namespace tvx
