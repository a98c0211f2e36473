// The parameters window and the selection dialog on screen (offscreen): painted
// cells, expanding and collapsing by mouse and keyboard, button enabling, the
// modify dialog started from a row, the selection dialog's radios, codes and Escape.
#include "params/ui/Form_ParamModify.h"
#include "base/ui/FitText.h"
#include "params/ui/Form_ParamSelect.h"
#include "params/ui/Form_Parameters.h"
#include "params/ui/MenuGrid.h"
#include "sim/SampleConverter.h"
#include "sim/model/SimModel.h"
#include "params/ui/SearchField.h"
#include "protocol/ValueConversions.h"
#include "tests/params/RecordingCommands.h"
#include "tests/support/SampleModel.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include "tests/support/DecimalSeparatorScope.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tvx {
namespace {

using testing::RecordingCommands;
using testing::Trimmed;

// Fixture that puts the parameters window into an MDI area of a real main window, shown offscreen,
// with the selection and modify dialogs as children of that main window. The form is wired to
// `commands_`, so every command it runs, transfer it starts or holdoff it sets can be checked
// afterwards.
class ParametersWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The MDI area has to be the central widget before the form is created, because the form
        // is added to `area_` as its child window.
        frame_.setCentralWidget(area_);
        frame_.resize(900, 800);
        // Both dialogs are created before the form because the form's constructor takes them by
        // reference. Parenting them to `frame_` hands their deletion to Qt.
        select_ = new TForm_ParamSelect(messages_, &frame_);
        modify_ = new TForm_ParamModify(model_, messages_, &frame_);
        form_ = new TForm_Parameters(model_, *select_, *modify_, &commands_, area_);
        TParametersSettings settings;
        // Only the height is set here; test 1 expects exactly these 600 pixels as the client
        // height.
        settings.Height = 600;
        form_->ApplySettings(settings);
        // The window is shown so that geometry, focus and mouse or key events behave as on screen.
        frame_.show();
    }

    // What the end of a table readout does.
    void Readout() {
        ASSERT_EQ(testing::BuildSampleModel(model_), "");
        form_->EnableCommands(true);
        form_->BuildRows(0);
        form_->Grid()->setEnabled(true);
    }
    // Searches every row in a linear pass for a menu row whose trimmed column-1 text is the given
    // number. For example, "2-1" finds the heading of that branch. On a miss it records a
    // non-fatal failure and returns row 0, so the test goes on rather than indexing out of range.
    int RowOf(const std::string& number) {
        for (std::size_t r = 0; r < form_->Core().RowCount(); ++r)
            if (form_->Core().Row(r).IsMenuRow && Trimmed(form_->Core().Cells(r).Text[1]) == number)
                return static_cast<int>(r);
        ADD_FAILURE() << "no row " << number;
        return 0;
    }
    // The centre of a cell. The tests use it as the mouse position on the grid's viewport.
    QPoint CellCentre(int row, int column) { return form_->Grid()->CellRect(row, column).center(); }
    // Paints the rows into an image of the viewport's size, starting at the current vertical
    // scroll position. This lets colours be read pixel by pixel without a screen.
    QImage PaintGrid() {
        TMenuGrid* grid = form_->Grid();
        QImage image(grid->viewport()->size(), QImage::Format_RGB32);
        // The white fill is the background the pixel checks compare against. Wherever PaintRows
        // draws nothing, the pixel reads white.
        image.fill(Qt::white);
        QPainter painter(&image);
        grid->PaintRows(painter, grid->verticalScrollBar()->value(), image.height());
        return image;
    }
    // The enabled state of the eight command buttons in a fixed order: Modify, SetDefault,
    // Readout, Download, Open, Save, Export, Print. Every expected vector in the tests follows
    // this order.
    std::vector<bool> Enabled() {
        std::vector<bool> out;
        for (const char* name : {"Bt_Modify", "Bt_SetDefault", "Bt_Readout", "Bt_Download", "Bt_Open", "Bt_Save",
                                 "Bt_Export", "Bt_Print"})
            out.push_back(form_->Button(name)->isEnabled());
        return out;
    }

    // The first member, so the comma decimal separator is in force before the model and the forms
    // exist. The expected texts such as "35,0" and "12,5" depend on it.
    testsupport::TDecimalSeparatorScope comma_{","};
    QMainWindow frame_;
    // Owned by `frame_` through its Qt parent, so it is not deleted here.
    QMdiArea* area_ = new QMdiArea(&frame_);
    TScriptedMessageDialog messages_;
    RecordingCommands commands_;
    // The working set that Readout fills. Tests also change its flags and values directly and then
    // look at what the window shows.
    TFrequencyConverter model_;
    TForm_ParamSelect* select_ = nullptr;
    TForm_ParamModify* modify_ = nullptr;
    TForm_Parameters* form_ = nullptr;
};

