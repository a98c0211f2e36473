// The parameter file window on screen (offscreen): its layout and status bar, the
// painted load marks, folding, and the load into the parameters window through
// the selection dialog, with the type question of a converter of another type.
#include "files/ParamFile.h"
#include "base/Journal.h"
#include "line/LinkEngine.h"
#include "terminal/TerminalState.h"
#include "params/ui/Form_ParamOpen.h"
#include "params/ui/Form_ParamModify.h"
#include "params/ui/Form_ParamSelect.h"
#include "params/ui/Form_Parameters.h"
#include "params/ui/MenuGrid.h"
#include "params/ui/SearchField.h"
#include "params/ui/Form_ParamCompare.h"
#include "sim/model/SimModel.h"
#include "tests/params/MenuNumberSwap.h"
#include "tests/params/RecordingCommands.h"
#include "tests/support/DecimalSeparatorScope.h"
#include "tests/support/SampleModel.h"
#include "tests/support/TestFolders.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tvx {
namespace {

using testing::LineOf;
using testing::Trimmed;

// Fixture with two SampleModel converters: connected_ is the converter's working set shown in the
// parameters window, source_ is what Open writes to disk and opens in a file window.
class ParamOpenWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Both models must build without error text, or the tests would run against empty tables.
        ASSERT_EQ(testing::BuildSampleModel(connected_), "");
        ASSERT_EQ(testing::BuildSampleModel(source_), "");
        // The frame owns the MDI area as its central widget, and the dialogs made below with the
        // frame as their parent.
        frame_.setCentralWidget(area_);
        frame_.resize(1100, 800);
        select_ = new TForm_ParamSelect(messages_, &frame_);
        modify_ = new TForm_ParamModify(connected_, messages_, &frame_);
        // The parameters window works on connected_ through the select and modify dialogs and
        // records its commands in commands_.
        params_ = new TForm_Parameters(connected_, *select_, *modify_, &commands_, area_);
        // The parameters window resets its model when it is made, as before the first readout.
        ASSERT_EQ(testing::BuildSampleModel(connected_), "");
        // Commands are on and the rows built from the start, so the parameters window can take
        // loads.
        params_->EnableCommands(true);
        params_->BuildRows(0);
        frame_.show();
    }
    // Writes the source as a file and opens it in a new window.
    void Open() {
        // An ASSERT inside a void helper only returns from it, so callers wrap Open in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(WriteParamFile(path_, source_, messages_));
        // Each window gets the converter's set, the message dialog, the selection dialog and the
        // parameters window it loads into.
        form_ = new TForm_ParamOpen(connected_, messages_, *select_, *params_, area_);
        // Create reads the file; for an unreadable one it returns false and shows a message.
        ASSERT_TRUE(form_->Create(path_));
        // No modal choice or file dialog: the converter's set unless a test says otherwise.
        form_->SetCompareChooser([](const std::vector<QString>&) { return 0; });
        form_->SetCompareFileAsker([] { return std::string(); });
        form_->move(0, 0);
        form_->show();
    }
    // Moves a parameter off its current value: to Min, or to Min plus one when it already is Min;
    // e.g. a value 523 with Min 0 becomes 0, a value 0 becomes 1.
    void Differ(const std::string& number) {
        TParamEntry& p = source_.ParamTable[source_.ParamIndexOf(LineOf(source_, number), true)];
        p.Value = p.Value == p.Min ? static_cast<std::uint16_t>(p.Min + 1) : p.Min;
    }
    // Finds the grid row whose menu-number column reads number after trimming; a missing number
    // adds a failure and yields row 0, so the test goes on.
    int RowOf(const std::string& number) {
        const TParamGrid& grid = form_->Core();
        for (std::size_t r = 0; r < grid.RowCount(); ++r)
            if (Trimmed(grid.Cells(r).Text[1]) == number) return static_cast<int>(r);
        ADD_FAILURE() << "no row " << number;
        return 0;
    }
    // The colour in the marker cell of `row`, painted while another row is selected.
    QColor Mark(int row) {
        TMenuGrid* grid = form_->Grid();
        grid->SetCurrentRow(row); // scrolls it into view
        // Another row is then selected so the selection colour does not cover the mark.
        grid->SetCurrentRow(row == 0 ? 1 : row - 1);
        // The rows are painted from the current scroll position onto a white image of the
        // viewport's size, then the pixel just inside the marker cell's top-left corner is read.
        QImage image(grid->viewport()->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        grid->PaintRows(painter, grid->verticalScrollBar()->value(), image.height());
        painter.end();
        const QRect cell = grid->CellRect(row, 0);
        return image.pixelColor(cell.left() + 1, cell.top() + 1);
    }
    // The converter's working value at a menu number as the grid shows it, trimmed.
    std::string Working(const std::string& number) {
        return Trimmed(connected_.ValueText(LineOf(connected_, number), TValueSlot::Value, true));
    }

    // A comma as decimal separator for the whole test, so typed values such as 12,3 parse and
    // shown ones compare as text.
    testsupport::TDecimalSeparatorScope comma_{","};
    test::TTempFolder dir_;
    // The file name holds a space, which the title checks show unchanged.
    std::string path_ = (dir_ / "gep 7.par").string();
    TFrequencyConverter connected_;
    TFrequencyConverter source_;
    TScriptedMessageDialog messages_;
    testing::RecordingCommands commands_;
    QMainWindow frame_;
    // Created with new and handed to frame_ in SetUp, which then owns and deletes it.
    QMdiArea* area_ = new QMdiArea;
    TForm_ParamSelect* select_ = nullptr;
    TForm_ParamModify* modify_ = nullptr;
    TForm_Parameters* params_ = nullptr;
    // Set by Open or by a test; a window made with area_ as parent is owned by it.
    TForm_ParamOpen* form_ = nullptr;
};

