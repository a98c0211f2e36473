// The parameter memory window on screen (offscreen) over the emulated converter:
// its layout, the read it starts, the tabs, the painted marks, folding, the load
// through the selection dialog, and closing it while it reads.
#include "line/LinkEngine.h"
#include "params/ui/Form_ParamMemory.h"
#include "params/ui/Form_ParamModify.h"
#include "params/ui/Form_ParamSelect.h"
#include "params/ui/Form_Parameters.h"
#include "params/ui/MenuGrid.h"
#include "tests/params/MemoryTestSupport.h"
#include "tests/params/RecordingCommands.h"
#include "tests/support/DecimalSeparatorScope.h"
#include "tests/support/SampleModel.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tvx {
namespace {

using memorytest::TConnectedConverter;
using testing::Trimmed;

// Pure colours compared against painted pixels. Grey is the star mark's colour, and the same grey
// is ANDed into a cell's background on the selected row.
const QColor kYellow(255, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kGrey(128, 128, 128);

// Each test builds a frame with an MDI area holding the selection, modify and parameters windows
// around one emulated converter, then opens the memory window. The helpers must run in the order
// Start, Connect, Open and, where a read is needed, Read.
class ParamMemoryWindow : public ::testing::Test {
protected:
    // The converter and the windows the memory window works with, before the converter is connected.
    void Start(TSimOptions options = readouttest::TSimLine::Unpaced()) {
        // Made first because every window below takes a reference to this converter's model.
        converter_ = std::make_unique<TConnectedConverter>(readouttest::Sample(), options);
        frame_.setCentralWidget(area_);
        frame_.resize(1100, 800);
        select_ = new TForm_ParamSelect(messages_, &frame_);
        modify_ = new TForm_ParamModify(Model(), messages_, &frame_);
        // The parameters window gets the selection and modify dialogs by reference and records its
        // commands into commands_. It lives in the MDI area, as the memory window does.
        params_ = new TForm_Parameters(Model(), *select_, *modify_, &commands_, area_);
        TParametersSettings settings;
        settings.Left = 520;
        params_->ApplySettings(settings);
        frame_.show();
    }
    // Connects the converter and does what the end of the table readout does.
    void Connect() {
        // The windows exist before the line is up, so enabling commands, building rows and
        // enabling the grid here stand in for the readout's finish. The load tests read rows of
        // the parameters window, which exist only after BuildRows.
        ASSERT_TRUE(converter_->Connect());
        params_->EnableCommands(true);
        params_->BuildRows(0);
        params_->Grid()->setEnabled(true);
    }
    void Open() {
        // A fresh memory window over the rig's readout each time; a second Open after a close
        // gives a new form_.
        form_ = new TForm_ParamMemory(Model(), Rig().readout, messages_, *select_, *params_, area_);
        // As the program answers: from the line the converter is on.
        commands_.lineBusyQuery = [this] { return Rig().engine.LineBusy(); };
        form_->SetCommands(&commands_);
        form_->move(0, 0);
        form_->show();
    }
    // Kiolvasás, the memory readout to its end, and the words handed over as the
    // main window hands them.
    void Read() {
        // The click must start the memory readout before the line is run. Exactly one new memory
        // record is expected, and the newest is handed over.
        form_->Bt_ReadClick();
        ASSERT_TRUE(Rig().readout.Running());
        const std::size_t before = Rig().host.memories.size();
        ASSERT_TRUE(converter_->line.ConnectAndRead());
        ASSERT_EQ(Rig().host.memories.size(), before + 1);
        form_->MemoryReadFinished(Rig().host.memories.back());
    }

    // Both reach into converter_, so they are valid only after Start.
    TFrequencyConverter& Model() { return converter_->Model(); }
    readouttest::TReadoutRig& Rig() { return converter_->Rig(); }
    // Matches the trimmed menu number in column 1 of menu rows only. On a miss it records a
    // failure and returns row 0, so the test goes on rather than stopping. It returns int for the
    // widget's row API.
    int RowOf(const TParamGrid& grid, const std::string& number) {
        for (std::size_t r = 0; r < grid.RowCount(); ++r)
            if (grid.Row(r).IsMenuRow && Trimmed(grid.Cells(r).Text[1]) == number) return static_cast<int>(r);
        ADD_FAILURE() << "no row " << number;
        return 0;
    }
    int RowOf(const std::string& number) { return RowOf(form_->Core().Grid(), number); }
    // Paints from the current scroll position into a viewport-sized image. The white fill makes
    // any area the grid leaves unpainted read as white.
    static QImage Paint(TMenuGrid* grid) {
        QImage image(grid->viewport()->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        grid->PaintRows(painter, grid->verticalScrollBar()->value(), image.height());
        return image;
    }
    // The colour at (dx, dy) in cell (row, column) of a painted grid.
    static QColor At(TMenuGrid* grid, const QImage& image, int row, int column, int dx, int dy) {
        const QRect cell = grid->CellRect(row, column);
        return image.pixelColor(cell.left() + dx, cell.top() + dy);
    }
    // The colour at (dx, dy) in the first cell of `row`, painted with the row in view
    // and another one selected.
    static QColor Mark(TMenuGrid* grid, int row, int dx = 1, int dy = 1) {
        // Selecting the row first brings it into view. Moving the selection to a neighbour (row 1
        // when the row is 0) keeps the sampled cell from being darkened as selected.
        grid->SetCurrentRow(row);
        grid->SetCurrentRow(row == 0 ? 1 : row - 1);
        return At(grid, Paint(grid), row, 0, dx, dy);
    }
    // The order Read, Load, Export, Print matches the bool vectors the tests compare.
    std::vector<bool> Enabled() const {
        std::vector<bool> out;
        for (const char* name : {"Bt_Read", "Bt_Load", "Bt_Export", "Bt_Print"})
            out.push_back(form_->Button(name)->isEnabled());
        return out;
    }

    // A comma decimal separator for the whole test, so values read as "60,0".
    testsupport::TDecimalSeparatorScope comma_{","};
    // Outlive the windows, which are destroyed with the frame.
    std::unique_ptr<TConnectedConverter> converter_;
    TScriptedMessageDialog messages_;
    testing::RecordingCommands commands_;
    QMainWindow frame_;
    // frame_ is declared above, so it is built before this initializer parents the area to it.
    QMdiArea* area_ = new QMdiArea(&frame_);
    // Owned by their Qt parents, not by the fixture.
    TForm_ParamSelect* select_ = nullptr;
    TForm_ParamModify* modify_ = nullptr;
    TForm_Parameters* params_ = nullptr;
    TForm_ParamMemory* form_ = nullptr;
};

TEST_F(ParamMemoryWindow, LayoutTheReadItStartsAndNewTables) {
    Start();
    ASSERT_NO_FATAL_FAILURE(Connect());
    Open();
    EXPECT_EQ(form_->windowTitle(), QString::fromUtf8("Memóriában tárolt paraméterek"));
    EXPECT_EQ(form_->mdiArea(), area_);
    // The width is fixed, since minimum equals maximum, while the height may shrink to 380.
    EXPECT_EQ(form_->widget()->size(), QSize(498, 450));
    EXPECT_EQ(form_->minimumWidth(), form_->maximumWidth());
    EXPECT_EQ(form_->minimumHeight(), 380);
    // The grid sits below the tab strip and is 101 pixels shorter than the 450-pixel client area:
    // 349.
    EXPECT_EQ(form_->Grid()->geometry(), QRect(0, 25, 381, 450 - 101));
    EXPECT_EQ(form_->Tabs()->geometry(), QRect(0, 5, 250, 21));
    const struct {
        const char* name;
        const char* caption;
        QRect geometry;
        const char* hint;
    } buttons[] = {
        {"Bt_Read", "   Kiolvasás  ", QRect(389, 5, 91, 25), ""},
        {"Bt_Load", "Betöltés a\nParaméterek\nablakba", QRect(390, 35, 91, 60),
         "A kiválasztott paraméter értékének letöltése a frekvenciaváltóba"},
        {"Bt_Export", "  Exportálás  ", QRect(390, 110, 91, 25), "A paraméterkészlet exportálása "},
        {"Bt_Print", "  Nyomtatás ", QRect(390, 140, 91, 25), "A paraméterkészlet nyomtatása"},
    };
    // Captions are compared exactly, so their padding spaces and line breaks count.
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        QPushButton* button = form_->Button(b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(button->geometry(), b.geometry);
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.hint));
    }
    QStringList legend;
    for (int i = 1; i <= 3; ++i) legend << form_->findChild<QLabel*>(QString("Label_Legend%1").arg(i))->text();
    EXPECT_EQ(legend, (QStringList{QString::fromUtf8("A paraméter értéke nem egyezik meg az alapbeállítással"),
                                   QString::fromUtf8("A paraméter értéke nem egyezik meg az aktuális értékkel"),
                                   QString::fromUtf8("A paraméter nem tölthető be.")}));
    // The same (7, 6) offset finds the star in grid cells, and the yellow and red swatches lie
    // below it at y 22 and y 37.
    const QImage legendImage = form_->LegendImage()->pixmap().toImage();
    EXPECT_EQ(legendImage.pixelColor(7, 6), kGrey) << "the star on white";
    EXPECT_EQ(legendImage.pixelColor(8, 22), kYellow);
    EXPECT_EQ(legendImage.pixelColor(8, 37), kRed);
    // The panel shows the sample converter's type, its serial-like code and its firmware, and
    // leaves the fourth field empty.
    EXPECT_EQ(form_->PanelText(0), "Frekvenciaváltó: ZYM-T075 7,5 (400V)");
    EXPECT_EQ(form_->PanelText(1), "25-7,5-10542");
    EXPECT_EQ(form_->PanelText(2), "8.47.1 (3127)");
    EXPECT_EQ(form_->PanelText(3), "");

    // Before the read: the grid is disabled and shows one empty row.
    EXPECT_FALSE(form_->Grid()->isEnabled());
    EXPECT_EQ(form_->Core().Grid().RowCount(), 1u);
    // Before any read, only Read and Load are on; Export and Print need words.
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, false, false}));
    form_->Bt_ReadClick();
    // During the read every button is off. The readout runs in memory mode while the engine counts
    // the line as busy with a table readout.
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, false, false}));
    EXPECT_TRUE(Rig().readout.Running());
    EXPECT_EQ(Rig().readout.Mode(), TReadoutMode::Memories);
    EXPECT_EQ(Rig().engine.BusyMode(), TBusyMode::TableReadout);
    ASSERT_TRUE(converter_->line.ConnectAndRead());
    // The first memory record the host received.
    form_->MemoryReadFinished(Rig().host.memories.at(0));
    EXPECT_TRUE(form_->Grid()->isEnabled());
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(form_->Core().Grid().RowCount(), Model().MenuCount);
    // Tab 0 is shown after the read, and memory 1 holds 60,0 at 2-1-1.
    EXPECT_EQ(Trimmed(form_->Core().Grid().Cells(static_cast<std::size_t>(RowOf("2-1-1"))).Text[3]), "60,0");

    // Another converter's tables: the memories read are not theirs. The main window
    // says so while the table readout finishes.
    ASSERT_TRUE(Rig().readout.StartReadout(TReadoutMode::Tables));
    form_->TablesRebuilt();
    EXPECT_FALSE(form_->Grid()->isEnabled());
    EXPECT_EQ(form_->Core().Grid().RowCount(), 1u);
    // The table readout holds the line meanwhile: no read starts until it gives it back.
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, false, false}));
    ASSERT_TRUE(converter_->line.ConnectAndRead());
    // Once the line is free only Read comes back; Load stays off because there are no words.
    form_->LineBusyChanged();
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, false, false, false}));
    form_->Bt_ReadClick();
    EXPECT_TRUE(Rig().readout.Running()) << "a new read can start";
}

