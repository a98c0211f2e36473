// The four writers on a small parameter set and a log: the documents byte for
// byte where the layout is fixed, and the choices that change them.
#include "reports/Export.h"
#include "reports/ExportJob.h"
#include "reports/Worksheet.h"
#include "tests/reports/ExportFixture.h"
#include "tests/reports/SheetReader.h"
#include "tests/support/DecimalSeparatorScope.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tvx {
namespace {

using reporttest::Cp1250Lines;
using reporttest::Lines;
using reporttest::SmallLog;
using reporttest::SmallSet;

// Builds n plain spaces for padding the expected text-table lines, so Sp(14) + "Menü" + Sp(13)
// centres the label in the 31-character menu span.
std::string Sp(std::size_t n) { return std::string(n, ' '); }
// The web counterpart of Sp: the page pads with one &nbsp; entity per blank, so Nbsp(3) is
// eighteen bytes that stand for three spaces.
std::string Nbsp(std::size_t n) {
    std::string s;
    for (std::size_t k = 0; k < n; ++k) s += "&nbsp;";
    return s;
}

// Maps the four flags onto TExportSettings. In these tests a false SelectAll gives the
// changed-only export, which writes only the lines marked as differing. Value and Default decide
// which value columns appear.
TExportSettings Choices(bool all, bool menuPoints, bool value, bool def) {
    TExportSettings s;
    s.SelectAll = all;
    s.MenuPoints = menuPoints;
    s.Value = value;
    s.Default = def;
    return s;
}

// Every export in a test goes through the one state_, so whatever an export leaves there, such as
// PreviousFlags, is seen by the next export in the same test.
class Writers : public ::testing::Test {
protected:
    // Runs ExportParamSet on the given set into an in-memory sink and returns the raw bytes. A
    // result other than Done is recorded as a failure, but the bytes are still returned, so the
    // caller's comparisons still run.
    std::string Export(TFrequencyConverter& m, const TExportSettings& choices, TExportFormat format) {
        TStringSink sink;
        EXPECT_EQ(ExportParamSet(m, choices, format, state_, sink), TExportResult::Done);
        return sink.Bytes();
    }
    // Exports a freshly built SmallSet. With sameAsDefaults set, nothing in the set differs, which
    // the changed-only tests use to get an export with no rows.
    std::string ExportSet(const TExportSettings& choices, TExportFormat format, bool sameAsDefaults = false) {
        TFrequencyConverter m = SmallSet(sameAsDefaults);
        return Export(m, choices, format);
    }
    // Same as Export, but for the fixture log, through ExportLog and the shared state_.
    std::string ExportTheLog(TExportFormat format) {
        TStringSink sink;
        EXPECT_EQ(ExportLog(SmallLog(), format, state_, sink), TExportResult::Done);
        return sink.Bytes();
    }

