// The row map, the button guards, reset to default, the macro filter and the
// marks of the parameters window, on the tree of the simulator's sample converter.
#include "params/ParamGrid.h"
#include "params/ParamSelection.h"
#include "protocol/ValueConversions.h"
#include "tests/support/SampleModel.h"

#include "tests/support/DecimalSeparatorScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tvx {
namespace {

using testing::LineOf;
using testing::Trimmed;

// Each test starts from a grid built over the sample model with every branch expanded. The helpers
// read rows back as menu numbers, so expectations name lines instead of row indexes.
class ParamGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The window exists before the first readout, as in the program.
        grid_ = std::make_unique<TParamGrid>(model_);
        const std::string error = testing::BuildSampleModel(model_);
        ASSERT_EQ(error, "");
        grid_->BuildRows(0);
    }

    // The rows as their trimmed menu numbers; a log link row reads "link 12" / "link 13".
    std::vector<std::string> RowNumbers() const {
        std::vector<std::string> out;
        for (std::size_t r = 0; r < grid_->RowCount(); ++r) {
            const TParamGridRow& row = grid_->Row(r);
            // Menu rows are named by the trimmed text of column 1, which carries a leading space
            // (" 2-1-3"). Link rows have no number there and are named by their main menu.
            out.push_back(row.IsMenuRow ? Trimmed(grid_->Cells(r).Text[1])
                                        : "link " + std::to_string(grid_->MainMenu(r)));
        }
        return out;
    }
    // A number with no row records a failure but returns row 0, so the test goes on with the first
    // row.
    std::size_t RowOf(const std::string& number) const {
        const auto numbers = RowNumbers();
        for (std::size_t r = 0; r < numbers.size(); ++r)
            if (numbers[r] == number) return r;
        ADD_FAILURE() << "no row " << number;
        return 0;
    }
    bool Listed(const std::string& number) const {
        const auto numbers = RowNumbers();
        return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
    }
    // Line and Param return the menu entry and the parameter behind a menu number by reference, so
    // tests change the model in place.
    TMenuEntry& Line(const std::string& number) { return model_.MenuTable[LineOf(model_, number)]; }
    TParamEntry& Param(const std::string& number) {
        return model_.ParamTable[model_.ParamIndexOf(LineOf(model_, number), true)];
    }

    // Declared before model_ and grid_, the comma scope is built before them and destroyed after
    // them, so every value text in these tests, such as "35,0", uses a comma.
    testsupport::TDecimalSeparatorScope comma_{","};
    TFrequencyConverter model_;
    std::unique_ptr<TParamGrid> grid_;
};

// Before any readout the model has one blank line and the grid one row for it: a non-menu row with
// index and code 0 that paints nothing and enables no button. Building rows from that model, whose
// MenuCount is 0, leaves no rows at all.
TEST(ParamGridBeforeReadout, OneEmptyRowNothingPaintedEveryButtonDisabled) {
    TFrequencyConverter model;
    TParamGrid grid(model);
    ASSERT_EQ(grid.RowCount(), 1u);
    EXPECT_EQ(grid.Row(0), (TParamGridRow{0, 0, false}));
    ASSERT_EQ(model.MenuTable.size(), 1u);
    EXPECT_EQ(model.MenuTable[0].Flags, 0);
    EXPECT_EQ(model.MenuTable[0].Access, 0);
    for (int c = 0; c < kColumnCount; ++c) EXPECT_FALSE(grid.CellLook(0, c, 0).Paint) << c;
    EXPECT_EQ(grid.Guards(0), TButtonGuards{});
    grid.BuildRows(0);
    EXPECT_EQ(grid.RowCount(), 0u) << "MenuCount 0 gives no rows";
    EXPECT_EQ(grid.Guards(0), TButtonGuards{});
}

