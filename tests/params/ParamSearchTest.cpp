// Finding a parameter by a menu number or a piece of its text, on the tree of the
// simulator's sample converter: which lines a query matches, the order of the
// hits with the wrap to the top, closed branches opened for a hit, and what a
// search that finds nothing leaves behind.
#include "params/ParamSearch.h"
#include "tests/support/SampleModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tvx {
namespace {

using testing::LineOf;
using testing::Trimmed;

TEST(FoldText, DropsAccentsAndCase) {
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {
        {"Fék", "fek"},
        {"ÉRINTÉS", "erintes"},
        {"Hűtőborda hőm.", "hutoborda hom."},
        {"ŐŰÖÜőűöü ÁÉÍÓÚáéíóú", "ouououou aeiouaeiou"},
        {"Größe Æ Œuvre", "grosse ae oeuvre"},
        {"DC köri fesz. 2,5 °C", "dc kori fesz. 2,5 °c"}, // signs stay as they are
        {"a\xFF"
         "b",
         "a\xFF"
         "b"},            // no UTF-8: the byte is kept
        {"\xC5", "\xC5"}, // a sequence cut short
    };
    for (const auto& c : cases)
        EXPECT_EQ(FoldText(c.text), c.folded) << c.text;
}

class ParamSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid_ = std::make_unique<TParamGrid>(model_);
        ASSERT_EQ(testing::BuildSampleModel(model_), "");
        grid_->BuildRows(0);
    }
    // The trimmed menu numbers of every line the query matches.
    std::set<std::string> Matches(const char* typed) {
        std::set<std::string> numbers;
        const TSearchQuery query = ParseQuery(typed);
        for (std::size_t m = 0; m < model_.LineCount(); ++m)
            if (LineMatches(model_, m, query)) numbers.insert(Number(m));
        return numbers;
    }
    std::string Number(std::size_t m) const { return Trimmed(model_.MenuNumberText(m, true)); }
    std::string RowNumber(std::size_t r) const { return Trimmed(grid_->Cells(r).Text[1]); }
    std::size_t RowOf(const std::string& number) const {
        for (std::size_t r = 0; r < grid_->RowCount(); ++r)
            if (grid_->Row(r).IsMenuRow && RowNumber(r) == number) return r;
        ADD_FAILURE() << "no row " << number;
        return 0;
    }
    // The menu number a hit selected, or what became of the search.
    std::string Hit(const TSearchHit& hit) const {
        if (hit.Outcome == TSearchOutcome::Empty) return "(empty)";
        if (hit.Outcome == TSearchOutcome::NotFound) return "(none)";
        EXPECT_EQ(grid_->Row(hit.Row).MenuIndex, hit.Line);
        return RowNumber(hit.Row);
    }

    TFrequencyConverter model_;
    std::unique_ptr<TParamGrid> grid_;
};