    // Declared before state_, so it is constructed first and destroyed last. Every decimal comma
    // in the expected output, such as 52,3 and 50,0, depends on it.
    testsupport::TDecimalSeparatorScope comma_{","};
    TExportState state_;
};

// The lines of the web page's head for a parameter set, up to the header row.
std::vector<std::string> ParamPageHead(bool six) {
    // The spacer widths add up to the table width: 20+100+160+80+60 = 420px for five columns. The
    // six-column layout adds one 80px spacer, giving 500px. The five-column head always names
    // Érték, so it only models the value-column case.
    std::vector<std::string> l = {
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">",
        "<html>",
        "<head>",
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">",
        "<title>Paraméterkészlet</title>",
        "",
        "<style type=\"text/css\">",
        six ? "table     {width: 500px;" : "table     {width: 420px;",
        "           border: solid #c0c0c0;",
        "           border-width: 1px 1px 1px 0px}",
        "",
        "td        {font-family: \"Courier New\", Courier, monospace;",
        "           height: 18px;",
        "           font-size: 14px;",
        "           padding-left: 4px;",
        "           border: solid #c0c0c0;",
        "           border-width: 1px 0px 0px 1px}",
        "",
        "td.szunet {background-color: #ffffff;",
        "           border-width: 0px 0px 0px 1px;",
        "           height: 1px;}",
        "",
        "td.fejlec {background-color: #808080;",
        "           color: #ffffff;",
        "           height: 24px;",
        "           font-weight: bold;",
        "           text-align: center}",
        "",
        "td.fomenu {background-color: #C0C0C0;",
        "           height: 24px;",
        "           font-weight: bold;}",
        "",
        "td.menu   {background-color: #E0E0E0;}",
        "",
        "td.param1 {background-color: #FFFFFF;}",
        "",
        "td.param2 {background-color: #FFFFFF;",
        "           border-width: 2px 0px 0px 1px}",
        "</style>",
        "",
        "</head>",
        "<body>",
        "",
        "<table cellPadding=\"0\" cellSpacing=\"0\">",
        "  <tr>",
        "    <td class=\"szunet\" width=\"20\"></td>",
        "    <td class=\"szunet\" width=\"100\"></td>",
        "    <td class=\"szunet\" width=\"160\"></td>",
        "    <td class=\"szunet\" width=\"80\"></td>",
    };
    // Only the six-column layout gets the second 80px spacer, for the default column.
    if (six) l.push_back("    <td class=\"szunet\" width=\"80\"></td>");
    l.push_back("    <td class=\"szunet\" width=\"60\"></td>");
    l.push_back("  </tr>");
    // This row is indented two spaces deeper than the spacer row. Comparisons are exact, so the
    // indentation has to match the writer's output.
    l.push_back("    <tr>");
    // Menü spans three cells: the flag, the menu number and the text.
    l.push_back("      <td class=\"fejlec\" colspan=\"3\">Menü</td>");
    if (six) {
        l.push_back("      <td class=\"fejlec\">Érték</td>");
        l.push_back("      <td class=\"fejlec\">Alapért.</td>");
        l.push_back("      <td class=\"fejlec\">Dim.</td>");
    } else {
        l.push_back("      <td class=\"fejlec\">Érték</td>");
        l.push_back("      <td class=\"fejlec\">Dim.</td>");
    }
    l.push_back("    </tr>");
    return l;
}

// The closing lines that end every expected page, whether it has rows or not.
const std::vector<std::string> kPageEnd = {"</table>", "</body>", "</html>"};

// A menu row is a blank cell, the number, and the text spanning the rest. For example, columns = 5
// gives colspan=3, so 1 + 1 + 3 = 5 cells. The colspan value is written unquoted, exactly as the
// page has it.
std::vector<std::string> Heading(const std::string& cls, const std::string& number, const std::string& text,
                                 int columns) {
    std::vector<std::string> l = {"  <tr>", "    <td class=\"" + cls + "\">&nbsp;</td>",
                                  "    <td class=\"" + cls + "\">" + number + "</td>",
                                  "    <td class=\"" + cls + "\" colspan=" + std::to_string(columns - 2) + ">" + text +
                                      "</td>",
                                  "  </tr>"};
    // Only main menus (class fomenu) are followed by a one-pixel spacer row spanning all columns;
    // submenus (class menu) are not.
    if (cls == "fomenu") {
        l.push_back("  <tr>");
        l.push_back("    <td class=\"szunet\" colspan=" + std::to_string(columns) + "></td>");
        l.push_back("  </tr>");
    }
    return l;
}

// One parameter row with one cell per entry, all sharing the class cls. Callers pass cells already
// in page form, with padding and entities.
std::vector<std::string> Param(const std::string& cls, const std::vector<std::string>& cells) {
    std::vector<std::string> l = {"  <tr>"};
    for (const auto& c : cells) l.push_back("    <td class=\"" + cls + "\">" + c + "</td>");
    l.push_back("  </tr>");
    return l;
}

// Appends a block of expected lines in order, so each test builds its page top to bottom.
void Append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// The whole set with menu points and the value column only. The "*" flags mark the two lines that
// differ from their defaults, 1-1 and 4-1.
TEST_F(Writers, WebPageOfTheWholeSetWithTheValueColumn) {
    std::vector<std::string> want = ParamPageHead(false);
    Append(want, Heading("fomenu", "1", "Alapok", 5));
    // Values are padded so that the integer parts line up. Three &nbsp; before 52,3 and four
    // before 7 both put the last integer digit in the fifth position.
    Append(want, Param("param1", {"*", "1-1", "Frekvencia", Nbsp(3) + "52,3", "Hz"}));
    // A depth-3 number gets one leading blank, and an empty flag or unit cell is written as
    // &nbsp;.
    Append(want, Param("param1", {"&nbsp;", Nbsp(1) + "1-1-1", "Határ", Nbsp(4) + "7", "&nbsp;"}));
    // Back up from depth 2 to depth 1: the thicker top border; the menu text's markup is escaped.
    Append(want, Param("param2", {"&nbsp;", "1-2", "Fűtés&nbsp;&amp;&nbsp;hűtés&nbsp;&lt;x&gt;", Nbsp(3) + "20", "°C"}));
    // Menu 3 holds no parameters, so its heading is followed directly by heading 4's.
    Append(want, Heading("fomenu", "2", "Védelem", 5));
    Append(want, Heading("menu", "2-1", "Motor", 5));
    Append(want, Param("param1", {"&nbsp;", Nbsp(1) + "2-1-1", "Hőfok", Nbsp(3) + "40", "°C"}));
    Append(want, Heading("fomenu", "3", "Kijelző", 5));
    Append(want, Heading("fomenu", "4", "Nyelvek", 5));
    Append(want, Param("param1", {"*", "4-1", "Nyelv", Nbsp(4) + "1", "&nbsp;"}));
    Append(want, kPageEnd);

    // Choices are select all, menu points, value column and no default column.
    const std::string bytes = ExportSet(Choices(true, true, true, false), TExportFormat::Html);
    EXPECT_EQ(Lines(bytes), want);
    // Byte for byte: Windows-1250 and CR LF.
    EXPECT_EQ(bytes, Cp1250Lines(want));
    // This check does not rely on Cp1250Lines: the accented title must appear as single bytes
    // followed by CR LF.
    EXPECT_NE(bytes.find("<title>Param\xE9terk\xE9szlet</title>\r\n"), std::string::npos);
}

// The same set, with the page layout switched by the Value and Default choices.
TEST_F(Writers, WebPageColumnsFollowTheValueChoices) {
    // Both value columns: 6 columns, 500px, one more spacer and header cell, wider headings.
    {
        const auto lines = Lines(ExportSet(Choices(true, true, true, true), TExportFormat::Html));
        const auto head = ParamPageHead(true);
        ASSERT_GE(lines.size(), head.size());
        // Only the head is compared exactly. The cast gives the iterator offset a signed type.
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(head.size())), head);
        const auto heading = Heading("fomenu", "1", "Alapok", 6);
        // std::search requires the heading's lines to appear contiguously and in order, not just
        // somewhere in the page.
        EXPECT_TRUE(std::search(lines.begin(), lines.end(), heading.begin(), heading.end()) != lines.end());
        // Six columns: the value 52,3 and then the default 50,0, both padded the same way.
        const auto row = Param("param1", {"*", "1-1", "Frekvencia", Nbsp(3) + "52,3", Nbsp(3) + "50,0", "Hz"});
        EXPECT_TRUE(std::search(lines.begin(), lines.end(), row.begin(), row.end()) != lines.end());
    }
    // The default column alone: 5 columns, H3 names it and rows carry C4.
    {
        const auto lines = Lines(ExportSet(Choices(true, true, false, true), TExportFormat::Html));
        EXPECT_EQ(lines.at(7), "table     {width: 420px;");
        // Exactly one 80px spacer, so the default column takes the place of the value column
        // instead of adding to it.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "    <td class=\"szunet\" width=\"80\"></td>"), 1);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "      <td class=\"fejlec\">Alapért.</td>"), lines.end());
        EXPECT_EQ(std::find(lines.begin(), lines.end(), "      <td class=\"fejlec\">Érték</td>"), lines.end());
        // Here the fourth cell of the row carries the default 50,0 where the value would otherwise
        // be.
        const auto row = Param("param1", {"*", "1-1", "Frekvencia", Nbsp(3) + "50,0", "Hz"});
        EXPECT_TRUE(std::search(lines.begin(), lines.end(), row.begin(), row.end()) != lines.end());
    }
}

