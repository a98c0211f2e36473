// Value texts by format, selectors, text variables and edits.
#include "model/FrequencyConverter.h"
#include "protocol/ValueConversions.h"
#include "tests/model/TableBuilder.h"
#include "tests/support/DecimalSeparatorScope.h"

#include <gtest/gtest.h>

using namespace tvx;
using namespace tvx::test;

namespace {

constexpr std::uint16_t S(int v) { return static_cast<std::uint16_t>(v); }

class PointSeparator : public ::testing::Test {
protected:
    testsupport::TDecimalSeparatorScope separator_{"."};
};

} // namespace

using ModelValueText = PointSeparator;

TEST_F(ModelValueText, EveryFormatWithValueCompareAndDefault) {
    struct Case {
        const char* name;
        std::uint16_t type;
        std::uint16_t value, compare, def;
        const char* text[3]; // which 0, 1, 2
    };
    TTableBuilder b;
    // Lines the menu-reference format points at.
    b.AddLine(Code(1), 0, "Fő");
    b.AddLine(Code(6, 2, 1), 0, "Ág");
    const auto g = b.AddSelectorGroup(0b0111, {"Ki", "Be", "Auto"});
    const auto tv13 = b.AddTextVariables(2, "AB", "xy");
    const auto tv21 = b.AddTextVariables(4, "ABCDEFGH", "Áb");
    const Case cases[] = {
        {"0", TypeOf(0), 1234, 0, 5, {" 1234   ", "    0   ", "    5   "}},
        {"1", TypeOf(1), 1234, 7, 0, {"  123.4 ", "    0.7 ", "    0.0 "}},
        {"2", TypeOf(2), 1234, 65535, 1, {"   12.34", "  655.35", "    0.01"}},
        {"6", TypeOf(6), 1, 0, 0, {"   6-2-1", "       1", "       1"}},
        {"8", TypeOf(8), 0, 7, 65535, {"    N   ", "    7   ", "65535   "}},
        {"9", TypeOf(9), 15, 0, 1, {"    1.5 ", "    N   ", "    0.1 "}},
        {"10", TypeOf(10), 0, 250, 5, {"    N   ", "    2.50", "    0.05"}},
        {"11", TypeOf(11), 32768, 32767, 0, {"  327.7 ", "  327.67", "    N   "}},
        {"13", TypeOf(13), 0, 0, 0, {"    AB  ", "        ", "    xy  "}},
        {"16", TypeOf(16), 65535, 32768, 32767, {"   -1   ", "-32768  ", "32767   "}},
        {"17", TypeOf(17), 65535, 10, 0, {"   -0.1 ", "    1.0 ", "    0.0 "}},
        {"18", TypeOf(18), S(-100), 5, 0, {"   -1.00", "    0.05", "    0.00"}},
        {"19", TypeOf(19), 5, 6, 7, {"", "", ""}},
        {"20", TypeOf(20), S(-5), 6, 7, {"", "", ""}},
        {"21", TypeOf(21), 0, 0, 0, {"ABCDEFGH", "        ", "Áb      "}},
        {"24", TypeOf(24), 0, 65535, 3, {"    N   ", "   -1   ", "    3   "}},
        {"25", TypeOf(25), S(-10), 0, 25, {"   -1.0 ", "    N   ", "    2.5 "}},
        {"26", TypeOf(26), 0, S(-1), 100, {"    N   ", "   -0.01", "    1.00"}},
        {"selector", SelectorType(g), 2, 1, 0, {"Auto", "Be", "Ki"}},
        {"3", TypeOf(3), 1, 2, 3, {"", "", ""}},
        {"7", TypeOf(7), 1, 2, 3, {"", "", ""}},
        {"12", TypeOf(12), 0, 2, 3, {"", "", ""}},
        {"14", TypeOf(14), 1, 2, 3, {"", "", ""}},
        {"27", TypeOf(27), 0, 2, 3, {"", "", ""}},
        {"31", TypeOf(31), 1, 2, 3, {"", "", ""}},
    };
    std::vector<std::uint16_t> params;
    for (const Case& c : cases) {
        const unsigned format = (c.type >> 7) & 0x3F;
        const std::uint16_t max = format == 13 ? tv13 : format == 21 ? tv21 : format == 32 ? 2 : 65535;
        const auto p = b.AddParam(c.value, c.def, 0, max, c.type);
        b.AddLine(static_cast<std::uint16_t>(Code(2, 1) + params.size() + 1), p, c.name);
        params.push_back(p);
    }
    TFrequencyConverter m = b.Make();
    m.TextVariables[tv13].CompareValue = 0;
    m.TextVariables[tv21].CompareValue = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) m.ParamTable[params[i]].CompareValue = cases[i].compare;

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::size_t line = i + 2;
        for (int which = 0; which < 3; ++which) {
            const auto slot = static_cast<TValueSlot>(which);
            EXPECT_EQ(m.ValueText(line, slot, true), c.text[which]) << "format " << c.name << " which " << which;
            EXPECT_EQ(m.ValueText(params[i], slot, false), c.text[which]) << "format " << c.name << " by index";
        }
    }
    EXPECT_EQ(m.ValueText(0, TValueSlot::Value, true), ""); // a heading has no value
}

