// The export job: its progress, the cancel between rows, lines it cannot read, the
// sample converter's set in several formats, and writing the file.
#include "reports/ExportJob.h"
#include "tests/reports/ExportFixture.h"
#include "tests/reports/SheetReader.h"
#include "tests/support/DecimalSeparatorScope.h"
#include "tests/support/SampleModel.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace tvx {
namespace {

using reporttest::Lines;
using reporttest::SmallSet;

// Settings built from four flags in the order whole set, menu headings, value column, default
// column. Every other field, such as Selection, keeps its default.
TExportSettings Choices(bool all, bool menuPoints, bool value, bool def) {
    TExportSettings s;
    s.SelectAll = all;
    s.MenuPoints = menuPoints;
    s.Value = value;
    s.Default = def;
    return s;
}

// Records every progress call the job makes, so a test can compare the whole sequence. onEvents
// receives the running count of ProcessEvents calls, so a test can act at the n-th one, for
// example by setting state.Cancel.
class TRecordingProgress : public IExportProgress {
public:
    void SetRange(std::size_t maximum) override { ranges.push_back(maximum); }
    void SetPosition(std::size_t position, const std::string& label) override {
        positions.push_back(position);
        labels.push_back(label);
    }
    void ProcessEvents() override {
        ++events;
        if (onEvents) onEvents(events);
    }
    std::vector<std::size_t> ranges;
    std::vector<std::size_t> positions;
    std::vector<std::string> labels;
    int events = 0;
    std::function<void(int)> onEvents;
};

// The second field of each CSV line after the header: the menu numbers written.
std::vector<std::string> NumbersWritten(const std::string& csv) {
    // Takes the text between the first and second semicolon of every line after the header. For
    // example, "*;1-1;Frekvencia;52,3;50,0;Hz" gives "1-1".
    std::vector<std::string> numbers;
    const auto lines = Lines(csv);
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const auto first = lines[k].find(';');
        numbers.push_back(lines[k].substr(first + 1, lines[k].find(';', first + 1) - first - 1));
    }
    return numbers;
}

// The percentage is index / (rows - 1) with one decimal in the locale's notation. For example, 1
// of 4 rows gives 1/3, so "33,3%", and 1 of 7 gives 1/6, so "16,7%". A single row gives 100%.
TEST(ExportProgress, LabelsWithOneDecimalInTheLocalesNotation) {
    testsupport::TDecimalSeparatorScope comma(",");
    struct Case {
        std::size_t index, rows;
        const char* label;
    };
    const Case cases[] = {
        {0, 5, "0,0% kész"},   {4, 5, "100,0% kész"}, {1, 4, "33,3% kész"}, {2, 4, "66,7% kész"},
        {1, 7, "16,7% kész"},  {332, 333, "100,0% kész"},
        {0, 1, "100,0% kész"}, // a single line is the whole set, not a division by zero
    };
    for (const Case& c : cases) EXPECT_EQ(ExportProgressLabel(c.index, c.rows), c.label) << c.index << "/" << c.rows;
    // A second scope switches the separator to "." and the label follows it: 1 / (3 - 1) gives
    // "50.0%".
    testsupport::TDecimalSeparatorScope point(".");
    EXPECT_EQ(ExportProgressLabel(1, 3), "50.0% kész");
}

