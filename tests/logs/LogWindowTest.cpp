// The log window over the readout of the emulated converter, in-process: reading,
// the busy refusal, saving, a file's window, and the grid's drawing.
#include "logs/ui/Form_Log.h"
#include "logs/ui/LogGrid.h"
#include "tests/logs/LogFixture.h"
#include "tests/logs/SimLog.h"
#include "tests/readout/ReadoutTestSupport.h"

#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tvx {
namespace {

using logtest::SimLog;
using readouttest::Sample;
using readouttest::TSimLine;
using test::TTempFolder;

// These are all five buttons of the window; each is checked to be disabled while a readout runs.
const char* const kButtonNames[] = {"Bt_Read", "Bt_Open", "Bt_Save", "Bt_Export", "Bt_Print"};

// The main window's part, over the rig's readout.
class THost final : public ILogWindowHost {
public:
    explicit THost(TSimLine& line) : line_(line) {}
    // The line counts as busy whenever the engine is in any mode but Dispatcher, for example while
    // another readout is running.
    bool LineBusy() const override { return line_.rig.engine.BusyMode() != TBusyMode::Dispatcher; }
    // Each request is recorded before the readout is started, so a test can tell a refused press
    // (nothing recorded) from a started one.
    bool StartLogReadout(TLogKind kind) override {
        started.push_back(kind);
        return line_.rig.readout.StartReadout(kind == TLogKind::Events ? TReadoutMode::EventLog
                                                                       : TReadoutMode::ErrorLog);
    }
    void OpenLogFileCommand() override { ++openCommands; }
    // The closing window's tag is recorded, so a test can see which window reported its close.
    void LogWindowClosing(TForm_Log& window) override { closing.push_back(window.Tag()); }
    void ExportLog(const TLogExport& log) override { exports.push_back(log); }

    std::vector<TLogExport> exports;

    std::vector<TLogKind> started;
    int openCommands = 0;
    std::vector<int> closing;

private:
    TSimLine& line_;
};

// The sample converter with both logs wrapped: the readout reads the whole ring (a
// count below 255 makes it read slots 0 to count only, wherever the newest entry is).
TSimDescription WrappedLogs() {
    // The rig's converter is the sample one with its log counts replaced.
    TSimDescription d = Sample();
    d.eventLogEntries = 255;
    d.errorLogEntries = 255;
    return d;
}

struct TRig {
    // The member order matters: the folder must exist before the line caches under it, and the
    // host holds a reference to the line, so the line must be built first.
    TTempFolder folder;
    TSimLine line{WrappedLogs(), TCacheFolders::Under(folder.Path())};
    THost host{line};
    TScriptedMessageDialog messages;
    TRawLog store;
    // Every rig starts connected with the converter's tables read; a failure here is reported, but
    // construction goes on.
    TRig() { EXPECT_TRUE(line.ConnectAndRead()); }