// Without menu points no heading rows are written, and the thicker-border class param2 never
// appears, even for 1-2.
TEST_F(Writers, WebPageOfParametersOnlyUsesTheFirstClass) {
    const auto lines = Lines(ExportSet(Choices(true, false, true, false), TExportFormat::Html));
    std::size_t param1 = 0;
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("param2\">"), std::string::npos) << line;
        EXPECT_EQ(line.find("class=\"fomenu\">"), std::string::npos) << line;
        EXPECT_EQ(line.find("class=\"menu\">"), std::string::npos) << line;
        // rfind with position 0 only matches at the start, so this counts the lines that begin
        // with a param1 cell.
        if (line.rfind("    <td class=\"param1\">", 0) == 0) ++param1;
    }
    EXPECT_EQ(param1, 5u * 5u); // five parameters of five cells
}

// The CSV writes menu rows with their value, default and unit cells left empty.
TEST_F(Writers, ChangedOnlyWritesTheDifferingLinesWithTheMenusAboveThem) {
    // Menus 2 and 3 hold nothing that differs; 1 and 4 each hold one differing line.
    EXPECT_EQ(Lines(ExportSet(Choices(false, true, true, true), TExportFormat::Csv)),
              (std::vector<std::string>{"Eltérő;Menüszám;Menü;Érték;Alapért.;Dim.", ";1;Alapok;;;",
                                        "*;1-1;Frekvencia;52,3;50,0;Hz", ";4;Nyelvek;;;", "*;4-1;Nyelv;1;0;"}));
    // Without menu points only the two lines.
    EXPECT_EQ(Lines(ExportSet(Choices(false, false, true, false), TExportFormat::Csv)),
              (std::vector<std::string>{"Eltérő;Menüszám;Menü;Érték;Dim.", "*;1-1;Frekvencia;52,3;Hz",
                                        "*;4-1;Nyelv;1;"}));

    // The same selection as a web page: only headings 1 and 4 appear, each above its single
    // differing line.
    const auto page = Lines(ExportSet(Choices(false, true, true, false), TExportFormat::Html));
    std::vector<std::string> want = ParamPageHead(false);
    Append(want, Heading("fomenu", "1", "Alapok", 5));
    Append(want, Param("param1", {"*", "1-1", "Frekvencia", Nbsp(3) + "52,3", "Hz"}));
    Append(want, Heading("fomenu", "4", "Nyelvek", 5));
    Append(want, Param("param1", {"*", "4-1", "Nyelv", Nbsp(4) + "1", "&nbsp;"}));
    Append(want, kPageEnd);
    EXPECT_EQ(page, want);
}