// A changed-only export of the 10-line small set. The range is 9, the last line index, and a
// position is reported for each of the 10 lines read. ProcessEvents runs only before the 4 rows
// actually written.
TEST(ExportJob, ReportsEveryLineAndLetsEventsRunBeforeEveryRowWritten) {
    testsupport::TDecimalSeparatorScope comma(",");
    TFrequencyConverter m = SmallSet();
    TExportState state;
    TStringSink sink;
    TRecordingProgress progress;
    ASSERT_EQ(ExportParamSet(m, Choices(false, true, true, true), TExportFormat::Csv, state, sink, &progress),
              TExportResult::Done);
    EXPECT_EQ(progress.ranges, std::vector<std::size_t>{9});
    EXPECT_EQ(progress.positions, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(progress.labels.front(), "0,0% kész");
    EXPECT_EQ(progress.labels.back(), "100,0% kész");
    EXPECT_EQ(progress.events, 4); // the four rows written: 1, 1-1, 4, 4-1
    // The flag word of the last row written stays for the next export.
    EXPECT_EQ(state.PreviousFlags, reporttest::FlagsOf(m, 9));
    // The CSV has six columns (mark, number, name, value, default and unit, as in its header), and
    // RowCount is the set's 10 lines, not the 4 rows written.
    EXPECT_EQ(state.Columns, 6);
    EXPECT_EQ(state.RowCount, 10u);

    // The two disabled selections only change the progress maximum.
    TExportSettings macro = Choices(true, true, true, true);
    // Selection 1 is one of those two disabled selections. With it, the reported range is 0, yet
    // the header and all 10 lines are still written.
    macro.Selection = 1;
    TStringSink other;
    TRecordingProgress progress2;
    ExportParamSet(m, macro, TExportFormat::Csv, state, other, &progress2);
    EXPECT_EQ(progress2.ranges, std::vector<std::size_t>{0});
    EXPECT_EQ(Lines(other.Bytes()).size(), 11u);
}

TEST(ExportJob, CancelStopsBeforeTheNextRowAndEndsTheDocument) {
    TFrequencyConverter m = SmallSet();
    TExportState state;
    TStringSink sink;
    TRecordingProgress progress;
    // "Mégse" pressed while the third row waits to be written.
    progress.onEvents = [&](int events) {
        // The third ProcessEvents call sets the cancel flag, so the job stops before it writes
        // another row.
        if (events == 3) state.Cancel = true;
    };
    EXPECT_EQ(ExportParamSet(m, Choices(true, true, true, false), TExportFormat::Html, state, sink, &progress),
              TExportResult::Cancelled);
    const auto lines = Lines(sink.Bytes());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "  <tr>"), 1 + 3 + 1); // spacer cells, 3 rows, 1 spacer row
    EXPECT_EQ(lines.back(), "</html>");
    // The last position reported is line index 2, so no line after the cancel point was even read.
    EXPECT_EQ(progress.positions.back(), 2u);

    // The next export starts afresh.
    TStringSink again;
    // The same state, with Cancel still set from the run above, gives a complete export. A new run
    // does not stop on a cancel left over from an earlier one.
    EXPECT_EQ(ExportParamSet(m, Choices(true, true, true, false), TExportFormat::Csv, state, again),
              TExportResult::Done);
    EXPECT_EQ(Lines(again.Bytes()).size(), 11u);

    // A log stops between rows as well.
    state.Cancel = false;
    TStringSink log;
    TRecordingProgress logProgress;
    // Cancel is set at the first event; the log's CSV then holds only two lines.
    logProgress.onEvents = [&](int) { state.Cancel = true; };
    EXPECT_EQ(ExportLog(reporttest::SmallLog(), TExportFormat::Csv, state, log, &logProgress), TExportResult::Cancelled);
    EXPECT_EQ(Lines(log.Bytes()).size(), 2u);
}

// For each kind of change, TChangingProgress applies it at the second ProcessEvents. Only row "1"
// is written and the job returns SetChanged. When exporting into a file, an old file keeps its
// contents and no message is shown.
TEST(ExportJob, ASetReplacedBetweenRowsStopsTheJobBeforeAnyRowOfTheNewOne) {
    for (const reporttest::TSetChange& change : reporttest::SetChanges()) {
        SCOPED_TRACE(change.what);
        TFrequencyConverter m = SmallSet();
        TExportState state;
        TStringSink sink;
        // After the first row, while the second ("1-1", read already) waits.
        reporttest::TChangingProgress progress(m, change, 2);
        EXPECT_EQ(ExportParamSet(m, Choices(true, true, true, true), TExportFormat::Csv, state, sink, &progress),
                  TExportResult::SetChanged);
        EXPECT_EQ(NumbersWritten(sink.Bytes()), std::vector<std::string>{"1"});

        // Into a file: an old file stays as it was, and the dialog says why.
        test::TTempFolder folder;
        test::TTempFolder::Write(folder / "set.html", "old contents");
        TScriptedMessageDialog messages;
        // The model is rebuilt because the change above altered it, and a new progress object is
        // needed because the first one's counter has already passed 2.
        m = SmallSet();
        reporttest::TChangingProgress again(m, change, 2);
        EXPECT_EQ(ExportParamSetToFile((folder / "set.html").string(), m, Choices(true, true, true, true),
                                       TExportFormat::Html, state, messages, &again),
                  TExportResult::SetChanged);
        EXPECT_EQ(test::TTempFolder::Read(folder / "set.html"), "old contents");
        EXPECT_TRUE(messages.Shown().empty());
    }
}

