// The recorder between the line's sampler and the record: each answer becomes a
// row at the engine's time with the system clock beside it, a lost line and
// another job's turn are breaks, and another choice of values keeps what was
// recorded of the values still chosen.
#include "trend/TrendRecorder.h"

#include "tests/support/SampleModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace tvx {
namespace {

using testing::BuildSampleModel;
using testing::LineOf;

class TrendRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(BuildSampleModel(model), "");
        for (const char* number : {"1-1-1", "1-1-2", "2-1-1"})
            ASSERT_EQ(ChooseTrendSeries(series, model, LineOf(model, number)), TSeriesRefusal::None);
    }
    TTrendRecorder MakeRecorder(std::vector<TTrendSeries> chosen) {
        return TTrendRecorder(
            std::move(chosen), [this] { return steady; }, [this] { return wall; });
    }
    // One answer of the sampler at `atMs`, the system clock then at `wallMs`.
    void Sample(TTrendRecorder& r, std::int64_t atMs, std::int64_t wallMs, std::vector<std::uint16_t> params,
                std::vector<std::uint16_t> words) {
        wall = wallMs;
        r.TrendSample(static_cast<std::uint64_t>(atMs), params, words);
    }
    TFrequencyConverter model;
    std::vector<TTrendSeries> series; // parameters 1, 2 and 20
    std::int64_t steady = 0;
    std::int64_t wall = 0;
};

TEST_F(TrendRecorderTest, AnswersBecomeRowsAtTheirOwnTimesAndBreaksAreGaps) {
    TTrendRecorder r = MakeRecorder(series);
    EXPECT_EQ(r.ParamIndexes(), (std::vector<std::uint16_t>{1, 2, 20}));
    Sample(r, 5000, 1'700'000'000'000, {1, 2}, {125, 30});
    Sample(r, 5040, 1'700'000'000'041, {20}, {500}); // another block, its own row
    const std::uint64_t rev = r.Revision();
    Sample(r, 5080, 1'700'000'000'090, {7, 8}, {1, 2}); // no chosen value: nothing
    EXPECT_EQ(r.Revision(), rev);
    r.TrendGap(5200); // at the clock time of its report
    r.TrendGap(5300); // one gap stands for both
    Sample(r, 6000, 1'700'000'001'000, {1, 2}, {130, 31});
    steady = 6100;
    wall = 1'700'000'001'100;
    r.TrendPaused(true);
    EXPECT_TRUE(r.Paused());
    r.TrendPaused(false);
    EXPECT_FALSE(r.Paused());
    Sample(r, 6500, 1'700'000'001'500, {1, 2}, {131, 32});

    const TTrendRecord& rec = r.Record();
    struct Row {
        std::int64_t timeMs, wallMs;
        bool gap;
        std::uint8_t present;
    } expected[] = {
        {0, 1'700'000'000'000, false, 0b011}, {40, 1'700'000'000'041, false, 0b100},
        {200, 1'700'000'000'090, true, 0},    {1000, 1'700'000'001'000, false, 0b011},
        {1100, 1'700'000'001'100, true, 0},   {1500, 1'700'000'001'500, false, 0b011},
    };
    ASSERT_EQ(rec.size(), std::size(expected));
    for (std::size_t i = 0; i < rec.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rec.Row(i).TimeMs, expected[i].timeMs);
        EXPECT_EQ(rec.Row(i).WallMs, expected[i].wallMs);
        EXPECT_EQ(rec.Row(i).Gap, expected[i].gap);
        EXPECT_EQ(rec.Row(i).Present, expected[i].present);
    }
    EXPECT_EQ(rec.Row(0).Words[0], 125);
    EXPECT_EQ(rec.Row(1).Words[2], 500);
    // The cursor reads no value across the pause's break.
    EXPECT_TRUE(rec.ValueAt(0, 1050).has_value());
    EXPECT_FALSE(rec.ValueAt(0, 1200).has_value());
}

