// Sizing from the directory, building from raw tables, identification and table texts.
#include "model/FrequencyConverter.h"
#include "model/LineView.h"
#include "protocol/ValueConversions.h"
#include "tests/model/TableBuilder.h"

#include <gtest/gtest.h>

using namespace tvx;
using namespace tvx::test;

namespace {

// Sets the global decimal separator for one scope and puts the previous one back on destruction.
// This keeps the text expectations independent of whatever separator another test left behind.
class SeparatorGuard {
public:
    explicit SeparatorGuard(const char* separator) : saved_(DecimalSeparator()) { SetDecimalSeparator(separator); }
    ~SeparatorGuard() { SetDecimalSeparator(saved_); }

private:
    std::string saved_;
};

// Builds a 32-word directory. Words 0 to 16 are the lengths of the seventeen table regions, 23 is
// the refusal reason word, 24 the status address, 26 the RAM start, 28 the start of the table area
// and 30 the start of the identity block. Word 31 is checked only as part of the whole directory.
std::array<std::uint16_t, 32> Directory(std::uint16_t tableStart, std::uint16_t identityStart) {
    std::array<std::uint16_t, 32> w{};
    // These lengths add up to 706 words, so a table area starting at 0x2000 ends at 0x2000 + 706.
    const std::uint16_t lengths[17] = {30, 40, 12, 400, 84, 6, 64, 8, 20, 8, 20, 5, 5, 1, 1, 1, 1};
    for (std::size_t k = 0; k < 17; ++k) w[k] = lengths[k];
    w[23] = 7;
    w[24] = 0x0F12;
    w[26] = 0x0400;
    w[28] = tableStart;
    w[30] = identityStart;
    w[31] = 0xBEEF;
    return w;
}

} // namespace

TEST(ModelDirectory, SizesArraysAndAccumulatesRegionStarts) {
    TFrequencyConverter m;
    const auto w = Directory(0x2000, 32600);
    m.SetDirectory(w);

    EXPECT_EQ(m.DirectoryWords, TWords(w.begin(), w.end()));
    EXPECT_EQ(m.StatusAddress, 0x0F12);
    EXPECT_EQ(m.RamStart, 0x0400);
    EXPECT_EQ(m.TableAreaStart, 0x2000);
    EXPECT_EQ(m.IdentityStart, 32600);
    // With the identity block at 32600 its length comes out as 40. The refusal test below shows
    // that 32641 already starts past the block's end.
    EXPECT_EQ(m.IdentityLength, 40u);
    EXPECT_EQ(m.RefusalReasonWord, 7);

    // Each region starts where the previous one ended: region 0 at 0x2000, region 1 at 0x2000 +
    // 30, region 2 at 0x2000 + 70, and so on up to 0x2000 + 706.
    std::uint32_t expectedStart = 0x2000;
    for (std::size_t k = 0; k < 17; ++k) {
        EXPECT_EQ(m.Regions[k].Start, expectedStart) << "region " << k;
        EXPECT_EQ(m.Regions[k].Length, w[k]) << "region " << k;
        expectedStart += w[k];
    }
    EXPECT_EQ(m.TableAreaLength, expectedStart - 0x2000);
    EXPECT_EQ(m.TableImage.size(), m.TableAreaLength);
    EXPECT_EQ(m.RamImage.size(), kRamLength);

    // Region lengths are counted in words, and the menu and parameter tables pack several words
    // per entry: 30 menu words give 10 lines and 400 parameter words give 100 entries. The other
    // regions here map one word to one element.
    EXPECT_EQ(m.MenuTable.size(), 10u);
    EXPECT_EQ(m.MenuTexts.size(), 40u);
    EXPECT_EQ(m.UnitTexts.size(), 12u);
    EXPECT_EQ(m.ParamTable.size(), 100u);
    EXPECT_EQ(m.ParamCount, 100u);
    EXPECT_EQ(m.UserMacros.size(), 84u);
    EXPECT_EQ(m.TextVariables.size(), 6u);
    EXPECT_EQ(m.SelectorTable.size(), 64u);
    EXPECT_EQ(m.EventTable.size(), 8u);
    EXPECT_EQ(m.EventTexts.size(), 20u);
    EXPECT_EQ(m.ErrorTable.size(), 8u);
    EXPECT_EQ(m.ErrorTexts.size(), 20u);
    EXPECT_EQ(m.Identity.Length(), 40u);
}