TEST_F(ParamOpenWindow, LayoutCaptionStatusBarAndMarks) {
    Differ("2-1-1");
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(form_->windowTitle(), QString::fromUtf8("Paraméterek - gep 7.par"));
    EXPECT_EQ(form_->Hint(), path_);
    // The form's widget is 498 by 450; the geometries below are in its coordinates.
    EXPECT_EQ(form_->widget()->size(), QSize(498, 450));
    // The search field takes the top band; the grid's bottom edge stays.
    EXPECT_EQ(form_->SearchField()->geometry(), QRect(0, 1, 381, 22));
    // The grid starts at 25, below the 22-high search field at 1, and ends 106 above the bottom:
    // 450 - 106 - 25 = 319 high.
    EXPECT_EQ(form_->Grid()->geometry(), QRect(0, 25, 381, 450 - 106 - 25));
    EXPECT_EQ(form_->Button("Bt_Load")->geometry(), QRect(390, 5, 91, 60));
    // The legend image starts 102 above the bottom edge, 4 below the grid's lower end.
    EXPECT_EQ(form_->LegendImage()->geometry(), QRect(0, 450 - 102, 16, 76));
    // The first three panels show the type, manufacturer number and software version of the file's
    // set, and the fourth stays empty.
    EXPECT_EQ(form_->PanelText(0), "Frekvenciaváltó: " + source_.TypeText());
    EXPECT_EQ(form_->PanelText(1), source_.ManufacturerNumberText());
    EXPECT_EQ(form_->PanelText(2), source_.SoftwareVersionText(true));
    EXPECT_EQ(form_->PanelText(3), "");

    // Marks are read from the colour painted into each row's marker cell: 2-1-1, changed by
    // Differ, stays white, while 4-1-11 and 11-1-1 show cyan and red.
    EXPECT_EQ(Mark(RowOf("2-1-1")), QColor(Qt::white));
    EXPECT_EQ(Mark(RowOf("4-1-11")), QColor(0, 255, 255));
    EXPECT_EQ(Mark(RowOf("11-1-1")), QColor(255, 0, 0));

    // Enter on a heading closes and reopens its branch; on a parameter it opens the
    // modify dialog (cancelled here), which changes nothing.
    int modifies = 0;
    // The runner stands in for the modal dialog and counts how often Enter reaches it.
    form_->SetModifyRunner([&](TForm_ParamModify&) {
        ++modifies;
        return TForm_ParamModify::kCancelled;
    });
    // Snapshot of the rows before folding, to compare once the branch is closed and reopened.
    const std::vector<TParamGridRow> rows = form_->Core().Rows();
    form_->Grid()->setFocus();
    // Enter on heading 4 twice closes and reopens its branch; the third Enter, on a parameter,
    // runs the modify dialog once.
    for (const char* number : {"4", "4", "2-1-1"}) {
        form_->Grid()->SetCurrentRow(RowOf(number));
        QTest::keyClick(form_->Grid(), Qt::Key_Return);
        // Closing a branch, when it changes the rows, can only hide rows.
        if (std::string(number) == "4" && form_->Core().Rows() != rows) {
            EXPECT_LT(form_->Core().RowCount(), rows.size());
        }
    }
    // After reopening, the rows are the same as before.
    EXPECT_EQ(form_->Core().Rows(), rows);
    EXPECT_EQ(modifies, 1);
    // A cancelled modify leaves no unsaved edit and the title without its unsaved mark.
    EXPECT_FALSE(form_->Edits().Unsaved());
    EXPECT_EQ(form_->windowTitle(), QString::fromUtf8("Paraméterek - gep 7.par"));
}

// The search field as the user types into it: each key searches, Enter steps on
// (opening a closed branch), a text that is nowhere turns the field reddish and
// keeps the selection, Escape empties the field.
TEST_F(ParamOpenWindow, SearchFieldSelectsAsTheUserTypes) {
    ASSERT_NO_FATAL_FAILURE(Open());
    TSearchField* field = form_->SearchField();
    TMenuGrid* grid = form_->Grid();
    ASSERT_TRUE(field->isEnabled());
    // Text of the menu-number column in the current row.
    const auto selected = [&] { return Trimmed(form_->Core().Cells(static_cast<std::size_t>(grid->CurrentRow())).Text[1]); };
    // The field's normal background, to compare with the tint after a failed search.
    const QColor normal = field->palette().color(QPalette::Base);

    // Menu 7 is closed first, so the search must open a folded branch to select its line.
    grid->SetCurrentRow(RowOf("7"));
    QTest::keyClick(form_->Grid(), Qt::Key_Return); // closes menu 7
    field->setFocus();
    QTest::keyClicks(field, "SZUR"); // "Szűrés"
    EXPECT_EQ(selected(), "7-1-3") << "inside the closed menu 7, which opens";
    QTest::keyClick(field, Qt::Key_Return);
    // Enter steps to the next match, 7-2-3.
    EXPECT_EQ(selected(), "7-2-3");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(selected(), "7-1-3") << "wraps to the top";
    EXPECT_FALSE(field->NotFound());
    EXPECT_EQ(field->palette().color(QPalette::Base), normal);

    // The typed letters add to the text, which then matches nothing: the field is tinted and the
    // selection stays at 7-1-3.
    QTest::keyClicks(field, "xyz");
    EXPECT_TRUE(field->NotFound());
    EXPECT_NE(field->palette().color(QPalette::Base), normal);
    EXPECT_EQ(selected(), "7-1-3");

    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), "");
    // Emptying the field also clears the not-found state and its tint.
    EXPECT_FALSE(field->NotFound());
    EXPECT_EQ(field->palette().color(QPalette::Base), normal);
    // A menu number typed into the field selects that line.
    QTest::keyClicks(field, "4-1-1");
    EXPECT_EQ(selected(), "4-1-1");
}

