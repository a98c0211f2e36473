// The parameter memory window's core against the emulated converter: the three
// memories as the converter holds them, the marks of each line, the tab strip, and
// loads into the working set with the refusals they meet.
#include "params/ParamMemory.h"
#include "params/ParamSelection.h"
#include "tests/params/MemoryTestSupport.h"
#include "tests/support/DecimalSeparatorScope.h"
#include "tests/support/SampleModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace tvx {
namespace {

using memorytest::SampleWithMemories;
using memorytest::TConnectedConverter;
using testing::LineOf;
using testing::Trimmed;

// Memory 1 of this converter holds values the working set cannot take: two beyond
// their limits (2-1-1, 2-1-2), two selector options the converter does not offer
// (5-1-1-1, 5-1-2-1), and beside the sample's 11-22-4 a second difference on a line
// that may not be loaded (11-23-1). 2-2-1 and 2-2-2 can be taken.
// The titles of the messages shown, in order.
std::vector<std::string> ShownTitles(const TScriptedMessageDialog& dialog) {
    std::vector<std::string> titles;
    for (const auto& m : dialog.Shown()) titles.push_back(m.title);
    return titles;
}

const char* const kRefusingMemories = "1 defaults 20=700.0 21=650.0 23=5.0 24=5.0 120=13 123=14 450=2030\n"
                                      "2 current 22=40.0\n"
                                      "3 defaults\n";

class ParamMemoryCore : public ::testing::Test {
protected:
    // Connects the converter, reads its memories and hands them to a new core.
    void Read(const TSimDescription& description) {
        converter_ = std::make_unique<TConnectedConverter>(description);
        ASSERT_TRUE(converter_->Connect());
        const TWords words = converter_->ReadMemories();
        ASSERT_EQ(words.size(), TParamMemory::kAllWords);
        core_ = std::make_unique<TParamMemory>(Model());
        ASSERT_TRUE(core_->TakeWords(words));
    }
    TFrequencyConverter& Model() { return converter_->Model(); }
    std::size_t RowOf(const std::string& number) {
        const TParamGrid& grid = core_->Grid();
        for (std::size_t r = 0; r < grid.RowCount(); ++r)
            if (grid.Row(r).IsMenuRow && Trimmed(grid.Cells(r).Text[1]) == number) return r;
        ADD_FAILURE() << "no row " << number;
        return 0;
    }
    std::string WorkingText(const std::string& number) {
        return Trimmed(Model().ValueText(LineOf(Model(), number), TValueSlot::Value, true));
    }
    bool Modified(const std::string& number) {
        return Model().MenuTable[LineOf(Model(), number)].Has(TMenuFlag::Modified);
    }

    testsupport::TDecimalSeparatorScope comma_{","};
    std::unique_ptr<TConnectedConverter> converter_;
    std::unique_ptr<TParamMemory> core_;
    TScriptedMessageDialog dialog_;
};

TEST_F(ParamMemoryCore, TheThreeMemoriesComeIntoTheCompareValuesAsTheConverterHoldsThem) {
    ASSERT_NO_FATAL_FAILURE(Read(readouttest::Sample()));
    const TConverterImage& image = converter_->line.sim->Image();
    ASSERT_EQ(Model().ParamTable.size(), image.paramCount);
    ASSERT_EQ(Model().TextVariables.size(), image.textVariableCount);
    for (int n = 0; n < TParamMemory::kMemoryCount; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(core_->ShowMemory(n));
        EXPECT_EQ(core_->ShownMemory(), n);
        for (std::size_t p = 0; p < Model().ParamTable.size(); ++p)
            ASSERT_EQ(Model().ParamTable[p].CompareValue, converter_->MemoryWord(n, p)) << "parameter " << p;
        // The text variables lie behind the user macros, as in the RAM.
        for (std::size_t i = 0; i < Model().TextVariables.size(); ++i)
            ASSERT_EQ(Model().TextVariables[i].CompareValue, converter_->MemoryWord(n, image.TextVariableRamStart() + i))
                << "text variable " << i;
        // Every heading starts expanded and the memory window links to no log window.
        EXPECT_EQ(core_->Grid().RowCount(), Model().MenuCount);
    }
    EXPECT_FALSE(core_->ShowMemory(3));
    EXPECT_EQ(core_->ShownMemory(), 2);
}

TEST_F(ParamMemoryCore, MarksOfTheShownMemory) {
    ASSERT_NO_FATAL_FAILURE(Read(readouttest::Sample()));
    // Working values: 2-1-1 50,0 (its default), 2-1-3 35,0 (default 25,0),
    // 4-1-1 12,5 (default 5,0), 11-22-4 60 (default 70, may not be loaded).
    const struct {
        int memory;
        const char* number;
        const char* shown; // column 3: the memory's value
        bool star;         // differs from the default, and may be loaded
        std::uint32_t background;
    } cases[] = {
        {0, "2-1-1", "60,0", true, colours::Yellow},
        {0, "2-1-3", "25,0", false, colours::Yellow},
        {0, "2-1-2", "0,0", false, colours::White},
        {1, "2-1-3", "40,0", true, colours::Yellow},
        {1, "4-1-1", "12,5", true, colours::White}, // as the working value: no yellow
        {2, "4-1-1", "5,0", false, colours::Yellow},
        {2, "2-1-1", "50,0", false, colours::White},
        {0, "6-2-1", "ZYM-01", false, colours::White},
        {0, "11-2-1", "Magyar", false, colours::White},
        {0, "11-22-4", "70", false, colours::Red},
        {1, "11-22-4", "60", false, colours::Red}, // differs from the default, but no star: not loadable
        {0, "11-18-1", "515", false, colours::Red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.memory + 1) + " " + c.number);
        ASSERT_TRUE(core_->ShowMemory(c.memory));
        const std::size_t row = RowOf(c.number);
        const std::size_t elsewhere = RowOf("1");
        TParamGrid& grid = core_->Grid();
        EXPECT_EQ(Trimmed(grid.CellLook(row, 3, elsewhere).Text), c.shown);
        const TCellLook mark = grid.CellLook(row, 0, elsewhere);
        EXPECT_EQ(mark.Star, c.star);
        EXPECT_FALSE(mark.Cross) << "the memory window draws no cross";
        EXPECT_EQ(mark.Background, c.background);
        // On the selected row the colour is darkened; white becomes the selection's grey.
        EXPECT_EQ(grid.CellLook(row, 0, row).Background, c.background & colours::Grey);
    }
}

