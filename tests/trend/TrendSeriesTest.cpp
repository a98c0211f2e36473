// Which menu lines a trend may draw, the default choice, and the number a
// series' RAM word stands for.
#include "trend/TrendSeries.h"

#include "tests/support/DecimalSeparatorScope.h"
#include "tests/support/SampleModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvx {
namespace {

using testing::BuildSampleModel;
using testing::LineOf;
using testsupport::TDecimalSeparatorScope;

class TrendSeriesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(BuildSampleModel(model), ""); }
    TFrequencyConverter model;
};

TEST_F(TrendSeriesTest, DefaultIsTheFirstFiveValuesOfTheRunningValuesMenu) {
    const auto series = DefaultTrendSeries(model);
    const std::vector<std::string> titles = {"1-1-1 Kimenő frekv. [Hz]", "1-1-2 Motoráram [A]",
                                             "1-1-3 Motorfeszültség [V]", "1-1-4 Teljesítmény [kW]",
                                             "1-1-5 Fordulatszám [1/m]"};
    ASSERT_EQ(series.size(), titles.size());
    for (std::size_t k = 0; k < series.size(); ++k) {
        const std::string number = "1-1-" + std::to_string(k + 1);
        EXPECT_EQ(series[k].Title(), titles[k]);
        EXPECT_EQ(series[k].MenuNumber, number);
        EXPECT_EQ(series[k].MenuIndex, LineOf(model, number));
        EXPECT_EQ(series[k].ParamIndex, k + 1); // the sample gives 1-1-n parameter n
    }
}

TEST_F(TrendSeriesTest, DefaultTakesWhatMenuOneOneHoldsAndSkipsWhatIsNoNumber) {
    // A selector at 1-1-2 and a text at 1-1-4: the default passes them by and
    // reaches further into 1-1, but never past it.
    TFrequencyConverter changed = model;
    const auto setFormat = [&](const char* number, unsigned format) {
        TParamEntry& p = changed.ParamTable[changed.MenuTable[LineOf(changed, number)].ParamIndex()];
        p.TypeWord = static_cast<std::uint16_t>((p.TypeWord & ~(0x3Fu << 7)) | format << 7);
    };
    setFormat("1-1-2", 34);
    setFormat("1-1-4", 21);
    std::vector<std::string> numbers;
    for (const auto& s : DefaultTrendSeries(changed))
        numbers.push_back(s.MenuNumber);
    EXPECT_EQ(numbers, (std::vector<std::string>{"1-1-1", "1-1-3", "1-1-5", "1-1-6", "1-1-7"}));

    // A converter whose 1-1 holds two values draws two.
    TFrequencyConverter small = model;
    for (const char* number : {"1-1-3", "1-1-4", "1-1-5", "1-1-6", "1-1-7", "1-1-8"}) {
        TMenuEntry& line = small.MenuTable[LineOf(small, number)];
        line.Code = static_cast<std::uint16_t>(0x1F00 | (line.Code & 0x7F)); // to 1-30
    }
    EXPECT_EQ(DefaultTrendSeries(small).size(), 2u);
}