TEST_F(TrendRecorderTest, AnotherChoiceKeepsTheRowsOfTheValuesStillChosen) {
    TTrendRecorder r = MakeRecorder(series);
    Sample(r, 100, 1, {1, 2}, {10, 20});
    Sample(r, 140, 2, {20}, {99});
    r.TrendGap(300);
    Sample(r, 400, 3, {1, 2}, {11, 21});

    // 1-1-2 goes, 1-1-3 comes: 1-1-1 and 2-1-1 keep their rows, the new one starts empty.
    std::vector<TTrendSeries> next{series[0], series[2]};
    ASSERT_EQ(ChooseTrendSeries(next, model, LineOf(model, "1-1-3")), TSeriesRefusal::None);
    const std::uint64_t rev = r.Revision();
    r.ChangeSeries(next);
    EXPECT_GT(r.Revision(), rev);
    const TTrendRecord& rec = r.Record();
    ASSERT_EQ(rec.Series(), next);
    ASSERT_EQ(rec.size(), 4u);
    EXPECT_EQ(rec.Row(0).Word(0), std::optional<std::uint16_t>(10));
    EXPECT_FALSE(rec.Row(0).Has(2));
    EXPECT_EQ(rec.Row(1).Word(1), std::optional<std::uint16_t>(99));
    EXPECT_TRUE(rec.Row(2).Gap);
    EXPECT_EQ(rec.Row(3).TimeMs, 300);
    EXPECT_EQ(rec.Row(3).WallMs, 3);

    // Rows that held only dropped values go with them; times count from the first kept row.
    r.ChangeSeries({series[2]});
    ASSERT_EQ(r.Record().size(), 2u);
    EXPECT_EQ(r.Record().Row(0).Word(0), std::optional<std::uint16_t>(99));
    EXPECT_EQ(r.Record().Row(0).TimeMs, 0);
    EXPECT_TRUE(r.Record().Row(1).Gap);

    r.Restart(series);
    EXPECT_TRUE(r.Record().empty());
    EXPECT_EQ(r.Record().Series(), series);
}

// A ring that wrapped holds no row of the recording's start, so its first kept row
// is not time 0; another choice of values must not move it (nor any row after it)
// there, or the view, the cursor and the file's times would all jump.
TEST_F(TrendRecorderTest, AnotherChoiceAfterTheRingWrappedKeepsEveryTime) {
    constexpr std::size_t kCapacity = 6;
    TTrendRecorder r(series, [this] { return steady; }, [this] { return wall; }, kCapacity);
    // Rows at 1000, 1040, ... : 1-1-1 in every row, 2-1-1 (the other block) in every third.
    for (int i = 0; i < 10; ++i) {
        const std::int64_t at = 1000 + 40 * i;
        if (i % 3 == 2)
            Sample(r, at, at, {20}, {static_cast<std::uint16_t>(i)});
        else
            Sample(r, at, at, {1, 2}, {static_cast<std::uint16_t>(i), 7});
    }
    ASSERT_EQ(r.Record().size(), kCapacity);
    ASSERT_EQ(r.Record().Dropped(), 4u);
    ASSERT_EQ(r.Record().Row(0).TimeMs, 160);

    // 1-1-2 goes: every row still holds 1-1-1 or 2-1-1 and keeps its time.
    std::vector<std::int64_t> times;
    for (std::size_t i = 0; i < r.Record().size(); ++i)
        times.push_back(r.Record().Row(i).TimeMs);
    r.ChangeSeries({series[0], series[2]});
    ASSERT_EQ(r.Record().size(), times.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.Record().Row(i).TimeMs, times[i]);
    }
    // The cursor reads 2-1-1's word 5 (the answer at 1200) at that answer's time.
    EXPECT_DOUBLE_EQ(r.Record().ValueAt(1, 200).value_or(-1), 0.5);

    // Only 2-1-1 stays: the rows of 1-1-1 alone go, the rest keep their times,
    // and so does the next answer.
    r.ChangeSeries({series[2]});
    ASSERT_EQ(r.Record().size(), 2u);
    EXPECT_EQ(r.Record().Row(0).TimeMs, 200); // the answer at 1200
    EXPECT_EQ(r.Record().Row(1).TimeMs, 320);
    Sample(r, 1500, 1500, {20}, {11});
    EXPECT_EQ(r.Record().Last().TimeMs, 500);
}

} // namespace
} // namespace tvx