// Every refused directory throws TRangeError and leaves the previously accepted one in place,
// including its table start.
TEST(ModelDirectory, RefusesDirectoriesThatDoNotAddUp) {
    struct Case {
        const char* name;
        std::array<std::uint16_t, 32> words;
    };
    auto overflow = Directory(0x2000, 32600);
    for (std::size_t k = 0; k < 17; ++k) overflow[k] = 0xFFFF; // the sum wraps 16 bits many times
    // With a table start of 0xFF00, the 706 words of regions would end at 0xFF00 + 706 = 65986,
    // beyond the 16-bit range.
    auto pastEnd = Directory(0xFF00, 32600);                     // starts near the top of the address space
    auto identity = Directory(0x2000, 32641);                    // identity block would end before it starts
    const Case cases[] = {{"overflowing lengths", overflow}, {"past the address space", pastEnd},
                          {"identity start past its end", identity}};
    for (const Case& c : cases) {
        TFrequencyConverter m;
        // A valid directory with a different table start is loaded first, so the checks after each
        // throw can tell whether anything was overwritten.
        m.SetDirectory(Directory(0x1000, 32620));
        const auto before = m.DirectoryWords;
        EXPECT_THROW(m.SetDirectory(c.words), TRangeError) << c.name;
        EXPECT_EQ(m.DirectoryWords, before) << c.name;
        EXPECT_EQ(m.TableAreaStart, 0x1000) << c.name;
    }
    TFrequencyConverter m;
    // A directory needs all 32 words; 31 words are refused as well.
    const TWords tooShort(31, 0);
    EXPECT_THROW(m.SetDirectory(tooShort), TRangeError);
}

// Feeding the same directory again after loading must neither resize the arrays nor wipe the
// decoded lines, texts and values.
TEST(ModelDirectory, AnsweringAgainKeepsTheBuiltModel) {
    TTableBuilder b;
    const auto p = b.AddParam(42, 10, 0, 100, TypeOf(0));
    b.AddLine(Code(1), 0, "Fő");
    b.AddLine(Code(1, 1), p, "Egy");
    const TLayout layout = b.Layout();
    TFrequencyConverter m;
    TTableBuilder::Load(m, layout);
    // The same converter answers the identify request again; no readout follows.
    m.SetDirectory(layout.Directory);
    EXPECT_EQ(m.MenuCount, 2u);
    EXPECT_EQ(m.MenuText(1, true), "Egy");
    EXPECT_EQ(m.ParamTable[p].Value, 42);
}