TEST(ExportJob, AnotherRunOverTheSameSetBetweenRowsLeavesThisOnesRowsAlone) {
    // While the export waits between rows the dialog's event loop runs, and another
    // changed-only run over the same set may run there to the end. The export must
    // still find the differing lines after that point.
    testsupport::TDecimalSeparatorScope comma(",");
    const TFrequencyConverter m = SmallSet();
    const TExportSettings changed = Choices(false, true, true, true);
    const std::vector<std::string> want = {"1", "1-1", "4", "4-1"};
    TExportState state;
    TStringSink sink;
    TRecordingProgress progress;
    std::vector<std::string> between;
    // At the first event, before any row is written, a complete separate changed-only export runs
    // over the same model. Both runs must list the same four numbers, so the outer run's search
    // for differing lines is unaffected by the inner run.
    progress.onEvents = [&](int events) {
        if (events != 1) return;
        TExportState otherState;
        TStringSink other;
        EXPECT_EQ(ExportParamSet(m, changed, TExportFormat::Csv, otherState, other), TExportResult::Done);
        between = NumbersWritten(other.Bytes());
    };
    ASSERT_EQ(ExportParamSet(m, changed, TExportFormat::Csv, state, sink, &progress), TExportResult::Done);
    EXPECT_EQ(between, want);
    EXPECT_EQ(NumbersWritten(sink.Bytes()), want);
}

// With both value columns off, the job returns NoValueColumn and writes no bytes at all, not even
// a header.
TEST(ExportJob, NeitherValueColumnWritesNothing) {
    TFrequencyConverter m = SmallSet();
    TExportState state;
    TStringSink sink;
    EXPECT_EQ(ExportParamSet(m, Choices(true, true, false, false), TExportFormat::Html, state, sink),
              TExportResult::NoValueColumn);
    EXPECT_TRUE(sink.Bytes().empty());
}

TEST(ExportJob, ALineOutsideTheTablesIsWrittenWithTheTextsItHas) {
    testsupport::TDecimalSeparatorScope comma(",");
    TFrequencyConverter m = SmallSet();
    m.MenuTable[2].ParamWord = 671; // " 1-1-1" points past the parameter table
    TExportState state;
    TStringSink all;
    EXPECT_EQ(ExportParamSet(m, Choices(true, true, true, true), TExportFormat::Csv, state, all), TExportResult::Done);
    // Line index 3 is "1-1-1": its number and name are written, while the value, default and unit
    // fields are empty.
    EXPECT_EQ(Lines(all.Bytes()).at(3), ";1-1-1;Határ;;;");
    // Changed only: its value cannot be compared, so it is not hidden.
    TStringSink changed;
    EXPECT_EQ(ExportParamSet(m, Choices(false, true, true, true), TExportFormat::Csv, state, changed),
              TExportResult::Done);
    // "1-1-1" therefore appears among the changed lines next to the four that really differ.
    EXPECT_EQ(NumbersWritten(changed.Bytes()), (std::vector<std::string>{"1", "1-1", "1-1-1", "4", "4-1"}));
}

class SampleExport : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(testing::BuildSampleModel(model_), ""); }
    std::string Export(const TExportSettings& choices, TExportFormat format) {
        TExportState state;
        TStringSink sink;
        EXPECT_EQ(ExportParamSet(model_, choices, format, state, sink), TExportResult::Done);
        return sink.Bytes();
    }
    testsupport::TDecimalSeparatorScope comma_{","};
    TFrequencyConverter model_;
};

TEST_F(SampleExport, WholeSetWritesEveryLineAndMarksTheDifferingOnes) {
    const auto lines = Lines(Export(Choices(true, true, true, true), TExportFormat::Csv));
    ASSERT_EQ(lines.size(), model_.LineCount() + 1);
    std::vector<std::string> marked;
    for (std::size_t i = 0; i < model_.LineCount(); ++i) {
        const std::string& line = lines[i + 1];
        // The search starts at index 2, which is past the first field whether that field is "*;"
        // or ";". The semicolon found therefore ends the menu number.
        EXPECT_EQ(line.substr(0, line.find(';', 2)),
                  (line[0] == '*' ? "*;" : ";") + testing::Trimmed(model_.MenuNumberText(i, true)));
        if (line[0] == '*') marked.push_back(testing::Trimmed(model_.MenuNumberText(i, true)));
    }
    EXPECT_EQ(marked, (std::vector<std::string>{"2-1-3", "4-1-1", "8-1-1", "11-22-4"}));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "*;2-1-3;Alapjel;35,0;25,0;Hz"), lines.end());
}