// When nothing differs, every format still writes its header and nothing else.
TEST_F(Writers, ChangedOnlyWithNothingDifferingWritesTheHeaderOnly) {
    const TExportSettings changed = Choices(false, true, true, false);
    EXPECT_EQ(Lines(ExportSet(changed, TExportFormat::Csv, true)),
              (std::vector<std::string>{"Eltérő;Menüszám;Menü;Érték;Dim."}));
    // The page keeps the full head, header row included, and closes straight after it.
    std::vector<std::string> page = ParamPageHead(false);
    Append(page, kPageEnd);
    EXPECT_EQ(Lines(ExportSet(changed, TExportFormat::Html, true)), page);

    // BOF, the five header labels, EOF.
    const std::string sheet = ExportSet(changed, TExportFormat::Worksheet, true);
    const auto records = reporttest::ReadSheet(sheet);
    // Seven records are expected: the BOF, one label for each of the five header cells, and the
    // EOF.
    ASSERT_EQ(records.size(), 7u);
    EXPECT_EQ(records.front().number, kBiffBof);
    EXPECT_EQ(records.back().number, kBiffEof);
    // The labels sit on row 0 in columns 0 to 4, in order.
    for (std::size_t k = 1; k < 6; ++k) {
        EXPECT_EQ(records[k].number, kBiffLabel);
        EXPECT_EQ(records[k].row, 0);
        EXPECT_EQ(records[k].column, k - 1);
    }
    EXPECT_EQ(records[1].text, "Eltérő");
    EXPECT_EQ(records[4].text, "Érték");
    EXPECT_EQ(records[5].text, "Dim.");
}

TEST_F(Writers, TheLineAnEarlierExportFoundLastSelectsNothingLater) {
    // A search keeps its last line's number once it has passed the end; an export of
    // the set after its values went back to the defaults must not take that old
    // line's menus.
    TFrequencyConverter m = SmallSet();
    const TExportSettings changed = Choices(false, true, true, false);
    // Resetting the line at 4-1 to its default leaves 1-1 as the only differing line, so only menu
    // 1 is written above it.
    auto& language = m.ParamTable[m.ParamIndexOf(9, true)];
    language.Value = language.DefaultValue;
    EXPECT_EQ(Lines(Export(m, changed, TExportFormat::Csv)),
              (std::vector<std::string>{"Eltérő;Menüszám;Menü;Érték;Dim.", ";1;Alapok;;",
                                        "*;1-1;Frekvencia;52,3;Hz"}));
    // Once 1-1 is also back at its default nothing differs. Only the header may come out; menu 1
    // must not reappear from the earlier export.
    auto& frequency = m.ParamTable[m.ParamIndexOf(1, true)];
    frequency.Value = frequency.DefaultValue;
    EXPECT_EQ(Lines(Export(m, changed, TExportFormat::Csv)),
              (std::vector<std::string>{"Eltérő;Menüszám;Menü;Érték;Dim."}));
}

TEST_F(Writers, TextTableOfTheWholeSet) {
    // A heading rule merges the last three columns into one span: 16 + 1 + 10 + 1 + 6 = 34 dashes.
    const std::string headingRule = "+-+------------+----------------------------------+";
    // Every line is 51 characters wide: 1+1+1+12+1+16+1+10+1+6+1. The menu text is cut to 14
    // characters, so "Fűtés & hűtés <x>" shows as "Fűtés & hűtés".
    const std::vector<std::string> want = {
        "+-------------------------------+----------+------+",
        "|" + Sp(14) + "Menü" + Sp(13) + "|" + Sp(3) + "Érték" + Sp(2) + "| Dim. |",
        "+-------------------------------+----------+------+",
        headingRule,
        "| | 1          | Alapok        " + Sp(19) + "|",
        headingRule,
        "|*| 1-1        | Frekvencia     |    52,3  | Hz   |",
        "| |  1-1-1     | Határ          |     7    |      |",
        "| | 1-2        | Fűtés & hűtés  |    20    | °C   |",
        headingRule,
        "| | 2          | Védelem       " + Sp(19) + "|",
        headingRule,
        "| | 2-1        | Motor          | --------------- |",
        "| |  2-1-1     | Hőfok          |    40    | °C   |",
        // Two main menus in a row: two heading rules between them.
        headingRule,
        "| | 3          | Kijelző       " + Sp(19) + "|",
        headingRule,
        headingRule,
        "| | 4          | Nyelvek       " + Sp(19) + "|",
        headingRule,
        "|*| 4-1        | Nyelv          |     1    |      |",
        "+-+------------+----------------+----------+------+",
    };
    // The table uses the same choices as the first web page test: menu points and the value
    // column.
    const std::string bytes = ExportSet(Choices(true, true, true, false), TExportFormat::Text);
    EXPECT_EQ(Lines(bytes), want);
    EXPECT_EQ(bytes, Cp1250Lines(want));
    // Utf8Length counts characters, not bytes, so accented letters count once, as they do in the
    // single-byte output.
    for (const auto& line : want) EXPECT_EQ(Utf8Length(line), 51u) << line;

    // Adding the default column adds a 10-wide column plus its border: 51 + 11 = 62.
    const auto six = Lines(ExportSet(Choices(true, true, true, true), TExportFormat::Text));
    for (const auto& line : six) EXPECT_EQ(Utf8Length(line), 62u) << line;
    EXPECT_EQ(six.at(1), "|" + Sp(14) + "Menü" + Sp(13) + "|" + Sp(3) + "Érték" + Sp(2) + "|" + " Alapért. " + "| Dim. |");
    EXPECT_EQ(six.at(6), "|*| 1-1        | Frekvencia     |    52,3  |    50,0  | Hz   |");
    // A submenu row fills the value, default and unit span with dashes. That is 26 dashes here,
    // against 15 in the five-column table.
    EXPECT_EQ(six.at(12), "| | 2-1        | Motor          | -------------------------- |");
    EXPECT_EQ(six.at(3), "+-+------------+---------------------------------------------+");
}

