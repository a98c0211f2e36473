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

using DecimalSeparator_ = WithSeparator;

// The texts of words with the system's separator: tests/protocol/ValueFormatTest.
TEST_F(DecimalSeparator_, EveryPointAndCommaBecomesTheSystems) {
    SetDecimalSeparator(",");
    EXPECT_EQ(NormaliseDecimalSeparator("1.5,2"), "1,5,2");
    EXPECT_EQ(FixedPointText(-1234, 2), "-12,34");
    EXPECT_EQ(FixedPointText(5, 2, "."), "0.05");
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