TEST_F(ParametersWindow, FixedWidthChildWithEverythingDisabledBeforeTheReadout) {
    EXPECT_EQ(form_->windowTitle(), QString::fromUtf8("Paraméterek"));
    EXPECT_EQ(form_->mdiArea(), area_);
    // The client starts at the designed fixed width, and at the height from the settings.
    EXPECT_EQ(form_->widget()->width(), TForm_Parameters::kClientWidth);
    EXPECT_EQ(form_->widget()->height(), 600);
    EXPECT_EQ(form_->minimumWidth(), form_->maximumWidth());
    const QRect client = form_->widget()->geometry();
    // The frame's width on the right equals the client's left offset, that is, the frame is the
    // same on both sides.
    EXPECT_EQ(form_->width() - 1 - client.right(), client.left()) << "the frame on the right, no empty strip";
    // The search field takes the top band; the grid's bottom edge stays.
    EXPECT_EQ(form_->SearchField()->geometry(), QRect(0, 1, 381, 22));
    // The grid starts at y 25, just below the 22-pixel search field placed at y 1. It ends 56
    // pixels above the client's bottom: 600 - 56 - 25 = 519 pixels high.
    EXPECT_EQ(form_->Grid()->geometry(), QRect(0, 25, 381, 600 - 56 - 25));
    EXPECT_FALSE(form_->Grid()->isEnabled());
    EXPECT_FALSE(form_->SearchField()->isEnabled()) << "nothing to search before the readout";
    EXPECT_EQ(Enabled(), std::vector<bool>(8, false));
    // Macro radios 5 and 6 are not checked here.
    for (int macro : {0, 1, 2, 3, 4, 7, 8}) EXPECT_FALSE(form_->MacroRadio(macro)->isEnabled()) << macro;
    EXPECT_TRUE(form_->MacroRadio(0)->isChecked());
    // Before the readout the core holds a single row.
    EXPECT_EQ(form_->Core().RowCount(), 1u);
    const QImage image = PaintGrid();
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white)) << "nothing painted before the readout";
}

// In a font wider than the one the grid was drawn for (where Courier New is
// missing, the desktop gives another), the columns widen to the longest text in
// them, the grid and the window with them; the buttons move along and nothing
// overlaps.
TEST_F(ParametersWindow, ColumnsWidenToTheirLongestTextAndTheWindowWithThem) {
    Readout();
    TMenuGrid* grid = form_->Grid();
    QFont wide("DejaVu Sans");
    wide.setPixelSize(15);
    // Changing the font is enough to trigger the column, grid and window resize; no rebuild is
    // called.
    grid->SetTextFont(wide);

    const QFontMetrics metrics(grid->TextFont());
    for (std::size_t r = 0; r < form_->Core().RowCount(); ++r) {
        const TParamRowCells& cells = form_->Core().Cells(r);
        // Tall rows are skipped, and column 0 is not measured; only the text columns 1 and up are.
        if (cells.Tall) continue;
        for (int c = 1; c < kColumnCount; ++c) {
            const QString text = QString::fromStdString(cells.Text[static_cast<std::size_t>(c)]);
            EXPECT_LE(metrics.horizontalAdvance(text), grid->CellRect(static_cast<int>(r), c).width())
                << "row " << r << " column " << c << " \"" << text.toStdString() << "\"";
        }
    }
    // The window has grown past its designed width, carrying the search field, buttons and macro
    // group along.
    EXPECT_GT(form_->widget()->width(), TForm_Parameters::kClientWidth);
    EXPECT_EQ(form_->SearchField()->width(), grid->width());
    EXPECT_GT(form_->Button("Bt_Modify")->x(), grid->geometry().right());
    EXPECT_GT(form_->MacroRadio(0)->parentWidget()->x(), grid->geometry().right());
    const QRect client = form_->widget()->geometry();
    EXPECT_EQ(form_->width() - 1 - client.right(), client.left()) << "the window is as wide as its client";
    // TextsCutOff lists every text that does not fit its widget; joined, the list must be empty.
    EXPECT_EQ(TextsCutOff(form_).join('\n').toStdString(), "");
}

// A line found through the search field is selected like a clicked row: the
// buttons follow it, also when its branch had to be opened first.
TEST_F(ParametersWindow, ButtonsFollowALineFoundBySearch) {
    Readout();
    // Activating the main menu row closes its branch, so the 2-1-3 line found later is hidden at
    // first.
    form_->Grid()->SetCurrentRow(RowOf("2"));
    form_->MenuGridActivate(RowOf("2")); // closes menu 2
    // On menu row 1-1 the Modify button is off. The search below must therefore be what turns it
    // on.
    form_->Grid()->SetCurrentRow(RowOf("1-1"));
    ASSERT_FALSE(form_->Button("Bt_Modify")->isEnabled());
    ASSERT_TRUE(form_->SearchField()->isEnabled());
    // Each typed key searches again. The match 2-1-3 lies in the closed menu 2, so the branch is
    // opened and the row selected. The buttons then show the same all-enabled state as a click on
    // 2-1-3 gives below.
    QTest::keyClicks(form_->SearchField(), "alapjel");
    EXPECT_EQ(Trimmed(form_->Core().Cells(static_cast<std::size_t>(form_->Grid()->CurrentRow())).Text[1]), "2-1-3");
    EXPECT_EQ(Enabled(), std::vector<bool>(8, true));
}