// With no rows written, the closing rule depends only on the PreviousFlags the fixture sets here.
TEST_F(Writers, TextTableClosesWithTheRowRuleUnlessTheLastRowWrittenWasAHeading) {
    // Nothing written: the flags of the row the previous export wrote last decide.
    const TFrequencyConverter heading = SmallSet();
    // The flags read from one line of a fresh set stand in the state for the row that a previous
    // export wrote last.
    state_.PreviousFlags = reporttest::FlagsOf(heading, 8);
    auto header = Lines(ExportSet(Choices(false, true, true, false), TExportFormat::Text, true));
    // With these flags only the three header lines come out, with no closing rule.
    EXPECT_EQ(header.size(), 3u);
    state_.PreviousFlags = reporttest::FlagsOf(heading, 9);
    header = Lines(ExportSet(Choices(false, true, true, false), TExportFormat::Text, true));
    // With the other flags the row rule is added as a fourth line.
    ASSERT_EQ(header.size(), 4u);
    EXPECT_EQ(header.back(), "+-+------------+----------------+----------+------+");
}

// Drives TExportDocument directly to feed it cells that no fixture line holds.
TEST_F(Writers, TextTableCutsMenuTextsAndUnitsButNotValues) {
    TExportState state;
    state.Columns = 5;
    state.ValueColumn = true;
    state.DefaultColumn = false;
    // SetParamSetHeader fills in the header labels that match the column choices set just above.
    SetParamSetHeader(state);
    TStringSink sink;
    TExportDocument doc(state, TExportFormat::Text, sink);
    doc.Begin();
    // Cells always has six slots: flag, number, text, value, default and unit. With DefaultColumn
    // false, the default slot is left empty and not written.
    state.Cells = {"*", "12-31-15-7", "Árvíztűrő tükörfúrógép", "123456789,5", "", "kWh/év"};
    doc.WriteRow(0x0C);
    // A selector's option text comes shorter than the 8 characters of a number.
    state.Cells = {"", " 2-3-4", "Irány", "Ki", "", ""};
    doc.WriteRow(0x0C);
    doc.End();
    const auto lines = Lines(sink.Bytes());
    // The text is cut to 14 characters and the unit to 4 ("kWh/"). The value is never cut, so this
    // row grows wider than the table.
    EXPECT_EQ(lines.at(3), "|*| 12-31-15-7 | Árvíztűrő tükö | 123456789,5 | kWh/ |");
    // A non-numeric value is left-aligned and padded to the column width, not aligned on its
    // integer part.
    EXPECT_EQ(lines.at(4), "| |  2-3-4     | Irány          | Ki       |      |");
}

TEST_F(Writers, SemicolonTextOfTheWholeSet) {
    // The CSV writes values without padding and keeps <, > and & as they are.
    EXPECT_EQ(Lines(ExportSet(Choices(true, true, true, true), TExportFormat::Csv)),
              (std::vector<std::string>{
                  "Eltérő;Menüszám;Menü;Érték;Alapért.;Dim.",
                  ";1;Alapok;;;",
                  "*;1-1;Frekvencia;52,3;50,0;Hz",
                  ";1-1-1;Határ;7;7;",
                  ";1-2;Fűtés & hűtés <x>;20;20;°C",
                  ";2;Védelem;;;",
                  ";2-1;Motor;;;",
                  ";2-1-1;Hőfok;40;40;°C",
                  ";3;Kijelző;;;",
                  ";4;Nyelvek;;;",
                  "*;4-1;Nyelv;1;0;",
              }));
    // The locale's decimal separator; a ";" inside a text quotes the cell.
    testsupport::TDecimalSeparatorScope point(".");
    TFrequencyConverter m = SmallSet();
    m.MenuTexts = test::TextWords("Frek;vencia");
    // Pointing every menu line at text 0 gives each row the text that contains a separator.
    for (auto& line : m.MenuTable) line.TextIndex = 0;
    // Choices are select all, no menu points, and the default column only.
    const auto lines = Lines(Export(m, Choices(true, false, false, true), TExportFormat::Csv));
    EXPECT_EQ(lines.at(0), "Eltérő;Menüszám;Menü;Alapért.;Dim.");
    EXPECT_EQ(lines.at(1), "*;1-1;\"Frek;vencia\";50.0;Hz");
}

