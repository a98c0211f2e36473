// The ring of trend samples: its bound, how the line's reports become rows, and
// the queries a plot makes.
#include "trend/TrendRecord.h"

#include "tests/support/SampleModel.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

namespace tvx {
namespace {

using testing::BuildSampleModel;
using testing::LineOf;

// Three values of the sample converter: 1-1-1 and 1-1-2 (parameters 1 and 2, one
// block of the RAM) and 2-1-1 (parameter 20, read in another request), all format 1.
class TrendRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(BuildSampleModel(model), "");
        for (const char* number : {"1-1-1", "1-1-2", "2-1-1"})
            ASSERT_EQ(ChooseTrendSeries(series, model, LineOf(model, number)), TSeriesRefusal::None);
    }
    static constexpr std::size_t kFrequency = 0, kCurrent = 1, kMaximum = 2;
    static bool Add(TTrendRecord& record, std::int64_t steadyMs, std::vector<TTrendWord> words) {
        return record.AddWords(steadyMs, 1'700'000'000'000 + steadyMs, words);
    }
    TFrequencyConverter model;
    std::vector<TTrendSeries> series;
};

TEST_F(TrendRecordTest, AnHourAtTheFullRateFitsByDefault) {
    const TTrendRecord record(series);
    EXPECT_GE(record.capacity(), std::size_t{3600} * 40);
    EXPECT_TRUE(record.empty());
    EXPECT_THROW(TTrendRecord(series, 0), std::invalid_argument);
    EXPECT_THROW(TTrendRecord(std::vector<TTrendSeries>(kMaxTrendSeries + 1, series[0])),
                 std::invalid_argument);
}

TEST_F(TrendRecordTest, AFullRingDropsTheOldestRowsInItsOwnStorage) {
    constexpr std::size_t kCapacity = 5;
    TTrendRecord record(series, kCapacity);
    std::set<const TTrendRow*> storage;
    for (std::uint16_t n = 0; n < 23; ++n) {
        ASSERT_TRUE(Add(record, 1000 + 10 * n, {{1, n}}));
        ASSERT_EQ(record.size(), std::min<std::size_t>(n + 1, kCapacity));
        ASSERT_EQ(record.capacity(), kCapacity);
        for (std::size_t i = 0; i < record.size(); ++i)
            storage.insert(&record.Row(i));
    }
    // Every row ever held sat in the same five places: nothing was allocated as it ran.
    EXPECT_EQ(storage.size(), kCapacity);
    EXPECT_EQ(record.Dropped(), 23 - kCapacity);
    // The newest five, oldest first, with their times still counted from the first sample.
    for (std::size_t i = 0; i < kCapacity; ++i) {
        const std::size_t n = 23 - kCapacity + i;
        EXPECT_EQ(record.Row(i).TimeMs, static_cast<std::int64_t>(10 * n));
        EXPECT_EQ(record.Row(i).Word(kFrequency), n);
        EXPECT_DOUBLE_EQ(*record.Row(i).Value(kFrequency), static_cast<double>(n) / 10);
    }
    // The queries search the wrapped ring in time order.
    EXPECT_EQ(record.RowsBetween(190, 210), (TTrendRange{1, 3}));
    EXPECT_EQ(record.LastRows(2), (TTrendRange{3, 2}));
    EXPECT_EQ(record.MinMax(kFrequency, record.All()), (TTrendMinMax{1.8, 2.2}));

    record.Clear();
    EXPECT_TRUE(record.empty());
    ASSERT_TRUE(Add(record, 5000, {{2, 7}}));
    EXPECT_EQ(record.Row(0).TimeMs, 0);
    EXPECT_EQ(storage.count(&record.Row(0)), 1u);
}