TEST_F(ModelValueText, TextVariablesReadAndStore) {
    TTableBuilder b;
    const auto tv13 = b.AddTextVariables(2, "AB", "");
    const auto tv21 = b.AddTextVariables(4, "ABCDEFGH", "");
    const auto p13 = b.AddParam(0, 0, 0, tv13, TypeOf(13));
    const auto p21 = b.AddParam(0, 0, 0, tv21, TypeOf(21));
    const auto num = b.AddParam(7, 7, 0, tv13, TypeOf(0));
    b.AddLine(Code(1), 0, "A");
    b.AddLine(Code(1, 1), p13, "B");
    b.AddLine(Code(1, 2), p21, "C");
    b.AddLine(Code(1, 3), num, "D");
    TFrequencyConverter m = b.Make();

    struct Case {
        std::uint16_t param;
        const char* stored;
        const char* readBack;
    };
    const Case cases[] = {
        {p13, "Őr", "Őr"},          {p13, "ABCDEF", "ABCD"}, {p13, "", ""},
        {p21, "ABCDEFGHIJ", "ABCDEFGH"}, {p21, "a", "a"},     {p21, "Ütő kés", "Ütő kés"},
    };
    for (const Case& c : cases) {
        m.SetTextVariable(c.param, c.stored);
        EXPECT_EQ(m.TextVariableText(c.param, TValueSlot::Value, false), c.readBack) << c.stored;
    }
    m.SetTextVariable(p13, "Őr");
    EXPECT_EQ(m.TextVariables[tv13].Value, 0xD5 | ('r' << 8)); // Windows-1250 bytes, first in the low byte
    EXPECT_EQ(m.TextVariables[tv13 + 1].Value, 0);

    const auto before = m.TextVariables;
    m.SetTextVariable(num, "ZZZZ"); // not a text parameter: nothing changes
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(m.TextVariables[i].Value, before[i].Value);
    EXPECT_EQ(m.TextVariableText(num, TValueSlot::Value, false), "");
}

TEST_F(ModelValueText, SelectorsWithSeveralTextSets) {
    struct Case {
        std::uint16_t lineWord; // identification word 3
        std::uint16_t expectedSets;
        const char* option1; // option 1's text as the model finds it
    };
    // Line 1 counts text sets with parameter 370, other lines with 581 (absent here).
    const Case cases[] = {{1, 3, "Be"}, {2, 1, "set1"}};
    for (const Case& c : cases) {
        TTableBuilder b;
        b.TextSets = 3;
        b.IdentificationWords[3] = c.lineWord;
        const auto counting = b.AddSelectorGroup(0b1011, {});
        const auto g = b.AddSelectorGroup(0b1011, {"Ki", "Be", "Auto", "Kézi"});
        b.EnsureParams(370);
        const auto p370 = b.AddParam(0, 0, 0, 3, SelectorType(counting));
        ASSERT_EQ(p370, 370);
        const auto sel = b.AddParam(1, 0, 0, 3, SelectorType(g));
        b.AddLine(Code(1), 0, "A");
        b.AddLine(Code(1, 1), sel, "B");
        TFrequencyConverter m = b.Make();
        EXPECT_EQ(m.TextSetCount, c.expectedSets) << c.lineWord;
        EXPECT_EQ(m.ValueText(1, TValueSlot::Value, true), c.option1) << c.lineWord;
        if (c.expectedSets != 3) continue;

        EXPECT_EQ(m.SelectorText(3, 0, 3, g), "Kézi");
        const TSelectorOptions options = m.SelectorOptions(0, 3, g);
        const bool available[] = {true, true, false, true};
        const char* texts[] = {"Ki", "Be", "Auto", "Kézi"};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(options[i].Available != 0, available[i]) << i;
            EXPECT_EQ(options[i].Text, texts[i]) << i;
        }
        // Options outside first..last stay empty, whatever was asked before.
        EXPECT_EQ(m.SelectorText(0, 1, 2, g), "");
        const TSelectorOptions inner = m.SelectorOptions(1, 2, g);
        EXPECT_EQ(inner[3].Text, "");
        EXPECT_EQ(inner[0].Available, 0);
        EXPECT_EQ(inner[1].Text, "Be");
        EXPECT_THROW(m.SelectorText(64, 0, 3, g), TRangeError);
        EXPECT_THROW(m.SelectorText(0, 0, 64, g), TRangeError);
        EXPECT_THROW(m.SelectorOptions(0, 64, g), TRangeError);
    }
}