// Clicks a row of each kind and checks the button states. A main menu row and a locked line allow
// only Open, Save, Export and Print. The heading 2-1 allows everything but Modify, and the
// parameter 2-1-3 allows all eight. Menu 12 adds Readout only.
TEST_F(ParametersWindow, ButtonsFollowTheSelectedRow) {
    Readout();
    const struct {
        const char* number;
        std::vector<bool> enabled;
    } cases[] = {
        {"1", {false, false, false, false, true, true, true, true}},
        {"2-1", {false, true, true, true, true, true, true, true}},
        {"2-1-3", {true, true, true, true, true, true, true, true}},
        {"11-18-1", {false, false, false, false, true, true, true, true}},
        {"12", {false, false, true, false, true, true, true, true}},
    };
    for (const auto& c : cases) {
        // The click is in column 2, away from the expand box in column 0, so it only selects the
        // row and never toggles a branch.
        QTest::mouseClick(form_->Grid()->viewport(), Qt::LeftButton, {}, CellCentre(RowOf(c.number), 2));
        EXPECT_EQ(form_->Grid()->CurrentRow(), RowOf(c.number));
        EXPECT_EQ(Enabled(), c.enabled) << c.number;
    }
    // Turning the commands off disables every button, whichever row is selected.
    form_->EnableCommands(false);
    EXPECT_EQ(Enabled(), std::vector<bool>(8, false));
}

TEST_F(ParametersWindow, PaintedColoursAndMarks) {
    Readout();
    const int plain = RowOf("2-1-1");
    const int both = RowOf("2-1-2");
    const int starred = RowOf("2-1-3");
    // The flags are set on the model line behind the row, without a rebuild; the painting reads
    // them when it draws.
    model_.MenuTable[form_->Core().Row(both).MenuIndex].Flags |=
        TMenuFlag::Modified | TMenuFlag::ChangedInConverter;
    // Row 1 is selected so that none of the checked rows is drawn in the selection colour.
    form_->Grid()->SetCurrentRow(RowOf("1"));
    const QImage image = PaintGrid();
    auto at = [&](int row, int column, int dx, int dy) {
        const QRect cell = form_->Grid()->CellRect(row, column);
        return image.pixelColor(cell.left() + dx, cell.top() + dy);
    };
    EXPECT_EQ(at(plain, 0, 1, 1), QColor(Qt::white));
    // With both flags set, column 0 is split. Green is from the top down to y 7, and magenta runs
    // from y 8 to the bottom, checked at y 15.
    EXPECT_EQ(at(both, 0, 1, 1), QColor(0, 255, 0)) << "green above";
    EXPECT_EQ(at(both, 0, 1, 15), QColor(255, 0, 255)) << "magenta strip at the bottom";
    EXPECT_EQ(at(both, 0, 1, 8), QColor(255, 0, 255)) << "the strip is 8 pixels high";
    EXPECT_EQ(at(both, 0, 1, 7), QColor(0, 255, 0));
    // A grey star pixel at offset (7, 6) in the mark column.
    EXPECT_EQ(at(starred, 0, 7, 6), QColor(128, 128, 128)) << "star";
    EXPECT_EQ(at(plain, 0, 7, 6), QColor(Qt::white)) << "no star at the default";
    // Headings and main menu rows have different fills, checked well inside their column-2 cells.
    EXPECT_EQ(at(RowOf("2-1"), 2, 50, 1), QColor(0xE0, 0xE0, 0xE0)) << "heading";
    EXPECT_EQ(at(RowOf("2"), 2, 100, 5), QColor(0xC0, 0xC0, 0xC0)) << "main menu";
    // Expand box of an expanded heading: minus, no vertical bar.
    const QRect headingCell = form_->Grid()->CellRect(RowOf("2-1"), 0);
    const int boxLeft = headingCell.left() + 3;
    // The expand box is 10 pixels high, centred vertically in the cell and 3 pixels from its left
    // edge.
    const int boxTop = headingCell.top() + (headingCell.height() - 10) / 2;
    EXPECT_EQ(image.pixelColor(boxLeft, boxTop), QColor(128, 128, 128)) << "frame";
    // At the box's centre (4, 4) the horizontal bar is black, while (4, 2), above the centre on
    // the same column, stays white. So the box shows a minus and no vertical stroke.
    EXPECT_EQ(image.pixelColor(boxLeft + 4, boxTop + 4), QColor(Qt::black)) << "bar";
    EXPECT_EQ(image.pixelColor(boxLeft + 4, boxTop + 2), QColor(Qt::white)) << "minus";
    // Cross on a line that is not transferable.
    const int locked = RowOf("11-18-1");
    // Selecting this far row scrolls the grid. The new PaintGrid starts at the new scroll value,
    // so CellRect and the image agree.
    form_->Grid()->SetCurrentRow(locked);
    const QImage scrolled = PaintGrid();
    const QRect lockedCell = form_->Grid()->CellRect(locked, 0);
    EXPECT_EQ(scrolled.pixelColor(lockedCell.left() + 3, lockedCell.top() + 4), QColor(Qt::white))
        << "white cross on the selected row";
    // The grey 128 at (1, 1) is the selected row's background, behind the white cross.
    EXPECT_EQ(scrolled.pixelColor(lockedCell.left() + 1, lockedCell.top() + 1), QColor(128, 128, 128));
}