TEST_F(SampleExport, ChangedOnlyWritesTheDifferingLinesAndTheirMenus) {
    const std::vector<std::string> want = {"2", "2-1", "2-1-3", "4", "4-1", "4-1-1",
                                           "8", "8-1", "8-1-1", "11", "11-22", "11-22-4"};
    // With headings and the value column, each differing line comes with its main menu and
    // submenu. With no headings and only the default column, just the four parameter lines remain.
    EXPECT_EQ(NumbersWritten(Export(Choices(false, true, true, false), TExportFormat::Csv)), want);
    EXPECT_EQ(NumbersWritten(Export(Choices(false, false, false, true), TExportFormat::Csv)),
              (std::vector<std::string>{"2-1-3", "4-1-1", "8-1-1", "11-22-4"}));

    // The worksheet is read back as cells. Row 3 is "2-1-3", and it carries only the default,
    // 25,0, because the value column is off.
    const auto cells = reporttest::SheetCells(Export(Choices(false, true, false, true), TExportFormat::Worksheet));
    ASSERT_EQ(cells.size(), want.size() + 1);
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(cells[k + 1].at(1), want[k]);
    EXPECT_EQ(cells[3], (std::vector<std::string>{"*", "2-1-3", "Alapjel", "25,0", "Hz"}));
}

TEST_F(SampleExport, TextTableAndWebPageKeepTheirShape) {
    for (const bool six : {false, true}) {
        const auto table = Lines(Export(Choices(true, true, true, six), TExportFormat::Text));
        // With the default column (six columns), every text line is 62 characters long; without
        // it, 51.
        for (const auto& line : table) EXPECT_EQ(Utf8Length(line), six ? 62u : 51u) << line;
    }
    const auto page = Lines(Export(Choices(true, true, true, true), TExportFormat::Html));
    // Every row that is opened is also closed.
    EXPECT_EQ(std::count(page.begin(), page.end(), "  <tr>"), std::count(page.begin(), page.end(), "  </tr>"));
    std::size_t mainMenus = 0;
    for (std::size_t i = 0; i < model_.LineCount(); ++i)
        if (model_.MenuTable[i].Has(TMenuFlag::Heading) && model_.MenuTable[i].DepthLevel() == 0) ++mainMenus;
    // One spacer cell per main menu, where a main menu is a heading at depth 0.
    EXPECT_EQ(static_cast<std::size_t>(std::count(page.begin(), page.end(), "    <td class=\"szunet\" colspan=6></td>")),
              mainMenus);
    // Parameter cells that carry the "*" mark: one for each of the four differing lines.
    EXPECT_EQ(std::count_if(page.begin(), page.end(),
                            [](const std::string& l) { return l.rfind("    <td class=\"param", 0) == 0 && l.find(">*<") != std::string::npos; }),
              4);
}

// state_ is shared across the calls within one test, so later calls see what earlier ones left in
// it.
class ExportFile : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    test::TTempFolder folder_;
    TScriptedMessageDialog messages_;
    TExportState state_;
};

TEST_F(ExportFile, WritesTheDocumentAndReplacesAnOldFileWhole) {
    TFrequencyConverter m = SmallSet();
    // The old file, 100000 bytes, is far longer than the export. An exact match below shows that
    // nothing of its tail remains.
    test::TTempFolder::Write(folder_ / "set.html", std::string(100000, 'x'));
    EXPECT_EQ(ExportParamSetToFile(Path("set.html"), m, Choices(true, true, true, true), TExportFormat::Html, state_,
                                   messages_),
              TExportResult::Done);
    TStringSink sink;
    TExportState fresh;
    ExportParamSet(m, Choices(true, true, true, true), TExportFormat::Html, fresh, sink);
    EXPECT_EQ(test::TTempFolder::Read(folder_ / "set.html"), sink.Bytes());
    EXPECT_TRUE(messages_.Shown().empty());
    // No temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()), std::filesystem::directory_iterator()),
              1);
}