TEST_F(ParamMemoryWindow, BusyLineRefusesTheRead) {
    Start();
    ASSERT_NO_FATAL_FAILURE(Connect());
    Open();
    // Any busy mode other than the dispatcher's counts here; Transfer gives the warning, and no
    // readout starts.
    Rig().engine.SetBusyMode(TBusyMode::Transfer);
    form_->Bt_ReadClick();
    ASSERT_EQ(messages_.Shown().size(), 1u);
    const TShownMessage& shown = messages_.Shown()[0];
    EXPECT_EQ(shown.icon, TIconKind::Warning);
    EXPECT_EQ(shown.caption, "Figyelem!");
    EXPECT_EQ(shown.title, "Kiolvasás folyamatban!");
    EXPECT_EQ(shown.lines, (std::vector<std::string>{"A kiválasztott feladat nem hajtható végre."}));
    EXPECT_EQ(shown.flags, btn::Ok);
    EXPECT_FALSE(Rig().readout.Running());
    EXPECT_TRUE(form_->Button("Bt_Read")->isEnabled());
}

TEST_F(ParamMemoryWindow, TabsAreDrawnAndPressed) {
    Start();
    ASSERT_NO_FATAL_FAILURE(Connect());
    Open();
    // An inactive tab is filled with the palette's button colour, and the active one with white.
    const QColor face = form_->Tabs()->palette().color(QPalette::Button);
    // A point inside each tab, left of its label and clear of its neighbours.
    const auto tabsShow = [&](int active) {
        const QImage image = form_->Tabs()->grab().toImage();
        for (int tab = 0; tab < 3; ++tab)
            EXPECT_EQ(image.pixelColor(80 * tab + 12, 18), tab == active ? QColor(Qt::white) : face) << "tab " << tab;
    };
    // Before the first read the strip does not react.
    QTest::mouseClick(form_->Tabs(), Qt::LeftButton, {}, QPoint(120, 10));
    EXPECT_EQ(form_->Core().ActiveTab(), 0);
    ASSERT_NO_FATAL_FAILURE(Read());
    tabsShow(0);

    const struct {
        int x;
        int tab;
        const char* value; // 4-1-1 in that memory
    } presses[] = {{120, 1, "12,5"}, {248, 2, "5,0"}, {2, 0, "5,0"}};
    for (const auto& p : presses) {
        SCOPED_TRACE(p.x);
        QTest::mouseClick(form_->Tabs(), Qt::LeftButton, {}, QPoint(p.x, 10));
        EXPECT_EQ(form_->Core().ActiveTab(), p.tab);
        tabsShow(p.tab);
        EXPECT_EQ(Trimmed(form_->Core().Grid().Cells(static_cast<std::size_t>(RowOf("4-1-1"))).Text[3]), p.value);
    }
}