TEST_F(ParamOpenWindow, LoadOfAnotherTypesFileAsksAndFillsTheParametersWindow) {
    // Three parameters differ from the converter's set; 2-1-1 is selected before the load.
    for (const char* number : {"2-1-1", "4-1-11", "4-2-1"}) Differ(number);
    TWords& id = source_.Identity.Words;
    id[id.size() - 16 + 6] = 230; // another supply voltage: another type
    ASSERT_NO_FATAL_FAILURE(Open());
    // The selection dialog is not shown; the asker checks its title and returns 15 as the choice.
    form_->SetSelectionAsker([](TForm_ParamSelect& dialog) {
        // The wording and the remembered choice of the load.
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Paraméterek betöltése"));
        return 15;
    });
    // Scripted answers in order: Yes for the first type question, NoAll for the second and any
    // later ones.
    messages_.ScriptAnswer(btn::Yes);   // 4-1-11
    messages_.ScriptAnswer(btn::NoAll); // 4-2-1, and any further
    form_->Grid()->SetCurrentRow(RowOf("2-1-1"));
    form_->Bt_LoadClick();

    ASSERT_EQ(messages_.Shown().size(), 3u) << "two type questions, then the sample's unloadable 11-22-4";
    // Type questions offer Yes, Yes to all, No and No to all.
    EXPECT_EQ(messages_.Shown()[0].flags, btn::Yes | btn::YesAll | btn::No | btn::NoAll);
    // The third message is titled with the menu number, two spaces and the line's menu text.
    EXPECT_EQ(messages_.Shown()[2].title, "11-22-4  " + source_.MenuText(LineOf(source_, "11-22-4"), true));
    // One line refused by the type answer: 4-2-1.
    EXPECT_EQ(form_->LastLoad().TypeRefused, 1u);
    EXPECT_FALSE(params_->SelectAllLoad());
    // 2-1-1 loads without a question and 4-1-11 after Yes: both are marked Modified and now hold
    // the file's value.
    for (const char* number : {"2-1-1", "4-1-11"}) {
        SCOPED_TRACE(number);
        const std::size_t m = LineOf(connected_, number);
        EXPECT_TRUE(connected_.MenuTable[m].Has(TMenuFlag::Modified));
        EXPECT_EQ(Working(number), Trimmed(form_->FileModel().ValueText(LineOf(form_->FileModel(), number), TValueSlot::Value, true)));
    }
    // The refused 4-2-1 keeps its value and gets no Modified mark.
    EXPECT_FALSE(connected_.MenuTable[LineOf(connected_, "4-2-1")].Has(TMenuFlag::Modified));
    // The parameters window lists the loaded value.
    const TParamGrid& rows = params_->Core();
    // The parameters window's own grid must show the loaded value in column 3 of the 2-1-1 menu
    // row.
    bool listed = false;
    for (std::size_t r = 0; r < rows.RowCount(); ++r)
        if (rows.Row(r).IsMenuRow && Trimmed(rows.Cells(r).Text[1]) == "2-1-1")
            listed = Trimmed(rows.Cells(r).Text[3]) == Working("2-1-1");
    EXPECT_TRUE(listed);
}

// "Összehasonlítás" offers the converter's set and the other open files. Against
// the converter, ticked differences load into the working set and leave the list;
// against another file nothing can be loaded; with nothing to compare with, the
// user is told so.
TEST_F(ParamOpenWindow, CompareWithTheConverterOrAnotherOpenFile) {
    // 2-1-1 and 8-1-1 differ before Open, so the file differs from the converter only there.
    Differ("2-1-1");
    Differ("8-1-1");
    ASSERT_NO_FATAL_FAILURE(Open());
    // 3-1-1 changes after Open and goes only into masik.par, which therefore differs from the open
    // file at 3-1-1 alone.
    Differ("3-1-1");
    const std::string otherPath = (dir_ / "masik.par").string();
    ASSERT_TRUE(WriteParamFile(otherPath, source_, messages_));
    // A second open file window, so the compare list offers it.
    auto* other = new TForm_ParamOpen(connected_, messages_, *select_, *params_, area_);
    ASSERT_TRUE(other->Create(otherPath));
    other->show();

    const auto numbers = [](TForm_ParamCompare& dialog) {
        std::vector<std::string> out;
        for (int i = 0; i < dialog.List()->topLevelItemCount(); ++i)
            out.push_back(dialog.List()->topLevelItem(i)->text(TForm_ParamCompare::ColNumber).toStdString());
        return out;
    };
    std::vector<QString> offered;
    int choice = 0;
    // The chooser records the offered entries and returns choice in place of the modal list.
    form_->SetCompareChooser([&](const std::vector<QString>& choices) {
        offered = choices;
        return choice;
    });
    bool shown = false;
    form_->SetCompareShower([&](TForm_ParamCompare& dialog) {
        shown = true;
        // Against the converter only the two changed lines are listed.
        EXPECT_EQ(numbers(dialog), (std::vector<std::string>{"2-1-1", "8-1-1"}));
        EXPECT_EQ(dialog.List()->headerItem()->text(TForm_ParamCompare::ColB), QString::fromUtf8("Frekvenciaváltó"));
        // Column B holds the converter's value with its unit.
        EXPECT_EQ(dialog.List()->topLevelItem(0)->text(TForm_ParamCompare::ColB), QString::fromStdString(Working("2-1-1") + " Hz"));
        EXPECT_FALSE(dialog.LoadButton()->isEnabled()) << "nothing ticked";
        // Tick all toggles: the first click ticks every row, the second clears them.
        dialog.TickAllButton()->click();
        for (int i = 0; i < dialog.List()->topLevelItemCount(); ++i)
            EXPECT_EQ(dialog.List()->topLevelItem(i)->checkState(TForm_ParamCompare::ColNumber), Qt::Checked);
        dialog.TickAllButton()->click();
        EXPECT_FALSE(dialog.LoadButton()->isEnabled()) << "the second click clears the ticks";
        // Once one row is ticked the load button turns on.
        ASSERT_TRUE(dialog.Tick("2-1-1"));
        EXPECT_TRUE(dialog.LoadButton()->isEnabled());
        // Loading the ticked row takes one value and drops that row from the list.
        dialog.LoadButton()->click();
        EXPECT_EQ(dialog.LastLoad().Taken, 1u);
        EXPECT_EQ(numbers(dialog), std::vector<std::string>{"8-1-1"}) << "the loaded value differs no more";
    });
    form_->Button("Bt_Compare")->click();
    ASSERT_TRUE(shown);
    // Three entries: the converter's set, masik.par and a file from disk.
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[0], QString::fromStdString("a frekvenciaváltó paraméterkészlete (" + connected_.TypeText() + ")"));
    EXPECT_EQ(offered[1], QString::fromUtf8("masik.par"));
    // Only the ticked 2-1-1 reached the converter; 8-1-1 stays unmodified.
    EXPECT_TRUE(connected_.MenuTable[LineOf(connected_, "2-1-1")].Has(TMenuFlag::Modified));
    EXPECT_FALSE(connected_.MenuTable[LineOf(connected_, "8-1-1")].Has(TMenuFlag::Modified));

    // Index 1 is masik.par.
    choice = 1;
    shown = false;
    form_->SetCompareShower([&](TForm_ParamCompare& dialog) {
        shown = true;
        EXPECT_EQ(numbers(dialog), std::vector<std::string>{"3-1-1"});
        // Against another file the load button is hidden and no row can be ticked.
        EXPECT_TRUE(dialog.LoadButton()->isHidden()) << "no converter to load into";
        EXPECT_FALSE(dialog.Tick("3-1-1"));
    });
    form_->Button("Bt_Compare")->click();
    EXPECT_TRUE(shown);

    EXPECT_EQ(offered.back(), QString::fromUtf8(comparetext::FromDisk)) << "a file from disk is always offered";
}