TEST_F(ParametersWindow, LinkRowIsCentredText) {
    Readout();
    // The link row follows directly after menu 12's row.
    const int link = RowOf("12") + 1;
    // Selected, so its background is grey and any white pixel in its band can only be text.
    form_->Grid()->SetCurrentRow(link);
    const QImage image = PaintGrid();
    const QRect cell = form_->Grid()->CellRect(link, 0);
    int textPixels = 0;
    int leftmost = 400;
    // Scans the 364 leftmost columns of the link row's band. It counts white pixels and notes the
    // leftmost one; text starting beyond x 40 means it is not left-aligned.
    for (int x = 0; x < 364; ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            if (image.pixelColor(x, y) == QColor(Qt::white)) {
                ++textPixels;
                leftmost = std::min(leftmost, x);
            }
    EXPECT_GT(textPixels, 20) << "white text on the grey selected row";
    EXPECT_GT(leftmost, 40) << "centred, not at the left edge";
    EXPECT_EQ(image.pixelColor(1, cell.top() + 1), QColor(128, 128, 128));
}

TEST_F(ParametersWindow, ExpandAndCollapseByBoxDoubleClickAndEnter) {
    Readout();
    TMenuGrid* grid = form_->Grid();
    const int heading = RowOf("2-1");
    const std::size_t all = form_->Core().RowCount();
    // Heading 2-1 has three lines under it (2-1-1, 2-1-2 and 2-1-3), so collapsing it removes
    // three rows.
    const std::size_t branch = 3;

    // A press in the expand box toggles; a press elsewhere in the row does not.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(heading, 2));
    EXPECT_EQ(form_->Core().RowCount(), all);
    // x 7 lies inside the expand box, which starts 3 pixels into column 0.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(7, CellCentre(heading, 0).y()));
    EXPECT_EQ(form_->Core().RowCount(), all - branch);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(7, CellCentre(heading, 0).y()));
    EXPECT_EQ(form_->Core().RowCount(), all);

    // A double click anywhere in the heading row toggles it too, and the heading stays the current
    // row.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(heading, 2));
    EXPECT_EQ(form_->Core().RowCount(), all - branch);
    EXPECT_EQ(grid->CurrentRow(), heading);

    grid->setFocus();
    // Return on the collapsed heading opens it again; Down then moves to its first line, 2-1-1, a
    // parameter.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(form_->Core().RowCount(), all);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->CurrentRow(), heading + 1);
    // Enter on a parameter opens the modify dialog instead.
    bool modifyShown = false;
    // The modify dialog runs modally. The zero-delay timer fires inside its event loop, records
    // that it is showing and rejects it, so keyClick can return.
    QTimer::singleShot(0, modify_, [&] {
        modifyShown = modify_->isVisible();
        modify_->reject();
    });
    QTest::keyClick(grid, Qt::Key_Enter);
    EXPECT_TRUE(modifyShown);
    EXPECT_EQ(form_->Core().RowCount(), all) << "Enter on a parameter does not collapse anything";
}

TEST_F(ParametersWindow, LinkRowsOpenTheirLogWhenTheCommandIsEnabled) {
    Readout();
    const int eventLink = RowOf("12") + 1;
    // Double clicks on the two link rows, then the Readout button on menu 12, produce the recorded
    // sequence event log, error log, event log.
    QTest::mouseDClick(form_->Grid()->viewport(), Qt::LeftButton, {}, CellCentre(eventLink, 2));
    const int errorLink = RowOf("13") + 1;
    QTest::mouseDClick(form_->Grid()->viewport(), Qt::LeftButton, {}, CellCentre(errorLink, 2));
    form_->Grid()->SetCurrentRow(RowOf("12"));
    form_->Button("Bt_Readout")->click();
    EXPECT_EQ(commands_.run, (std::vector<TMainCommand>{TMainCommand::ShowEventLog, TMainCommand::ShowErrorLog,
                                                        TMainCommand::ShowEventLog}));
    commands_.run.clear();
    // With CommandEnabled answering false, a double click on a link row runs nothing.
    commands_.enabled = false;
    QTest::mouseDClick(form_->Grid()->viewport(), Qt::LeftButton, {}, CellCentre(eventLink, 2));
    EXPECT_TRUE(commands_.run.empty());
}

// "Exportálás" and "Nyomtatás" hand the converter's set to the main window's dialogs.
TEST_F(ParametersWindow, ExportAndPrintHandOverTheConvertersSet) {
    Readout();
    form_->Button("Bt_Export")->click();
    form_->Button("Bt_Print")->click();
    ASSERT_EQ(commands_.exports.size(), 1u);
    ASSERT_EQ(commands_.prints.size(), 1u);
    // RecordingCommands keeps a copy of each set handed over; its menu count and type text must
    // match the form's model.
    EXPECT_EQ(commands_.exports[0].MenuCount, form_->Core().Model().MenuCount);
    EXPECT_EQ(commands_.prints[0].TypeText(), form_->Core().Model().TypeText());
}