TEST_F(ParamSearchTest, WhichLinesAQueryMatches) {
    const struct {
        const char* typed;
        std::set<std::string> numbers;
    } cases[] = {
        // A menu number matches itself and what lies below it, never a longer
        // number with the same digits.
        {"11-2", {"11-2", "11-2-1"}}, // not 11-20 ... 11-27
        {" 1-1 ",
         {"1-1", "1-1-1", "1-1-2", "1-1-3", "1-1-4", "1-1-5", "1-1-6", "1-1-7", "1-1-8"}}, // not 11-1
        {"2-1-", {"2-1-1", "2-1-2", "2-1-3"}},                                             // below 2-1 only
        {"4-1-1", {"4-1-1"}}, // not 4-1-10 ... 4-1-15
        {"13", {"13"}},
        {"99", {}},
        // A text matches anywhere in the line's text, accents and case ignored.
        {"hutoborda", {"1-1-8"}},
        {"HŰTŐ", {"1-1-8"}},
        {"SZURES", {"7-1-3", "7-2-3"}},
        {"áramk", {"8-1-1"}},
        {"rampak", {"2-2"}},
        {"nyomaték", {"1-1-6"}},
        {"2-",
         {"2-1", "2-1-1", "2-1-2", "2-1-3", "2-2", "2-2-1", "2-2-2", "2-2-3", "2-3", "2-3-1", "2-3-2",
          "2-3-3", "2-3-4"}},
        {"1. sor", {"11-22-1"}}, // digits among words: a text
        {"   ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Matches(c.typed), c.numbers) << "'" << c.typed << "'";
}

TEST_F(ParamSearchTest, NextHitAfterTheSelectedLineWrapsToTheTop) {
    const struct {
        const char* typed;
        const char* after; // nullptr: from the top
        const char* hit;
    } cases[] = {
        {"szures", nullptr, "7-1-3"},
        {"szures", "7-1-3", "7-2-3"},
        {"szures", "7-2-3", "7-1-3"}, // wraps to the top
        {"kontraszt", "11-23-1", "11-22-4"},
        {"2-1-3", "2-1-3", "2-1-3"}, // the selected line itself comes last
        {"2-1", "2-1-3", "2-1"},
        {"", "2-1-3", "(empty)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::optional<std::size_t> after;
        if (c.after) after = LineOf(model_, c.after);
        EXPECT_EQ(Hit(FindNext(*grid_, c.typed, after)), c.hit);
    }
}

// A hit inside closed branches opens them, in each kind of grid; branches not on
// the way stay as they were.
TEST_F(ParamSearchTest, AHitInsideAClosedBranchOpensIt) {
    for (const TGridView view : {TGridView::Working, TGridView::Memory, TGridView::File}) {
        SCOPED_TRACE(static_cast<int>(view));
        TParamGrid grid(model_, view); // the parameters window's grid resets the model
        ASSERT_EQ(testing::BuildSampleModel(model_), "");
        grid.BuildRows(0);
        const auto row = [&](const std::string& number) {
            for (std::size_t r = 0; r < grid.RowCount(); ++r)
                if (grid.Row(r).IsMenuRow && Trimmed(grid.Cells(r).Text[1]) == number) return r;
            return grid.RowCount();
        };
        ASSERT_TRUE(grid.ToggleExpanded(row("10-2-3")));
        ASSERT_TRUE(grid.ToggleExpanded(row("10-2")));
        ASSERT_TRUE(grid.ToggleExpanded(row("10")));
        ASSERT_TRUE(grid.ToggleExpanded(row("7")));
        ASSERT_EQ(row("10-2-3-2"), grid.RowCount());

        const TSearchHit hit = FindNext(grid, "10-2-3-2", std::nullopt);
        ASSERT_EQ(hit.Outcome, TSearchOutcome::Found);
        EXPECT_EQ(hit.Row, row("10-2-3-2"));
        EXPECT_EQ(hit.Line, LineOf(model_, "10-2-3-2"));
        for (const char* open : {"10", "10-2", "10-2-3"})
            EXPECT_TRUE(grid.IsExpanded(LineOf(model_, open))) << open;
        EXPECT_EQ(row("7-1"), grid.RowCount()) << "menu 7 is not on the way";
        EXPECT_EQ(row("10-2-2-1"), row("10-2-2") + 1) << "siblings of the opened branch are listed";
    }
}

TEST_F(ParamSearchTest, NoMatchOrAFilteredLineLeavesTheGridAsItWas) {
    grid_->ToggleExpanded(RowOf("2"));
    const auto rows = grid_->Rows();
    EXPECT_EQ(FindNext(*grid_, "nincs ilyen", std::nullopt).Outcome, TSearchOutcome::NotFound);
    EXPECT_EQ(FindNext(*grid_, "14", std::nullopt).Outcome, TSearchOutcome::NotFound);
    EXPECT_EQ(grid_->Rows(), rows);

    // The macro filter hides 2-2-3 and keeps its heading: the hidden line is not found,
    // and its closed branch stays closed.
    grid_->ApplyMacro(1);
    ASSERT_FALSE(grid_->RevealLine(LineOf(model_, "2-2-3")));
    const auto filtered = grid_->Rows();
    EXPECT_EQ(FindNext(*grid_, "S-görbe", std::nullopt).Outcome, TSearchOutcome::NotFound);
    EXPECT_EQ(grid_->Rows(), filtered);
    EXPECT_FALSE(grid_->IsExpanded(LineOf(model_, "2")));
}

// The field's search: typing narrows down from where the typing began, Enter steps
// on, and a row the user selects in between is the new start.
TEST_F(ParamSearchTest, TypingNarrowsDownAndEnterStepsOn) {
    TParamSearch search(*grid_);
    std::size_t current = 0; // the grid's selected row, as the window keeps it
    const auto apply = [&](const TSearchHit& hit) {
        if (hit.Outcome == TSearchOutcome::Found) current = hit.Row;
        return RowNumber(current);
    };
    const struct {
        const char* typed;
        bool enter;
        const char* selected;
    } steps[] = {
        {"2", false, "2"},         {"2-", false, "2-1"},     {"2-1", false, "2-1"},
        {"2-1-3", false, "2-1-3"}, {"2-1", true, "2-1"},     // after 2-1-3 only the wrap to 2-1 is left
        {"2-1", true, "2-1-1"},    {"2-1x", false, "2-1-1"}, // no match: the selection stays
        {"2-1", false, "2-1-1"}, // typing again starts where the last Enter began: after 2-1
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.typed);
        EXPECT_EQ(apply(s.enter ? search.Next(s.typed, current) : search.Edit(s.typed, current)), s.selected);
    }

    search.Clear();
    current = RowOf("2-1-1"); // the user selects a row
    EXPECT_EQ(apply(search.Edit("2", current)), "2-1-2");
    EXPECT_EQ(apply(search.Edit("2-1", current)), "2-1-2");
    current = RowOf("9");
    EXPECT_EQ(apply(search.Edit("2-1", current)), "2-1") << "a row moved to by the user starts afresh";

    // A log link row stands for the main menu above it: the next "Hibanapló" is
    // menu 13, not 11-21-2 from the top.
    current = RowOf("12") + 1;
    ASSERT_FALSE(grid_->Row(current).IsMenuRow);
    EXPECT_EQ(apply(search.Next("hibanapló", current)), "13");
}

} // namespace
} // namespace tvx