TEST_F(TrendSeriesTest, OnlyNumbersMayBeSeries) {
    struct TCase {
        const char* number;
        TSeriesRefusal refusal;
    };
    const TCase cases[] = {
        {"1-1-1", TSeriesRefusal::None},            // format 1
        {"1-1-8", TSeriesRefusal::None},            // format 16, signed
        {"1-2-2", TSeriesRefusal::None},            // format 11
        {"2-2-3", TSeriesRefusal::None},            // format 9, zero written "N"
        {"1", TSeriesRefusal::Heading},             // a main menu
        {"1-1", TSeriesRefusal::Heading},           // a submenu
        {"2-3-1", TSeriesRefusal::Selector},        // an option list
        {"6-2-1", TSeriesRefusal::TextFormat},      // format 21
        {"6-2-2", TSeriesRefusal::TextFormat},      // format 13
        {"11-22-1", TSeriesRefusal::MenuReference}, // format 6
    };
    for (const auto& c : cases) {
        const std::size_t line = LineOf(model, c.number);
        EXPECT_EQ(SeriesRefusalOf(model, line), c.refusal) << c.number;
        EXPECT_EQ(MakeTrendSeries(model, line).has_value(), c.refusal == TSeriesRefusal::None) << c.number;
        EXPECT_EQ(std::string(SeriesRefusalText(c.refusal)),
                  c.refusal == TSeriesRefusal::None ? "" : "Ez a paraméter nem számérték!")
            << c.number;
    }
    EXPECT_EQ(SeriesRefusalOf(model, model.LineCount()), TSeriesRefusal::NoLine);

    // A format the value text writes no number for (5), and a parameter past the table.
    TFrequencyConverter changed = model;
    const std::size_t line = LineOf(changed, "1-1-3");
    TParamEntry& p = changed.ParamTable[changed.MenuTable[line].ParamIndex()];
    p.TypeWord = static_cast<std::uint16_t>((p.TypeWord & ~(0x3Fu << 7)) | 5u << 7);
    EXPECT_EQ(SeriesRefusalOf(changed, line), TSeriesRefusal::NotNumber);
    changed.MenuTable[line].ParamWord = static_cast<std::uint16_t>(changed.ParamTable.size());
    EXPECT_EQ(SeriesRefusalOf(changed, line), TSeriesRefusal::NoLine);
}

TEST_F(TrendSeriesTest, ANinthValueOrOneThatIsNoNumberIsRefusedAndTheChoiceStays) {
    std::vector<TTrendSeries> chosen;
    const char* numbers[] = {"1-1-1", "1-1-2", "1-1-3", "1-1-4", "1-1-5", "1-1-6", "1-1-7", "1-1-8"};
    EXPECT_EQ(ChooseTrendSeries(chosen, model, LineOf(model, "2-3-1")), TSeriesRefusal::Selector);
    EXPECT_TRUE(chosen.empty());
    for (const char* number : numbers)
        EXPECT_EQ(ChooseTrendSeries(chosen, model, LineOf(model, number)), TSeriesRefusal::None) << number;
    ASSERT_EQ(chosen.size(), kMaxTrendSeries);

    const auto before = chosen;
    EXPECT_EQ(ChooseTrendSeries(chosen, model, LineOf(model, "1-2-1")), TSeriesRefusal::TooMany);
    EXPECT_STREQ(SeriesRefusalText(TSeriesRefusal::TooMany), "Legfeljebb 8 érték rajzolható!");
    EXPECT_EQ(chosen, before);
    // One already drawn is no ninth.
    EXPECT_EQ(ChooseTrendSeries(chosen, model, LineOf(model, "1-1-4")), TSeriesRefusal::None);
    EXPECT_EQ(chosen, before);
    // A line that is no number says so, even when the choice is full.
    EXPECT_EQ(ChooseTrendSeries(chosen, model, LineOf(model, "6-2-1")), TSeriesRefusal::TextFormat);
}

TEST(TrendNumber, AWordIsTheNumberItsFormatWrites) {
    struct TCase {
        unsigned format;
        std::uint16_t word;
        std::int64_t scaled;
        int decimals;
        const char* comma; // written with ","
    };
    const TCase cases[] = {
        {1, 1234, 1234, 1, "123,4"},
        {0, 65535, 65535, 0, "65535"}, // unsigned
        {16, 65535, -1, 0, "-1"},      // signed
        {17, 0xFFFB, -5, 1, "-0,5"},   // below one, with its sign
        {2, 5, 5, 2, "0,05"},
        {18, 0x8000, -32768, 2, "-327,68"},
        {11, 32767, 32767, 2, "327,67"}, // format 11 below 32768: hundredths
        {11, 32768, 3277, 1, "327,7"},   // and from 32768 tenths past 29491
        {11, 65535, 36044, 1, "3604,4"},
        {9, 0, 0, 0, "0"}, // the zero written "N"
        {9, 7, 7, 1, "0,7"},
    };
    for (const char* system : {".", ","}) {
        const TDecimalSeparatorScope scope(system);
        for (const auto& c : cases) {
            TTrendSeries series;
            series.Format = c.format;
            const auto number = series.Number(c.word);
            ASSERT_TRUE(number) << c.format << " " << c.word;
            EXPECT_EQ(number->Scaled, c.scaled) << c.format << " " << c.word;
            EXPECT_EQ(number->Decimals, c.decimals) << c.format << " " << c.word;
            EXPECT_DOUBLE_EQ(number->Value(),
                             std::stod(std::to_string(c.scaled) + "e-" + std::to_string(c.decimals)));
            EXPECT_EQ(number->Text(","), c.comma);
        }
    }
    TTrendSeries selector;
    selector.Format = 34;
    EXPECT_FALSE(selector.Number(1));
}

