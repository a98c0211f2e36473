// Macro filters, access rules and the search for values that differ from defaults.
#include "model/FrequencyConverter.h"
#include "model/LineView.h"
#include "protocol/ValueConversions.h"
#include "tests/model/TableBuilder.h"

#include <gtest/gtest.h>

#include <map>

using namespace tvx;
using namespace tvx::test;

namespace {

// Renders the view as one '1' or '0' per line, in line order, so a whole tree's expectation fits
// in one string.
std::string ShownLines(const TFrequencyConverter& m, const TLineView& view) {
    std::string s;
    for (std::size_t i = 0; i < m.MenuCount; ++i) s += view.Shown(i) ? '1' : '0';
    return s;
}

// Lists six access bits in a fixed order: Transferable, LoadAnyType, LoadSameType, Resettable,
// SingleOnly, RereadAfterTransfer. A freshly built line gives "111100".
std::string AccessOf(const TMenuEntry& l) {
    std::string s;
    for (const bool b : {l.Has(TMenuFlag::Transferable), l.Has(TMenuFlag::LoadAnyType),
                         l.HasAccess(TAccessFlag::LoadSameType), l.HasAccess(TAccessFlag::Resettable),
                         l.HasAccess(TAccessFlag::SingleOnly), l.HasAccess(TAccessFlag::RereadAfterTransfer)})
        s += b ? '1' : '0';
    return s;
}

// Builds a nine-line tree with headings nested under headings, one heading with no lines below it
// and one parameter that no line shows. The trailing comments give each line's index, and the last
// builder argument gives its macro bits.
struct TMacroTree {
    TTableBuilder b;
    std::uint16_t p1, p2, p3, p4, unlisted;
    TMacroTree() {
        p1 = b.AddParam(1, 1, 0, 9, TypeOf(0));
        p2 = b.AddParam(1, 1, 0, 9, TypeOf(0));
        p3 = b.AddParam(1, 1, 0, 9, TypeOf(0));
        p4 = b.AddParam(1, 1, 0, 9, TypeOf(0));
        unlisted = b.AddParam(1, 1, 0, 9, TypeOf(0));
        b.AddLine(Code(1), 0, "h0", 0b000001);          // 0
        b.AddLine(Code(1, 1), 0, "h1");                 // 1
        b.AddLine(Code(1, 1, 1), p1, "p1", 0b000101);   // 2
        b.AddLine(Code(1, 1, 2), p2, "p2", 0b000010);   // 3
        b.AddLine(Code(1, 2), 0, "h4");                 // 4
        b.AddLine(Code(1, 2, 1), p3, "p3", 0b100000);   // 5
        b.AddLine(Code(2), 0, "h6");                    // 6
        b.AddLine(Code(2, 1), 0, "h7 without children"); // 7
        b.AddLine(Code(2, 2), p4, "p4", 0b000001);      // 8
    }
};

} // namespace

TEST(ModelState, NewModel) {
    TFrequencyConverter m;
    EXPECT_FALSE(m.Identity.Loaded);
    EXPECT_EQ(m.MenuCount, 0u);
    EXPECT_EQ(m.RamImage, TWords(kRamLength, 0));
}

TEST(ModelMacroFilter, BuiltInAndUserMacros) {
    TMacroTree t;
    struct Case {
        const char* name;
        int macro;
        std::vector<std::pair<int, std::uint16_t>> bits; // user macro bits to set
        const char* shown;
    };
    const Case cases[] = {
        {"all", 0, {}, "111111111"},
        {"macro 1", 1, {}, "101000001"},
        {"macro 2", 2, {}, "000100000"},
        {"macro 3", 3, {}, "001000000"},
        {"macro 4", 4, {}, "000000000"},
        {"macro 6", 6, {}, "000001000"},
        {"user 7 empty hides headings too", 7, {}, "000000000"},
        {"user 7 one item", 7, {{7, t.p3}}, "100011000"},
        {"user 8 two branches", 8, {{8, t.p1}, {8, t.p4}}, "111000101"},
        {"user 8 ignores macro 7 bits", 8, {{7, t.p1}}, "000000000"},
        {"user 7 parameter 0 alone", 7, {{7, 0}}, "000000000"},
        {"user 7 parameter without a line", 7, {{7, t.unlisted}}, "000000000"},
        {"user 7 all", 7, {{7, t.p1}, {7, t.p2}, {7, t.p3}, {7, t.p4}}, "111111101"},
    };
    for (const Case& c : cases) {
        // Each case works on its own copy of the builder, so bits set for one case do not leak
        // into the next.
        TTableBuilder b = t.b;
        for (const auto& [macro, param] : c.bits) b.SetUserMacroBit(macro, param);
        TFrequencyConverter m = b.Make();
        TLineView view;
        view.ApplyMacroFilter(m, c.macro);
        EXPECT_EQ(ShownLines(m, view), c.shown) << c.name;
        // Other values leave the filter as it is.
        view.ApplyMacroFilter(m, 9);
        view.ApplyMacroFilter(m, -1);
        EXPECT_EQ(ShownLines(m, view), c.shown) << c.name;
    }
}