// With everything expanded, each menu line up to the event log menu 12 is one row, in table order.
// After it come its link row, menu 13 and 13's link row, hence MenuCount + 2 rows. A link row has
// menu index 0 and its main menu in the code's top four bits (12 << 12 = 0xC000, 13 << 12 =
// 0xD000), and all its cell texts are empty.
TEST_F(ParamGridTest, FullTreeListsEveryLineAndOneLinkRowAfterEachLogMenu) {
    const auto numbers = RowNumbers();
    ASSERT_EQ(numbers.size(), model_.MenuCount + 2);
    const std::size_t event = RowOf("12");
    for (std::size_t m = 0; m <= event; ++m) EXPECT_EQ(grid_->Row(m), (TParamGridRow{static_cast<std::uint16_t>(m), model_.MenuTable[m].Code, true}));
    ASSERT_EQ(numbers.size(), event + 4);
    EXPECT_EQ(numbers[event + 1], "link 12");
    EXPECT_EQ(numbers[event + 2], "13");
    EXPECT_EQ(numbers[event + 3], "link 13");
    EXPECT_EQ(grid_->Row(event + 1), (TParamGridRow{0, 0xC000, false}));
    EXPECT_EQ(grid_->Row(event + 3), (TParamGridRow{0, 0xD000, false}));
    // Link rows and main menu rows are tall; parameter rows are not.
    EXPECT_TRUE(grid_->Cells(event + 1).Tall);
    EXPECT_TRUE(grid_->Cells(RowOf("2")).Tall);
    EXPECT_FALSE(grid_->Cells(RowOf("2-1-3")).Tall);
    for (const auto& text : grid_->Cells(event + 1).Text) EXPECT_EQ(text, "");
}

// Column 0 holds "*" when the value differs from its default. Column 1 holds the number with a
// leading space, then come the name, the value (compared after trimming) and the unit.
TEST_F(ParamGridTest, CellTextsOfAParameterRow) {
    const std::size_t r = RowOf("2-1-3");
    const auto& cells = grid_->Cells(r);
    EXPECT_TRUE(cells.Readable);
    EXPECT_EQ(cells.Text[1], " 2-1-3");
    EXPECT_EQ(cells.Text[2], "Alapjel");
    EXPECT_EQ(Trimmed(cells.Text[3]), "35,0") << "the sample sets 35,0 against a default of 25,0";
    EXPECT_EQ(cells.Text[4], "Hz");
    EXPECT_EQ(cells.Text[0], "*");
    EXPECT_EQ(grid_->Cells(RowOf("2-1-1")).Text[0], "") << "at its default";
}

// Collapsing 5-1-1 removes its three lines and collapsing 5 removes its whole branch. Expanding 5
// again restores the branch but leaves 5-1-1 collapsed, so three rows stay hidden: MenuCount + 2 -
// 3.
TEST_F(ParamGridTest, CollapsedHeadingHidesItsBranchAndCollapsedSubHeadingsStayClosed) {
    const std::size_t inputs = RowOf("5-1-1");
    ASSERT_TRUE(grid_->ToggleExpanded(inputs));
    EXPECT_FALSE(Listed("5-1-1-1"));
    EXPECT_EQ(RowNumbers()[inputs + 1], "5-1-2");

    const std::size_t five = RowOf("5");
    ASSERT_TRUE(grid_->ToggleExpanded(five));
    EXPECT_EQ(RowNumbers()[five + 1], "6") << "nothing of menu 5 is listed";
    EXPECT_FALSE(Listed("5-1"));

    ASSERT_TRUE(grid_->ToggleExpanded(five));
    EXPECT_TRUE(Listed("5-1-1"));
    EXPECT_FALSE(Listed("5-1-1-1")) << "its own collapse is kept";
    EXPECT_TRUE(Listed("5-1-2-1"));
    EXPECT_EQ(grid_->RowCount(), model_.MenuCount + 2 - 3);
}

// ToggleExpanded returns false and changes nothing for a parameter row or a link row.
TEST_F(ParamGridTest, OnlyHeadingsToggle) {
    const std::size_t param = RowOf("2-1-3");
    const auto before = RowNumbers();
    EXPECT_FALSE(grid_->ToggleExpanded(param));
    EXPECT_FALSE(grid_->ToggleExpanded(RowOf("12") + 1)) << "a link row";
    EXPECT_EQ(RowNumbers(), before);
}

// A log's link row follows its menu only while that menu is expanded. Collapsing 12 hides link 12
// but not 13 and link 13; collapsing 13 drops link 13; expanding 12 again brings link 12 back.
TEST_F(ParamGridTest, LogLinkRowOnlyWhileItsMenuIsExpanded) {
    const std::size_t event = RowOf("12");
    ASSERT_TRUE(grid_->ToggleExpanded(event));
    auto numbers = RowNumbers();
    ASSERT_EQ(numbers.size(), event + 3);
    EXPECT_EQ(numbers[event + 1], "13");
    EXPECT_EQ(numbers[event + 2], "link 13");
    ASSERT_TRUE(grid_->ToggleExpanded(event + 1));
    numbers = RowNumbers();
    EXPECT_EQ(numbers.size(), event + 2) << "no link row under a collapsed menu";
    ASSERT_TRUE(grid_->ToggleExpanded(event));
    EXPECT_EQ(RowNumbers()[event + 1], "link 12");
}