TEST_F(TrendRecordTest, ARowIsOneAnswerTimeAndASeriesItDidNotCarryStaysEmpty) {
    TTrendRecord record(series);
    // Words of parameters no series draws change nothing; a report of only such words adds no row.
    EXPECT_FALSE(Add(record, 90, {{3, 100}, {21, 5}}));
    EXPECT_FALSE(record.AddGap(95, 0)) << "a gap before the first sample marks no break";
    EXPECT_TRUE(Add(record, 100, {{1, 503}, {2, 125}, {3, 999}}));
    // The other block's answer at the same time completes the row.
    EXPECT_TRUE(Add(record, 100, {{20, 500}}));
    // A second answer of a series the row holds at that time is a row of its own.
    EXPECT_TRUE(Add(record, 100, {{20, 501}}));
    EXPECT_TRUE(Add(record, 140, {{1, 504}}));
    // A time before the last row's is taken as the last row's.
    EXPECT_TRUE(Add(record, 120, {{2, 126}}));
    EXPECT_TRUE(record.AddGap(400, 0));
    EXPECT_FALSE(record.AddGap(500, 0)) << "one gap stands for a whole lost spell";
    EXPECT_TRUE(Add(record, 600, {{2, 127}}));

    struct TExpected {
        std::int64_t timeMs;
        bool gap;
        std::optional<double> frequency, current, maximum;
    };
    const std::vector<TExpected> expected = {
        {0, false, 50.3, 12.5, 50.0}, {0, false, {}, {}, 50.1},   {40, false, 50.4, 12.6, {}},
        {300, true, {}, {}, {}},      {500, false, {}, 12.7, {}},
    };
    ASSERT_EQ(record.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TTrendRow& row = record.Row(i);
        EXPECT_EQ(row.TimeMs, expected[i].timeMs) << i;
        EXPECT_EQ(row.Gap, expected[i].gap) << i;
        EXPECT_EQ(row.Value(kFrequency), expected[i].frequency) << i;
        EXPECT_EQ(row.Value(kCurrent), expected[i].current) << i;
        EXPECT_EQ(row.Value(kMaximum), expected[i].maximum) << i;
    }
}

TEST_F(TrendRecordTest, PlotQueriesStopAtGapsAndEmptyCells) {
    TTrendRecord record(series);
    // Times 0, 10, 20 (current only), gap at 30, 40.
    Add(record, 1000, {{1, 100}, {2, 30}});
    Add(record, 1010, {{1, 300}, {2, 10}});
    Add(record, 1020, {{2, 20}});
    record.AddGap(1030, 0);
    Add(record, 1040, {{1, 200}});

    EXPECT_EQ(record.RowsBetween(10, 30), (TTrendRange{1, 3}));
    EXPECT_EQ(record.RowsBetween(11, 19).Count, 0u);
    EXPECT_EQ(record.RowsBetween(-100, 1000), record.All());
    EXPECT_EQ(record.LastRows(2), (TTrendRange{3, 2}));
    EXPECT_EQ(record.LastRows(100), record.All());

    EXPECT_EQ(record.MinMax(kFrequency, record.All()), (TTrendMinMax{10.0, 30.0}));
    EXPECT_EQ(record.MinMax(kCurrent, record.RowsBetween(10, 40)), (TTrendMinMax{1.0, 2.0}));
    EXPECT_EQ(record.MinMax(kFrequency, record.RowsBetween(20, 30)), std::nullopt);
    EXPECT_EQ(record.MinMax(kMaximum, record.All()), std::nullopt);

    struct TCursor {
        std::int64_t timeMs;
        std::optional<double> frequency, current;
    };
    const TCursor cursors[] = {
        {-1, {}, {}},    {0, 10.0, 3.0},
        {15, 30.0, 1.0}, {25, 30.0, 2.0}, // the frequency's last value before, the current's own
        {35, {}, {}},                     // after the gap nothing is carried over
        {45, 20.0, {}},
    };
    for (const auto& c : cursors) {
        EXPECT_EQ(record.ValueAt(kFrequency, c.timeMs), c.frequency) << c.timeMs;
        EXPECT_EQ(record.ValueAt(kCurrent, c.timeMs), c.current) << c.timeMs;
    }
}

} // namespace
} // namespace tvx