TEST_F(ParamMemoryWindow, PaintedMarksAndFolding) {
    Start();
    ASSERT_NO_FATAL_FAILURE(Connect());
    Open();
    ASSERT_NO_FATAL_FAILURE(Read());
    TMenuGrid* grid = form_->Grid();
    const struct {
        int memory;
        const char* number;
        int dx, dy;
        QColor colour;
        const char* what;
    } cells[] = {
        {0, "2-1-3", 1, 1, kYellow, "differs from the working value"},
        {0, "2-1-2", 1, 1, QColor(Qt::white), "as the working value"},
        {0, "2-1-1", 7, 6, kGrey, "star: differs from the default"},
        {0, "2-1-1", 1, 1, kYellow, ""},
        {0, "11-22-4", 1, 1, kRed, "may not be loaded"},
        {1, "11-22-4", 7, 6, kRed, "no star where nothing can be loaded"},
        {0, "11-18-1", 3, 4, kRed, "no cross"},
        {1, "4-1-1", 1, 1, QColor(Qt::white), "memory 2 holds the working value"},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(std::string(c.number) + " " + c.what);
        // ShowMemory changes only the core's values. The widget is told its rows changed before it
        // is painted.
        form_->Core().ShowMemory(c.memory);
        grid->RowsChanged();
        EXPECT_EQ(Mark(grid, RowOf(c.number), c.dx, c.dy), c.colour);
    }
    form_->Core().ShowMemory(0);
    grid->RowsChanged();
    grid->SetCurrentRow(RowOf("2-1-3"));
    // Yellow 255,255,0 ANDed with grey 128,128,128 gives 128,128,0.
    EXPECT_EQ(At(grid, Paint(grid), RowOf("2-1-3"), 0, 1, 1), QColor(128, 128, 0)) << "darkened on the selected row";

    // Folding is the memory window's own: the parameters window keeps its rows.
    const std::size_t all = form_->Core().Grid().RowCount();
    const std::size_t paramRows = params_->Core().RowCount();
    const int heading = RowOf("2-1");
    grid->SetCurrentRow(heading);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(heading, 2).center());
    // Heading 2-1 has three parameter rows, so collapsing removes three rows, and the parameters
    // window's own row count stays.
    EXPECT_EQ(form_->Core().Grid().RowCount(), all - 3);
    EXPECT_EQ(params_->Core().RowCount(), paramRows);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(form_->Core().Grid().RowCount(), all);
    // A click at x 7 in column 0 hits the expand box. The second click expands again, which the
    // count after the next double click confirms.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(7, grid->CellRect(heading, 0).center().y()));
    EXPECT_EQ(form_->Core().Grid().RowCount(), all - 3) << "the expand box";
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(7, grid->CellRect(heading, 0).center().y()));
    // A double click on a parameter does nothing.
    const int parameter = RowOf("2-1-1");
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(parameter, 2).center());
    EXPECT_EQ(form_->Core().Grid().RowCount(), all);
    // A double click in the memory window neither loads nor marks the line modified.
    EXPECT_FALSE(Model().MenuTable[form_->Core().Grid().Row(static_cast<std::size_t>(parameter)).MenuIndex].Has(
        TMenuFlag::Modified));
    EXPECT_TRUE(messages_.Shown().empty());
}

