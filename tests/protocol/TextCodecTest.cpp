#include "protocol/TextCodec.h"

#include <gtest/gtest.h>

using namespace tvx;

TEST(TextCodec, HungarianLettersBothWays) {
    // á é í ó ö ő ú ü ű and capitals in the 8-bit set
    const std::string cp = "\xE1\xE9\xED\xF3\xF6\xF5\xFA\xFC\xFB\xC1\xC9\xD5\xDB";
    const std::string utf8 = "áéíóöőúüűÁÉŐŰ";
    EXPECT_EQ(Cp1250ToUtf8(cp), utf8);
    EXPECT_EQ(Utf8ToCp1250(utf8), cp);
}

TEST(TextCodec, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1250(Cp1250ToUtf8(all)), all);
    EXPECT_EQ(Utf8Length(Cp1250ToUtf8(all)), 256u);
}

TEST(TextCodec, UnmappableAndMalformedBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToCp1250("a\xE2\x82\xAC" "b"), "a\x80" "b"); // euro sign is in the set
    EXPECT_EQ(Utf8ToCp1250("日本"), "??");
    EXPECT_EQ(Utf8ToCp1250("x\xC3"), "x?");      // cut sequence
    EXPECT_EQ(Utf8ToCp1250("\xC0\xAF"), "??");   // overlong form
}

TEST(TextCodec, LengthAndLeftCountCharacters) {
    EXPECT_EQ(Utf8Length("Üzenetek"), 8u);
    EXPECT_EQ(Utf8Left("Mértékegységek", 4), "Mért");
    EXPECT_EQ(Utf8Left("ab", 5), "ab");
}