TEST(ModelBuild, DecodesLinesParametersAndRam) {
    TTableBuilder b;
    const auto unit = b.AddUnit("Hz");
    const auto p1 = b.AddParam(500, 400, 0, 1000, TypeOf(1, unit));
    const auto p2 = b.AddParam(3, 1, 0, 9, TypeOf(0));
    // The two text variables hold two characters per word, low byte first, as checked at the end
    // of the test.
    const auto tv = b.AddTextVariables(2, "AB", "CD");
    const auto p3 = b.AddParam(0, 0, 0, tv, TypeOf(13));
    b.AddLine(Code(1), 0, "Fő menü");
    // The last argument gives the line's macro bits, which end up above bit 10 of the parameter
    // word, next to the parameter index.
    b.AddLine(Code(1, 2), p1, "Frekvencia", 0b000101);
    b.AddLine(Code(1, 2, 3), p2, "Szint");
    b.AddLine(Code(1, 2, 3, 4), p3, "Név");
    // Words 0 and 83 are the first and last of the 84 user macro words, so both ends of the region
    // are checked.
    b.UserMacros[0] = 0x1234;
    b.UserMacros[83] = 0x8001;
    TFrequencyConverter m = b.Make();

    ASSERT_EQ(m.MenuCount, 4u);
    ASSERT_EQ(m.MenuTable.size(), 4u);
    EXPECT_EQ(m.ParamCount, 4u);
    // Every line gets Transferable and LoadAnyType, and the heading also gets Heading. Deeper
    // lines carry their depth below the top level shifted left by two, so Code(1, 2, 3, 4) gets 3
    // << 2.
    const std::uint8_t common = TMenuFlag::Transferable | TMenuFlag::LoadAnyType;
    EXPECT_EQ(m.MenuTable[0].Flags, common | TMenuFlag::Heading);
    EXPECT_EQ(m.MenuTable[1].Flags, common | (1 << 2));
    EXPECT_EQ(m.MenuTable[2].Flags, common | (2 << 2));
    EXPECT_EQ(m.MenuTable[3].Flags, common | (3 << 2));
    for (const auto& line : m.MenuTable) EXPECT_EQ(line.Access, TAccessFlag::LoadSameType | TAccessFlag::Resettable);
    EXPECT_EQ(m.MenuTable[1].ParamWord, p1 | (0b000101 << 10));
    // ParamIndexOf strips the macro bits back off the parameter word.
    EXPECT_EQ(m.ParamIndexOf(1, true), p1);
    // Each parameter records the line that shows it. Parameter 0 belongs to the heading, because
    // headings use index 0.
    EXPECT_EQ(m.ParamTable[p1].MenuIndex, 1);
    EXPECT_EQ(m.ParamTable[p2].MenuIndex, 2);
    EXPECT_EQ(m.ParamTable[p3].MenuIndex, 3);
    EXPECT_EQ(m.ParamTable[0].MenuIndex, 0); // the heading's line
    const TParamEntry& e = m.ParamTable[p1];
    EXPECT_EQ(e.Value, 500);
    EXPECT_EQ(e.DefaultValue, 400);
    EXPECT_EQ(e.Min, 0);
    EXPECT_EQ(e.Max, 1000);
    EXPECT_EQ(e.TypeWord, TypeOf(1, unit));
    EXPECT_EQ(m.UserMacros.size(), 84u);
    EXPECT_EQ(m.UserMacros[0], 0x1234);
    EXPECT_EQ(m.UserMacros[83], 0x8001);
    ASSERT_EQ(m.TextVariables.size(), 2u);
    EXPECT_EQ(m.TextVariables[0].Value, 'A' | ('B' << 8));
    EXPECT_EQ(m.TextVariables[0].DefaultValue, 'C' | ('D' << 8));
    // MenuIndexOfCode returns the line index. For a code that no line has it returns 0, the same
    // value as the first line's index.
    EXPECT_EQ(m.MenuIndexOfCode(Code(1, 2, 3)), 2u);
    EXPECT_EQ(m.MenuIndexOfCode(Code(9)), 0u);
}

TEST(ModelBuild, RebuildClearsMarksAndReadsNewRam) {
    TTableBuilder b;
    const auto p = b.AddParam(10, 10, 0, 100, TypeOf(0));
    b.AddLine(Code(1), 0, "A");
    b.AddLine(Code(1, 1), p, "B");
    TLayout layout = b.Layout();
    TFrequencyConverter m;
    TTableBuilder::Load(m, layout);
    // These marks are set by hand so the test can show that a rebuild clears them.
    m.MenuTable[1].Flags |= TMenuFlag::Modified | TMenuFlag::ChangedInConverter;
    // A view that closed the heading and filtered the line out.
    TLineView view;
    view.Follow(m);
    view.SetOpen(0, false);
    view.ApplyMacroFilter(m, 4);
    ASSERT_FALSE(view.Open(0));
    ASSERT_FALSE(view.Shown(1));
    // Changing the RAM word at the parameter's index and rebuilding shows that values are read
    // from RAM by parameter index, 77 here.
    layout.Ram[p] = 77;
    m.RamImage = layout.Ram;
    m.Build();
    EXPECT_FALSE(m.MenuTable[1].Has(TMenuFlag::Modified));
    EXPECT_FALSE(m.MenuTable[1].Has(TMenuFlag::ChangedInConverter));
    EXPECT_EQ(m.ParamTable[p].Value, 77);
    // Tables built anew start every view over, as do other tables copied in.
    view.Follow(m);
    EXPECT_TRUE(view.Open(0));
    EXPECT_TRUE(view.Shown(1));
    view.SetOpen(0, false);
    view.Follow(m);
    EXPECT_FALSE(view.Open(0)) << "the same tables keep the view's state";
    // A copy that is rebuilt and assigned back also counts as new tables, so following it resets
    // the view again.
    TFrequencyConverter other = m;
    other.Build();
    m = other;
    view.Follow(m);
    EXPECT_TRUE(view.Open(0));
}