// The time axis steps on round seconds: the smallest 1, 2 or 5 times ten to a power
// that leaves at most eight steps, never an odd 8 s.
TEST(TrendTimeAxis, StepsAreOneTwoOrFiveTimesAPowerOfTen) {
    const struct {
        double span;
        double step;
    } cases[] = {
        {60, 10}, {64, 10}, {81, 20}, {30, 5}, {8, 1}, {9, 2}, {3, 0.5}, {0.5, 0.1}, {600, 100}, {3600, 500},
        {7200, 1000}, {1e-6, 2e-7},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(RoundTimeStep(c.span), c.step) << c.span;
    EXPECT_EQ(RoundTimeStep(0), 1.0);
    EXPECT_EQ(RoundTimeStep(-5), 1.0);
}

// Up to ten minutes the axis reads seconds from the record's start; beyond, the
// clock, on whole clock times of a round step.
TEST(TrendTimeAxis, SecondsForShortSpansClockTimesForLongerOnes) {
    // The record began at 14:58:47.250 local time.
    const std::int64_t start = ((14 * 60 + 58) * 60 + 47) * std::int64_t{1000} + 250 + 20000 * std::int64_t{86400000};
    const auto labels = [](const std::vector<TTimeTick>& ticks) {
        std::string out;
        for (const auto& t : ticks) out += (out.empty() ? "" : " ") + t.Label;
        return out;
    };
    const struct {
        std::int64_t from, to;
        const char* labels;
        int most = 8;
    } cases[] = {
        {10000, 70000, "10 20 30 40 50 60 70"},
        {131500, 139400, "132 133 134 135 136 137 138 139"},
        {1000, 3000, "1,0 1,5 2,0 2,5 3,0"},
        {0, 600000, "0 100 200 300 400 500 600"},
        // Beyond ten minutes: 15:00, 15:05, ... on the clock, not 75 s past the start.
        {0, 30 * 60000, "15:00 15:05 15:10 15:15 15:20 15:25"},
        {0, 11 * 60000, "15:00 15:02 15:04 15:06 15:08"},
        {0, 3 * 3600000, "15:00 15:30 16:00 16:30 17:00 17:30"},
        {0, 601000, "15:00 15:02 15:04 15:06 15:08"},
        // A step that is not whole minutes (room for more ticks) shows the seconds.
        {0, 601000, "14:59:00 14:59:30 15:00:00 15:00:30 15:01:00 15:01:30 15:02:00 15:02:30 15:03:00 15:03:30 "
                    "15:04:00 15:04:30 15:05:00 15:05:30 15:06:00 15:06:30 15:07:00 15:07:30 15:08:00 15:08:30",
         24},
        // Across midnight the clock starts again.
        {8 * 3600000, 11 * 3600000, "23:00 23:30 00:00 00:30 01:00 01:30"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(labels(TimeAxisTicks(c.from, c.to, start, ',', c.most)), c.labels) << c.from << ".." << c.to;
    // The ticks stand where their labels say, in seconds from the record's start.
    const auto ticks = TimeAxisTicks(0, 30 * 60000, start, ',');
    ASSERT_FALSE(ticks.empty());
    EXPECT_DOUBLE_EQ(ticks[0].Seconds, 72.75); // 15:00:00 is 72.75 s after 14:58:47.25
    EXPECT_DOUBLE_EQ(ticks[1].Seconds, 372.75);
    EXPECT_TRUE(TimeAxisTicks(5000, 5000, start, ',').empty());
}

} // namespace
} // namespace tvx