// Building rows with a link row as the argument still lists every line once, starting from "1".
TEST_F(ParamGridTest, RebuildFromALinkRowStartsOver) {
    const std::size_t link = RowOf("12") + 1;
    grid_->BuildRows(link);
    EXPECT_EQ(grid_->RowCount(), model_.MenuCount + 2) << "no line listed twice";
    EXPECT_EQ(RowNumbers().front(), "1");
}

// Macro 7 lists its parameters together with the headings above them, and nothing else. Collapsing
// a heading within that list hides only its branch. The collapse survives a switch to macro 0,
// which lists the rest of the tree: three rows fewer than the full tree.
TEST_F(ParamGridTest, UserMacroShowsItsParametersWithTheirHeadings) {
    grid_->ApplyMacro(7);
    const std::vector<std::string> expected{
        "1",     "1-1",   "1-1-1", "1-1-2", "1-1-3", "1-1-4", "1-1-5", "1-1-6", "1-1-7",
        "1-1-8", "2",     "2-1",   "2-1-1", "2-1-2", "2-1-3", "2-2",   "2-2-1", "2-2-2",
        "4",     "4-1",   "4-1-1", "4-1-2", "4-1-3", "4-1-4", "4-1-5"};
    EXPECT_EQ(RowNumbers(), expected);

    grid_->ToggleExpanded(RowOf("2-1"));
    EXPECT_FALSE(Listed("2-1-1"));
    EXPECT_TRUE(Listed("2-2-1"));

    grid_->ApplyMacro(0);
    EXPECT_EQ(grid_->RowCount(), model_.MenuCount + 2 - 3) << "everything but the collapsed 2-1";
}

// A heading that a macro leaves out hides everything below it, even lines the macro includes, so
// 2-1-2 disappears with the unlisted 2-1.
TEST_F(ParamGridTest, HiddenHeadingTakesItsBranchWithIt) {
    // Built-in macro 2 marks heading 2 but none of its sub-headings.
    grid_->ApplyMacro(2);
    const auto numbers = RowNumbers();
    EXPECT_TRUE(Listed("2"));
    EXPECT_FALSE(Listed("2-1-2")) << "below the hidden heading 2-1, though in macro 2";
    // rfind at position 0 tests whether the number begins with "4-1-", so no line of that branch
    // may be listed.
    for (const auto& n : numbers) EXPECT_NE(n.rfind("4-1-", 0), 0u) << n;
}