// Store keeps the whole block, but Word reads only its last sixteen words. With the 20 words 100
// to 119, Word(0) is the fifth word, 104, and Word(15) is 119. Index 16 throws, and so does any
// index into a block shorter than sixteen words.
TEST(ModelIdentity, LastSixteenWordsIdentify) {
    TKArray id;
    TWords words(20);
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = static_cast<std::uint16_t>(100 + i);
    id.Store(words);
    EXPECT_TRUE(id.Loaded);
    for (std::size_t k = 0; k < 16; ++k) EXPECT_EQ(id.Word(k), 104 + k);
    EXPECT_THROW(id.Word(16), TRangeError);

    TKArray shortBlock;
    shortBlock.Store(TWords(15, 1));
    EXPECT_THROW(shortBlock.Word(0), TRangeError);
}

TEST(ModelIdentity, Texts) {
    TTableBuilder b;
    b.AddLine(Code(1), 0, "A");
    TFrequencyConverter m = b.Make();
    {
        // The expected texts come from the builder's default identification words, and the comma
        // separator shows up in the rated power 7,5.
        SeparatorGuard comma(",");
        EXPECT_EQ(m.SoftwareVersionText(true), "8.46.0 (3)");
        EXPECT_EQ(m.SoftwareVersionText(false), "8.46.0");
        EXPECT_EQ(m.ManufacturingTimeText(), "2005.03");
        EXPECT_EQ(m.TypeText(), "ZM40-075 7,5 (400V)");
        EXPECT_EQ(m.ManufacturerNumberText(), "5-7,5-4321");
        EXPECT_EQ(m.OptionText(), "OPT-B2");
        // The file name joins the type, power, voltage, version digits and the number in
        // parentheses with underscores, leaving no comma or point in it.
        EXPECT_EQ(m.CacheFileName(), "ZM40-075_7_5_400V_8460_3.dat");
    }

    struct Case {
        std::uint16_t power;
        const char* separator;
        const char* text;
    };
    // The power word is in hundredths, and trailing zeros of the fraction drop out: 750 gives 7,5;
    // 1100 gives 11 with no separator; 5 gives 0.05; 65535 gives 655.35.
    const Case powers[] = {{750, ",", "7,5"}, {1100, ",", "11"}, {1100, ".", "11"}, {5, ".", "0.05"},
                           {1234, ".", "12.34"}, {1205, ",", "12,05"}, {0, ",", "0"}, {65535, ".", "655.35"}};
    for (const Case& c : powers) {
        SeparatorGuard guard(c.separator);
        // Word 4 of the last sixteen identity words holds the rated power, and TypeText picks up
        // the change as well.
        m.Identity.Words[m.Identity.Length() - 16 + 4] = c.power;
        EXPECT_EQ(m.RatedPowerText(), c.text) << c.power;
        EXPECT_EQ(m.TypeText(), std::string("ZM40-075 ") + c.text + " (400V)") << c.power;
    }

    // The manufacturing word 1112 reads as year 2000 + 11 and month 12.
    m.Identity.Words[m.Identity.Length() - 16 + 2] = 1112;
    EXPECT_EQ(m.ManufacturingTimeText(), "2011.12");
    // The version word 460 reads as 0.46.0: the digit above the hundreds, then the next two
    // digits, then the last digit.
    m.Identity.Words[m.Identity.Length() - 16 + 0] = 460;
    EXPECT_EQ(m.SoftwareVersionText(false), "0.46.0");
}