TEST_F(ParametersWindow, SetDefaultOnAHeadingThroughTheDialog) {
    Readout();
    // The value differs from its default before the test; only the set-default path can make them
    // equal.
    TParamEntry& p = model_.ParamTable[22];
    ASSERT_NE(p.Value, p.DefaultValue);
    std::vector<std::pair<bool, bool>> seen; // narrowing shown, single
    // The asker replaces the modal selection dialog. It receives the dialog already configured,
    // records what it offers and returns the choice as the result code.
    form_->SetSelectionAsker([&](TForm_ParamSelect& dialog) {
        seen.emplace_back(dialog.GroupNarrow()->isVisibleTo(&dialog), dialog.Selection().Single());
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Alapérték beállítása"));
        return sel::SelectedAll;
    });
    form_->Grid()->SetCurrentRow(RowOf("2-1"));
    form_->Button("Bt_SetDefault")->click();
    ASSERT_EQ(seen.size(), 1u);
    // Set-default hides the narrowing group, and a heading is not a single parameter.
    EXPECT_FALSE(seen[0].first);
    EXPECT_FALSE(seen[0].second) << "a heading is no single parameter";
    // The send holdoff is set to 3 frames.
    EXPECT_EQ(commands_.holdoff, 3);
    EXPECT_EQ(p.Value, p.DefaultValue);
    // After the reset, the mark column of 2-1-3 is empty.
    EXPECT_EQ(form_->Core().Cells(static_cast<std::size_t>(RowOf("2-1-3"))).Text[0], "");
}

TEST_F(ParametersWindow, DownloadAndReadoutAskWhatToTransferAndRememberAllOrChanged) {
    Readout();
    struct TCase {
        const char* button;
        const char* number;
        int answer;
        const char* title;
        bool single;
        bool download;
    };
    // The cases run in order on one form, so what each one stores is the preset of the later ones.
    // The first case, a download answered SelectedChanged, stores false for downloads. The second,
    // a readout answered FullAll, stores true for readouts. The third presets false and then
    // stores true. The fourth, a readout, is preset from the second case's true and is cancelled.
    const TCase cases[] = {
        {"Bt_Download", "2-1-3", sel::SelectedChanged, "Paraméterek letöltése", true, true},
        {"Bt_Readout", "2-1", sel::FullAll, "Paraméterek kiolvasása", false, false},
        {"Bt_Download", "2-1", sel::FullAll, "Paraméterek letöltése", false, true},
        {"Bt_Readout", "2-1-3", sel::Cancelled, "Paraméterek kiolvasása", true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.number);
        commands_.transfers.clear();
        bool presetAll = false;
        form_->SetSelectionAsker([&](TForm_ParamSelect& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.title));
            EXPECT_TRUE(dialog.GroupNarrow()->isVisibleTo(&dialog));
            EXPECT_EQ(dialog.Selection().Single(), c.single);
            presetAll = dialog.Selection().AllChecked();
            return c.answer;
        });
        const int row = RowOf(c.number);
        form_->Grid()->SetCurrentRow(row);
        // The remembered all-or-changed choice must be read before the click, since the click may
        // overwrite it.
        const bool allBefore = c.download ? form_->CurrentSettings().SelectAllDownload
                                          : form_->CurrentSettings().SelectAllReadout;
        form_->Button(c.button)->click();
        EXPECT_EQ(presetAll, allBefore);
        // The holdoff is set even when the answer is Cancelled.
        EXPECT_EQ(commands_.holdoff, 3);
        if (c.answer == sel::Cancelled) {
            EXPECT_TRUE(commands_.transfers.empty());
            continue;
        }
        ASSERT_EQ(commands_.transfers.size(), 1u);
        EXPECT_EQ(commands_.transfers[0],
                  (RecordingCommands::TTransfer{c.answer, c.download, form_->Core().Row(static_cast<std::size_t>(row)).MenuIndex}));
        const bool allAfter = c.download ? form_->CurrentSettings().SelectAllDownload
                                         : form_->CurrentSettings().SelectAllReadout;
        // Only FullAll stores true; SelectedChanged stores false.
        EXPECT_EQ(allAfter, c.answer == sel::FullAll);
    }
}