// A read-only file and a path in a missing folder. Each fails with one error message: "Hiba!", the
// bare file name, and a single reason line. The locked file keeps its contents, and the missing
// folder is not created.
TEST_F(ExportFile, AFileThatCannotBeWrittenIsReportedAndAnOldOneStays) {
    TFrequencyConverter m = SmallSet();
    const auto locked = folder_ / "locked.csv";
    test::TTempFolder::Write(locked, "old contents");
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
    const struct {
        std::string path;
        std::string title;
    } cases[] = {
        {locked.string(), "locked.csv"},
        {Path("missing/folder.csv"), "folder.csv"},
    };
    for (const auto& c : cases) {
        messages_.Clear();
        EXPECT_EQ(ExportParamSetToFile(c.path, m, Choices(true, true, true, true), TExportFormat::Csv, state_, messages_),
                  TExportResult::Failed);
        ASSERT_EQ(messages_.Shown().size(), 1u) << c.path;
        const TShownMessage& shown = messages_.Shown()[0];
        EXPECT_EQ(shown.icon, TIconKind::Error);
        EXPECT_EQ(shown.caption, "Hiba!");
        EXPECT_EQ(shown.title, c.title);
        EXPECT_EQ(shown.lines, std::vector<std::string>{"A fájlt nem lehet létrehozni."});
    }
    EXPECT_EQ(test::TTempFolder::Read(locked), "old contents");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "missing"));
}

TEST_F(ExportFile, ACancelledExportKeepsItsShorterDocumentAndSaysSo) {
    TFrequencyConverter m = SmallSet();
    TRecordingProgress progress;
    // Cancel is set at the first event, before any parameter row is written.
    progress.onEvents = [&](int) { state_.Cancel = true; };
    EXPECT_EQ(ExportParamSetToFile(Path("short.txt"), m, Choices(true, true, true, false), TExportFormat::Text, state_,
                                   messages_, &progress),
              TExportResult::Cancelled);
    const auto lines = Lines(test::TTempFolder::Read(folder_ / "short.txt"));
    EXPECT_EQ(lines.size(), 3u + 3u); // the header, the first main menu; a heading closes without a row rule
    ASSERT_EQ(messages_.Shown().size(), 1u);
    EXPECT_EQ(messages_.Shown()[0].icon, TIconKind::Information);
    EXPECT_EQ(messages_.Shown()[0].caption, "Információ");
    EXPECT_EQ(messages_.Shown()[0].title, "Exportálás megszakítva!");
    // The information message offers only an OK button.
    EXPECT_EQ(messages_.Shown()[0].flags, btn::Ok);

    // A log into a file.
    messages_.Clear();
    // state_ still has Cancel set from the run above, yet the log export ends as Done, with the
    // header plus 3 rows.
    EXPECT_EQ(ExportLogToFile(Path("log.csv"), reporttest::SmallLog(), TExportFormat::Csv, state_, messages_),
              TExportResult::Done);
    EXPECT_EQ(Lines(test::TTempFolder::Read(folder_ / "log.csv")).size(), 4u);
    EXPECT_TRUE(messages_.Shown().empty());
}

// An extension is added only when the file name has none. A dot in a folder name such as "v1.2"
// does not count, and an existing extension is kept even when it belongs to another format.
TEST(ExportFileName, ANameWithoutExtensionGetsTheFormats) {
    const struct {
        const char* name;
        TExportFormat format;
        const char* result;
    } cases[] = {
        {"/tmp/gep", TExportFormat::Html, "/tmp/gep.html"},
        {"/tmp/gep", TExportFormat::Worksheet, "/tmp/gep.xls"},
        {"gep", TExportFormat::Text, "gep.txt"},
        {"gep", TExportFormat::Csv, "gep.csv"},
        {"/tmp/gep.csv", TExportFormat::Html, "/tmp/gep.csv"},
        {"/tmp/v1.2/gep", TExportFormat::Csv, "/tmp/v1.2/gep.csv"},
    };
    for (const auto& c : cases) EXPECT_EQ(WithExportExtension(c.name, c.format), c.result) << c.name;
}

} // namespace
} // namespace tvx