// Characters in the type name that would break or leave a file path become underscores: dots, both
// slashes, colon, star, question mark, quote and angle bracket.
TEST(ModelIdentity, CacheFileNameKeepsToTheDataFolder) {
    TTableBuilder b;
    b.AddLine(Code(1), 0, "A");
    const std::string names[][2] = {
        {"..\\x/y:z", "___x_y_z"},
        {"A*B?C\"<", "A_B_C__"},
    };
    for (const auto& n : names) {
        std::string raw = n[0];
        // Names are padded with zero bytes to eight characters and stored two per identification
        // word, words 8 to 11, low byte first. The padding does not show in the file name: the
        // 7-character second name yields 7 characters.
        raw.resize(8, '\0');
        for (std::size_t k = 0; k < 4; ++k)
            b.IdentificationWords[8 + k] = static_cast<std::uint16_t>(static_cast<unsigned char>(raw[2 * k]) |
                                                                      (static_cast<unsigned char>(raw[2 * k + 1]) << 8));
        // Even with a point separator, the power 7.5 still turns into 7_5 in the file name.
        SeparatorGuard point(".");
        EXPECT_EQ(b.Make().CacheFileName(), n[1] + std::string("_7_5_400V_8460_3.dat")) << n[0];
    }
}

// Levels are joined with dashes, with one leading space for a third level and two for a fourth. A
// zero level after the first is skipped, so Code(6, 0, 2) gives " 6-2" and keeps the third-level
// indent, while Code(0) gives "0".
TEST(ModelTexts, MenuCodeText) {
    struct Case {
        std::uint16_t code;
        const char* text;
    };
    const Case cases[] = {
        {0x6000, "6"},
        {Code(6, 2), "6-2"},
        {Code(6, 2, 1), " 6-2-1"},
        {Code(6, 2, 3), " 6-2-3"},
        {Code(6, 2, 1, 5), "  6-2-1-5"},
        {Code(11, 31, 15, 7), "  11-31-15-7"},
        {Code(0), "0"},
        {Code(6, 0, 2), " 6-2"},
    };
    for (const Case& c : cases) EXPECT_EQ(TFrequencyConverter::MenuCodeText(c.code), c.text) << c.code;

    TTableBuilder b;
    b.AddLine(Code(6), 0, "A");
    b.AddLine(Code(6, 2, 1), 0, "B");
    TFrequencyConverter m = b.Make();
    EXPECT_EQ(m.MenuNumberText(1, true), " 6-2-1");
    EXPECT_EQ(m.MenuNumberText(0x6000, false), "6");
}