TEST_F(ModelValueText, SelectorAvailabilityAcrossWords) {
    TTableBuilder b;
    const std::uint64_t bits = (1ull << 0) | (1ull << 17) | (1ull << 40) | (1ull << 63);
    std::vector<std::string> texts;
    for (int i = 0; i < 64; ++i) texts.push_back("op" + std::to_string(i));
    b.AddSelectorGroup(0, {"x"}); // group 0 exists so the tested group is not at offset 0
    const auto g = b.AddSelectorGroup(bits, texts);
    b.AddLine(Code(1), 0, "A");
    TFrequencyConverter m = b.Make();
    EXPECT_EQ(m.SelectorText(63, 0, 63, g), "op63");
    const TSelectorOptions options = m.SelectorOptions(0, 63, g);
    for (std::size_t i = 0; i < 64; ++i) {
        EXPECT_EQ(options[i].Available != 0, ((bits >> i) & 1) != 0) << i;
        EXPECT_EQ(options[i].Text, "op" + std::to_string(i)) << i;
    }
}

using ModelEdit = PointSeparator;

TEST_F(ModelEdit, CommitEditChecksLimitsAndOptions) {
    struct Case {
        const char* name;
        std::size_t line;
        std::uint16_t value;
        TCommitResult result;
        bool modified;
        std::uint16_t after;
    };
    TTableBuilder b;
    const auto g = b.AddSelectorGroup(0b1011, {"A", "B", "C", "D"});
    const auto u = b.AddParam(50, 50, 10, 100, TypeOf(0));
    const auto s = b.AddParam(0, 0, S(-100), 100, TypeOf(16));
    const auto f19 = b.AddParam(0, 0, S(-5), 5, TypeOf(19));
    const auto sel = b.AddParam(0, 0, 0, 3, SelectorType(g));
    const auto big = b.AddParam(40000, 0, 0, 50000, TypeOf(0)); // above 32767: must not be read as signed
    b.AddLine(Code(1), 0, "A");
    b.AddLine(Code(1, 1), u, "u");
    b.AddLine(Code(1, 2), s, "s");
    b.AddLine(Code(1, 3), f19, "f19");
    b.AddLine(Code(1, 4), sel, "sel");
    b.AddLine(Code(1, 5), big, "big");
    constexpr auto kStored = TCommitResult::Stored;
    constexpr auto kOutside = TCommitResult::OutsideLimits;
    constexpr auto kNotAvailable = TCommitResult::NotAvailable;
    const Case cases[] = {
        {"unchanged", 1, 50, kStored, false, 50},
        {"at max", 1, 100, kStored, true, 100},
        {"above max", 1, 101, kOutside, false, 50},
        {"below min", 1, 9, kOutside, false, 50},
        {"at min", 1, 10, kStored, true, 10},
        {"signed -101", 2, S(-101), kOutside, false, 0},
        {"signed 101", 2, 101, kOutside, false, 0},
        {"signed 65535 is -1", 2, 65535, kStored, true, 65535},
        {"signed -100", 2, S(-100), kStored, true, S(-100)},
        {"signed 100", 2, 100, kStored, true, 100},
        {"signed -32768", 2, 0x8000, kOutside, false, 0},
        {"f19 5", 3, 5, kStored, true, 5},
        {"f19 6", 3, 6, kOutside, false, 0},
        {"f19 -5", 3, S(-5), kStored, true, S(-5)},
        {"f19 -6", 3, S(-6), kOutside, false, 0},
        {"option off", 4, 2, kNotAvailable, false, 0},
        {"option on", 4, 3, kStored, true, 3},
        {"option past max", 4, 4, kOutside, false, 0},
        {"unsigned 50000", 5, 50000, kStored, true, 50000},
        {"unsigned 50001", 5, 50001, kOutside, false, 40000},
    };
    for (const Case& c : cases) {
        TFrequencyConverter m = b.Make();
        TParamEdit edit = m.BeginEdit(c.line, TValueSlot::Value);
        edit.EditParam.Value = c.value;
        EXPECT_EQ(m.CommitEdit(edit), c.result) << c.name;
        EXPECT_EQ(m.MenuTable[c.line].Has(TMenuFlag::Modified), c.modified) << c.name;
        EXPECT_EQ(m.ParamTable[m.ParamIndexOf(c.line, true)].Value, c.after) << c.name;
    }
    TFrequencyConverter m = b.Make();
    m.ParamTable[f19].Value = 3;
    EXPECT_EQ(m.ValueText(3, TValueSlot::Value, true), ""); // format 19 is never shown
}