    std::unique_ptr<TForm_Log> Window(int tag) {
        auto window = std::make_unique<TForm_Log>(tag, line.rig.converter, store, messages, host);
        // With delete-on-close off, close() only hides the window, and the unique_ptr stays its
        // owner. The file-window test calls close() and then still destroys it through the
        // pointer.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        return window;
    }
    // Presses "Kiolvasás" and runs the line until the readout has closed, handing the
    // window what the readout read as the main window does.
    bool Read(TForm_Log& window) {
        // A readout is recognised as done by the host's list of logs growing, so the count is
        // taken before the click.
        const std::size_t before = line.rig.host.logs.size();
        QTest::mouseClick(window.Button("Bt_Read"), Qt::LeftButton);
        // The wait ends only when a new log has arrived and the readout has stopped. If the limit
        // of 60000 passes first, false is returned and the window is left as it is.
        const bool done = line.RunUntil([&] { return line.rig.host.logs.size() > before && !line.rig.readout.Running(); }, 60000);
        if (!done) return false;
        // The window is handed the last log the host received, then told that the readout closed,
        // in that order.
        window.TakeReadout(line.rig.host.logs.back().second);
        window.ReadoutClosed();
        return true;
    }
    std::vector<TLogRow> ExpectedRows(TLogKind kind) const {
        // The expected rows come from the emulator's memory through SimLog, not through the serial
        // readout, so the two paths check each other.
        return LogRows(DecodeLog(SimLog(*line.sim, kind)), line.rig.converter, kind);
    }
};

TEST(LogWindow, ReadsTheConvertersLogThroughTheReadout) {
    TRig r;
    struct Case {
        int tag;
        TLogKind kind;
        const char* caption;
        const char* title;
    };
    // Tags 2 and 3 give an event window and an error window. The caption and the last column title
    // follow the kind.
    for (const Case c : {Case{2, TLogKind::Events, "Eseménynapló", "Esemény"}, Case{3, TLogKind::Errors, "Hibanapló", "Hiba"}}) {
        SCOPED_TRACE(c.caption);
        auto w = r.Window(c.tag);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->Grid()->Titles()[4], c.title);
        QTest::mouseClick(w->Button("Bt_Read"), Qt::LeftButton);
        ASSERT_FALSE(r.host.started.empty());
        EXPECT_EQ(r.host.started.back(), c.kind);
        for (const char* name : kButtonNames) EXPECT_FALSE(w->Button(name)->isEnabled()) << name << " while reading";
        ASSERT_TRUE(r.line.RunUntil([&] { return !r.line.rig.readout.Running(); }, 60000));
        ASSERT_FALSE(r.line.rig.host.logs.empty());
        // The cast relies on each log kind having the same numeric value as its readout mode.
        EXPECT_EQ(r.line.rig.host.logs.back().first, static_cast<TReadoutMode>(c.kind));
        w->TakeReadout(r.line.rig.host.logs.back().second);
        w->ReadoutClosed();

        const auto expected = r.ExpectedRows(c.kind);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(w->Grid()->Rows(), expected);
        // The grid has one row more than the log rows: the title row.
        EXPECT_EQ(w->Grid()->RowCount(), static_cast<int>(expected.size()) + 1);
        for (const auto& row : expected) EXPECT_FALSE(row[4].empty()) << row[0];
        // The window stores what it read in the rig's shared store, which must equal the
        // emulator's log decoded directly.
        EXPECT_EQ(r.store, SimLog(*r.line.sim, c.kind));
        for (const char* name : {"Bt_Read", "Bt_Open", "Bt_Save", "Bt_Export"})
            EXPECT_TRUE(w->Button(name)->isEnabled()) << name;
        // After a readout, every button is enabled again except Print.
        EXPECT_FALSE(w->Button("Bt_Print")->isEnabled()) << "a log is not printed";
        // "Exportálás" hands the rows the window lists to the export.
        QTest::mouseClick(w->Button("Bt_Export"), Qt::LeftButton);
        ASSERT_FALSE(r.host.exports.empty());
        EXPECT_EQ(r.host.exports.back().rows.size(), expected.size());
        // The export uses the event title here even for the error log, as in the LogStore test.
        EXPECT_EQ(r.host.exports.back().titles[4], "Esemény");
        EXPECT_EQ(w->PanelText(0).toStdString(), "Frekvenciaváltó: " + r.line.rig.converter.TypeText());
        EXPECT_EQ(w->PanelText(2).toStdString(), r.line.rig.converter.SoftwareVersionText(true));
    }
    EXPECT_TRUE(r.messages.Shown().empty());
}

TEST(LogWindow, ReadingWhileTheLineIsBusyIsRefusedAndKeepsTheRows) {
    TRig r;
    auto w = r.Window(2);
    // A first readout fills the grid, so the test can check that the refused one keeps it.
    ASSERT_TRUE(r.Read(*w));
    const auto rows = w->Grid()->Rows();
    // A memory readout is started directly on the line. This puts the engine out of Dispatcher
    // mode, so LineBusy reports true.
    ASSERT_TRUE(r.line.rig.readout.StartReadout(TReadoutMode::Memories));
    r.host.started.clear();
    QTest::mouseClick(w->Button("Bt_Read"), Qt::LeftButton);
    // A refused press never reaches StartLogReadout, so started stays empty.
    EXPECT_TRUE(r.host.started.empty()) << "no second readout";
    ASSERT_EQ(r.messages.Shown().size(), 1u);
    const TShownMessage& shown = r.messages.Shown()[0];
    EXPECT_EQ(shown.icon, TIconKind::Warning);
    EXPECT_EQ(shown.caption, "Figyelem!");
    EXPECT_EQ(shown.title, "Kiolvasás folyamatban!");
    EXPECT_EQ(shown.lines, std::vector<std::string>{"A kiválasztott feladat nem hajtható végre."});
    EXPECT_EQ(shown.flags, btn::Ok);
    // The refusal leaves the grid as it was, and Read stays enabled so the user can try again.
    EXPECT_EQ(w->Grid()->Rows(), rows);
    EXPECT_TRUE(w->Button("Bt_Read")->isEnabled());
}