TEST_F(ParamMemoryWindow, LoadThroughTheSelectionDialog) {
    Start();
    ASSERT_NO_FATAL_FAILURE(Connect());
    Open();
    ASSERT_NO_FATAL_FAILURE(Read());
    // What the selection dialog showed when asked, captured inside the asker before it answers.
    struct TAsked {
        QString caption, modified, selected;
        bool single = false;
        bool presetAll = false;
        bool narrowing = false;
    };
    const struct {
        const char* row;
        int answer;
        bool asked;
        bool single;
        bool presetAll;
        const char* changed; // a line the load changes in the parameters window ...
        const char* value;   // ... and its value there afterwards
        std::size_t messages;
        // presetAll follows the previous case's answer. After SelectedAll on "2", allAfter is
        // true, so the next two cases open preset to all, and Cancelled leaves it true.
        // SelectedChanged on 11-22-4 clears it, and row "12" loads without asking.
        bool allAfter;
    } cases[] = {
        {"2-1-1", sel::SelectedChanged, true, true, false, "2-1-1", "60,0", 0, false},
        {"2", sel::SelectedAll, true, false, false, "2-2-1", "5,0", 0, true},
        {"4-1-1", sel::Cancelled, true, true, true, "4-1-1", "12,5", 0, true},
        {"11-22-4", sel::SelectedChanged, true, true, true, "11-22-4", "60", 1, false},
        {"12", sel::FullAll, false, false, false, "4-1-1", "12,5", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        messages_.Clear();
        std::vector<TAsked> asked;
        // Replaces the dialog's modal run: it records what the dialog shows, then returns the
        // scripted answer.
        form_->SetSelectionAsker([&](TForm_ParamSelect& dialog) {
            asked.push_back({dialog.windowTitle(), dialog.RadioModified()->text(), dialog.RadioSelected()->text(),
                             dialog.Selection().Single(), dialog.Selection().AllChecked(),
                             dialog.GroupNarrow()->isVisibleTo(&dialog)});
            return c.answer;
        });
        form_->Grid()->SetCurrentRow(RowOf(c.row));
        form_->Button("Bt_Load")->click();
        ASSERT_EQ(asked.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(asked[0].caption, QString::fromUtf8("Paraméterek betöltése"));
            EXPECT_EQ(asked[0].modified, QString::fromUtf8("Csak a megváltoztatott paraméterek betöltése"));
            EXPECT_EQ(asked[0].single, c.single);
            EXPECT_EQ(asked[0].presetAll, c.presetAll) << "SelectAllLoad";
            EXPECT_TRUE(asked[0].narrowing);
        }
        // 11-22-4 may not be loaded, so its load shows one refusal; the others show none.
        EXPECT_EQ(messages_.Shown().size(), c.messages);
        EXPECT_EQ(params_->SelectAllLoad(), c.allAfter);
        // The parameters window shows the loaded value with its marks.
        const int paramRow = RowOf(params_->Core(), c.changed);
        // Column 3 of the parameters window holds the working value after the load.
        EXPECT_EQ(Trimmed(params_->Core().Cells(static_cast<std::size_t>(paramRow)).Text[3]), c.value);
    }
    // 2-1-1 now holds memory 1's 60,0: green (not downloaded) and starred in the
    // parameters window, and no longer yellow here.
    const int loaded = RowOf(params_->Core(), "2-1-1");
    // Pure green marks a value not yet downloaded in the parameters window. Here memory 1 now
    // equals the working value, so the row is white.
    EXPECT_EQ(Mark(params_->Grid(), loaded), QColor(0, 255, 0));
    EXPECT_EQ(params_->Core().Cells(static_cast<std::size_t>(loaded)).Text[0], "*");
    EXPECT_EQ(Mark(form_->Grid(), RowOf("2-1-1")), QColor(Qt::white));
}

// "Exportálás" hands over the shown memory's values, not the working set behind them.
TEST_F(ParamMemoryWindow, ExportHandsOverTheShownMemory) {
    Start();
    ASSERT_NO_FATAL_FAILURE(Connect());
    Open();
    EXPECT_FALSE(form_->Button("Bt_Export")->isEnabled()) << "nothing to export before a read";
    ASSERT_NO_FATAL_FAILURE(Read());
    form_->SetCommands(&commands_);
    ASSERT_TRUE(form_->Button("Bt_Export")->isEnabled());
    // x 95 lies in 85..164, so tab 1, the second memory.
    form_->Image_TabsMouseDown(5 + 80 + 10); // "Memória 2"
    form_->Button("Bt_Export")->click();
    ASSERT_EQ(commands_.exports.size(), 1u);
    const TFrequencyConverter& exported = commands_.exports[0];
    const TWords& words = form_->Core().Words();
    bool differsFromWorking = false;
    for (std::size_t p = 0; p < exported.ParamTable.size(); ++p) {
        // Words run memory by memory, kMemoryWords each, so the second memory's parameter p sits
        // at kMemoryWords + p.
        EXPECT_EQ(exported.ParamTable[p].Value, words[TParamMemory::kMemoryWords + p]) << p;
        differsFromWorking |= exported.ParamTable[p].Value != Model().ParamTable[p].Value;
    }
    // Guards against a pass that only copied the working set, which would match when both hold the
    // same values.
    EXPECT_TRUE(differsFromWorking) << "memory 2 should hold values of its own here";
    EXPECT_EQ(Model().ParamTable.size(), exported.ParamTable.size());
}

TEST_F(ParamMemoryWindow, ClosingDuringTheReadStopsTheReadout) {
    TSimOptions paced;
    // Without pacing the whole read would finish before close() could be called.
    paced.paced = true; // at line speed, so that the close falls in the middle of the read
    Start(paced);
    ASSERT_NO_FATAL_FAILURE(Connect());
    Open();
    form_->Bt_ReadClick();
    auto& line = converter_->line;
    // Runs the paced line until the readout view reports progress past 1000, giving up after
    // 20000.
    ASSERT_TRUE(line.RunUntil([&] { return Rig().view.progress > 1000; }, 20000));
    ASSERT_TRUE(Rig().readout.Running());
    const int viewClosed = Rig().view.closed;
    QSignalSpy closed(form_, &TForm_ParamMemory::Closed);
    // Becomes null once the form is deleted, so deletion can be checked without touching a
    // dangling pointer.
    QPointer<TForm_ParamMemory> alive(form_);
    // Closing mid-read emits Closed once, stops the readout, returns the engine to the dispatcher
    // and closes the readout view.
    form_->close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(Rig().readout.Running());
    EXPECT_EQ(Rig().engine.BusyMode(), TBusyMode::Dispatcher);
    EXPECT_EQ(Rig().view.closed, viewClosed + 1) << "the readout window closes";
    // Deletion is deferred: the form is gone only once deferred deletes are processed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "closing destroys the window";
    // Running the line longer yields no memory record, and the host is never told that a memories
    // readout closed.
    line.Run(3000);
    EXPECT_TRUE(Rig().host.memories.empty());
    EXPECT_TRUE(std::find(Rig().host.closed.begin(), Rig().host.closed.end(), TReadoutMode::Memories) ==
                Rig().host.closed.end());

    // A table readout is not the memory window's to stop.
    Open();
    ASSERT_TRUE(Rig().readout.StartReadout(TReadoutMode::Tables));
    form_->close();
    EXPECT_TRUE(Rig().readout.Running());
    EXPECT_TRUE(line.ConnectAndRead());
    EXPECT_EQ(Rig().host.closed.back(), TReadoutMode::Tables);
}

} // namespace
} // namespace tvx