TEST_F(ParamMemoryCore, TabStripPressesAndReReads) {
    const struct {
        int x;
        int tab;
    } presses[] = {{-20, 0}, {0, 0}, {5, 0}, {84, 0}, {85, 1}, {164, 1}, {165, 2}, {244, 2}, {249, 2}, {1000, 2}};
    for (const auto& p : presses) EXPECT_EQ(TParamMemory::TabAt(p.x), p.tab) << p.x;

    ASSERT_NO_FATAL_FAILURE(Read(readouttest::Sample()));
    EXPECT_EQ(core_->ActiveTab(), 0);
    EXPECT_FALSE(core_->PressTabs(30)) << "the active tab";
    // Right of the third tab: the third memory.
    EXPECT_TRUE(core_->PressTabs(TParamMemory::kTabStripWidth - 1));
    EXPECT_EQ(core_->ActiveTab(), 2);
    EXPECT_EQ(core_->ShownMemory(), 2);
    EXPECT_EQ(Trimmed(core_->Grid().Cells(RowOf("4-1-1")).Text[3]), "5,0");

    // A re-read shows the memory of the tab that is active.
    const TWords words = converter_->ReadMemories();
    ASSERT_TRUE(core_->TakeWords(words));
    EXPECT_EQ(core_->ActiveTab(), 2);
    EXPECT_EQ(core_->ShownMemory(), 2);
    EXPECT_FALSE(core_->TakeWords(TWords(words.begin(), words.end() - 1)));

    // New tables: the memories read belong to the old ones.
    core_->Forget();
    EXPECT_FALSE(core_->HasWords());
    EXPECT_EQ(core_->Grid().RowCount(), 1u);
    EXPECT_FALSE(core_->LoadAllowed(0));
    EXPECT_FALSE(core_->PressTabs(10));
}

TEST_F(ParamMemoryCore, FoldingUsesTheMemoryWindowsOwnState) {
    ASSERT_NO_FATAL_FAILURE(Read(readouttest::Sample()));
    const std::size_t all = core_->Grid().RowCount();
    const std::size_t heading = RowOf("2-1");
    const std::size_t line = LineOf(Model(), "2-1");
    // Another grid over the same set folds its own way.
    TParamGrid other(Model(), TGridView::File);
    other.BuildRows(0);
    std::size_t otherRow = 0;
    while (otherRow < other.RowCount() && other.Row(otherRow).MenuIndex != line) ++otherRow;
    ASSERT_TRUE(other.ToggleExpanded(otherRow));
    core_->Grid().BuildRows(0);
    EXPECT_EQ(core_->Grid().RowCount(), all);

    EXPECT_TRUE(core_->Grid().ToggleExpanded(heading));
    EXPECT_EQ(core_->Grid().RowCount(), all - 3);
    EXPECT_FALSE(core_->Grid().IsExpanded(line));
    EXPECT_EQ(core_->Grid().CellLook(heading, 0, 0).Box, TExpandBox::Plus);
    EXPECT_TRUE(core_->Grid().ToggleExpanded(heading));
    EXPECT_EQ(core_->Grid().RowCount(), all);
    EXPECT_FALSE(other.IsExpanded(line)) << "the other grid's state stays";
    EXPECT_FALSE(core_->Grid().ToggleExpanded(RowOf("2-1-1"))) << "a parameter does not fold";
}