// The 84 user macro words of 16 bits are split into two halves of 672 parameters, one half per
// user macro. Parameter 671 is the last bit of macro 7.
TEST(ModelMacroFilter, UserMacroHolds672Parameters) {
    TTableBuilder b;
    b.IdentificationWords[3] = 2;
    b.EnsureParams(673);
    b.AddLine(Code(1), 0, "h");
    b.AddLine(Code(1, 1), 671, "last bit of macro 7");
    b.AddLine(Code(1, 2), 672, "beyond macro 7");
    b.SetUserMacroBit(7, 671);
    b.UserMacros[42] = 1; // where parameter 672 would be if macro 7 ran on into macro 8
    TFrequencyConverter m = b.Make();
    TLineView view;
    view.ApplyMacroFilter(m, 7);
    EXPECT_EQ(ShownLines(m, view), "110");
}

// Identification word 3 selects between two fixed rule tables: 1 gives the lineOne column, while 2
// and 0 both give the other. Branch rules set the lines under a menu code, and parameter rules are
// applied after them and win, as parameter 433 under 11-18 shows when word 3 is 1.
TEST(ModelAccessRules, FixedParametersForBothConverterLines) {
    struct Row {
        std::uint16_t param;
        std::uint16_t code;
        const char* lineOne; // identification word 3 = 1
        const char* other;
    };
    const Row rows[] = {
        {16, Code(2, 1), "000000", "000000"},     {17, Code(2, 2), "000000", "000000"},
        {350, Code(2, 3), "111111", "111100"},    {351, Code(2, 4), "111111", "111100"},
        {354, Code(2, 5), "111110", "111100"},    {355, Code(2, 6), "111110", "111100"},
        {433, Code(11, 18, 3), "101100", "000000"}, // parameter rules come after branch rules
        {393, Code(2, 7), "111110", "111100"},    {395, Code(2, 8), "100000", "111100"},
        {397, Code(2, 9), "100000", "111100"},    {111, Code(3, 1), "111100", "101100"},
        {114, Code(3, 2), "111100", "101100"},    {116, Code(3, 3), "111100", "101100"},
        {117, Code(3, 4), "111100", "101100"},    {118, Code(3, 5), "111100", "101100"},
        {166, Code(3, 6), "111100", "101100"},    {357, Code(3, 7), "111100", "101100"},
        {335, Code(3, 8), "111100", "101110"},    {560, Code(3, 9), "111100", "111110"},
        {561, Code(3, 10), "111100", "111111"},   {562, Code(3, 11), "111100", "111111"},
        {565, Code(3, 12), "111100", "111110"},   {566, Code(3, 13), "111100", "111110"},
        {571, Code(3, 14), "111100", "111110"},   {574, Code(3, 15), "111100", "101100"},
        {576, Code(3, 16), "111100", "101100"},   {605, Code(3, 17), "111100", "111110"},
        {607, Code(3, 18), "111100", "100000"},   {609, Code(3, 19), "111100", "100000"},
        {20, Code(4, 1), "111100", "111100"},     {608, Code(4, 2), "111100", "111100"},
        // Branch rules.
        {611, Code(6, 1), "101100", "101100"},    {612, Code(6, 1, 1), "101100", "101100"},
        {613, Code(11, 18), "000000", "000000"},  {614, Code(11, 18, 2), "000000", "000000"},
        {615, Code(11, 20), "100000", "100000"},  {616, Code(11, 21, 1, 1), "100100", "100100"},
        {617, Code(11, 22), "100100", "100100"},  {618, Code(11, 23), "100100", "100100"},
        {619, Code(11, 27), "100100", "100100"},  {620, Code(11, 19), "111100", "111100"},
        {621, Code(11, 24), "111100", "111100"},  {622, Code(7, 1), "111100", "111100"},
    };
    for (const std::uint16_t lineWord : std::array<std::uint16_t, 3>{1, 2, 0}) {
        TTableBuilder b;
        b.IdentificationWords[3] = lineWord;
        // The user macro words are zeroed and 623 parameters are created, so every rule parameter
        // up to 622 exists.
        b.UserMacros.assign(84, 0);
        b.EnsureParams(623);
        b.AddLine(Code(1), 0, "first");
        // This heading at menu 6 keeps the default bits even though branch rules cover 6-1 below
        // it.
        b.AddLine(Code(6), 0, "heading in menu 6");
        for (const Row& r : rows) b.AddLine(r.code, r.param, "x");
        TFrequencyConverter m = b.Make();
        EXPECT_EQ(AccessOf(m.MenuTable[1]), "111100") << "headings keep their bits";
        // The rows follow the two headings, so row i sits at line i + 2.
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            const Row& r = rows[i];
            EXPECT_EQ(AccessOf(m.MenuTable[i + 2]), lineWord == 1 ? r.lineOne : r.other)
                << "parameter " << r.param << " word 3 = " << lineWord;
        }
    }
}