TEST_F(ParametersWindow, ModifyDialogFromARowAndWhatTheRowShowsAfterwards) {
    Readout();
    const int row = RowOf("2-1-3");
    const std::size_t line = form_->Core().Row(static_cast<std::size_t>(row)).MenuIndex;
    const TMenuGrid* grid = form_->Grid();
    // Three runs of the dialog on 2-1-3, in order, each opened a different way and closed with a
    // different button. Each case starts from what the previous one left. Cancel keeps "35,0" and
    // no green mark. OK writes "12,5" and marks the line Modified. Download writes "20,0" and also
    // starts one changed-only download of this line.
    const struct {
        const char* name;
        std::function<void()> open;
        const char* typed;
        // A pointer to the dialog's getter for the button to press, called on `modify_` inside the
        // timer.
        QPushButton* (TForm_ParamModify::*button)() const;
        const char* value; // the row's value cell afterwards
        bool marked;       // Modified: green in column 0
        std::size_t transfers;
    } cases[] = {
        {"Módosítás, Mégse", [&] { form_->Button("Bt_Modify")->click(); }, "12,5", &TForm_ParamModify::ButtonCancel,
         "35,0", false, 0},
        {"double click, OK", [&] { QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(row, 2)); },
         "12,5", &TForm_ParamModify::ButtonOK, "12,5", true, 0},
        {"Enter, Letöltés", [&] { QTest::keyClick(form_->Grid(), Qt::Key_Return); }, "20",
         &TForm_ParamModify::ButtonDownload, "20,0", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that each case proves the dialog set the holdoff again.
        commands_.holdoff = 0;
        form_->Grid()->SetCurrentRow(row);
        form_->Grid()->setFocus();
        std::string shownTitle;
        // Runs inside the modify dialog's modal loop. It reads the title label, types into the
        // edit field and presses the case's button.
        QTimer::singleShot(0, modify_, [&] {
            shownTitle = modify_->LabelParameter()->text().toStdString();
            QTest::keyClicks(modify_->EditParameter(), c.typed);
            (modify_->*c.button)()->click();
            if (modify_->isVisible()) modify_->reject(); // never leave the test in the modal loop
        });
        c.open();
        EXPECT_EQ(shownTitle, "2-1-3  Alapjel");
        EXPECT_EQ(commands_.holdoff, 3);
        EXPECT_EQ(Trimmed(form_->Core().Cells(static_cast<std::size_t>(row)).Text[3]), c.value);
        // The star stays in every case, including after Cancel.
        EXPECT_EQ(form_->Core().Cells(static_cast<std::size_t>(row)).Text[0], "*");
        form_->Grid()->SetCurrentRow(0); // the mark's colour shows on an unselected row
        const QRect mark = form_->Grid()->CellRect(row, 0);
        // Green at (1, 1) appears only after OK or Download. Cancel leaves the line unmarked.
        EXPECT_EQ(PaintGrid().pixelColor(mark.left() + 1, mark.top() + 1) == QColor(0, 255, 0), c.marked);
        ASSERT_EQ(commands_.transfers.size(), c.transfers);
        if (c.transfers) {
            EXPECT_EQ(commands_.transfers.back(), (RecordingCommands::TTransfer{sel::SelectedChanged, true,
                                                                                static_cast<std::uint16_t>(line)}));
        }
    }
}

TEST_F(ParametersWindow, ABusyLineTurnsOffTheTransferButtonsAndTheDialogsDownload) {
    Readout();
    const int row = RowOf("2-1-3");
    form_->Grid()->SetCurrentRow(row);
    // A snapshot of the button states with the line free. It is compared after the line is free
    // again.
    const std::vector<bool> free = Enabled();
    ASSERT_TRUE(form_->Button("Bt_Download")->isEnabled() && form_->Button("Bt_Readout")->isEnabled());

    // A readout that started by itself: nothing that would start another job on the line.
    commands_.lineBusy = true;
    // The form is told of the change and reads LineBusy itself.
    form_->LineBusyChanged();
    EXPECT_FALSE(form_->Button("Bt_Download")->isEnabled());
    EXPECT_FALSE(form_->Button("Bt_Readout")->isEnabled());
    EXPECT_TRUE(form_->Button("Bt_Modify")->isEnabled()) << "editing the working set needs no line";
    form_->Grid()->SetCurrentRow(RowOf("2-1")); // moving the selection keeps them off
    form_->Grid()->SetCurrentRow(row);
    EXPECT_FALSE(form_->Button("Bt_Download")->isEnabled());
    // A click that reaches the handler anyway asks nothing and starts nothing.
    bool asked = false;
    form_->SetSelectionAsker([&](TForm_ParamSelect&) {
        asked = true;
        return sel::SelectedAll;
    });
    // Called directly, past the disabled button. It must neither ask the selection nor start a
    // transfer.
    form_->Bt_DownloadReadClick(true);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(commands_.transfers.empty());

    // The modify dialog opened meanwhile offers OK but not "Letöltés".
    bool downloadOffered = true;
    QTimer::singleShot(0, modify_, [&] {
        downloadOffered = modify_->ButtonDownload()->isEnabled();
        modify_->reject();
    });
    form_->Button("Bt_Modify")->click();
    EXPECT_FALSE(downloadOffered);

    commands_.lineBusy = false;
    form_->LineBusyChanged();
    // Freeing the line brings back exactly the earlier states.
    EXPECT_EQ(Enabled(), free);
}

// The tables read anew while the modify dialog is open: the same converter's same
// parameter keeps the dialog and what was typed; another converter closes it with
// the reason and commits nothing.
TEST_F(ParametersWindow, AModifyDialogOpenAcrossARebuildStaysForTheSameParameterOnly) {
    Readout();
    const int row = RowOf("2-1-3");
    const std::size_t line = form_->Core().Row(static_cast<std::size_t>(row)).MenuIndex;
    // The parameter behind the line; its value is checked for a commit or no commit.
    const std::uint16_t param = model_.ParamIndexOf(line, true);
    const std::uint16_t before = model_.ParamTable[param].Value;
    // Another converter runs first, then the same one. Identity is restored after each run, and
    // the first run commits nothing, so the second starts from the same value and flags.
    for (const bool otherConverter : {true, false}) {
        SCOPED_TRACE(otherConverter ? "another converter" : "the same converter");
        const TWords identity = model_.Identity.Words;
        form_->Grid()->SetCurrentRow(row);
        bool openAfterRebuild = false;
        messages_.Clear();
        QTimer::singleShot(0, modify_, [&] {
            QTest::keyClicks(modify_->EditParameter(), "12");
            // Changes one identification word, so the tables rebuilt next belong to another
            // converter.
            if (otherConverter) model_.Identity.Words[model_.Identity.Words.size() - kIdentificationWords + 5] += 1;
            // The rebuild happens while the dialog is open with "12" typed. OK is then pressed if
            // the dialog survived, and the loop is left in either case.
            form_->TablesRebuilt();
            openAfterRebuild = modify_->isVisible();
            if (modify_->isVisible()) modify_->ButtonOK()->click();
            if (modify_->isVisible()) modify_->reject();
        });
        form_->Button("Bt_Modify")->click();
        model_.Identity.Words = identity;
        EXPECT_EQ(openAfterRebuild, !otherConverter);
        if (otherConverter) {
            EXPECT_EQ(model_.ParamTable[param].Value, before);
            EXPECT_FALSE(model_.MenuTable[line].Has(TMenuFlag::Modified));
            ASSERT_EQ(messages_.Shown().size(), 1u);
            // The dialog was closed with a single message naming the other converter as the
            // reason.
            EXPECT_EQ(messages_.Shown()[0].lines, std::vector<std::string>{modifytext::OtherConverter});
        } else {
            EXPECT_NE(model_.ParamTable[param].Value, before);
            EXPECT_TRUE(model_.MenuTable[line].Has(TMenuFlag::Modified));
        }
    }
    EXPECT_TRUE(commands_.transfers.empty());
}

