// The page arithmetic of a printed parameter set: the frame from the device values
// and margins, and which rows land on which page.
#include "reports/PrintLayout.h"
#include "tests/reports/ExportFixture.h"
#include "tests/support/DecimalSeparatorScope.h"
#include "tests/support/SampleModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace tvx {
namespace {

using reporttest::FlatSet;
using reporttest::SmallSet;

// An A4 sheet at `dpi` whose printer cannot reach the outer 5 mm on the left,
// 4 mm at the top, 6 mm on the right and 8 mm at the bottom.
TPrintDevice LaserA4(int dpi) {
    const auto px = [dpi](double mm) { return static_cast<int>(std::lround(mm * dpi / 25.4)); };
    TPrintDevice d;
    d.PhysicalWidth = px(210);
    d.PhysicalHeight = px(297);
    d.OffsetLeft = px(5);
    d.OffsetTop = px(4);
    d.PrintableWidth = d.PhysicalWidth - px(5) - px(6);
    d.PrintableHeight = d.PhysicalHeight - px(4) - px(8);
    d.DpiX = dpi;
    d.DpiY = dpi;
    return d;
}

TPrintSettings Options(bool selectAll, bool menuPoints, int selection = 0) {
    TPrintSettings s;
    s.SelectAll = selectAll;
    s.MenuPoints = menuPoints;
    s.Selection = selection;
    return s;
}

TEST(PageFrame, ColumnsAndFrameFromTheDeviceValues) {
    // 300 dpi: 11.811 pixels a millimetre; offsets 59, 47; gaps right 71, bottom 94.
    const TPrintDevice d = LaserA4(300);
    ASSERT_EQ(d.OffsetLeft, 59);
    ASSERT_EQ(d.PhysicalWidth - d.PrintableWidth - d.OffsetLeft, 71);
    ASSERT_EQ(d.PhysicalHeight - d.PrintableHeight - d.OffsetTop, 94);
    const TPageFrame f = ComputePageFrame(d, {20, 15, 25, 10});
    EXPECT_EQ(f.Columns, (std::array<int, 5>{295, 543, 260, 260, 177}));
    EXPECT_EQ(f.TableWidth, 1535);
    EXPECT_EQ(f.L, 236 - 59);          // 20 mm = 236.2
    EXPECT_EQ(f.U, 177 - 47);          // 15 mm = 177.2
    EXPECT_EQ(f.R, 295 - 71);          // 25 mm = 295.3
    EXPECT_EQ(f.B, 201 - 94);          // 10 + 7 mm = 200.8
    EXPECT_EQ(f.W, d.PrintableWidth - f.L - f.R);
    EXPECT_EQ(f.H, d.PrintableHeight - f.U - f.B);
    EXPECT_EQ(f.X, static_cast<int>(std::lround((f.W - 1535) / 2.0)));
    EXPECT_EQ(f.HeaderHeight, 71);     // 6 mm = 70.9
    EXPECT_EQ(f.RowHeight, 53);        // 4.5 mm = 53.1
    EXPECT_EQ(f.PenWidth, 2);          // 0.176 mm = 2.08
    EXPECT_EQ(f.MainTextTop, 12);
    EXPECT_EQ(f.TextTop, 6);
    EXPECT_EQ(f.TextIndent, 12);
    EXPECT_EQ(f.FootLineBelow, 35);
    EXPECT_EQ(f.FootTextBelow, 47);
}

TEST(PageFrame, MarginsOfZeroReachThePrintableAreaAndTheFootKeepsItsSevenMillimetres) {
    // A margin narrower than the printer's border would put the frame where the
    // printer cannot reach, cutting off the header row and the page number: the
    // frame stops at the printable area, and the foot's 7 mm lie inside it.
    for (const int dpi : {300, 600}) {
        SCOPED_TRACE(dpi);
        const TPrintDevice d = LaserA4(dpi);
        const TPageFrame f = ComputePageFrame(d, {0, 0, 0, 0});
        EXPECT_EQ(f.L, 0);
        EXPECT_EQ(f.U, 0);
        EXPECT_EQ(f.R, 0);
        EXPECT_EQ(f.B, static_cast<int>(std::lround(7 * f.Py)));
        EXPECT_EQ(f.W, d.PrintableWidth);
        EXPECT_EQ(f.H, d.PrintableHeight - f.B);
    }
    // A sheet the printer reaches everywhere (a PDF file): 0 is the paper's edge.
    TPrintDevice pdf = LaserA4(300);
    pdf.PrintableWidth = pdf.PhysicalWidth;
    pdf.PrintableHeight = pdf.PhysicalHeight;
    pdf.OffsetLeft = pdf.OffsetTop = 0;
    const TPageFrame f = ComputePageFrame(pdf, {0, 0, 0, 0});
    EXPECT_EQ(f.L, 0);
    EXPECT_EQ(f.U, 0);
    EXPECT_EQ(f.W, pdf.PhysicalWidth);
    EXPECT_EQ(f.H, pdf.PhysicalHeight - 83); // 7 mm = 82.7

    // Beyond the printer's border the frame's bottom lies bottom margin + 7 mm above
    // the paper's edge.
    for (const int bottom : {10, 20, 50}) {
        const TPrintDevice d = LaserA4(300);
        const TPageFrame g = ComputePageFrame(d, {20, 20, 20, bottom});
        const int frameBottomOnPaper = d.OffsetTop + g.U + g.H;
        EXPECT_EQ(d.PhysicalHeight - frameBottomOnPaper, static_cast<int>(std::lround((bottom + 7) * g.Py)))
            << bottom;
    }
}

TEST(PageFrame, AFrameNarrowerThanTheTableStartsItLeftOfTheFrame) {
    // 210 − 50 − 50 = 110 mm of frame for a 130 mm table: 10 mm to the left.
    const TPageFrame narrow = ComputePageFrame(LaserA4(300), {50, 20, 50, 20});
    EXPECT_LT(narrow.W, narrow.TableWidth);
    EXPECT_EQ(narrow.X, static_cast<int>(std::lround((narrow.W - narrow.TableWidth) / 2.0)));
    EXPECT_NEAR(narrow.X, -10 * narrow.Px, 2);
    const TPageFrame wide = ComputePageFrame(LaserA4(300), {20, 20, 20, 20});
    EXPECT_NEAR(wide.X, 20 * wide.Px, 2); // 170 mm of frame: 20 mm each side
}

// Columns widen to their texts within the frame's room beside the table, the menu
// text first, and the table stays centred.
TEST(PageFrame, ColumnsWidenToTheirTextsAsFarAsTheFrameHasRoom) {
    const TPageFrame drawn = ComputePageFrame(LaserA4(300), {20, 20, 20, 20}); // 40 mm of room
    const int room = drawn.W - drawn.TableWidth;
    ASSERT_GT(room, 0);
    const auto& c = drawn.Columns;
    const struct {
        const char* what;
        std::array<int, kPrintColumns> needed;
        std::array<int, kPrintColumns> columns;
    } cases[] = {
        {"every text fits as drawn", {0, 0, 0, 0, 0}, c},
        {"a narrower need leaves the column", {c[0] - 5, c[1] - 5, c[2], c[3], c[4]}, c},
        {"the name and the value widen to their texts", {c[0], c[1] + 100, c[2] + 30, c[3], c[4]},
         {c[0], c[1] + 100, c[2] + 30, c[3], c[4]}},
        {"beyond the room, the name takes it first and the value what is left",
         {c[0], c[1] + room - 10, c[2] + 30, c[3], c[4]}, {c[0], c[1] + room - 10, c[2] + 10, c[3], c[4]}},
        {"a name wider than all the room takes all of it", {c[0] + 50, c[1] + 2 * room, c[2], c[3], c[4] + 9},
         {c[0], c[1] + room, c[2], c[3], c[4]}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        TPageFrame f = drawn;
        WidenColumns(f, t.needed);
        EXPECT_EQ(f.Columns, t.columns);
        int sum = 0;
        for (const int width : f.Columns) sum += width;
        EXPECT_EQ(f.TableWidth, sum);
        EXPECT_LE(f.TableWidth, f.W);
        EXPECT_EQ(f.X, static_cast<int>(std::lround((f.W - f.TableWidth) / 2.0)));
    }
    // A frame narrower than the table has no room: nothing widens.
    TPageFrame narrow = ComputePageFrame(LaserA4(300), {50, 20, 50, 20});
    const auto columns = narrow.Columns;
    WidenColumns(narrow, {500, 500, 500, 500, 500});
    EXPECT_EQ(narrow.Columns, columns);
}

// A set of `params` parameters under one main menu.
TEST(PrintLayout, ASetThatFillsExactlyOnePageMakesNoSecondPage) {
    TPageFrame f = ComputePageFrame(LaserA4(300), {20, 20, 20, 20});
    // The header row and ten parameter rows fill the frame to the pixel.
    f.H = f.HeaderHeight + 10 * f.RowHeight;
    const bool cancel = false;
    TFrequencyConverter ten = FlatSet(10);
    const TPrintRun one = LayOutPrint(ten, f, Options(true, false), cancel);
    ASSERT_EQ(one.Pages.size(), 1u);
    ASSERT_EQ(one.Pages[0].Rows.size(), 10u);
    EXPECT_EQ(one.Pages[0].Rows.back().Top + f.RowHeight, f.U + f.H);

    TFrequencyConverter eleven = FlatSet(11);
    const TPrintRun two = LayOutPrint(eleven, f, Options(true, false), cancel);
    ASSERT_EQ(two.Pages.size(), 2u);
    EXPECT_EQ(two.Pages[0].Rows.size(), 10u);
    ASSERT_EQ(two.Pages[1].Rows.size(), 1u);
    EXPECT_EQ(two.Pages[1].Number, 2);
    EXPECT_EQ(two.Pages[1].Rows[0].Top, f.U + f.HeaderHeight); // under the second page's header row
    EXPECT_EQ(PageFootText(two.Pages[1].Number), "2. oldal");
}

TEST(PrintLayout, RowHeightsByKindAndParamsOnly) {
    TFrequencyConverter m;
    ASSERT_EQ(testing::BuildSampleModel(m), "");
    const TPageFrame f = ComputePageFrame(LaserA4(300), {20, 20, 20, 20});
    const bool cancel = false;

    const TPrintRun all = LayOutPrint(m, f, Options(true, true), cancel);
    std::size_t rows = 0;
    std::set<TPrintRowKind> kinds;
    for (const TPrintPage& page : all.Pages) {
        int y = f.U + f.HeaderHeight; // every page starts under its header row
        for (const TPrintRow& row : page.Rows) {
            ++rows;
            kinds.insert(row.Kind);
            const TMenuEntry& line = m.MenuTable[row.Line];
            const bool main = line.Has(TMenuFlag::Heading) && line.DepthLevel() == 0;
            EXPECT_EQ(row.Kind == TPrintRowKind::MainHeading, main) << row.Line;
            EXPECT_EQ(row.Height, main ? f.HeaderHeight : f.RowHeight) << row.Line;
            EXPECT_EQ(row.Top, y) << row.Line;
            y += row.Height;
        }
        // A break comes only when the last row's height no longer fits.
        if (&page != &all.Pages.back()) {
            EXPECT_LT(f.U + f.H, y + page.Rows.back().Height);
        }
        // A row starts inside the frame and at most a main menu's extra 1.5 mm passes it.
        EXPECT_LE(y, f.U + f.H + (f.HeaderHeight - f.RowHeight));
    }
    EXPECT_EQ(rows, m.LineCount());
    EXPECT_EQ(kinds.size(), 3u);
    EXPECT_GT(all.Pages.size(), 1u);

    const TPrintRun params = LayOutPrint(m, f, Options(true, false), cancel);
    std::size_t paramRows = 0;
    for (const TPrintPage& page : params.Pages)
        for (const TPrintRow& row : page.Rows) {
            ++paramRows;
            EXPECT_EQ(row.Kind, TPrintRowKind::Param);
            EXPECT_EQ(row.Height, f.RowHeight);
            EXPECT_FALSE(m.MenuTable[row.Line].Has(TMenuFlag::Heading));
        }
    EXPECT_GT(paramRows, 0u);
    EXPECT_LT(paramRows, rows);
}

// The menu numbers an export writes, read from its semicolon-separated lines.
std::vector<std::string> ExportedNumbers(TFrequencyConverter& m, const TPrintSettings& options) {
    TExportSettings choices;
    choices.SelectAll = options.SelectAll;
    choices.MenuPoints = options.MenuPoints;
    TExportState state;
    TStringSink sink;
    EXPECT_EQ(ExportParamSet(m, choices, TExportFormat::Csv, state, sink), TExportResult::Done);
    std::vector<std::string> numbers;
    const auto lines = reporttest::Lines(sink.Bytes());
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const auto first = lines[k].find(';');
        numbers.push_back(lines[k].substr(first + 1, lines[k].find(';', first + 1) - first - 1));
    }
    return numbers;
}

std::vector<std::string> PrintedNumbers(const TPrintRun& run) {
    std::vector<std::string> numbers;
    for (const TPrintPage& page : run.Pages)
        for (const TPrintRow& row : page.Rows) numbers.push_back(testing::Trimmed(row.Cells[0]));
    return numbers;
}

TEST(PrintLayout, PicksTheSameRowsAsTheExport) {
    testsupport::TDecimalSeparatorScope comma(",");
    TFrequencyConverter sample;
    ASSERT_EQ(testing::BuildSampleModel(sample), "");
    TFrequencyConverter small = SmallSet();
    TFrequencyConverter unchanged = SmallSet(true);
    const TPageFrame f = ComputePageFrame(LaserA4(300), {20, 20, 20, 20});
    const bool cancel = false;
    for (TFrequencyConverter* m : {&sample, &small, &unchanged})
        for (const bool all : {true, false})
            for (const bool menuPoints : {true, false}) {
                SCOPED_TRACE(::testing::Message() << m->LineCount() << " lines, all " << all << ", menus " << menuPoints);
                const auto printed = PrintedNumbers(LayOutPrint(*m, f, Options(all, menuPoints), cancel));
                EXPECT_EQ(printed, ExportedNumbers(*m, Options(all, menuPoints)));
            }
    // The rule itself on the small set: the differing lines and the menus above them.
    EXPECT_EQ(PrintedNumbers(LayOutPrint(small, f, Options(false, true), cancel)),
              (std::vector<std::string>{"1", "1-1", "4", "4-1"}));
    // Nothing differs: the first page keeps its header row and foot, without rows.
    const TPrintRun none = LayOutPrint(unchanged, f, Options(false, true), cancel);
    ASSERT_EQ(none.Pages.size(), 1u);
    EXPECT_TRUE(none.Pages[0].Rows.empty());
}

class TCancellingProgress : public IExportProgress {
public:
    TCancellingProgress(bool& cancel, int atRow) : cancel_(cancel), atRow_(atRow) {}
    void SetRange(std::size_t maximum) override { ranges.push_back(maximum); }
    void SetPosition(std::size_t position, const std::string& label) override {
        positions.push_back(position);
        labels.push_back(label);
    }
    void ProcessEvents() override {
        if (++events == atRow_) cancel_ = true;
    }
    std::vector<std::size_t> ranges;
    std::vector<std::size_t> positions;
    std::vector<std::string> labels;
    int events = 0;

private:
    bool& cancel_;
    int atRow_;
};

TEST(PrintLayout, CancelStopsBeforeTheNextLineAndKeepsThePagesSoFar) {
    testsupport::TDecimalSeparatorScope comma(",");
    TFrequencyConverter m = FlatSet(30);
    ASSERT_EQ(m.LineCount(), 31u);
    TPageFrame f = ComputePageFrame(LaserA4(300), {20, 20, 20, 20});
    f.H = f.HeaderHeight + 10 * f.RowHeight; // ten rows a page
    bool cancel = false;
    TCancellingProgress progress(cancel, 25); // "Mégse" while the 25th row waits
    std::vector<int> done;
    const TPrintRun run = LayOutPrint(m, f, Options(true, false), cancel, &progress,
                                      [&](const TPrintPage& page) { done.push_back(page.Number); });
    EXPECT_TRUE(run.Cancelled);
    ASSERT_EQ(run.Pages.size(), 3u);
    EXPECT_EQ(run.Pages[2].Rows.size(), 5u); // the 25th row is printed, the 26th is not
    EXPECT_EQ(done, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(progress.ranges, (std::vector<std::size_t>{30}));
    // Line 0 is the main menu, left out; the 25th row is line 25 of 31.
    ASSERT_EQ(progress.positions.size(), 26u);
    EXPECT_EQ(progress.labels.front(), "0,0% kész");
    EXPECT_EQ(progress.labels.back(), "83,3% kész");

    // The macro and menu point choices only set the maximum; a single line shows 100 %.
    bool no = false;
    TFrequencyConverter single = FlatSet(0);
    TCancellingProgress other(no, 0);
    LayOutPrint(single, f, Options(true, true, 2), no, &other);
    EXPECT_EQ(other.ranges, (std::vector<std::size_t>{0}));
    EXPECT_EQ(other.labels, (std::vector<std::string>{"100,0% kész"}));
}

TEST(PrintLayout, ASetReplacedBetweenRowsStopsTheRunBeforeAnyRowOfTheNewOne) {
    TPageFrame f = ComputePageFrame(LaserA4(300), {20, 20, 20, 20});
    f.H = f.HeaderHeight + 3 * f.RowHeight; // three rows a page
    for (const reporttest::TSetChange& change : reporttest::SetChanges()) {
        SCOPED_TRACE(change.what);
        TFrequencyConverter m = FlatSet(9);
        const bool cancel = false;
        // While the fifth row ("1-4", read already) waits: the first page is complete.
        reporttest::TChangingProgress progress(m, change, 5);
        std::vector<int> done;
        const TPrintRun run = LayOutPrint(m, f, Options(true, true), cancel, &progress,
                                          [&](const TPrintPage& page) { done.push_back(page.Number); });
        EXPECT_TRUE(run.SetChanged);
        EXPECT_FALSE(run.Cancelled);
        ASSERT_EQ(run.Pages.size(), 2u);
        std::vector<std::string> laidOut;
        for (const TPrintPage& page : run.Pages)
            for (const TPrintRow& row : page.Rows) laidOut.push_back(testing::Trimmed(row.Cells[0]));
        EXPECT_EQ(laidOut, (std::vector<std::string>{"1", "1-1", "1-2", "1-3"}));
        EXPECT_EQ(done, std::vector<int>{1}) << "the page being filled is not drawn";
    }
}

} // namespace
} // namespace tvx
