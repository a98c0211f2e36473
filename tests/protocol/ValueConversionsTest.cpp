#include "protocol/ValueConversions.h"
#include "tests/support/DecimalSeparatorScope.h"

#include <gtest/gtest.h>

using namespace tvx;

namespace {

class WithSeparator : public ::testing::Test {
protected:
    testsupport::TDecimalSeparatorScope separator_{"."};
};

} // namespace

using ValueText_ = WithSeparator;

TEST_F(ValueText_, ExamplesByFormat) {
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
        EXPECT_EQ(ValueText(c.raw, c.format, c.padded), std::string(c.text).substr(0, c.padded ? 8 : std::string::npos));
    }
}

TEST_F(ValueText_, DecimalCommaFromTheSystem) {
    SetDecimalSeparator(",");
    EXPECT_EQ(ValueText(1234, 1, false), "123,4");
    EXPECT_EQ(NormaliseDecimalSeparator("1.5,2"), "1,5,2");
    SetDecimalSeparator(".");
    EXPECT_EQ(NormaliseDecimalSeparator("1,5"), "1.5");
}

TEST(Pad, AlignmentsAndCutting) {
    EXPECT_EQ(Pad("abc", TAlign::Centre, 8), "   abc  ");
    EXPECT_EQ(Pad("abcdefghij", TAlign::Left, 8), "abcdefgh");
    EXPECT_EQ(Pad("abc", TAlign::Left, 5), "abc  ");
    EXPECT_EQ(Pad("abc", TAlign::Right, 5), "  abc");
    EXPECT_EQ(Pad("", TAlign::Right, 0), "");
    // Widths count characters: "ő" is two bytes in UTF-8 but one character.
    EXPECT_EQ(Pad("őr", TAlign::Left, 4), "őr  ");
    EXPECT_EQ(Pad("árvíztűrő", TAlign::Left, 4), "árví");
}

TEST(MenuDepth, ByLowestLevelBits) {
    EXPECT_EQ(MenuDepth(0x1000), 0);
    EXPECT_EQ(MenuDepth(0x1080), 1);
    EXPECT_EQ(MenuDepth(0x1088), 2);
    EXPECT_EQ(MenuDepth(0x1089), 3);
    EXPECT_EQ(MenuDepth(0xF000), 0);
    EXPECT_EQ(MenuDepth(0x0004), 3);
}

TEST(Seal, UnsealIsTheInverseForEveryWord) {
    const std::uint16_t selectors[] = {0, 1, 2, 7, 0x1234, 0x2000, 0x7FFF, 0x8000, 0xFFFF};
    for (const auto s : selectors) {
        for (std::uint32_t w = 0; w < 65536; ++w) {
            const auto word = static_cast<std::uint16_t>(w);
            if (UnsealFileWord(SealFileWord(word, s), s) != word) {
                ADD_FAILURE() << "word " << w << " selector " << s;
                return;
            }
        }
    }
}

TEST(Seal, KnownValues) {
    // rotate right: 0x0001 -> 0x8000; + (0 ^ 0x5E27) = 0xDE27; ^ 0x91C6 = 0x4FE1
    EXPECT_EQ(SealFileWord(0x0001, 0), 0x4FE1);
    // selector 1: 0x8000 + (8 ^ 0x5E27 = 0x5E2F) = 0xDE2F; ^ 0x91C6 = 0x4FE9
    EXPECT_EQ(SealFileWord(0x0001, 1), 0x4FE9);
    // selector*8 keeps 16 bits: 0x2000 * 8 wraps to 0
    EXPECT_EQ(SealFileWord(0x1234, 0x2000), SealFileWord(0x1234, 0));
}