TEST(LogWindow, SaveWritesTheLogTheWindowListsAndAFileWindowShowsIt) {
    TRig r;
    auto events = r.Window(2);
    auto errors = r.Window(3);
    ASSERT_TRUE(r.Read(*events));
    // Both windows write into one store, so the last readout (the error log) is what it holds when
    // the events window saves.
    ASSERT_TRUE(r.Read(*errors)); // the shared store now holds the error log
    const std::string path = (r.folder / "esemenyek.log").string();
    // This replaces the save dialog with a fixed path, so the click saves without asking.
    events->SetSaveNameSource([&] { return std::optional<QString>(QString::fromStdString(path)); });
    QTest::mouseClick(events->Button("Bt_Save"), Qt::LeftButton);
    ASSERT_TRUE(std::filesystem::exists(path));

    const TRawLog converterStore = r.store;
    auto file = r.Window(4);
    ASSERT_TRUE(file->OpenLog(path));
    EXPECT_EQ(file->windowTitle(), QString::fromUtf8("Eseménynapló - esemenyek.log"));
    EXPECT_EQ(file->Hint(), path);
    // The saved file lists the events window's rows, not the error log left in the shared store,
    // so Save writes the window's own log.
    EXPECT_EQ(file->Grid()->Rows(), events->Grid()->Rows());
    EXPECT_EQ(file->Grid()->Titles()[4], "Esemény");
    EXPECT_EQ(file->PanelText(1).toStdString(), r.line.rig.converter.ManufacturerNumberText());
    // Opening a file loads its log into the shared store, replacing the error log, and sets Kind
    // to 2 for events.
    EXPECT_NE(r.store, converterStore) << "the file's log went into the store";
    EXPECT_EQ(r.store.Kind, 2);

    // Kiolvasás, Mentés and the line go; Megnyitás, Exportálás and Nyomtatás move up.
    EXPECT_FALSE(file->Button("Bt_Read")->isVisibleTo(file.get()));
    EXPECT_FALSE(file->Button("Bt_Save")->isVisibleTo(file.get()));
    EXPECT_FALSE(file->ButtonLine()->isVisibleTo(file.get()));
    // With Read, Save and the line hidden, the remaining buttons sit 30 pixels apart from the top:
    // 5, 35 and 65.
    EXPECT_EQ(file->Button("Bt_Open")->y(), 5);
    EXPECT_EQ(file->Button("Bt_Export")->y(), 35);
    EXPECT_EQ(file->Button("Bt_Print")->y(), 65);
    QTest::mouseClick(file->Button("Bt_Open"), Qt::LeftButton);
    // In a file window, Open does not load anything itself; it asks the host to run the main
    // window's open command.
    EXPECT_EQ(r.host.openCommands, 1);
    // Closing reports the window's tag 4 to the host through LogWindowClosing.
    file->close();
    EXPECT_EQ(r.host.closing, std::vector<int>{4});
}

TEST(LogWindow, AFileThatFailsToOpenLeavesTheStoreAndShowsWhy) {
    TRig r;
    auto events = r.Window(2);
    ASSERT_TRUE(r.Read(*events));
    const TRawLog before = r.store;
    const auto path = r.folder / "rossz.log";
    // The file begins with the log header text but fails its checksum, so opening must be refused.
    TTempFolder::Write(path, "TAVRON - Tarvolinex log file\xA4\x12\x03");
    auto file = r.Window(4);
    EXPECT_FALSE(file->OpenLog(path.string()));
    // A failed open leaves the shared store as it was before the open.
    EXPECT_EQ(r.store, before);
    ASSERT_EQ(r.messages.Shown().size(), 1u);
    EXPECT_EQ(r.messages.Shown()[0].title, "rossz.log");
    EXPECT_EQ(r.messages.Shown()[0].lines, (std::vector<std::string>{"Chksum hiba!", "A fájlt nem lehet megnyitni."}));
    // The events window that was already open still lists the log it read.
    EXPECT_EQ(events->Grid()->Rows(), LogRows(DecodeLog(before), r.line.rig.converter, TLogKind::Events));
}

