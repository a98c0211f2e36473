/*
 * Tests the valueformat functions, which sort format numbers into numbers, texts, menu lines and
 * selectors and turn 16-bit words into fixed-point numbers and text. `NumberOfWord` gives a word's
 * value as a scaled integer with the format's decimals. `WordOfNumber` maps it back, and its
 * result tests false when no word holds that number. `NumberText` takes the separator as an
 * argument, while `WordText` uses the one set by `SetDecimalSeparator`. That is why the `WordText`
 * fixture fixes the separator with a `TDecimalSeparatorScope`.
 */
#include "protocol/ValueFormat.h"
#include "tests/support/DecimalSeparatorScope.h"

#include <gtest/gtest.h>

#include <string>

namespace tvx {
namespace {

using namespace valueformat;

// The number formats, each with its own decimals, sign and "N".
constexpr unsigned kNumberFormats[] = {0, 1, 2, 8, 9, 10, 11, 16, 17, 18, 24, 25, 26};

// Non-number formats (3, 6, 12, 13, 19…) are listed beside the number ones so each predicate is
// checked for both outcomes. The loop also ties the predicates together: text length zero means
// "not text", only format 6 is a menu line, 32 and up are selectors, and only 11 has two ranges.
TEST(ValueFormat, WhatEachFormatIs) {
    struct Case {
        unsigned format;
        bool number;
        int decimals;
        bool isSigned;
        bool zeroIsN;
        std::size_t textLength; // characters
    };
    const Case cases[] = {
        {0, true, 0, false, false, 0},   {1, true, 1, false, false, 0},  {2, true, 2, false, false, 0},
        {3, false, 0, false, false, 0},  {6, false, 0, false, false, 0}, {8, true, 0, false, true, 0},
        {10, true, 2, false, true, 0},   {11, true, 2, false, true, 0},  {12, false, 0, false, true, 0},
        {13, false, 0, false, false, 4}, {16, true, 0, true, false, 0},  {17, true, 1, true, false, 0},
        {19, false, 0, true, false, 0},  {20, false, 0, true, false, 0}, {21, false, 0, false, false, 8},
        {24, true, 0, true, true, 0},    {26, true, 2, true, true, 0},   {27, false, 0, true, true, 0},
        {28, false, 0, true, true, 0},   {29, false, 0, false, false, 0}, {31, false, 0, false, false, 0},
        {32, false, 0, false, false, 0}, {34, false, 0, false, false, 0}, {63, false, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << c.format);
        EXPECT_EQ(IsNumber(c.format), c.number);
        EXPECT_EQ(Decimals(c.format), c.decimals);
        EXPECT_EQ(IsSigned(c.format), c.isSigned);
        EXPECT_EQ(ZeroIsN(c.format), c.zeroIsN);
        EXPECT_EQ(TextLength(c.format), c.textLength);
        // Two characters go in a word: format 21's 8 characters take 4 words, format 13's 4 take
        // 2.
        EXPECT_EQ(TextWords(c.format), c.textLength / 2);
        EXPECT_EQ(IsText(c.format), c.textLength != 0);
        EXPECT_EQ(IsMenuLine(c.format), c.format == 6);
        EXPECT_EQ(IsSelector(c.format), c.format >= 32);
        EXPECT_EQ(HasTwoRanges(c.format), c.format == 11);
    }
}

// Format 11 has two ranges. Words up to 32767 are hundredths. From 32768 on, a word stands for its
// value minus 29491 in tenths: 32768 → 3277 (327.7), 65535 → 36044 (3604.4).
TEST(ValueFormat, AWordIsTheNumberItStandsFor) {
    struct Case {
        unsigned format;
        std::uint16_t word;
        std::int64_t scaled;
        int decimals;
    };
    const Case cases[] = {
        {1, 125, 125, 1},
        {0, 0xFFFF, 65535, 0},   // unsigned
        {16, 0xFFFB, -5, 0},     // signed
        {16, 0x7FFF, 32767, 0},  // the signed extremes
        {16, 0x8000, -32768, 0},
        {18, 0x8000, -32768, 2},
        {26, 0xFFFF, -1, 2},
        {9, 0, 0, 1},            // the zero written "N" is 0
        {11, 0, 0, 2},
        {11, 32767, 32767, 2},   // format 11: hundredths up to 327.67,
        {11, 32768, 3277, 1},    // tenths from the next word on, past 29491
        {11, 65535, 36044, 1},
        {33, 5, 5, 0},           // a selector's word is its option number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << c.format << " word " << c.word);
        // `TFixedPoint` is compared with its decimals, so the same value at another scale does not
        // match.
        EXPECT_EQ(NumberOfWord(c.format, c.word), (TFixedPoint{c.scaled, c.decimals}));
        EXPECT_EQ(WordOfNumber(c.format, {c.scaled, c.decimals}), c.word);
    }
}

// Checks all 65536 words of each number format. It returns at the first mismatch, so a broken
// format reports one line, not thousands.
TEST(ValueFormat, EveryWordComesBackFromItsNumber) {
    for (const unsigned format : kNumberFormats) {
        for (unsigned w = 0; w <= 0xFFFF; ++w) {
            const auto word = static_cast<std::uint16_t>(w);
            if (WordOfNumber(format, NumberOfWord(format, word)) != word) {
                ADD_FAILURE() << "format " << format << " word " << w;
                return;
            }
        }
    }
}

// A number is refused when it is outside the word's range or not at the format's decimals; it is
// not rescaled. For format 11, 327.6 in tenths is refused because the hundredths word 32760
// already holds it. 36045 is one past word 65535's 36044.
TEST(ValueFormat, ANumberNoWordHoldsHasNone) {
    struct Case {
        unsigned format;
        std::int64_t scaled;
        int decimals;
    };
    const Case cases[] = {
        {0, -1, 0},       {0, 65536, 0},  {16, 32768, 0}, {16, -32769, 0}, {26, -32769, 2},
        {11, -1, 2},      {11, 32768, 2}, // hundredths stop at 327.67
        {11, 3276, 1},    // tenths start above it: 327.6 would be a hundredths word
        {11, 36045, 1},   // past the last word
        {1, 125, 2},      // not at the format's decimals
        {11, 3277, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << c.format << " " << c.scaled << "e-" << c.decimals);
        EXPECT_FALSE(WordOfNumber(c.format, {c.scaled, c.decimals}));
    }
}

// The sampled words step by 257, so 255 steps reach 65535 exactly and both ends are checked.
TEST(ValueFormat, LowestAndHighestWords) {
    for (const unsigned format : kNumberFormats) {
        SCOPED_TRACE(::testing::Message() << "format " << format);
        const std::int64_t low = WordValue(format, LowestWord(format));
        const std::int64_t high = WordValue(format, HighestWord(format));
        EXPECT_EQ(low, IsSigned(format) ? -32768 : 0);
        EXPECT_EQ(high, IsSigned(format) ? 32767 : 65535);
        for (unsigned w = 0; w <= 0xFFFF; w += 257) {
            const std::int64_t v = WordValue(format, static_cast<std::uint16_t>(w));
            EXPECT_TRUE(low <= v && v <= high) << w;
        }
    }
    // `kLowerRangeTop` is the top of format 11's hundredths range, word 32767.
    EXPECT_EQ(TFixedPoint(kLowerRangeTop).Value(), 327.67);
}

// The format is 32 plus the group shifted right by 7: 0x105 is 261, 261 >> 7 = 2, giving 34. 0xFFF
// gives 31 + 32 = 63. Setting bit 15 of the type word must not change the group read back.
TEST(ValueFormat, ASelectorsGroupRidesInItsTypeWord) {
    struct Case {
        std::uint16_t group;
        unsigned format;
    };
    const Case cases[] = {{0, 32}, {0x7F, 32}, {0x80, 33}, {0x105, 34}, {0xFFF, 63}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "group " << c.group);
        const std::uint16_t type = SelectorTypeWord(c.group);
        EXPECT_EQ(SelectorFormat(c.group), c.format);
        EXPECT_EQ(FormatOfType(type), c.format);
        EXPECT_TRUE(IsSelector(FormatOfType(type)));
        EXPECT_EQ(SelectorGroupOfType(type), c.group);
        EXPECT_EQ(SelectorGroupOfType(static_cast<std::uint16_t>(type | 0x8000)), c.group) << "the run lock";
    }
    // A number's type word keeps its unit beside the format, and is no selector.
    EXPECT_EQ(TypeWordOf(26, 0x7F), 0x0D7F);
    // The format sits from bit 7 up and the unit in the low 7 bits: 26 << 7 = 0x0D00, plus 0x7F
    // gives 0x0D7F. Format 31 stays below the selector formats.
    EXPECT_EQ(FormatOfType(TypeWordOf(26, 0x7F)), 26u);
    EXPECT_FALSE(IsSelector(FormatOfType(TypeWordOf(31, 0x7F))));
}

// The converter's display writes the same numbers, always with a point.
TEST(ValueFormat, NumberTextWithAGivenSeparator) {
    // The system separator is a comma here, yet every expected text has a point, so `NumberText`
    // must follow its argument.
    const testsupport::TDecimalSeparatorScope system{","};
    struct Case {
        unsigned format;
        std::uint16_t word;
        const char* text;
    };
    // 0xF448 is 62536, that is −3000 tenths, so −300.0. 34491 − 29491 = 5000 tenths, so 500.0.
    // Formats 19 and 20 are not numbers in the table above, yet still print as whole numbers, with
    // 19 signed.
    const Case cases[] = {
        {0, 400, "400"},        {1, 75, "7.5"},        {2, 305, "3.05"},    {26, 150, "1.50"},
        {17, 0xF448, "-300.0"}, {18, 0xFFFB, "-0.05"}, {16, 0xFFD8, "-40"}, {11, 32767, "327.67"},
        {11, 34491, "500.0"},   {9, 0, "N"},           {25, 0, "N"},        {11, 0, "N"},
        {0, 0, "0"},            {16, 0, "0"},
        {19, 0xFFFB, "-5"}, // no number for the program, a whole one on the display
        {20, 7, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << c.format << " word " << c.word);
        EXPECT_EQ(NumberText(c.format, c.word, "."), c.text);
    }
}

// Fixes the system separator at "." because `WordText` reads it instead of taking one.
class WordText_ : public ::testing::Test {
protected:
    testsupport::TDecimalSeparatorScope separator_{"."};
};

// Padded texts are 8 characters, so each expected text is cut to 8 before comparing: "-32768   "
// becomes "-32768  ". Format 11 padded ends in one space only from word 32768 on. Formats 5, 12
// and 19 give no text at all.
TEST_F(WordText_, ExamplesByFormat) {
    struct Case {
        std::uint16_t raw;
        unsigned format;
        bool padded;
        const char* text;
    };
    const Case cases[] = {
        {1234, 1, true, "  123.4 "},
        {5, 0, true, "    5   "},
        {0, 9, true, "    N   "},
        {0, 9, false, "N"},
        {0, 26, false, "N"},
        {0, 1, true, "    0.0 "},
        {0, 0, false, "0"},
        {65535, 16, false, "-1"},
        {65535, 0, false, "65535"},
        {65535, 17, false, "-0.1"},
        {65531, 18, false, "-0.05"},
        {32768, 16, true, "-32768   "}, // 9 characters cut to 8 from the end
        {32768, 11, false, "327.7"},
        {32767, 11, false, "327.67"},
        {32768, 11, true, "  327.7 "}, // one space suffix from 32768
        {32767, 11, true, "  327.67"},
        {12345, 2, true, "  123.45"},
        {7, 10, true, "    0.07"},
        {100, 5, true, ""},
        {100, 5, false, ""},
        {100, 19, false, ""},
        {100, 12, false, ""},
        {0, 12, false, ""}, // no number, so no N either
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.raw << " format " << c.format << (c.padded ? " padded" : ""));
        EXPECT_EQ(WordText(c.format, c.raw, c.padded),
                  std::string(c.text).substr(0, c.padded ? 8 : std::string::npos));
    }
}

// The same words as above come out with a comma once the system separator is changed.
TEST_F(WordText_, DecimalCommaFromTheSystem) {
    SetDecimalSeparator(",");
    EXPECT_EQ(WordText(1, 1234, false), "123,4");
    EXPECT_EQ(WordText(11, 32768, true), "  327,7 ");
}

} // namespace
} // namespace tvx