// Each case writes one log row whose last cell is the tricky text. It then checks the written
// bytes, and the row that CsvRows reads back, with its trimming, quoting and quote doubling.
TEST(SemicolonCells, ASeparatorAQuoteOrALineBreakQuotesTheCellAndNothingElseChanges) {
    struct TCase {
        const char* name;
        std::string cell;    // as the log hands it over
        std::string written; // the field in the line, UTF-8 before Windows-1250
        std::string read;    // what a reader gets back
    };
    const std::vector<TCase> cases = {
        {"plain", "Indítás", "Indítás", "Indítás"},
        {"spaces are trimmed, not quoted", "  Leállítás az ütemterv szerint ",
         "Leállítás az ütemterv szerint", "Leállítás az ütemterv szerint"},
        {"separator", "Frek;vencia", "\"Frek;vencia\"", "Frek;vencia"},
        {"separator, trimmed first", " a;b ", "\"a;b\"", "a;b"},
        {"quotes doubled", "Hiba \"reset\"", "\"Hiba \"\"reset\"\"\"", "Hiba \"reset\""},
        {"a lone quote", "\"", "\"\"\"\"", "\""},
        // Text mode: a line feed goes out as CR LF, also inside a quoted cell.
        {"line feed", "két\nsor", "\"két\r\nsor\"", "két\r\nsor"},
        {"carriage return", "kocsi\rvissza", "\"kocsi\rvissza\"", "kocsi\rvissza"},
        {"accented text with a separator", "Árvíztűrő; tükörfúrógép", "\"Árvíztűrő; tükörfúrógép\"",
         "Árvíztűrő; tükörfúrógép"},
    };
    for (const auto& c : cases) {
        // Each case gets its own state and document, so no case sees another's rows.
        TExportState state;
        state.Kind = TDocumentKind::Log;
        const TLogExport log = SmallLog();
        // The log's titles become the header labels, which Begin writes as the first line.
        std::copy(log.titles.begin(), log.titles.end(), state.Header.begin());
        TStringSink sink;
        TExportDocument doc(state, TExportFormat::Csv, sink);
        doc.Begin();
        // Only the fifth cell varies; the sixth slot stays empty and is not written, because the
        // log has five columns.
        state.Cells = {"0", "2024.12.01", "08:15:00", "1234h", c.cell, ""};
        doc.WriteRow(0);
        doc.End();
        // The expected bytes pass through Cp1250Lines, so the written field has to match after
        // encoding and CR LF line ends.
        EXPECT_EQ(sink.Bytes(),
                  Cp1250Lines({"Ssz;Dátum;Idő;Üzemóra;Esemény", "0;2024.12.01;08:15:00;1234h;" + c.written}))
            << c.name;
        EXPECT_EQ(reporttest::CsvRows(sink.Bytes()),
                  (std::vector<std::vector<std::string>>{{"Ssz", "Dátum", "Idő", "Üzemóra", "Esemény"},
                                                         {"0", "2024.12.01", "08:15:00", "1234h", c.read}}))
            << c.name;
    }
}

TEST_F(Writers, SemicolonExportReadsBackAsTheWorksheetHoldsIt) {
    // A menu text with a separator and quotes: every row keeps its columns, and each
    // cell reads back as the worksheet (which needs no quoting) stores it.
    TFrequencyConverter m = SmallSet();
    const auto text = test::TextWords("Fűtés; \"hűtés\" <x>");
    // The index has to be taken before the insert, because it is the position where the new words
    // will start.
    m.MenuTable.at(3).TextIndex = static_cast<std::uint16_t>(m.MenuTexts.size());
    m.MenuTexts.insert(m.MenuTexts.end(), text.begin(), text.end());
    // The check runs with and without the value column, so each column layout must keep its cells
    // aligned.
    for (const bool value : {true, false}) {
        const auto choices = Choices(true, true, value, true);
        const auto rows = reporttest::CsvRows(Export(m, choices, TExportFormat::Csv));
        const auto sheet = reporttest::SheetCells(Export(m, choices, TExportFormat::Worksheet));
        // Eleven rows are expected: the header, four main menus, one submenu and five parameters.
        // Row 4 is the line at 1-2, the one given the new text.
        ASSERT_EQ(rows.size(), 11u);
        // The CSV, once read back with its quoting undone, must give exactly the cells the
        // worksheet stores.
        EXPECT_EQ(rows, sheet);
        EXPECT_EQ(rows.at(4),
                  (value ? std::vector<std::string>{"", "1-2", "Fűtés; \"hűtés\" <x>", "20", "20", "°C"}
                         : std::vector<std::string>{"", "1-2", "Fűtés; \"hűtés\" <x>", "20", "°C"}));
    }
}