TEST_F(ParamMemoryCore, SelectionCodesDecideWhatIsLoaded) {
    // Memory 1 of the sample differs from the working set under main menu 2 at 2-1-1,
    // 2-1-3, 2-2-1 and 2-2-2 (of its 10 parameters); elsewhere at 4-1-1, 8-1-1, some
    // read-only values of menu 1, and 11-22-4, which may not be loaded.
    const std::vector<std::string> watched{"2-1-1", "2-1-2", "2-1-3", "2-2-1", "2-2-2", "4-1-1", "8-1-1"};
    const std::set<std::string> underMenu2{"2-1-1", "2-1-3", "2-2-1", "2-2-2"};
    const std::set<std::string> everywhere{"2-1-1", "2-1-3", "2-2-1", "2-2-2", "4-1-1", "8-1-1"};
    // The parameter lines of menu 11 but 11-2-1, and 10-3-7-2 and 10-3-7-4 (the access rules).
    constexpr std::size_t kNotLoadable = 24;
    constexpr std::size_t kAny = static_cast<std::size_t>(-1);
    const struct {
        const char* name;
        const char* row;
        int code;
        std::size_t taken;
        std::size_t refused; // and as many warnings shown
        std::set<std::string> modified;
    } cases[] = {
        {"changed only, heading", "2", sel::SelectedChanged, 4, 0, underMenu2},
        {"all, heading", "2", sel::SelectedAll, 10, 0, underMenu2},
        {"changed only, single parameter as it is", "2-1-2", sel::SelectedChanged, 1, 0, {}},
        {"all, single parameter", "2-1-1", sel::SelectedAll, 1, 0, {"2-1-1"}},
        {"changed only, nothing differs below", "11-18", sel::SelectedChanged, 0, 0, {}},
        {"all below a heading that may not be loaded", "11-18", sel::SelectedAll, 0, 3, {}},
        {"macro, changed only", "2", sel::MacroChanged, 0, 0, {}},
        {"macro, all", "2", sel::MacroAll, 0, 0, {}},
        {"cancelled", "2", sel::Cancelled, 0, 0, {}},
        {"on the event log's row", "12", sel::FullAll, 0, 0, {}},
        {"on the error log's row", "13", sel::FullChanged, 0, 0, {}},
        {"whole set, changed only", "2-1-1", sel::FullChanged, kAny, 1, everywhere},
        {"whole set, all", "2-1-1", sel::FullAll, kAny, kNotLoadable, everywhere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Read(readouttest::Sample()));
        dialog_.Clear();
        const TLoadSummary done = core_->Load(RowOf(c.row), c.code, dialog_);
        if (c.taken != kAny) {
            EXPECT_EQ(done.Taken, c.taken);
        }
        EXPECT_EQ(done.Refused, c.refused);
        EXPECT_EQ(done.Unreadable, 0u);
        EXPECT_EQ(dialog_.Shown().size(), c.refused);
        for (const auto& number : watched) EXPECT_EQ(Modified(number), c.modified.count(number) == 1) << number;
        if (c.taken == kAny) {
            // After a whole-set load the working set reads as the memory wherever it may.
            for (std::size_t m = 0; m < Model().LineCount(); ++m) {
                if (LoadableSameType(Model().MenuTable[m])) {
                    EXPECT_TRUE(Model().EqualsCompare(m, true)) << Model().MenuNumberText(m, true);
                }
            }
        }
    }
}