TEST_F(ParamGridTest, ButtonGuardsByRow) {
    const std::size_t event = RowOf("12");
    const struct {
        std::size_t row;
        const char* what;
        TButtonGuards expected;
    } cases[] = {
        {RowOf("1"), "first line: menu index 0", {false, false, false, false}},
        {RowOf("2"), "main menu heading", {false, true, true, true}},
        {RowOf("2-1"), "heading", {false, true, true, true}},
        {RowOf("2-1-3"), "parameter", {true, true, true, true}},
        {RowOf("11-18-1"), "not transferable", {false, false, false, false}},
        {RowOf("11-20-1"), "transferable, not resettable", {true, true, true, true}},
        {event, "event log menu", {false, false, true, false}},
        {event + 1, "event log link", {false, false, true, false}},
        {event + 3, "error log link", {false, false, true, false}},
        {grid_->RowCount(), "past the end", {false, false, false, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(grid_->Guards(c.row), c.expected) << c.what;
}

TEST_F(ParamGridTest, UnreadableLineIsShownAsSuchAndBlocksCommands) {
    // TextIndex 0xFFFF on 2-1-2 makes that line unreadable. On 2-1-3, the low ten bits of
    // ParamWord are set to all ones with the top six kept, which makes that line unreadable too.
    Line("2-1-2").TextIndex = 0xFFFF;
    Line("2-1-3").ParamWord = static_cast<std::uint16_t>((Line("2-1-3").ParamWord & 0xFC00) | 0x3FF);
    // The rows are rebuilt so the cells pick up the changed lines.
    grid_->BuildRows(0);
    ASSERT_EQ(grid_->RowCount(), model_.MenuCount + 2) << "the tree keeps its shape";
    for (const char* number : {"2-1-2", "2-1-3"}) {
        const std::size_t r = RowOf(number);
        SCOPED_TRACE(number);
        EXPECT_FALSE(grid_->Cells(r).Readable);
        EXPECT_EQ(grid_->Cells(r).Text[2], kUnreadableText);
        // An unreadable line keeps its row and is still painted, but it shows kUnreadableText and
        // enables no button.
        EXPECT_EQ(grid_->Guards(r), TButtonGuards{});
        EXPECT_TRUE(grid_->CellLook(r, 2, 0).Paint);
    }
    EXPECT_TRUE(grid_->Cells(RowOf("2-1-1")).Readable);
    EXPECT_EQ(grid_->Cells(RowOf("2-1-1")).Text[2], "Max. frekvencia");
    // Resetting the whole set skips the bad line and does the rest.
    Param("2-1-1").Value = 123;
    // A reset from heading 2 with code 16 counts 1 in Unreadable and still brings 2-1-1 back to
    // its default.
    const TLinesDone done = grid_->SetDefault(RowOf("2"), 16, false);
    EXPECT_EQ(done.Unreadable, 1u);
    EXPECT_EQ(Param("2-1-1").Value, Param("2-1-1").DefaultValue);
}

TEST_F(ParamGridTest, HeadingResetTouchesOnlyResettableLinesBelowIt) {
    // 11-18 is not resettable by the access rules; 11-22-4 is.
    Param("11-18-1").Value = 1000;
    Param("11-22-4").Value = 10;
    Param("2-1-3").Value = 400; // outside the heading
    const std::uint16_t outside = Param("2-1-3").Value;
    ASSERT_FALSE(Line("11-18-1").HasAccess(TAccessFlag::Resettable));

    // SetDefault from heading 11 resets only the lines below it that the access rules mark
    // resettable. A reset line gets the Modified flag and loses its star, since it now equals its
    // default. 11-18-1 keeps its value and its star and gets no flag. SetDefault rebuilds the rows
    // itself.
    const TLinesDone done = grid_->SetDefault(RowOf("11"), sel::SelectedAll, false);
    EXPECT_GT(done.Changed, 0u);
    EXPECT_EQ(Param("11-18-1").Value, 1000);
    EXPECT_FALSE(Line("11-18-1").Has(TMenuFlag::Modified));
    EXPECT_EQ(Param("11-22-4").Value, Param("11-22-4").DefaultValue);
    EXPECT_TRUE(Line("11-22-4").Has(TMenuFlag::Modified));
    EXPECT_EQ(Param("2-1-3").Value, outside);
    EXPECT_EQ(grid_->Cells(RowOf("11-22-4")).Text[0], "") << "rows rebuilt";
    EXPECT_EQ(grid_->Cells(RowOf("11-18-1")).Text[0], "*");
}

TEST_F(ParamGridTest, SubHeadingResetStopsAtTheEndOfItsBranch) {
    Param("2-1-3").Value = 400;
    Param("2-2-1").Value = 400;
    // Resetting 2-1 stops where its branch ends, so 2-2-1, under the next sub-heading, keeps its
    // value.
    grid_->SetDefault(RowOf("2-1"), sel::SelectedAll, false);
    EXPECT_EQ(Param("2-1-3").Value, Param("2-1-3").DefaultValue);
    EXPECT_EQ(Param("2-2-1").Value, 400);
}

TEST_F(ParamGridTest, ResetCodes) {
    const struct {
        int code;
        bool single;
        bool resetsSelected;
        bool resetsElsewhere;
    } cases[] = {
        {sel::SelectedChanged, true, true, false}, {sel::SelectedAll, true, true, false},
        {sel::FullChanged, true, true, true},      {sel::FullAll, false, true, true},
        {sel::MacroChanged, true, false, false},   {sel::MacroAll, true, false, false},
        {sel::Cancelled, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Each round restores both values, clears 2-1-3's Modified flag and rebuilds the rows, so
        // no round sees what the round before changed.
        Param("2-1-3").Value = 400;
        Param("8-1-1").Value = 400;
        Line("2-1-3").Flags &= static_cast<std::uint8_t>(~TMenuFlag::Modified);
        grid_->BuildRows(0);
        const std::size_t r = RowOf("2-1-3");
        // FullAll is the only code tried with single set to false.
        grid_->SetDefault(r, c.code, c.single);
        EXPECT_EQ(Param("2-1-3").Value == Param("2-1-3").DefaultValue, c.resetsSelected);
        EXPECT_EQ(Line("2-1-3").Has(TMenuFlag::Modified), c.resetsSelected);
        EXPECT_EQ(Param("8-1-1").Value == Param("8-1-1").DefaultValue, c.resetsElsewhere);
        EXPECT_EQ(grid_->Cells(RowOf("2-1-3")).Text[0], c.resetsSelected ? "" : "*");
        EXPECT_EQ(Trimmed(grid_->Cells(RowOf("2-1-3")).Text[3]), c.resetsSelected ? "25,0" : "40,0");
    }
}

TEST_F(ParamGridTest, SingleTextParameterReset) {
    // A text parameter set away from its default gets a star. A single reset brings back "ZYM-01",
    // drops the star and marks the line Modified.
    model_.SetTextVariable(model_.ParamIndexOf(LineOf(model_, "6-2-1"), true), "MASIK");
    grid_->BuildRows(0);
    const std::size_t r = RowOf("6-2-1");
    EXPECT_EQ(grid_->Cells(r).Text[0], "*");
    grid_->SetDefault(r, sel::SelectedAll, true);
    EXPECT_EQ(Trimmed(grid_->Cells(r).Text[3]), "ZYM-01");
    EXPECT_EQ(grid_->Cells(r).Text[0], "");
    EXPECT_TRUE(Line("6-2-1").Has(TMenuFlag::Modified));
}

// ---- how cells look ----

struct LookCase {
    const char* number;  // menu number of the row; "link 12" for the event log link
    int column;
    bool selected;
    // Menu flags ORed into the row's line for this case only.
    std::uint8_t addFlags;
    std::uint32_t background;
    std::uint32_t textColour;
    TExpandBox box;
    bool cross;
    bool star;
    bool upperFill;
    // The upper fill colour, checked only when upperFill is set.
    std::uint32_t upper;
};

// CellLook takes the row, the column and the selected row; passing r or r + 1 paints the row as
// selected or not. Only column 0 shows the flag colours: Modified gives green, ChangedInConverter
// magenta, and both a magenta cell with a green upper fill. A selected row uses white text and the
// other shades given. A non-transferable line has grey text and a cross, and a value off its
// default has a star.
TEST_F(ParamGridTest, CellLooks) {
    using namespace colours;
    const std::uint8_t mod = TMenuFlag::Modified;
    const std::uint8_t chg = TMenuFlag::ChangedInConverter;
    const LookCase cases[] = {
        {"1", 0, false, 0, Silver, Black, TExpandBox::Minus, false, false, false, 0},
        {"1", 2, true, 0, Grey, White, TExpandBox::None, false, false, false, 0},
        {"2-1", 0, false, 0, LightGrey, Black, TExpandBox::Minus, false, false, false, 0},
        {"2-1", 2, false, 0, LightGrey, Black, TExpandBox::None, false, false, false, 0},
        {"2-1-1", 0, false, 0, White, Black, TExpandBox::None, false, false, false, 0},
        {"2-1-3", 0, false, 0, White, Black, TExpandBox::None, false, true, false, 0},
        {"2-1-3", 0, true, 0, Grey, White, TExpandBox::None, false, true, false, 0},
        {"2-1-3", 3, true, 0, Grey, White, TExpandBox::None, false, false, false, 0},
        {"2-1-1", 0, false, mod, Green, Black, TExpandBox::None, false, false, false, 0},
        {"2-1-1", 0, false, chg, Magenta, Black, TExpandBox::None, false, false, false, 0},
        {"2-1-1", 0, false, mod | chg, Magenta, Black, TExpandBox::None, false, false, true, Green},
        {"2-1-1", 0, true, mod | chg, 0x800080, White, TExpandBox::None, false, false, true, 0x008000},
        {"2-1-1", 0, true, mod, 0x008000, White, TExpandBox::None, false, false, false, 0},
        {"2-1-1", 2, false, mod | chg, White, Black, TExpandBox::None, false, false, false, 0},
        {"11-18-1", 0, false, 0, White, Grey, TExpandBox::None, true, false, false, 0},
        {"11-18-1", 2, false, 0, White, Grey, TExpandBox::None, false, false, false, 0},
        {"link 12", 2, false, 0, White, Black, TExpandBox::None, false, false, false, 0},
        {"link 12", 0, true, 0, Grey, White, TExpandBox::None, false, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.number) + " column " + std::to_string(c.column) +
                     (c.selected ? " selected" : "") + " flags " + std::to_string(c.addFlags));
        const bool link = std::string(c.number) == "link 12";
        const std::size_t r = link ? RowOf("12") + 1 : RowOf(c.number);
        const std::size_t m = grid_->Row(r).MenuIndex;
        // The flags are added just for the CellLook call and put back at once, so each case starts
        // from the sample's own flags; link rows are left untouched.
        const std::uint8_t saved = model_.MenuTable[m].Flags;
        if (!link) model_.MenuTable[m].Flags |= c.addFlags;
        const TCellLook look = grid_->CellLook(r, c.column, c.selected ? r : r + 1);
        if (!link) model_.MenuTable[m].Flags = saved;
        EXPECT_TRUE(look.Paint);
        EXPECT_EQ(look.LinkRow, link);
        EXPECT_EQ(look.Background, c.background);
        EXPECT_EQ(look.TextColour, c.textColour);
        EXPECT_EQ(look.Box, c.box);
        EXPECT_EQ(look.Cross, c.cross);
        EXPECT_EQ(look.Star, c.star);
        EXPECT_EQ(look.HasUpperFill, c.upperFill);
        if (c.upperFill) {
            EXPECT_EQ(look.UpperFill, c.upper);
        }
        if (c.cross || c.star) {
            // A mark is white on a selected row and grey otherwise.
            EXPECT_EQ(look.MarkColour, c.selected ? White : Grey);
        }
        if (link) {
            EXPECT_EQ(look.Text, kEventLogLinkText);
        }
    }
}

// A main menu row draws its name as a band: column 2 joins its right neighbour but not its left.
// Collapsing the row turns its expand box into a plus.
TEST_F(ParamGridTest, MainMenuCellsAreBands) {
    const TCellLook look = grid_->CellLook(RowOf("3"), 2, 0);
    EXPECT_EQ(look.Text, "Motor adatok");
    EXPECT_TRUE(look.MainMenu);
    EXPECT_TRUE(look.JoinRight);
    EXPECT_FALSE(look.JoinLeft);
    const std::size_t r = RowOf("3");
    grid_->ToggleExpanded(r);
    EXPECT_EQ(grid_->CellLook(r, 0, 0).Box, TExpandBox::Plus);
}

TEST_F(ParamGridTest, SeparatorAboveALineShallowerThanTheOneAbove) {
    // Make 1-1-2 a shallower line than 1-1-1 above it.
    TMenuEntry& line = Line("1-1-2");
    // Depth is a bit field within Flags; the line keeps its other flags and gets depth 1,
    // shallower than 1-1-1 above it.
    line.Flags = static_cast<std::uint8_t>((line.Flags & ~TMenuFlag::Depth) | (1 << TMenuFlag::DepthShift));
    const std::size_t r = RowOf("1-1-2");
    EXPECT_TRUE(grid_->CellLook(r, 1, 0).SeparatorAbove);
    EXPECT_FALSE(grid_->CellLook(r + 1, 1, 0).SeparatorAbove) << "deeper than the line above";
    EXPECT_FALSE(grid_->CellLook(RowOf("1-2"), 1, 0).SeparatorAbove) << "headings have none";
}

// CellLook paints the text computed when the rows were built, so a value read into the model shows
// only after LineValueChanged. That call recomputes the line's row and returns it, and 421 tenths
// then shows as "42,1". A line under a collapsed heading has no row, so the returned list is
// empty.
TEST_F(ParamGridTest, AValueReadIntoTheModelShowsOnItsRowWhenTheGridHearsOfIt) {
    const std::size_t r = RowOf("2-1-3");
    Param("2-1-3").Value = 421;
    EXPECT_EQ(Trimmed(grid_->CellLook(r, 3, 0).Text), "35,0") << "painting alone computes nothing";
    EXPECT_EQ(grid_->LineValueChanged(LineOf(model_, "2-1-3")), std::vector<std::size_t>{r});
    EXPECT_EQ(Trimmed(grid_->CellLook(r, 3, 0).Text), "42,1");
    // A line in a closed branch has no row to redraw.
    ASSERT_TRUE(grid_->ToggleExpanded(RowOf("2")));
    EXPECT_TRUE(grid_->LineValueChanged(LineOf(model_, "2-1-3")).empty());
}

} // namespace
} // namespace tvx