TEST_F(Writers, WorksheetOfTheWholeSet) {
    // Five columns with the default column: column 3 holds the default, column 4 the unit.
    auto cells = reporttest::SheetCells(ExportSet(Choices(true, true, false, true), TExportFormat::Worksheet));
    // The same eleven rows as the CSV. Menu rows leave their value and unit cells empty.
    EXPECT_EQ(cells.size(), 11u);
    EXPECT_EQ(cells[0], (std::vector<std::string>{"Eltérő", "Menüszám", "Menü", "Alapért.", "Dim."}));
    EXPECT_EQ(cells[1], (std::vector<std::string>{"", "1", "Alapok", "", ""}));
    EXPECT_EQ(cells[2], (std::vector<std::string>{"*", "1-1", "Frekvencia", "50,0", "Hz"}));
    EXPECT_EQ(cells[3], (std::vector<std::string>{"", "1-1-1", "Határ", "7", ""}));
    EXPECT_EQ(cells[4], (std::vector<std::string>{"", "1-2", "Fűtés & hűtés <x>", "20", "°C"}));

    cells = reporttest::SheetCells(ExportSet(Choices(true, true, true, true), TExportFormat::Worksheet));
    EXPECT_EQ(cells[0], (std::vector<std::string>{"Eltérő", "Menüszám", "Menü", "Érték", "Alapért.", "Dim."}));
    EXPECT_EQ(cells[10], (std::vector<std::string>{"*", "4-1", "Nyelv", "1", "0", ""}));

    cells = reporttest::SheetCells(ExportSet(Choices(true, true, true, false), TExportFormat::Worksheet));
    EXPECT_EQ(cells[2], (std::vector<std::string>{"*", "1-1", "Frekvencia", "52,3", "Hz"}));
}

// Checks the raw record stream the grid produces.
TEST_F(Writers, WorksheetRecordsByteForByte) {
    TWorksheetGrid grid;
    grid.SetText(0, 0, "Eltérő");
    grid.SetText(0, 1, std::string(300, 'x'));
    grid.SetNumber(2, 1, 1.5);
    grid.SetText(1, 0, "");
    const std::string bytes = WorksheetBytes(grid);

    // In the expected stream, the NUMBER record comes first even though it was set third. The
    // labels follow it at (0, 0), (0, 1) and then (1, 0).
    std::string want("\x09\x00\x04\x00\x02\x00\x10\x00", 8);                                 // BOF
    want += std::string("\x03\x00\x0F\x00\x02\x00\x01\x00\x00\x00\x00", 11);                  // NUMBER at (2, 1)
    want += std::string("\x00\x00\x00\x00\x00\x00\xF8\x3F", 8);                               // 1.5
    want += std::string("\x04\x00\x0E\x00\x00\x00\x00\x00\x00\x00\x00\x06", 12) + "Elt\xE9r\xF5"; // LABEL (0, 0)
    // The 300-character text is cut to 255 characters.
    want += std::string("\x04\x00\x07\x01\x00\x00\x01\x00\x00\x00\x00\xFF", 12) + std::string(255, 'x');
    // An empty text still produces a LABEL record.
    want += std::string("\x04\x00\x08\x00\x01\x00\x00\x00\x00\x00\x00\x00", 12);              // empty LABEL (1, 0)
    want += std::string("\x0A\x00\x00\x00", 4);                                               // EOF
    EXPECT_EQ(bytes, want);

    // The cut counts characters: 300 two-byte UTF-8 characters keep 255 one-byte ones.
    TWorksheetGrid wide;
    std::string accents;
    for (int k = 0; k < 300; ++k) accents += "ő";
    wide.SetText(0, 0, accents);
    const auto records = reporttest::ReadSheet(WorksheetBytes(wide));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].text, accents.substr(0, 2 * 255));

    // Row 0x10000 (65536) is rejected with std::out_of_range.
    EXPECT_THROW(grid.SetText(0x10000, 0, "x"), std::out_of_range);
}

