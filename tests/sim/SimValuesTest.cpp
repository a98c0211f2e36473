// The emulated converter's value rules, asked by the description parser, the
// image and the display alike: a value written in a description must show on the
// converter's display as written, and the live values must take the same words.
#include "sim/SimValues.h"

#include "protocol/ValueFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace tvx {
namespace {

using namespace simvalue;

TEST(SimValues, AValueBecomesItsWordAndShowsAsWritten) {
    const struct {
        unsigned format;
        double value;
        std::uint16_t word;
        const char* shown;
    } cases[] = {
        {0, 400, 400, "400"},
        {1, 7.5, 75, "7.5"},
        {2, 3.05, 305, "3.05"},
        {8, 12, 12, "12"},
        {9, 0, 0, "N"}, // the formats with an unset value show N for 0
        {25, 0, 0, "N"},
        {16, -40, 0xFFD8, "-40"},
        {17, -300.0, 0xF448, "-300.0"},
        {18, -0.05, 0xFFFB, "-0.05"},
        {26, 1.5, 150, "1.50"},
        {11, 12.34, 1234, "12.34"}, // hundredths up to 327.67
        {11, 327.67, 32767, "327.67"},
        {11, 500.0, 34491, "500.0"}, // tenths above, offset by 29491
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format) + " value " + std::to_string(c.value));
        ASSERT_TRUE(IsDescribable(c.format));
        const auto word = WordOf(c.format, c.value);
        ASSERT_TRUE(word.has_value());
        EXPECT_EQ(*word, c.word);
        EXPECT_EQ(valueformat::NumberText(c.format, *word, "."), c.shown);
        EXPECT_DOUBLE_EQ(ValueOf(c.format, *word), c.value);
        // A live value at the same level takes the same word.
        EXPECT_EQ(ClampedWordOf(c.format, c.value), c.word);
    }
}

TEST(SimValues, ValuesThatDoNotFitHaveNoWordAndLiveOnesStopAtTheLimits) {
    const struct {
        unsigned format;
        double value;
        std::uint16_t clamped;
    } cases[] = {
        {0, -1, 0},           {0, 65536, 65535}, {1, 6553.6, 65535},  {16, 32768, 32767},
        {16, -32769, 0x8000}, {11, -0.01, 0},    {11, 3700.0, 65535},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format) + " value " + std::to_string(c.value));
        EXPECT_FALSE(WordOf(c.format, c.value).has_value());
        EXPECT_EQ(ClampedWordOf(c.format, c.value), c.clamped);
    }
}

// What each format is: tests/protocol/ValueFormatTest.
TEST(SimValues, DescribableFormats) {
    EXPECT_FALSE(IsDescribable(32)) << "selectors come from group=, not fmt=";
    for (unsigned f : {3u, 4u, 5u, 7u, 12u, 14u, 15u, 22u, 23u, 27u, 31u})
        EXPECT_FALSE(IsDescribable(f)) << f;
}

TEST(SimValues, EveryLiveValueIsFoundByItsName) {
    for (std::size_t i = 0; i < kLiveNames.size(); ++i) {
        const auto live = LiveByName(kLiveNames[i]);
        ASSERT_TRUE(live.has_value()) << kLiveNames[i];
        EXPECT_EQ(static_cast<std::size_t>(*live), i);
    }
    EXPECT_FALSE(LiveByName("Freq").has_value());
    EXPECT_FALSE(LiveByName("").has_value());
}

} // namespace
} // namespace tvx