// A file from a converter that showed two parameters at each other's menu numbers.
// Against the converter each row names both numbers and a ticked one loads, after
// a yes, into the converter's line of the same parameter, as the file load pairs
// them; against another file the rows stay paired by menu number.
TEST_F(ParamOpenWindow, CompareMarksParametersAtAnotherMenuNumberAndLoadsThemAsTheFileLoadPairs) {
    using Col = TForm_ParamCompare::TColumn;
    // masik.par is written before the swap, with 3-2-2 changed, so its lines keep their menu
    // numbers.
    const std::string otherPath = (dir_ / "masik.par").string();
    Differ("3-2-2");
    ASSERT_TRUE(WriteParamFile(otherPath, source_, messages_));
    // Then 3-2-3 gets 123 and the two menu numbers are swapped in source_, so the opened file
    // shows each parameter at the other's number.
    source_.ParamTable[source_.ParamIndexOf(LineOf(source_, "3-2-3"), true)].Value = 123;
    ASSERT_NO_FATAL_FAILURE(testing::SwapMenuNumbers(source_, "3-2-2", "3-2-3"));
    ASSERT_NO_FATAL_FAILURE(Open());
    auto* other = new TForm_ParamOpen(connected_, messages_, *select_, *params_, area_);
    ASSERT_TRUE(other->Create(otherPath));
    other->show();
    TFrequencyConverter& file = form_->FileModel();
    // inFile is the file's 3-2-2 value, which must differ from the converter's 3-2-3 for the load
    // to be seen.
    const std::string inFile = Trimmed(file.ValueText(LineOf(file, "3-2-2"), TValueSlot::Value, true));
    ASSERT_NE(Working("3-2-3"), inFile);
    const auto numbers = [](TForm_ParamCompare& dialog) {
        std::vector<QString> out;
        for (int i = 0; i < dialog.List()->topLevelItemCount(); ++i)
            out.push_back(dialog.List()->topLevelItem(i)->text(Col::ColNumber));
        return out;
    };

    int choice = 0;
    form_->SetCompareChooser([&](const std::vector<QString>&) { return choice; });
    bool shown = false;
    form_->SetCompareShower([&](TForm_ParamCompare& dialog) {
        shown = true;
        // Against the converter each row pairs the file's menu number with the converter's number
        // of the same parameter.
        ASSERT_EQ(numbers(dialog),
                  (std::vector<QString>{QString::fromUtf8("3-2-2 → 3-2-3"), QString::fromUtf8("3-2-3 → 3-2-2")}));
        const QTreeWidgetItem* first = dialog.List()->topLevelItem(0);
        // Such a row carries a tooltip naming both numbers, and its number is bold.
        EXPECT_EQ(first->toolTip(Col::ColNumber),
                  QString::fromUtf8("A paraméter menüszáma a fájlban 3-2-2, a frekvenciaváltóban 3-2-3."));
        EXPECT_TRUE(first->font(Col::ColNumber).bold());
        // ValueB of the first row is the converter's 3-2-3 value, compared by parameter rather
        // than by menu number.
        EXPECT_EQ(dialog.Result().Rows[0].ValueB, Working("3-2-3")) << "the converter's line of the same parameter";
        // The summary mentions parameters at another menu number.
        EXPECT_TRUE(dialog.Summary()->text().contains(QString::fromUtf8("más menüszámon"))) << dialog.Summary()->text().toStdString();

        ASSERT_TRUE(dialog.Tick("3-2-2"));
        messages_.Clear();
        // One question comes before the ticked row loads; the scripted Yes accepts it.
        messages_.ScriptAnswer(btn::Yes);
        dialog.LoadButton()->click();
        ASSERT_EQ(messages_.Shown().size(), 1u);
        // The question names both menu numbers, then asks whether to load anyway.
        EXPECT_EQ(messages_.Shown()[0].lines,
                  (std::vector<std::string>{filetext::MenuNumbersDiffer("3-2-2", "3-2-3"), filetext::LoadAnyway}));
        EXPECT_EQ(dialog.LastLoad().Taken, 1u);
        EXPECT_EQ(numbers(dialog), std::vector<QString>{QString::fromUtf8("3-2-3 → 3-2-2")})
            << "the loaded value differs no more";
    });
    form_->Button("Bt_Compare")->click();
    ASSERT_TRUE(shown);
    // The file's 3-2-2 value went into the converter's 3-2-3, the line of the same parameter, and
    // only that line is Modified.
    EXPECT_EQ(Working("3-2-3"), inFile);
    EXPECT_TRUE(connected_.MenuTable[LineOf(connected_, "3-2-3")].Has(TMenuFlag::Modified));
    EXPECT_FALSE(connected_.MenuTable[LineOf(connected_, "3-2-2")].Has(TMenuFlag::Modified));

    // masik.par has this file's 3-2-3 value in its 3-2-2: by parameter only 3-2-2
    // would differ, by menu number both do.
    choice = 1;
    shown = false;
    form_->SetCompareShower([&](TForm_ParamCompare& dialog) {
        shown = true;
        // By menu number both lines differ, and no row names a second number.
        EXPECT_EQ(numbers(dialog), (std::vector<QString>{"3-2-2", "3-2-3"}));
        EXPECT_EQ(dialog.Result().NumbersDiffering(), 0u);
    });
    form_->Button("Bt_Compare")->click();
    EXPECT_TRUE(shown);
}