TEST_F(ParametersWindow, MacroRadioFiltersTheRows) {
    Readout();
    form_->MacroRadio(7)->click();
    // Macro 7 leaves 25 rows and moves the selection to the top.
    EXPECT_EQ(form_->Core().RowCount(), 25u);
    EXPECT_EQ(form_->Grid()->CurrentRow(), 0);
    form_->MacroRadio(0)->click();
    // Macro 0 brings back every menu line plus two more rows.
    EXPECT_EQ(form_->Core().RowCount(), model_.MenuCount + 2);
}

TEST_F(ParametersWindow, SettingsAndClosingHides) {
    TParametersSettings settings;
    settings.Left = 40;
    settings.Top = 30;
    settings.Height = 500;
    settings.SelectAllReadout = true;
    // Applying settings moves the window and stores the readout choice. Visible comes back true
    // because the window is shown.
    form_->ApplySettings(settings);
    TParametersSettings now = form_->CurrentSettings();
    EXPECT_EQ(now.Left, 40);
    EXPECT_EQ(now.Top, 30);
    EXPECT_EQ(now.Height, 500);
    EXPECT_TRUE(now.Visible);
    EXPECT_TRUE(now.SelectAllReadout);

    QSignalSpy hidden(form_, &TForm_Parameters::Hidden);
    // Closing only hides the window and emits Hidden once; the form is still alive for the next
    // steps.
    form_->close();
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_FALSE(form_->CurrentSettings().Visible);

    settings.Height = 180;
    settings.Visible = false;
    form_->ApplySettings(settings);
    // A height below the minimum is raised to kMinClientHeight.
    EXPECT_EQ(form_->widget()->height(), TForm_Parameters::kMinClientHeight);
    EXPECT_FALSE(form_->isVisible());
    // Applying Visible false hides the window again and emits Hidden a second time, even though it
    // was already hidden.
    EXPECT_EQ(hidden.count(), 2);
}

// ---- the selection dialog ----

struct SelectDialog : ::testing::Test {
    TScriptedMessageDialog messages;
    // Declared after `messages`, so the dialog is built with the scripted message dialog already
    // in place.
    TForm_ParamSelect dialog{messages};
};

TEST_F(SelectDialog, LayoutAndWording) {
    dialog.Configure("Paraméterek kiolvasása", "kiolvasása", true);
    // With narrowing shown and all preset, RadioAll is checked.
    dialog.Layout(true, true);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Paraméterek kiolvasása"));
    // As drawn, widened only as far as the option texts need in the test's font.
    EXPECT_EQ(dialog.height(), 205);
    EXPECT_GE(dialog.width(), 300);
    EXPECT_EQ(TextsCutOff(&dialog).join('\n').toStdString(), "");
    EXPECT_EQ(dialog.StartButton()->geometry(), QRect(64, 170, 76, 25));
    EXPECT_EQ(dialog.CancelButton()->geometry(), QRect(149, 170, 76, 25));
    EXPECT_EQ(dialog.RadioAll()->text(), QString::fromUtf8("Minden paraméter kiolvasása"));
    EXPECT_EQ(dialog.RadioSelected()->text(), QString::fromUtf8("Kijelölt paraméter"));
    EXPECT_TRUE(dialog.RadioAll()->isChecked());
    // Without narrowing and all off, the preset falls to RadioModified.
    dialog.Layout(false, false);
    EXPECT_EQ(dialog.height(), 135);
    EXPECT_EQ(dialog.StartButton()->geometry(), QRect(64, 100, 76, 25));
    EXPECT_FALSE(dialog.GroupNarrow()->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.RadioModified()->isChecked());
}

TEST_F(SelectDialog, NarrowingRadiosEnableWithTheGroupChoice) {
    dialog.Configure("Paraméterek letöltése", "letöltése", true);
    dialog.Layout(true, false);
    dialog.show();
    // With all off, the narrowing radios stay disabled until the full-group choice is taken.
    EXPECT_FALSE(dialog.RadioModified()->isEnabled());
    EXPECT_FALSE(dialog.RadioAll()->isEnabled());
    dialog.RadioFull()->click();
    EXPECT_TRUE(dialog.RadioModified()->isEnabled());
    EXPECT_TRUE(dialog.RadioAll()->isEnabled());
    dialog.RadioSelected()->click();
    // Choosing the selected parameter again disables RadioAll.
    EXPECT_FALSE(dialog.RadioAll()->isEnabled());
    // Either the start button has focus, or no widget has focus at all offscreen.
    EXPECT_TRUE(dialog.StartButton()->hasFocus() || QApplication::focusWidget() == nullptr);
}