TEST_F(ModelEdit, BeginEditLoadsTheChosenValue) {
    TTableBuilder b;
    const auto p = b.AddParam(30, 20, 0, 100, TypeOf(0));
    const auto tv = b.AddTextVariables(2, "Val", "Def");
    const auto t = b.AddParam(0, 0, 0, tv, TypeOf(13));
    b.AddLine(Code(1), 0, "A");
    b.AddLine(Code(1, 1), p, "p");
    b.AddLine(Code(1, 2), t, "t");
    TFrequencyConverter m = b.Make();
    m.ParamTable[p].CompareValue = 25;
    m.TextVariables[tv].CompareValue = 'C' | ('m' << 8);

    struct Case {
        std::size_t line;
        TValueSlot which;
        std::uint16_t value;
        const char* text;
    };
    using enum TValueSlot;
    const Case cases[] = {{1, Value, 30, ""},   {1, Compare, 25, ""}, {1, Default, 20, ""},
                          {2, Value, 0, "Val"}, {2, Compare, 0, "Cm"}, {2, Default, 0, "Def"}};
    for (const Case& c : cases) {
        const TParamEdit edit = m.BeginEdit(c.line, c.which);
        EXPECT_EQ(edit.EditMenuIndex, c.line);
        EXPECT_EQ(edit.EditMenuEntry.Code, m.MenuTable[c.line].Code);
        EXPECT_EQ(edit.EditText, c.text) << c.line << " " << static_cast<int>(c.which);
        if (c.line == 1) {
            EXPECT_EQ(edit.EditParam.Value, c.value) << static_cast<int>(c.which);
        }
        EXPECT_EQ(edit.EditParam.Max, m.ParamTable[m.ParamIndexOf(c.line, true)].Max);
    }
}

TEST_F(ModelEdit, TextEdit) {
    TTableBuilder b;
    const auto tv = b.AddTextVariables(4, "MOTOR1", "MOTOR");
    const auto t = b.AddParam(0, 0, 0, tv, TypeOf(21));
    b.AddLine(Code(1), 0, "A");
    b.AddLine(Code(1, 1), t, "t");
    {
        TFrequencyConverter m = b.Make();
        TParamEdit edit = m.BeginEdit(1, TValueSlot::Value);
        EXPECT_EQ(edit.EditText, "MOTOR1");
        EXPECT_EQ(m.CommitEdit(edit), TCommitResult::Stored);
        EXPECT_FALSE(m.MenuTable[1].Has(TMenuFlag::Modified));
        edit.EditText = "Szivattyú";
        EXPECT_EQ(m.CommitEdit(edit), TCommitResult::Stored);
        EXPECT_TRUE(m.MenuTable[1].Has(TMenuFlag::Modified));
        EXPECT_EQ(m.TextVariableText(1, TValueSlot::Value, true), "Szivatty"); // 8 characters at most
        EXPECT_EQ(m.ValueText(1, TValueSlot::Default, true), "MOTOR   ");
    }
}

TEST_F(ModelEdit, ResetToDefault) {
    struct Case {
        const char* name;
        std::size_t line;
        std::uint8_t clearFlags;
        std::uint8_t clearAccess;
        bool result;
        bool modified;
        const char* textAfter;
    };
    TTableBuilder b;
    const auto differs = b.AddParam(30, 20, 0, 100, TypeOf(0));
    const auto same = b.AddParam(20, 20, 0, 100, TypeOf(0));
    const auto tv = b.AddTextVariables(2, "ABCD", "wxyz");
    const auto text = b.AddParam(0, 0, 0, tv, TypeOf(13));
    b.AddLine(Code(1), 0, "heading");
    b.AddLine(Code(1, 1), differs, "differs");
    b.AddLine(Code(1, 2), same, "same");
    b.AddLine(Code(1, 3), text, "text");
    const Case cases[] = {
        {"heading", 0, 0, 0, false, false, ""},
        {"differs", 1, 0, 0, true, true, "   20   "},
        {"same", 2, 0, 0, true, false, "   20   "},
        {"not resettable", 1, 0, TAccessFlag::Resettable, false, false, "   30   "},
        {"not transferable", 1, TMenuFlag::Transferable, 0, false, false, "   30   "},
        {"text", 3, 0, 0, true, true, "    wxyz"},
    };
    for (const Case& c : cases) {
        TFrequencyConverter m = b.Make();
        m.MenuTable[c.line].Flags = static_cast<std::uint8_t>(m.MenuTable[c.line].Flags & ~c.clearFlags);
        m.MenuTable[c.line].Access = static_cast<std::uint8_t>(m.MenuTable[c.line].Access & ~c.clearAccess);
        EXPECT_EQ(m.ResetToDefault(c.line), c.result) << c.name;
        EXPECT_EQ(m.MenuTable[c.line].Has(TMenuFlag::Modified), c.modified) << c.name;
        EXPECT_EQ(m.ValueText(c.line, TValueSlot::Value, true), c.textAfter) << c.name;
    }
}