// With only a few parameters, the rule parameters from 111 upward are missing, yet building must
// still succeed and keep the default bits.
TEST(ModelAccessRules, SmallConverterLacksMostRuleParameters) {
    TTableBuilder b;
    b.IdentificationWords[3] = 2;
    const auto p = b.AddParam(1, 1, 0, 9, TypeOf(0));
    b.AddLine(Code(1), 0, "h");
    b.AddLine(Code(1, 1), p, "p");
    TFrequencyConverter m = b.Make(); // must not refuse: parameters 111 and up do not exist
    EXPECT_EQ(AccessOf(m.MenuTable[1]), "111100");
    EXPECT_EQ(m.TextSetCount, 1);
}

TEST(ModelAccessRules, SetParamAndBranchAccess) {
    TMacroTree t;
    TFrequencyConverter m = t.b.Make();
    const TAccessBits none{};
    const TAccessBits single{true, false, false, false, true, false};

    // A parameter that no line shows changes no line.
    m.SetParamAccess(t.unlisted, none); // no line shows it
    for (std::size_t i = 0; i < m.MenuCount; ++i) EXPECT_EQ(AccessOf(m.MenuTable[i]), "111100") << i;

    // single sets only Transferable and SingleOnly, and it applies to the line that shows p2.
    m.SetParamAccess(t.p2, single);
    EXPECT_EQ(AccessOf(m.MenuTable[3]), "100010");
    // SetBranchAccess changes the lines below the given code but not the line with that code
    // itself, and it leaves the sibling branch 1-2 alone.
    m.SetBranchAccess(Code(1, 1), none);
    EXPECT_EQ(AccessOf(m.MenuTable[1]), "111100"); // heading untouched
    EXPECT_EQ(AccessOf(m.MenuTable[2]), "000000");
    EXPECT_EQ(AccessOf(m.MenuTable[3]), "000000");
    EXPECT_EQ(AccessOf(m.MenuTable[5]), "111100"); // other branch
    // An index equal to the parameter table size is out of range.
    EXPECT_THROW(m.SetParamAccess(m.ParamTable.size(), none), TRangeError);
}

TEST(ModelSearch, FindNextNonDefaultWalksDifferingLines) {
    SetDecimalSeparator(".");
    TTableBuilder b;
    const auto same = b.AddParam(5, 5, 0, 9, TypeOf(0));
    const auto differs = b.AddParam(6, 5, 0, 9, TypeOf(0));
    // Type 19 shows both 1 and 2 as empty text, so this line counts as equal to its default.
    const auto sameText = b.AddParam(1, 2, 0, 9, TypeOf(19)); // different numbers, both shown empty
    const auto g = b.AddSelectorGroup(0b11, {"Ki", "Be"});
    const auto sel = b.AddParam(1, 0, 0, 1, SelectorType(g));
    b.AddLine(Code(1), 0, "h");
    b.AddLine(Code(1, 1), same, "a");
    b.AddLine(Code(1, 2), differs, "b");
    b.AddLine(Code(2), 0, "h");
    b.AddLine(Code(2, 1), sameText, "c");
    b.AddLine(Code(2, 1, 1, 1), sel, "d");
    b.AddLine(Code(2, 2), same, "e");
    TFrequencyConverter m = b.Make();

    // Each call starts after the last hit and stops at the next line whose shown value differs
    // from the default: index 2, then the selector at index 5. Index 4 is skipped because its
    // texts match, and index 6 reuses an unchanged parameter. When nothing is left the call
    // returns MenuCount, 7, keeps the last hit's text, and stays there on repeat.
    const std::pair<std::size_t, const char*> steps[] = {{2, "1-2"}, {5, "  2-1-1-1"}, {7, "  2-1-1-1"}, {7, "  2-1-1-1"}};
    TNonDefaultSearch search;
    for (const auto& [pos, text] : steps) {
        EXPECT_EQ(m.FindNextNonDefault(search), pos);
        EXPECT_EQ(search.SearchPos, pos);
        EXPECT_EQ(search.SearchText, text);
    }
    // EqualsDefault takes a line index, and a heading line counts as equal.
    EXPECT_TRUE(m.EqualsDefault(4, true));
    EXPECT_FALSE(m.EqualsDefault(5, true));
    EXPECT_TRUE(m.EqualsDefault(0, true));

    // EqualsCompare checks against CompareValue instead of the default: index 2 now matches (6
    // against 6) while index 1 does not (5 against 4).
    m.ParamTable[differs].CompareValue = 6;
    m.ParamTable[same].CompareValue = 4;
    EXPECT_TRUE(m.EqualsCompare(2, true));
    EXPECT_FALSE(m.EqualsCompare(1, true));

    // Everything at its default: one call runs to the end.
    m.ParamTable[differs].Value = 5;
    m.ParamTable[sel].Value = 0;
    // A search with nothing to find ends at MenuCount and leaves the text it was given untouched.
    TNonDefaultSearch fresh{0, "kept"};
    EXPECT_EQ(m.FindNextNonDefault(fresh), m.MenuCount);
    EXPECT_EQ(fresh.SearchPos, m.MenuCount);
    EXPECT_EQ(fresh.SearchText, "kept");
}