TEST_F(ParamMemoryCore, EachRefusalInItsOwnWords) {
    const std::string notLoadable = memorytext::NotLoadable;
    const struct {
        const char* number;
        TLoadOutcome outcome;
        TIconKind icon; // when a message is shown
        const char* caption;
        std::vector<std::string> lines;
        const char* working; // the working value afterwards
        bool modified;
    } cases[] = {
        {"2-2-1", TLoadOutcome::Taken, {}, nullptr, {}, "5,0", true},
        {"2-1-1", TLoadOutcome::OutOfLimits, TIconKind::Error, "Hiba!", {notLoadable, memorytext::OutOfLimits}, "50,0",
         false},
        {"5-1-1-1", TLoadOutcome::NotAvailable, TIconKind::Error, "Hiba!", {notLoadable, memorytext::NotAvailable},
         "Start", false},
        {"11-22-4", TLoadOutcome::NotLoadable, TIconKind::Warning, "Figyelem!", {notLoadable}, "60", false},
        // Stands for a parameter that no line of the converter's program shows.
        {"2-1-3", TLoadOutcome::NotInProgram, TIconKind::Error, "Hiba!", {notLoadable, memorytext::NotInProgram},
         "35,0", false},
        {"2-1", TLoadOutcome::Heading, {}, nullptr, {}, "", false},
    };
    ASSERT_NO_FATAL_FAILURE(Read(SampleWithMemories(kRefusingMemories)));
    Model().ParamTable[Model().ParamIndexOf(LineOf(Model(), "2-1-3"), true)].MenuIndex = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        dialog_.Clear();
        const std::size_t m = LineOf(Model(), c.number);
        EXPECT_EQ(core_->LoadFromMemory(m, dialog_), c.outcome);
        if (c.caption) {
            ASSERT_EQ(dialog_.Shown().size(), 1u);
            const TShownMessage& shown = dialog_.Shown()[0];
            EXPECT_EQ(shown.icon, c.icon);
            EXPECT_EQ(shown.caption, c.caption);
            EXPECT_EQ(shown.title, std::string(c.number) + "  " + Model().MenuText(m, true));
            EXPECT_EQ(shown.lines, c.lines);
            EXPECT_EQ(shown.flags, btn::Ok | btn::SkipAll);
        } else {
            EXPECT_TRUE(dialog_.Shown().empty());
        }
        EXPECT_EQ(WorkingText(c.number), c.working);
        EXPECT_EQ(Model().MenuTable[m].Has(TMenuFlag::Modified), c.modified);
    }

    // A text parameter takes the stored text: the working one was changed here.
    const std::size_t name = LineOf(Model(), "6-2-1");
    Model().SetTextVariable(Model().ParamIndexOf(name, true), "XY");
    EXPECT_EQ(core_->LoadFromMemory(name, dialog_), TLoadOutcome::Taken);
    EXPECT_EQ(WorkingText("6-2-1"), "ZYM-01");
    EXPECT_TRUE(Model().MenuTable[name].Has(TMenuFlag::Modified));
}

TEST_F(ParamMemoryCore, SkipAllSilencesOneKindOfRefusalForTheRestOfTheLoad) {
    // In menu order the whole set, changed only, meets: two values out of limits, two
    // parameters missing from the converter's program, two options not offered and
    // two lines that may not be loaded.
    const std::string l1 = "2-1-1  Max. frekvencia", l2 = "2-1-2  Min. frekvencia";
    const std::string program1 = "2-1-3  Alapjel", program2 = "2-2-1  Gyorsítási idő";
    const std::string option1 = "5-1-1-1  Funkció", option2 = "5-1-2-1  Funkció";
    const std::string load1 = "11-22-4  Kontraszt", load2 = "11-23-1  Év";
    const struct {
        const char* name;
        std::vector<int> answers;
        std::vector<std::string> shown;
    } cases[] = {
        {"every message answered OK", {}, {l1, l2, program1, program2, option1, option2, load1, load2}},
        // A limit error's "Mind kihagyja" covers the unavailable options too, nothing else.
        {"Mind kihagyja at the first limit error", {btn::SkipAll}, {l1, program1, program2, load1, load2}},
        {"Mind kihagyja at the first missing parameter",
         {btn::Ok, btn::Ok, btn::SkipAll},
         {l1, l2, program1, option1, option2, load1, load2}},
        {"Mind kihagyja at the first line that may not be loaded",
         {btn::Ok, btn::Ok, btn::Ok, btn::Ok, btn::Ok, btn::Ok, btn::SkipAll},
         {l1, l2, program1, program2, option1, option2, load1}},
        {"every kind silenced at its first message",
         {btn::SkipAll, btn::SkipAll, btn::SkipAll},
         {l1, program1, load1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Read(SampleWithMemories(kRefusingMemories)));
        for (const char* number : {"2-1-3", "2-2-1"})
            Model().ParamTable[Model().ParamIndexOf(LineOf(Model(), number), true)].MenuIndex = 0;
        TScriptedMessageDialog dialog;
        for (const int answer : c.answers) dialog.ScriptAnswer(answer);
        const TLoadSummary done = core_->Load(RowOf("2"), sel::FullChanged, dialog);
        EXPECT_EQ(ShownTitles(dialog), c.shown);
        EXPECT_EQ(done.Refused, 8u);
        // The others are loaded regardless.
        EXPECT_EQ(WorkingText("2-2-2"), "5,0");
        EXPECT_TRUE(Modified("2-2-2"));
        EXPECT_EQ(WorkingText("2-1-1"), "50,0");
    }
    // The next load asks again.
    TScriptedMessageDialog again;
    core_->Load(RowOf("2"), sel::FullChanged, again);
    EXPECT_EQ(ShownTitles(again), (std::vector<std::string>{l1, l2, program1, program2, option1, option2, load1, load2}));
}

} // namespace
} // namespace tvx