QColor Pixel(const QImage& image, int x, int y) { return QColor::fromRgb(image.pixel(x, y)); }

TEST(LogWindow, GridDrawsItsHeaderStripesSelectionAndAlignment) {
    TLogGrid grid;
    grid.SetTitles(LogGridTitles(TLogKind::Events));
    grid.SetRows({{"0", "2005.06.15", "12:12:05", "1234h", "Indítás"},
                  {"-1", "2005.06.14", "11:00:00", "1200h", "Leállítás"},
                  {"-2", "2005.06.13", "10:00:00", "1100h", "Indítás"}});
    grid.SetCurrentRow(2);
    QImage image(450, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    grid.PaintGrid(painter, 0, image.width(), image.height());
    painter.end();

    // Rows are laid out from the top: the header, a one-pixel line, then rows of kRowHeight plus a
    // kLine separator. rowTop[1] to rowTop[3] are the tops of data rows 1 to 3.
    const int header = TLogGrid::kHeaderHeight;
    const int row = TLogGrid::kRowHeight + TLogGrid::kLine;
    const int rowTop[4] = {0, header + 1, header + 1 + row, header + 1 + 2 * row};
    // The header's first and next-to-last pixel rows are white, its ground and bottom row silver;
    // this is a raised look.
    EXPECT_EQ(Pixel(image, 2, 0), QColor(Qt::white)) << "header: white top line";
    EXPECT_EQ(Pixel(image, 2, 10), QColor(0xC0, 0xC0, 0xC0)) << "silver ground";
    EXPECT_EQ(Pixel(image, 2, header - 2), QColor(Qt::white)) << "white line on the last pixel row but one";
    EXPECT_EQ(Pixel(image, 2, header - 1), QColor(0xC0, 0xC0, 0xC0)) << "silver bottom line";
    // Data rows are counted from 1 below the header, matching RowCount's extra row. Odd rows stay
    // white, and current row 2 is drawn grey.
    EXPECT_EQ(Pixel(image, 2, rowTop[1] + 2), QColor(Qt::white)) << "odd rows white";
    EXPECT_EQ(Pixel(image, 2, rowTop[2] + 2), QColor(0x80, 0x80, 0x80)) << "the selected row";
    EXPECT_EQ(Pixel(image, 2, rowTop[3] + 2), QColor(Qt::white)) << "row 3 is odd";
    // After the current row moves to 1, row 2 shows its own stripe, which was hidden under the
    // selection before.
    grid.SetCurrentRow(1);
    image.fill(Qt::black);
    painter.begin(&image);
    grid.PaintGrid(painter, 0, image.width(), image.height());
    painter.end();
    EXPECT_EQ(Pixel(image, 2, rowTop[2] + 2), QColor(0xF0, 0xF0, 0xF0)) << "even rows striped";

    // Where each column's text lies in the selected row (white on grey): "Ssz" and
    // "Üzemóra" end 4 pixels from their right edge, the text starts 3 from its left,
    // date and time are centred.
    auto inkSpan = [&](int column) {
        // After the second paint, row 1 is selected, so its text is white on grey. Only the text
        // pixels pass the lightness test below, since grey 0x80 has lightness 128.
        const int left = grid.ColumnLeft(column);
        const int width = TLogGrid::kColumnWidths[static_cast<std::size_t>(column)];
        int first = -1, last = -1;
        for (int x = left; x < left + width; ++x)
            for (int y = rowTop[1]; y < rowTop[1] + TLogGrid::kRowHeight; ++y)
                if (Pixel(image, x, y).lightness() > 200) {
                    if (first < 0) first = x - left;
                    last = x - left;
                }
        // The pair is the blank space before the first ink and after the last ink inside the
        // column. For a right-aligned column, the second value is the right margin.
        return std::pair{first, width - 1 - last};
    };
    const auto ssz = inkSpan(0), date = inkSpan(1), hours = inkSpan(3), text = inkSpan(4);
    EXPECT_GE(ssz.second, 3);
    EXPECT_LE(ssz.second, 5);
    EXPECT_GE(hours.second, 3);
    EXPECT_LE(hours.second, 5);
    EXPECT_GE(text.first, 3);
    EXPECT_LE(text.first, 4);
    // For the centred date column, the two margins may differ by at most 2 pixels.
    EXPECT_LE(std::abs(date.first - date.second), 2) << date.first << " " << date.second;
}

} // namespace
} // namespace tvx