// A readout of the converter's tables begins while the list of differences is open:
// its load is refused and the list stays; a comparison asked for meanwhile is refused
// too, and so is a load from the file.
TEST_F(ParamOpenWindow, TheConvertersSetBeingReadIsNeitherComparedNorLoadedInto) {
    Differ("2-1-1");
    ASSERT_NO_FATAL_FAILURE(Open());
    // With the commands object the window can see whether the tables are being read.
    form_->SetCommands(&commands_);
    // The converter's value before; every refused step must leave it as it is.
    const std::string working = Working("2-1-1");
    const std::vector<std::string> busy = {"A kiválasztott feladat nem hajtható végre."};
    std::size_t listed = 0;
    form_->SetCompareShower([&](TForm_ParamCompare& dialog) {
        listed = static_cast<std::size_t>(dialog.List()->topLevelItemCount());
        ASSERT_TRUE(dialog.Tick("2-1-1"));
        // The readout starts while the list is open, after the row was ticked.
        commands_.tablesReading = true;
        messages_.Clear();
        dialog.LoadButton()->click();
        ASSERT_EQ(messages_.Shown().size(), 1u);
        // The refusal comes as one message with the busy title and the single busy line.
        EXPECT_EQ(messages_.Shown()[0].title, "Kiolvasás folyamatban!");
        EXPECT_EQ(messages_.Shown()[0].lines, busy);
        EXPECT_EQ(static_cast<std::size_t>(dialog.List()->topLevelItemCount()), listed) << "the list stays";
    });
    form_->Button("Bt_Compare")->click();
    // The list held just the one changed line.
    EXPECT_EQ(listed, 1u);
    EXPECT_EQ(Working("2-1-1"), working);

    // asked counts any dialog the compare or load would open; a refusal must open none.
    int asked = 0;
    form_->SetCompareShower([&](TForm_ParamCompare&) { ++asked; });
    form_->SetSelectionAsker([&](TForm_ParamSelect&) {
        ++asked;
        return 0;
    });
    form_->Grid()->SetCurrentRow(RowOf("2-1-1"));
    for (QPushButton* button : {form_->Button("Bt_Compare"), form_->Button("Bt_Load")}) {
        SCOPED_TRACE(button->objectName().toStdString());
        messages_.Clear();
        QMetaObject::invokeMethod(button, "clicked"); // whether the button is on or off
        ASSERT_EQ(messages_.Shown().size(), 1u);
        EXPECT_EQ(messages_.Shown()[0].title, "Kiolvasás folyamatban!");
    }
    // Neither button reached its dialog, and the converter's value is unchanged.
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Working("2-1-1"), working);
}

// The working set is rebuilt by a readout and written by a transfer: while either
// owns the line the load button is off.
TEST_F(ParamOpenWindow, LoadFollowsTheLine) {
    ASSERT_NO_FATAL_FAILURE(Open());
    form_->SetCommands(&commands_);
    // The load button starts enabled while the line is free.
    EXPECT_TRUE(form_->Button("Bt_Load")->isEnabled());
    commands_.lineBusy = true;
    // The window checks the line only when told, so LineBusyChanged follows each change of
    // lineBusy.
    form_->LineBusyChanged();
    EXPECT_FALSE(form_->MayLoad());
    EXPECT_FALSE(form_->Button("Bt_Load")->isEnabled());
    commands_.lineBusy = false;
    form_->LineBusyChanged();
    EXPECT_TRUE(form_->Button("Bt_Load")->isEnabled());
    // A window without a converter's line never waits for it.
    commands_.lineBusy = true;
    // Without commands the window never asks about the line, so it may load even while lineBusy is
    // set.
    form_->SetCommands(nullptr);
    EXPECT_TRUE(form_->MayLoad());
}

