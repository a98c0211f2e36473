// The desktop program's live trend against the emulated converter on the seeded
// line: it starts once the tables are in, fills its record while the motor ramps,
// and when the tables are read anew it goes on only under legends that still name
// its values.
#include "trend/LiveTrend.h"

#include "line/LinkEngine.h"
#include "tests/readout/ReadoutTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace tvx {
namespace {

using readouttest::Sample;
using readouttest::TSimLine;
using test::TTempFolder;

constexpr std::int64_t kWallStart = 1'780'000'000'000;

class LiveTrendTest : public ::testing::Test {
protected:
    void SetUp() override {
        line = std::make_unique<TSimLine>(Sample(), TCacheFolders::Under(folder.Path()));
        ASSERT_TRUE(line->ConnectAndRead());
        line->rig.engine.SetSendHoldoff(0);
    }
    std::unique_ptr<TLiveTrend> MakeTrend(bool tablesReading = false) {
        // The rig has read the tables before: they are in.
        return std::make_unique<TLiveTrend>(line->rig.converter, line->rig.engine, true, tablesReading, [this] {
            return kWallStart + static_cast<std::int64_t>(line->rig.engine.NowMs());
        });
    }
    std::vector<std::string> Titles(const TLiveTrend& trend) const {
        std::vector<std::string> titles;
        for (const auto& s : trend.Series())
            titles.push_back(s.Title());
        return titles;
    }
    // The frequency's values (series 0) in the record, oldest first.
    static std::vector<double> Frequencies(const TTrendRecord& record) {
        std::vector<double> out;
        for (std::size_t i = 0; i < record.size(); ++i)
            if (const auto v = record.Row(i).Value(0)) out.push_back(*v);
        return out;
    }
    TTempFolder folder;
    std::unique_ptr<TSimLine> line;
};

TEST_F(LiveTrendTest, TheDefaultValuesFollowTheMotorRampAtTheEnginesTimes) {
    auto trend = MakeTrend();
    ASSERT_TRUE(trend->Running());
    EXPECT_EQ(trend->Notice(), "");
    ASSERT_EQ(trend->Series().size(), kDefaultTrendSeries);
    EXPECT_EQ(trend->Series()[0].MenuNumber, "1-1-1");
    line->sim->SetRunning(true);
    line->Run(6000);
    const TTrendRecord& record = trend->Record();
    ASSERT_GT(record.size(), 50u);
    const auto f = Frequencies(record);
    ASSERT_GT(f.size(), 50u);
    EXPECT_TRUE(std::is_sorted(f.begin(), f.end())) << "the frequency only rises";
    EXPECT_GT(f.back(), f.front() + 1.0);
    // The last value is the converter's own, read from its RAM at most a sample ago.
    const auto now = trend->Series()[0].Number(line->sim->RamWord(trend->Series()[0].ParamIndex));
    ASSERT_TRUE(now.has_value());
    EXPECT_LE(now->Value() - f.back(), 1.0);
    // The system clock's time stands beside the engine's.
    EXPECT_EQ(record.Last().WallMs - kWallStart, record.Last().SteadyMs);
}

TEST_F(LiveTrendTest, WithoutTablesItWaitsAndStartsWhenTheyAreIn) {
    auto trend = MakeTrend(true);
    EXPECT_FALSE(trend->Running());
    EXPECT_EQ(trend->Notice(), trendnotice::Reading);
    EXPECT_TRUE(trend->Series().empty());
    EXPECT_EQ(trend->AddSeries(1), TSeriesRefusal::NoLine) << "no series before the tables";
    line->Run(1000);
    EXPECT_TRUE(trend->Record().empty());
    trend->TablesRead();
    EXPECT_TRUE(trend->Running());
    EXPECT_EQ(trend->Notice(), "");
    EXPECT_EQ(trend->Series().size(), kDefaultTrendSeries);
    line->Run(1000);
    EXPECT_FALSE(trend->Record().empty());
}

TEST_F(LiveTrendTest, ChoosingValuesKeepsTheRecordAndRefusesANinth) {
    auto trend = MakeTrend();
    line->sim->SetRunning(true);
    line->Run(2000);
    const std::size_t rows = trend->Record().size();
    ASSERT_GT(rows, 10u);
    auto& model = line->rig.converter;
    const auto lineOf = [&](const char* number) {
        for (std::size_t i = 0; i < model.LineCount(); ++i)
            if (model.MenuNumberText(i, true).find(number) != std::string::npos) return i;
        ADD_FAILURE() << number;
        return std::size_t{0};
    };
    EXPECT_EQ(trend->AddSeries(lineOf("1-1-6")), TSeriesRefusal::None);
    EXPECT_EQ(trend->AddSeries(lineOf("1-1-7")), TSeriesRefusal::None);
    EXPECT_EQ(trend->AddSeries(lineOf("1-1-8")), TSeriesRefusal::None);
    EXPECT_EQ(trend->Series().size(), 8u);
    EXPECT_EQ(trend->Record().size(), rows) << "the rows so far are kept";
    EXPECT_EQ(trend->AddSeries(lineOf("2-1-1")), TSeriesRefusal::TooMany);
    EXPECT_STREQ(SeriesRefusalText(TSeriesRefusal::TooMany), "Legfeljebb 8 érték rajzolható!");
    line->Run(1000);
    EXPECT_TRUE(trend->Record().Last().Has(7) || trend->Record().Row(trend->Record().size() - 2).Has(7))
        << "the new value is sampled";
    trend->RemoveSeries(0);
    EXPECT_EQ(trend->Series().size(), 7u);
    EXPECT_EQ(trend->Series()[0].MenuNumber, "1-1-2");
}

TEST_F(LiveTrendTest, TablesReadAnewStopTheSamplingAndGoOnOnlyUnderTheRightLegends) {
    auto trend = MakeTrend();
    line->sim->SetRunning(true);
    line->Run(2000);
    const auto before = Titles(*trend);

    // The same converter's tables again: a break, then the same recording goes on.
    trend->TablesReadingStarted();
    EXPECT_FALSE(trend->Running());
    EXPECT_EQ(trend->Notice(), trendnotice::Reading);
    EXPECT_TRUE(trend->Record().Last().Gap);
    const std::size_t rows = trend->Record().size();
    line->Run(1000);
    EXPECT_EQ(trend->Record().size(), rows) << "nothing read under the old tables while new ones come";
    trend->TablesRead();
    EXPECT_TRUE(trend->Running());
    EXPECT_EQ(trend->Notice(), "");
    EXPECT_EQ(Titles(*trend), before);
    line->Run(1000);
    EXPECT_GT(trend->Record().size(), rows);

    // Tables where 1-1-2 is no longer a number: a new recording under the new legends.
    trend->TablesReadingStarted();
    auto& p = line->rig.converter.ParamTable[2];
    p.TypeWord = static_cast<std::uint16_t>((p.TypeWord & ~(0x3Fu << 7)) | 13u << 7);
    trend->TablesRead();
    EXPECT_EQ(trend->Notice(), trendnotice::NewConverter);
    EXPECT_TRUE(trend->Record().empty());
    ASSERT_EQ(trend->Series().size(), 4u);
    for (const auto& s : trend->Series())
        EXPECT_NE(s.MenuNumber, "1-1-2");
    EXPECT_TRUE(trend->Running());

    // Tables that failed: it stops and says so.
    trend->TablesReadingStarted();
    trend->TablesFailed();
    EXPECT_FALSE(trend->Running());
    EXPECT_EQ(trend->Notice(), trendnotice::TablesFailed);
}

TEST_F(LiveTrendTest, AJobOnTheLinePausesTheTrend) {
    auto trend = MakeTrend();
    line->Run(1000);
    ASSERT_TRUE(line->rig.readout.StartReadout(TReadoutMode::Memories));
    EXPECT_TRUE(trend->Paused());
    ASSERT_TRUE(
        line->RunUntil([&] { return !line->rig.readout.Running() && !line->rig.engine.LineBusy(); }, 600000));
    EXPECT_FALSE(trend->Paused());
    bool gap = false;
    for (std::size_t i = 0; i < trend->Record().size(); ++i)
        gap = gap || trend->Record().Row(i).Gap;
    EXPECT_TRUE(gap) << "the pause is a break in the record";
}

} // namespace
} // namespace tvx