// Runs the dialog modally and does `act` once it is showing; returns exec()'s result.
int RunModal(TForm_ParamSelect& dialog, std::function<void()> act) {
    // The zero-delay timer with the dialog as context fires once exec() has entered its loop.
    // Pressing Escape when the dialog is still open makes exec() always return.
    QTimer::singleShot(0, &dialog, [&dialog, act] {
        act();
        // A choice that keeps the dialog open is followed by cancelling it.
        if (dialog.isVisible()) QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    return dialog.exec();
}

// Result codes from the group radio and the all preset. The selected parameter gives 11 without
// all and 12 with it, and asks nothing. The full group asks one question: Yes gives 15 or 16,
// while No keeps the dialog open and Escape then returns 2. The macro choice keeps it open without
// a question, also giving 2.
TEST_F(SelectDialog, ResultCodes) {
    const struct {
        QRadioButton* (TForm_ParamSelect::*group)() const;
        bool all;
        int answer;
        int expected;
        std::size_t questions;
    } cases[] = {
        {&TForm_ParamSelect::RadioSelected, false, 0, 11, 0},
        {&TForm_ParamSelect::RadioSelected, true, 0, 12, 0},
        {&TForm_ParamSelect::RadioFull, false, btn::Yes, 15, 1},
        {&TForm_ParamSelect::RadioFull, true, btn::Yes, 16, 1},
        {&TForm_ParamSelect::RadioFull, true, btn::No, 2, 1},
        {&TForm_ParamSelect::RadioMacro, true, 0, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        messages.Clear();
        // A zero answer scripts nothing, so those cases expect no question.
        if (c.answer) messages.ScriptAnswer(c.answer);
        dialog.Configure("Paraméterek letöltése", "letöltése", false);
        dialog.Layout(true, c.all);
        bool openAfterStart = false;
        const int result = RunModal(dialog, [&] {
            (dialog.*c.group)()->click();
            dialog.StartButton()->click();
            openAfterStart = dialog.isVisible();
            if (openAfterStart) {
                EXPECT_TRUE((dialog.*c.group)()->isChecked()) << "the choice stays";
            }
        });
        EXPECT_EQ(result, c.expected);
        // A result of 2 here always comes from the Escape in RunModal, so the dialog must have
        // stayed open after Start.
        EXPECT_EQ(openAfterStart, c.expected == 2);
        EXPECT_EQ(messages.Shown().size(), c.questions);
    }
}

TEST_F(SelectDialog, EnterStartsTheOperation) {
    // Start is the default button, so Enter on other widgets of the dialog triggers it.
    EXPECT_TRUE(dialog.StartButton()->isDefault());
    const struct {
        const char* name;
        // The captureless generic lambdas below convert to this plain function pointer type.
        QWidget* (*target)(TForm_ParamSelect&);
        Qt::Key key;
        int expected;
    } cases[] = {
        {"Enter on a radio button", [](auto& d) -> QWidget* { return d.RadioAll(); }, Qt::Key_Return, 12},
        {"keypad Enter on the dialog", [](auto& d) -> QWidget* { return &d; }, Qt::Key_Enter, 12},
        {"Enter on the start button", [](auto& d) -> QWidget* { return d.StartButton(); }, Qt::Key_Return, 12},
        {"Enter on the cancel button cancels", [](auto& d) -> QWidget* { return d.CancelButton(); }, Qt::Key_Return,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.Configure("Paraméterek kiolvasása", "kiolvasása", false);
        dialog.Layout(true, true);
        EXPECT_EQ(RunModal(dialog, [&] { QTest::keyClick(c.target(dialog), c.key); }), c.expected);
        // Each Enter gives 12 with no question, since the selected parameter stays the group
        // choice. On the cancel button Enter cancels instead.
        EXPECT_TRUE(messages.Shown().empty());
    }
}

TEST_F(SelectDialog, EscapeAndCancelGiveTwoAndTheGroupChoiceIsKept) {
    dialog.Configure("Alapérték beállítása", "", false);
    dialog.Layout(false, false);
    // Escape closes with 2 but keeps RadioFull checked, and Cancel also gives 2.
    EXPECT_EQ(RunModal(dialog, [&] { dialog.RadioFull()->click(); QTest::keyClick(dialog.RadioFull(), Qt::Key_Escape); }), 2);
    EXPECT_TRUE(dialog.RadioFull()->isChecked());
    EXPECT_EQ(RunModal(dialog, [&] { dialog.CancelButton()->click(); }), 2);
    messages.ScriptAnswer(btn::Yes);
    // The full choice kept from the first run makes Start ask; the scripted Yes gives 16, the same
    // code as full with all.
    EXPECT_EQ(RunModal(dialog, [&] { dialog.StartButton()->click(); }), 16) << "reset: narrowing hidden";
}

} // namespace
} // namespace tvx