// The export and print buttons hand over the file's own set, not the converter's.
TEST_F(ParamOpenWindow, ExportAndPrintHandOverTheFilesSet) {
    // The file differs from the sample at 2-1-1 and in its type, so a handed set can be told from
    // the converter's.
    Differ("2-1-1");
    TWords& id = source_.Identity.Words;
    id[id.size() - 16 + 6] = 230;
    ASSERT_NO_FATAL_FAILURE(Open());
    // Export is off until SetCommands gives the window a commands object; both clicks then reach
    // commands_.
    EXPECT_FALSE(form_->Button("Bt_Export")->isEnabled()) << "nobody to open the dialogs yet";
    form_->SetCommands(&commands_);
    form_->Button("Bt_Export")->click();
    form_->Button("Bt_Print")->click();
    // Each button hands exactly one set to the commands object.
    ASSERT_EQ(commands_.exports.size(), 1u);
    ASSERT_EQ(commands_.prints.size(), 1u);
    // Both handed sets carry the file's type and the file's 2-1-1 value.
    for (TFrequencyConverter* handed : {&commands_.exports[0], &commands_.prints[0]}) {
        EXPECT_EQ(handed->TypeText(), source_.TypeText());
        const std::size_t m = LineOf(*handed, "2-1-1");
        EXPECT_EQ(handed->ValueText(m, TValueSlot::Value, true), source_.ValueText(LineOf(source_, "2-1-1"), TValueSlot::Value, true));
    }
}

// Edits in the file's window: the modify dialog without "Letöltés", undo and redo
// back to the opened bytes, the caption's mark and the question before closing.
class ParamOpenEdits : public ParamOpenWindow {
protected:
    // The modify dialog as the user fills it: `text` typed, then OK.
    void TypeOnModify(const std::string& text) {
        // Shows the dialog, notes whether its download button would be visible, types the text
        // into the value field and presses OK; the dialog's result goes back to the window.
        form_->SetModifyRunner([this, text](TForm_ParamModify& dialog) {
            dialog.show();
            downloadShown_ = dialog.ButtonDownload()->isVisibleTo(&dialog);
            dialog.EditParameter()->setText(QString::fromStdString(text));
            dialog.ButtonOK()->click();
            return dialog.result();
        });
    }
    // Selects the line by menu number and runs the modify step with the typed text.
    void Modify(const std::string& number, const std::string& text) {
        TypeOnModify(text);
        form_->Grid()->SetCurrentRow(RowOf(number));
        form_->Bt_ModifyClick();
    }
    // The value in the window's own copy of the file, as shown text.
    std::string InFile(const std::string& number) {
        TFrequencyConverter& file = form_->FileModel();
        return Trimmed(file.ValueText(LineOf(file, number), TValueSlot::Value, true));
    }
    // The whole file read as raw bytes, to compare saves byte for byte.
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The window title expected for a file name, with a trailing asterisk while edits are unsaved.
    QString Title(const char* name, bool unsaved) {
        return QString::fromUtf8("Paraméterek - ") + QString::fromUtf8(name) + (unsaved ? "*" : "");
    }

    // Starts true so that a runner which never ran fails the download check.
    bool downloadShown_ = true;
};