TEST_F(Writers, WebPageOfALog) {
    // The column widths add up to the table width: 60+100+85+70+165 = 480px.
    const std::vector<std::string> want = {
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">",
        "<html>",
        "<head>",
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">",
        "<title>Napló</title>",
        "",
        "<style type=\"text/css\">",
        "table     {width: 480px;",
        "           border: solid #c0c0c0;",
        "           border-width: 1px 1px 1px 0px}",
        "",
        "td        {font-family: \"Courier New\", Courier, monospace;",
        "           height: 18px;",
        "           font-size: 14px;",
        "           padding-left: 4px;",
        "           border: solid #c0c0c0;",
        "           border-width: 1px 0px 0px 1px}",
        "",
        "td.fejlec {background-color: #808080;",
        "           color: #ffffff;",
        "           height: 24px;",
        "           padding: 0;",
        "           font-weight: bold;",
        "           text-align: center}",
        "",
        "</style>",
        "",
        "</head>",
        "<body>",
        "",
        "<table cellPadding=\"0\" cellSpacing=\"0\">",
        "  <tr>",
        "    <td class=\"fejlec\" width=\"60\">Ssz</td>",
        "    <td class=\"fejlec\" width=\"100\">Dátum</td>",
        "    <td class=\"fejlec\" width=\"85\">Idő</td>",
        "    <td class=\"fejlec\" width=\"70\">Üzemóra</td>",
        "    <td class=\"fejlec\" width=\"165\">Esemény</td>",
        "  </tr>",
        "  <tr>",
        "    <td>" + Nbsp(4) + "0</td>",
        "    <td>2024.12.01</td>",
        "    <td>08:15:00</td>",
        "    <td>" + Nbsp(2) + "1234h</td>",
        "    <td>Indítás</td>",
        "  </tr>",
        "  <tr>",
        "    <td>" + Nbsp(3) + "-1</td>",
        "    <td>2024.11.30</td>",
        "    <td>17:02:09</td>",
        "    <td>" + Nbsp(2) + "1230h</td>",
        "    <td>Hiba&nbsp;&lt;nyugtázás&gt;&nbsp;&amp;&nbsp;&quot;reset&quot;</td>",
        "  </tr>",
        "  <tr>",
        // Entry 12: "-12" right-aligned to five characters has two spaces in front.
        "    <td>" + Nbsp(2) + "-12</td>",
        "    <td>2024.11.02</td>",
        "    <td>06:00:59</td>",
        "    <td>" + Nbsp(5) + "7h</td>",
        "    <td>Leállítás&nbsp;az&nbsp;ütemterv&nbsp;szerint</td>",
        "  </tr>",
        "</table>",
        "</body>",
        "</html>",
    };
    // Uses the same fixture state as the set exports, so the PreviousFlags check below sees what
    // this log export left.
    const std::string bytes = ExportTheLog(TExportFormat::Html);
    EXPECT_EQ(Lines(bytes), want);
    EXPECT_EQ(bytes, Cp1250Lines(want));
    // A log export leaves PreviousFlags at zero.
    EXPECT_EQ(state_.PreviousFlags, 0);
}

TEST_F(Writers, LogInTheTextFormats) {
    // Every line is 59 characters wide: 1+6+1+12+1+10+1+7+1+18+1. Entry numbers and operating
    // hours are right-aligned, and the event text is cut to 16 characters.
    const std::string rule = "+------+------------+----------+-------+------------------+";
    const std::vector<std::string> table = {
        rule,
        "|  Ssz |    Dátum   |    Idő   |Üzemóra|      Esemény     |",
        rule,
        "|    0 | 2024.12.01 | 08:15:00 | 1234h | Indítás          |",
        "|   -1 | 2024.11.30 | 17:02:09 | 1230h | Hiba <nyugtázás> |",
        "|  -12 | 2024.11.02 | 06:00:59 |    7h | Leállítás az üte |",
        rule,
    };
    EXPECT_EQ(Lines(ExportTheLog(TExportFormat::Text)), table);
    for (const auto& line : table) EXPECT_EQ(Utf8Length(line), 59u) << line;

    // Only the quotes force quoting here; <, > and & go out unchanged, and the inner quotes are
    // doubled.
    EXPECT_EQ(
        Lines(ExportTheLog(TExportFormat::Csv)),
        (std::vector<std::string>{"Ssz;Dátum;Idő;Üzemóra;Esemény", "0;2024.12.01;08:15:00;1234h;Indítás",
                                  "-1;2024.11.30;17:02:09;1230h;\"Hiba <nyugtázás> & \"\"reset\"\"\"",
                                  "-12;2024.11.02;06:00:59;7h;Leállítás az ütemterv szerint"}));

    const auto cells = reporttest::SheetCells(ExportTheLog(TExportFormat::Worksheet));
    // Four rows are expected: the header and the three entries, with the event text uncut.
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0], (std::vector<std::string>{"Ssz", "Dátum", "Idő", "Üzemóra", "Esemény"}));
    EXPECT_EQ(cells[3], (std::vector<std::string>{"-12", "2024.11.02", "06:00:59", "7h", "Leállítás az ütemterv szerint"}));
}

// A line feed inside a menu text must reach the CSV as CR LF, inside the quoted cell, like every
// other line end.
TEST_F(Writers, ALineFeedInsideATextIsWrittenAsCrLf) {
    TFrequencyConverter m = SmallSet();
    m.MenuTexts = test::TextWords("két\nsor");
    // Every menu line shares the text with the line feed.
    for (auto& line : m.MenuTable) line.TextIndex = 0;
    const std::string bytes = Export(m, Choices(true, false, true, false), TExportFormat::Csv);
    EXPECT_NE(bytes.find("*;1-1;\"k\xE9t\r\nsor\";52,3;Hz\r\n"), std::string::npos);
    // No bare line feed may appear anywhere. The k > 0 guard keeps bytes[k - 1] from reading
    // before the start.
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        if (bytes[k] == '\n') {
            EXPECT_TRUE(k > 0 && bytes[k - 1] == '\r') << k;
        }
    }
}

} // namespace
} // namespace tvx
