/*
 * Tests the text description format of the simulated converter. They cover the menu code parser,
 * the integer expression evaluator, the line-numbered error messages, the conversion of values
 * into each parameter's own units, and expansion of repeat blocks with @ references. A final check
 * loads the sample file and compares it with the description built into the programs. Most cases
 * parse a small document from Base, so each one changes a single rule.
 */
#include "sim/SampleConverter.h"
#include "sim/SimDescription.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace tvx {
namespace {

// A minimal description; tests append or replace lines to probe one rule at a time.
std::string Base(const std::string& menu, const std::string& extra = "") {
    return "[identity]\ntype \"T\"\n[selectors]\ngroup 0 \"Ki\" \"Be\"\n" + extra + "[menu]\n" + menu;
}

// Levels pack as first<<12 | second<<7 | third<<3 | fourth, with limits 1..15, 31, 15 and 7. For
// example "11-18" is 0xB000 | 18<<7 = 0xB900, and "1-1-0-1" is 0x1000 | 0x80 | 1 = 0x1081. Zero,
// values over a limit, empty or non-numeric levels and more than four levels are rejected.
TEST(SimMenuCode, ParsesLevelsIntoTheirBits) {
    struct Case {
        const char* text;
        bool ok;
        std::uint16_t code;
    } cases[] = {
        {"6", true, 0x6000},        {"11-18", true, 0xB900},     {"11-20", true, 0xBA00},
        {"11-21", true, 0xBA80},    {"11-27", true, 0xBD80},     {"6-2-3", true, 0x6000 | 2 << 7 | 3 << 3},
        {"1-1-0-1", true, 0x1081},  {"15-31-15-7", true, 0xFFFF}, {"0", false, 0},
        {"16", false, 0},           {"1-32", false, 0},          {"1-1-16", false, 0},
        {"1-1-1-8", false, 0},      {"", false, 0},              {"1--2", false, 0},
        {"a", false, 0},            {"1-2-3-4-5", false, 0},     {"15", false, 0}, // 0xF000 ends the table
    };
    for (const auto& c : cases) {
        std::uint16_t code = 0;
        // The code output is compared only for accepted texts, because its value after a rejection
        // is not part of the contract.
        EXPECT_EQ(ParseMenuCode(c.text, code), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(code, c.code) << c.text;
        }
    }
}

// The variables i=3 and j=10 stand in for repeat counters. Integer division truncates, so j/i
// gives 3. Division by zero, unknown names, unbalanced brackets, two operands with no operator and
// empty text all fail.
TEST(SimExpression, EvaluatesIntegerArithmetic) {
    const std::map<std::string, long> vars{{"i", 3}, {"j", 10}};
    struct Case {
        const char* text;
        bool ok;
        long value;
    } cases[] = {
        {"i*5", true, 15},  {"(i%15)+1", true, 4}, {"-2+3*4", true, 10}, {"j/i", true, 3},
        {"550+4*i", true, 562}, {"j/0", false, 0}, {"k", false, 0},      {"(i", false, 0},
        {"i i", false, 0},  {"", false, 0},
    };
    for (const auto& c : cases) {
        long v = 0;
        EXPECT_EQ(EvaluateSimExpression(c.text, vars, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(SimDescriptionParse, ReportsTheLineOfEachMistake) {
    struct Case {
        std::string text;
        const char* expected; // part of the message
    } cases[] = {
        {Base("1 - \"Egy\"\n[nonsense]\n"), "line 7: unknown section"},
        {Base("1 - \"Ez a szöveg túl hosszú\"\n"), "line 6: menu text longer than 16"},
        {Base("1 - \"A\"\n1-1 5 fmt=0 min=0 max=9 def=0 \"B\"\n1-2 5 fmt=0 min=0 max=9 def=0 \"C\"\n"),
         "line 8: parameter 5 given twice"},
        {Base("1 - \"A\"\n1 - \"B\"\n"), "line 7: menu code 1 given twice"},
        {Base("1-1 5 group=3 \"B\"\n"), "line 6: selector group not defined"},
        {Base("1-1 5 fmt=7 min=0 max=9 def=0 \"B\"\n"), "line 6: unsupported format"},
        {Base("1-1 5 fmt=0 min=0 max=9 def=0 \"B\n"), "line 6: unterminated quote"},
        {Base("repeat i 1 3\n1-{i} - \"X\"\n"), "'repeat' without 'end'"},
        {Base("end\n"), "line 6: 'end' without 'repeat'"},
        {Base("1-1 5 fmt=0 min=0 max=70000 def=0 \"B\"\n"), "line 6: bad max value"},
        {Base("1-1 5 fmt=0 min=0 max=9 def=0 colour=red \"B\"\n"), "line 6: unknown key 'colour'"},
        {Base("1-1 5 fmt=0 min=0 def=0 \"B\"\n"), "line 6: missing max="},
        {Base("1-1 5 fmt=13 def=\"ABCDE\" \"B\"\n"), "line 6: text default too long"},
        {Base("1-1 5 fmt=0 min=0 max=9 def=@2 \"B\"\n"), "line 6: no menu line '2'"},
        {Base("1-1 5 group=0 def=0 max=2 \"B\"\n"), "line 6: selector range outside its group"},
        {Base("1 - \"A\"\n", "off 0 2\n"), "line 5: bad option number"},
        {Base("1 - \"A\"\n[values]\n7=1\n"), "line 8: no parameter 7"},
        {Base("1 - \"A\"\n[macros]\nuser3 1\n"), "line 8: expected 'user1|user2"},
        {Base("1 - \"A\"\n[log]\nevents 300\n"), "line 8: a log holds at most 255"},
        {Base("repeat i 1 x\nend\n"), "line 6: expected 'repeat NAME FROM TO'"},
        {"[menu]\n1 - \"A\"\n", "needs a type"},
    };
    for (const auto& c : cases) {
        TSimDescription d;
        std::string error;
        EXPECT_FALSE(ParseSimDescription(c.text, d, error)) << c.text;
        // The message shows both the error received and the input, so a wrong line number can be
        // traced back to the document.
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error << "\nfor:\n" << c.text;
    }
}

// Defaults are written in the parameter's display units and stored as raw 16-bit words. Format 1
// scales by 10 (50.0 becomes 500), format 2 scales by 100 (0.85 becomes 85), and negatives wrap as
// two's complement (-100.0 in format 17 is -1000, which is 0xFC18). A selector default is the
// option number itself.
TEST(SimDescriptionParse, ValuesAreWrittenInTheParametersOwnUnits) {
    struct Case {
        const char* keys;
        std::uint16_t def;
    } cases[] = {
        {"fmt=1 min=0 max=600.0 def=50.0", 500},  {"fmt=1 min=0 max=600.0 def=50", 500},
        {"fmt=2 min=0 max=1.00 def=0.85", 85},    {"fmt=0 min=0 max=9 def=0x7", 7},
        {"fmt=17 min=-100.0 max=100.0 def=-100.0", 0xFC18}, {"fmt=16 min=-40 max=150 def=-1", 0xFFFF},
        {"fmt=11 min=0 max=3000.0 def=3000.0", 59491}, {"fmt=11 min=0 max=3000.0 def=327.67", 32767},
        {"fmt=26 min=-50.00 max=50.00 def=-0.01", 0xFFFF}, {"group=0 def=1", 1},
    };
    for (const auto& c : cases) {
        TSimDescription d;
        std::string error;
        ASSERT_TRUE(ParseSimDescription(Base(std::string("1-1 5 ") + c.keys + " \"B\"\n"), d, error)) << error;
        EXPECT_EQ(d.params.at(5).defaultValue, c.def) << c.keys;
    }
}

// The outer repeat runs i over 1..3, and each pass adds a group line plus two parameter lines from
// the inner j loop. That gives 9 lines, plus "1", "2" and "2-1" for 12 in all. A repeat whose
// start is above its end ("repeat k 3 1") adds nothing.
TEST(SimDescriptionParse, RepeatBlocksNestAndReferencesResolve) {
    const std::string text = Base("1 - \"A\"\n"
                                  "repeat i 1 3\n"
                                  "1-{i} - \"Csoport {i}\"\n"
                                  "repeat j 1 2\n"
                                  "1-{i}-{j} {10*i+j} fmt=0 min=0 max=99 def={i*j} \"P {i}.{j}\"\n"
                                  "end\n"
                                  "end\n"
                                  "2 - \"B\"\n"
                                  "2-1 50 fmt=6 min=0 max=@2 def=@1-2-1 \"Hivatkozás\"\n"
                                  "repeat k 3 1\n"
                                  "2-{k} - \"soha\"\n"
                                  "end\n");
    TSimDescription d;
    std::string error;
    ASSERT_TRUE(ParseSimDescription(text, d, error)) << error;
    ASSERT_EQ(d.menu.size(), 1u + 3u * 3u + 2u);
    EXPECT_EQ(d.menu[5].text, "P 2.1");
    EXPECT_EQ(d.menu[5].code, 0x1000 | 2 << 7 | 1 << 3);
    EXPECT_EQ(d.menu[5].param, 21);
    EXPECT_EQ(d.params.at(32).defaultValue, 6);
    // References give menu line indices: "1-2-1" is line 5, "2" is line 10.
    EXPECT_EQ(d.params.at(50).defaultValue, 5);
    EXPECT_EQ(d.params.at(50).max, 10);
}

TEST(SimDescriptionParse, SampleFileParses) {
    TSimDescription d;
    std::string error;
    // TVX_SIM_SAMPLE is a path to the sample description file. The same description object is then
    // reused to check that an unreadable path fails with a "cannot open" message.
    ASSERT_TRUE(LoadSimDescription(TVX_SIM_SAMPLE, d, error)) << error;
    EXPECT_GE(d.params.size(), 250u);
    EXPECT_EQ(d.identity.version, 8471);
    EXPECT_EQ(d.identity.dateWord, 2503);
    EXPECT_EQ(d.identity.power100, 750);
    EXPECT_EQ(d.selectors.at(8).unavailable, (std::set<unsigned>{13, 14}));
    std::string missing;
    EXPECT_FALSE(LoadSimDescription("/nonexistent/file.tvs", d, missing));
    EXPECT_NE(missing.find("cannot open"), std::string::npos);

    // The programs carry the same converter built in.
    TSimDescription builtIn;
    ASSERT_TRUE(ParseSimDescription(SampleConverterDescription(), builtIn, error)) << error;
    EXPECT_EQ(builtIn.params.size(), d.params.size());
    // The file is read in binary mode, so line endings are not translated and the built-in text
    // must match it byte for byte.
    std::ifstream file(TVX_SIM_SAMPLE, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(SampleConverterDescription(), text);
}

} // namespace
} // namespace tvx