TEST_F(ParamOpenEdits, ModifyUndoRedoAndSaveBackToTheOpenedBytes) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // The bytes as first written, to compare with the final save.
    const std::string opened = Bytes(path_);
    const std::string before = InFile("2-1-3");
    const std::string working = Working("2-1-3");

    // 12,3 relies on the comma separator the fixture sets.
    Modify("2-1-3", "12,3");
    EXPECT_FALSE(downloadShown_) << "nothing reaches a converter from a file's edit";
    EXPECT_EQ(InFile("2-1-3"), "12,3");
    EXPECT_EQ(Trimmed(form_->Core().Cells(static_cast<std::size_t>(RowOf("2-1-3"))).Text[3]), "12,3");
    EXPECT_EQ(Working("2-1-3"), working) << "the converter's set is not touched";
    EXPECT_EQ(form_->windowTitle(), Title("gep 7.par", true));
    // The edit is tracked per line of the file model and painted green.
    EXPECT_TRUE(form_->Edits().Edited(LineOf(form_->FileModel(), "2-1-3")));
    EXPECT_EQ(Mark(RowOf("2-1-3")), QColor(0, 255, 0)) << "an edited line's own mark";
    EXPECT_EQ(Mark(RowOf("2-1-1")), QColor(Qt::white));

    // A refused value changes nothing and is no step.
    messages_.ScriptAnswer(btn::Ok);
    Modify("2-1-3", "600,1");
    EXPECT_EQ(InFile("2-1-3"), "12,3");

    form_->Grid()->setFocus();
    // A single Ctrl+Z goes back to the opened value, so the refused modify added no undo step.
    QTest::keyClick(form_->Grid(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(InFile("2-1-3"), before);
    EXPECT_EQ(Mark(RowOf("2-1-3")), QColor(Qt::white));
    form_->Grid()->setFocus();
    // With every edit undone the title loses its asterisk.
    EXPECT_EQ(form_->windowTitle(), Title("gep 7.par", false));
    QTest::keyClick(form_->Grid(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(InFile("2-1-3"), "12,3");

    // Saving writes the edited value and clears the unsaved mark; a fresh read of the file sees
    // 12,3.
    ASSERT_TRUE(form_->Bt_SaveClick());
    EXPECT_EQ(form_->windowTitle(), Title("gep 7.par", false));
    TFrequencyConverter saved;
    ASSERT_TRUE(ReadParamFile(path_, saved, messages_));
    EXPECT_EQ(Trimmed(saved.ValueText(LineOf(saved, "2-1-3"), TValueSlot::Value, true)), "12,3");

    // Undone after the save: unsaved again, and saved it is the opened file byte for byte.
    form_->Undo();
    EXPECT_EQ(form_->windowTitle(), Title("gep 7.par", true));
    ASSERT_TRUE(form_->Bt_SaveClick());
    // The undone edit, saved again, gives the opened bytes exactly.
    EXPECT_EQ(Bytes(path_), opened);
}

// The file's own copy on disk, chosen from the list or straight away when there is
// nothing else, stands against its unsaved edits; a file that cannot be read says
// why and shows no list.
TEST_F(ParamOpenEdits, CompareWithAFileFromDiskShowsTheUnsavedEdits) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // The edit stays unsaved while comparing.
    Modify("2-1-3", "12,3");
    std::vector<QString> offered;
    form_->SetCompareChooser([&](const std::vector<QString>& choices) {
        offered = choices;
        // The chooser takes the last entry, the file from disk.
        return static_cast<int>(choices.size()) - 1;
    });
    // The file asker first returns this window's own path.
    std::string asked = path_;
    form_->SetCompareFileAsker([&] { return asked; });
    std::vector<std::string> rows;
    QString header;
    form_->SetCompareShower([&](TForm_ParamCompare& dialog) {
        rows.clear();
        for (int i = 0; i < dialog.List()->topLevelItemCount(); ++i)
            rows.push_back(dialog.List()->topLevelItem(i)->text(TForm_ParamCompare::ColNumber).toStdString());
        header = dialog.List()->headerItem()->text(TForm_ParamCompare::ColB);
        EXPECT_TRUE(dialog.LoadButton()->isHidden()) << "nothing loads into a file on disk";
    });
    form_->Button("Bt_Compare")->click();
    // With no other window open, only the converter and a file from disk are offered.
    EXPECT_EQ(offered.size(), 2u) << "the converter and a file from disk";
    // Against its own saved copy only the unsaved edit at 2-1-3 differs.
    EXPECT_EQ(rows, std::vector<std::string>{"2-1-3"});
    // The window's own file is headed with its name and an on-disk note.
    EXPECT_EQ(header, QString::fromUtf8("gep 7.par (lemezen)"));

    // Another file on disk goes by its own name.
    const std::string otherPath = (dir_ / "masik.par").string();
    // masik.par holds the changed 8-1-1 and, from source_, the unedited 2-1-3, so both rows
    // differ.
    Differ("8-1-1");
    ASSERT_TRUE(WriteParamFile(otherPath, source_, messages_));
    asked = otherPath;
    form_->Button("Bt_Compare")->click();
    EXPECT_EQ(rows, (std::vector<std::string>{"2-1-3", "8-1-1"}));
    EXPECT_EQ(header, QString::fromUtf8("masik.par"));

    // Cancelled, or unreadable: no list.
    rows = {"none shown"};
    // An empty path from the asker means cancelled: no list and no message.
    asked.clear();
    form_->Button("Bt_Compare")->click();
    EXPECT_EQ(rows, std::vector<std::string>{"none shown"});
    // A missing file is refused with one message, answered by the scripted Ok.
    asked = (dir_ / "nincs.par").string();
    messages_.Clear();
    messages_.ScriptAnswer(btn::Ok);
    form_->Button("Bt_Compare")->click();
    EXPECT_EQ(rows, std::vector<std::string>{"none shown"});
    EXPECT_EQ(messages_.Shown().size(), 1u) << "the reader says why";

    // Without a converter or another open file the file is asked for at once.
    TFrequencyConverter none;
    // A window over an empty converter and without an MDI area, so neither a converter's set nor
    // another window can be offered.
    auto* alone = new TForm_ParamOpen(none, messages_, *select_, *params_);
    ASSERT_TRUE(alone->Create(otherPath));
    // With only the disk choice left, the list must not be shown at all.
    alone->SetCompareChooser([](const std::vector<QString>&) {
        ADD_FAILURE() << "one choice needs no list";
        return -1;
    });
    asked = path_;
    alone->SetCompareShower([&](TForm_ParamCompare& dialog) {
        rows.clear();
        for (int i = 0; i < dialog.List()->topLevelItemCount(); ++i)
            rows.push_back(dialog.List()->topLevelItem(i)->text(TForm_ParamCompare::ColNumber).toStdString());
    });
    alone->SetCompareFileAsker([&] { return asked; });
    alone->Button("Bt_Compare")->click();
    // This window holds masik.par and compares with gep 7.par, so only 8-1-1 differs.
    EXPECT_EQ(rows, std::vector<std::string>{"8-1-1"});
    // This window has no parent, so the test deletes it.
    delete alone;
}

// A prepared set's menu references carry an orange mark until they are edited.
TEST_F(ParamOpenEdits, APreparedSetsMenuReferencesAreMarkedForReview) {
    TFrequencyConverter prepared;
    // The prepared set must build without error text.
    ASSERT_EQ(SamplePreparedSet(prepared), "");
    form_ = new TForm_ParamOpen(connected_, messages_, *select_, *params_, area_);
    // The window takes the prepared model by move and shows it under the given name instead of a
    // file path.
    form_->CreatePrepared(std::move(prepared), "Névtelen");
    form_->move(0, 0);
    form_->show();
    TFrequencyConverter& file = form_->FileModel();
    // The branch holding 11-22-1 is opened so its rows exist in the grid.
    ASSERT_TRUE(form_->Core().RevealLine(LineOf(file, "11-22-1")));
    const QColor orange(255, 128, 0);
    // Both menu references of the prepared set are orange, an ordinary parameter white.
    EXPECT_EQ(Mark(RowOf("11-22-1")), orange);
    EXPECT_EQ(Mark(RowOf("11-22-2")), orange);
    EXPECT_EQ(Mark(RowOf("2-1-3")), QColor(Qt::white));
    // The reference is picked menu level by menu level.
    form_->SetModifyRunner([](TForm_ParamModify& dialog) {
        dialog.show();
        // Menu levels 1, 2 and 3 are set to 2, 1 and 3, which picks the reference 2-1-3.
        for (const auto& [level, text] : {std::pair{1, "2"}, std::pair{2, "1"}, std::pair{3, "3"}})
            dialog.ComboMenu(level)->setCurrentIndex(dialog.ComboMenu(level)->findText(text));
        dialog.ButtonOK()->click();
        return dialog.result();
    });
    form_->Grid()->SetCurrentRow(RowOf("11-22-1"));
    form_->Bt_ModifyClick();
    EXPECT_EQ(InFile("11-22-1"), "2-1-3");
    // Only the edited reference loses its orange mark.
    EXPECT_EQ(Mark(RowOf("11-22-1")), QColor(0, 255, 0)) << "edited, no more to review";
    EXPECT_EQ(Mark(RowOf("11-22-2")), orange);
}

TEST_F(ParamOpenEdits, DefaultsThroughTheSelectionDialogAsOneStep) {
    // Two lines are off their current values before the file is opened.
    Differ("2-1-1");
    Differ("2-1-3");
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::string differing = InFile("2-1-3");
    // The whole set to its defaults.
    form_->SetSelectionAsker([](TForm_ParamSelect&) { return 15; });
    form_->Grid()->SetCurrentRow(RowOf("2-1-3"));
    // With that choice both changed lines, not only the current one, return to their defaults.
    form_->Bt_SetDefaultClick();
    TFrequencyConverter& file = form_->FileModel();
    for (const char* number : {"2-1-1", "2-1-3"})
        EXPECT_TRUE(file.EqualsDefault(LineOf(file, number), true)) << number;
    EXPECT_TRUE(form_->Edits().Unsaved());
    // One undo restores both values and the opened state, so the defaults were one step.
    form_->Undo();
    EXPECT_EQ(InFile("2-1-3"), differing);
    EXPECT_FALSE(form_->Edits().Unsaved());
}

TEST_F(ParamOpenEdits, SaveAsTakesTheNewNameAndRefusesAnOpenOne) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::string opened = Bytes(path_);
    Modify("2-1-3", "12,3");
    const std::string other = (dir_ / "masik.par").string();
    // The spy records each PathChanged signal.
    QSignalSpy renamed(form_, &TForm_ParamOpen::PathChanged);

    // The chosen name counts as open in another window, so Save As must refuse it.
    form_->SetPathTaken([&](const std::string& path) { return path == other; });
    form_->SetSaveAsker([&](const std::string&) { return other; });
    messages_.ScriptAnswer(btn::Ok);
    // Refused: nothing is written under the other name, and the message names the file as open
    // elsewhere.
    EXPECT_FALSE(form_->Bt_SaveAsClick());
    EXPECT_FALSE(std::filesystem::exists(other));
    ASSERT_FALSE(messages_.Shown().empty());
    EXPECT_EQ(messages_.Shown().back().lines, std::vector<std::string>{filetext::OpenElsewhere});

    form_->SetPathTaken([](const std::string&) { return false; });
    // An empty name from the asker means cancelled.
    form_->SetSaveAsker([](const std::string&) { return std::string(); }); // cancelled
    EXPECT_FALSE(form_->Bt_SaveAsClick());
    form_->SetSaveAsker([&](const std::string&) { return other; });
    // A free name is saved, and the window takes it as its path and title without the unsaved
    // mark.
    ASSERT_TRUE(form_->Bt_SaveAsClick());
    EXPECT_EQ(form_->Hint(), other);
    EXPECT_EQ(form_->windowTitle(), Title("masik.par", false));
    ASSERT_EQ(renamed.count(), 1);
    // The signal's second argument is the new path.
    EXPECT_EQ(renamed[0][1].toString().toStdString(), other);
    EXPECT_EQ(Bytes(path_), opened) << "the file it came from stays as it was";
}

TEST_F(ParamOpenEdits, ClosingWithUnsavedEditsAsks) {
    struct TCase {
        int answer;
        bool closes;
        bool saved;
    };
    // Cancel keeps the window and the edits; No closes without saving; Yes saves, then closes.
    const TCase cases[] = {{btn::Cancel, false, false}, {btn::No, true, false}, {btn::Yes, true, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.answer);
        // Each case opens a fresh window over the same path, written again from source_.
        ASSERT_NO_FATAL_FAILURE(Open());
        const std::string opened = Bytes(path_);
        Modify("2-1-3", "12,3");
        messages_.ScriptAnswer(c.answer);
        const std::size_t shown = messages_.Shown().size();
        // A guarded pointer shows whether the closed window was deleted.
        QPointer<TForm_ParamOpen> form = form_;
        form_->close();
        // Closing with unsaved edits asks once, with the two lines naming the edits and asking to
        // save them.
        ASSERT_EQ(messages_.Shown().size(), shown + 1);
        EXPECT_EQ(messages_.Shown().back().lines,
                  (std::vector<std::string>{filetext::UnsavedEdits, filetext::SaveThem}));
        // Deferred deletes run here, so a window that accepted the close is gone before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(form.isNull(), c.closes);
        // The file on disk changed only when the answer was Yes.
        EXPECT_EQ(Bytes(path_) != opened, c.saved);
        if (form) {
            EXPECT_TRUE(form->Edits().Unsaved());
            // Undoing the edit leaves nothing unsaved.
            form->Undo();
            form->close(); // nothing unsaved now: no question
            EXPECT_EQ(messages_.Shown().size(), shown + 1);
        }
        // Any window closed just now is deleted before the next case opens another.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ParamOpenWindow, AFileThatCannotBeReadMakesNoWindowAndSaysWhy) {
    // Text that is not a parameter file.
    test::TTempFolder::Write(path_, "not a parameter file");
    auto* form = new TForm_ParamOpen(connected_, messages_, *select_, *params_, area_);
    // Create refuses the file and shows one message with the not-a-parameter-file line.
    EXPECT_FALSE(form->Create(path_));
    ASSERT_EQ(messages_.Shown().size(), 1u);
    EXPECT_EQ(messages_.Shown()[0].caption, "Hiba!");
    EXPECT_EQ(messages_.Shown()[0].lines, std::vector<std::string>{parmsg::NotParamFile});
    // The refused window is never shown and is deleted here.
    delete form;
}

} // namespace
} // namespace tvx