TEST(ModelTexts, TextsFromWordArrays) {
    TTableBuilder b;
    const auto u1 = b.AddUnit("Hz");
    const auto u2 = b.AddUnit("fordulat");
    const auto u3 = b.AddUnit("A");
    const auto u4 = b.AddUnit("");
    const auto p1 = b.AddParam(0, 0, 0, 1, TypeOf(0, u1));
    const auto p2 = b.AddParam(0, 0, 0, 1, TypeOf(0, u2));
    const auto p3 = b.AddParam(0, 0, 0, 1, TypeOf(0, u3));
    const auto p4 = b.AddParam(0, 0, 0, 1, TypeOf(0, u4));
    const auto sel = b.AddParam(0, 0, 0, 1, SelectorType(0));
    b.AddSelectorGroup(0x3, {"Ki", "Be"});
    b.AddLine(Code(1), 0, "Motor");
    b.AddLine(Code(1, 1), p1, "Névleges frekvencia");
    b.AddLine(Code(1, 2), p2, "Árvíztűrő"); // odd length: last word has a zero high byte
    b.AddLine(Code(1, 3), p3, "");
    b.AddLine(Code(1, 4), p4, "x");
    b.AddLine(Code(1, 5), sel, "Kapcsoló");
    const auto ev = b.AddEventText("Indítás");
    const auto er = b.AddErrorText("Túláram");
    TFrequencyConverter m = b.Make();

    EXPECT_EQ(m.MenuText(0, true), "Motor");
    EXPECT_EQ(m.MenuText(1, true), "Névleges frekvencia");
    EXPECT_EQ(m.MenuText(2, true), "Árvíztűrő");
    EXPECT_EQ(m.MenuText(3, true), "");
    EXPECT_EQ(m.MenuText(m.MenuTable[1].TextIndex, false), "Névleges frekvencia");
    EXPECT_EQ(m.EventText(ev), "Indítás");
    EXPECT_EQ(m.ErrorText(er), "Túláram");

    EXPECT_EQ(m.UnitText(1, true), "Hz");
    EXPECT_EQ(m.UnitText(2, true), "ford"); // cut to 4
    EXPECT_EQ(m.UnitText(3, true), "A");
    EXPECT_EQ(m.UnitText(4, true), "");
    EXPECT_EQ(m.UnitText(5, true), "");  // a selector has no unit
    EXPECT_EQ(m.UnitText(0, true), "");  // a heading has none either
    // With false, UnitText takes a parameter index instead of a line index.
    EXPECT_EQ(m.UnitText(p2, false), "ford");

    // A zero low byte in a word that goes on is no character; the text continues.
    m.MenuTexts = {static_cast<std::uint16_t>('b' << 8), static_cast<std::uint16_t>('c' | ('d' << 8)), 'e'};
    EXPECT_EQ(m.MenuText(0, false), "bcde");
}

// TextMatches compares the prefix as whole dash-separated levels and ignores surrounding spaces,
// so "6" matches "6-2" but not "61-2". Without exact, at least one more level must follow, so "6"
// does not match "6"; with exact, both must be equal.
TEST(ModelTexts, TextMatchesAndSameBranch) {
    struct Match {
        const char* prefix;
        const char* text;
        bool exact;
        bool result;
    };
    const Match matches[] = {
        {"6", "6-2", false, true},      {"6", "61-2", false, false},    {"6", "6", false, false},
        {"6", "6", true, true},         {" 6-2 ", "  6-2-1", false, true}, {"6-2", " 6-2 ", true, true},
        {"6-2", "6-21", false, false},  {"6-2", "6-2-1-3", false, true}, {"", "-1", false, true},
        {"7", "6-2", true, false},
    };
    for (const Match& c : matches)
        EXPECT_EQ(TFrequencyConverter::TextMatches(c.prefix, c.text, c.exact), c.result)
            << "'" << c.prefix << "' '" << c.text << "' " << c.exact;

    struct Branch {
        std::uint16_t code;
        std::uint16_t other;
        bool result;
    };
    // SameBranch asks whether other lies in the branch rooted at code, the code itself included.
    // It is not symmetric: 6-2 against 6 is false.
    const Branch branches[] = {
        {Code(6), Code(6, 2, 1, 1), true},           {Code(6), Code(7), false},
        {Code(6, 2), Code(6, 2, 5, 3), true},        {Code(6, 2), Code(6, 3), false},
        {Code(6, 2), Code(6), false},                {Code(6, 2, 1), Code(6, 2, 1, 7), true},
        {Code(6, 2, 1), Code(6, 2, 2, 1), false},    {Code(6, 2, 1, 3), Code(6, 2, 1, 3), true},
        {Code(6, 2, 1, 3), Code(6, 2, 1, 4), false}, {Code(0), Code(0, 31, 15, 7), true},
    };
    for (const Branch& c : branches)
        EXPECT_EQ(TFrequencyConverter::SameBranch(c.code, c.other), c.result) << c.code << " " << c.other;
}
