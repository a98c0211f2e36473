// What the session decides when a job on the line ends, for both programs: the
// parameters whose value changed at the converter are marked when the tables are
// read again, "tables are in" follows the readouts, and every subscriber hears
// each change even when one of them leaves while it is announced.
#include "session/LineOutcomes.h"

#include "model/FrequencyConverter.h"
#include "tests/support/SampleModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tvx {
namespace {

using testing::LineOf;

class TRecObserver final : public ISessionObserver {
public:
    void TablesChanged(TTablesChange change) override {
        changes.push_back(change);
        if (onChange) onChange();
    }
    void ReadoutClosed(TReadoutMode mode) override { closed.push_back(mode); }
    void ParameterChanged(std::uint16_t menuIndex) override { lines.push_back(menuIndex); }
    void OutsideChanges(const TOutsideChangeReport& report) override { reports.push_back(report.Summary()); }
    std::vector<TTablesChange> changes;
    std::vector<std::uint16_t> lines;
    std::vector<std::string> reports;
    std::vector<TReadoutMode> closed;
    std::function<void()> onChange;
};

class LineOutcomesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(testing::BuildSampleModel(model_), ""); }
    std::size_t Param(const char* number) { return model_.ParamIndexOf(LineOf(model_, number), true); }
    bool Marked(const char* number) {
        return model_.MenuTable[LineOf(model_, number)].Has(TMenuFlag::ChangedInConverter);
    }
    // The readout reports through the interface it knows.
    IReadoutHost& Host() { return outcomes_; }

    TFrequencyConverter model_;
    TLineOutcomes outcomes_{model_};
};

TEST_F(LineOutcomesTest, MarkingKeepsTheValuesAndSkipsParametersWithoutAWord) {
    struct Case {
        const char* name;
        bool shortRam;   // 100 words of 0xFFFF instead of the converter's RAM
        bool marks213;   // parameter 22
        bool marks811;   // parameter 200
    };
    const Case cases[] = {
        {"two words differ", false, true, true},
        {"too few words", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFrequencyConverter model;
        ASSERT_EQ(testing::BuildSampleModel(model), "");
        const std::size_t p22 = model.ParamIndexOf(LineOf(model, "2-1-3"), true);
        const std::size_t p200 = model.ParamIndexOf(LineOf(model, "8-1-1"), true);
        const std::uint16_t before = model.ParamTable[p22].Value;
        TWords ram = model.RamImage;
        ram[p22] = static_cast<std::uint16_t>(before + 7);
        ram[p200] = static_cast<std::uint16_t>(ram[p200] + 1);
        if (c.shortRam) ram.assign(100, 0xFFFF);

        const TChangeMarks marks = MarkConverterChanges(model, ram);
        EXPECT_EQ(model.ParamTable[p22].Value, before);
        EXPECT_EQ(model.MenuTable[LineOf(model, "2-1-3")].Has(TMenuFlag::ChangedInConverter), c.marks213);
        EXPECT_EQ(model.MenuTable[LineOf(model, "8-1-1")].Has(TMenuFlag::ChangedInConverter), c.marks811);
        if (c.shortRam) {
            EXPECT_GT(marks.Unreadable, 0u);
        } else {
            EXPECT_EQ(marks.Changed, 2u);
            EXPECT_EQ(marks.Unreadable, 0u);
            std::size_t markedLines = 0;
            for (std::size_t m = 0; m < model.MenuCount; ++m)
                markedLines += model.MenuTable[m].Has(TMenuFlag::ChangedInConverter) ? 1 : 0;
            EXPECT_EQ(markedLines, 2u);
        }
    }
}

TEST_F(LineOutcomesTest, OnlyAReReadMarksChangesAndTheTablesAreInUntilAReadoutFails) {
    TRecObserver observer;
    outcomes_.Subscribe(observer);
    EXPECT_FALSE(outcomes_.TablesIn());

    // Built anew: the RAM is the model's own, nothing is compared.
    TWords ram = model_.RamImage;
    ram[Param("2-1-3")] = static_cast<std::uint16_t>(ram[Param("2-1-3")] + 1);
    Host().TablesFinished(ram, false);
    EXPECT_TRUE(outcomes_.TablesIn());
    EXPECT_TRUE(outcomes_.ChangedAtConverter().empty());

    // Read again: what differs at the converter is marked, the value stays.
    const std::uint16_t held = model_.ParamTable[Param("2-1-3")].Value;
    Host().TablesFinished(ram, true);
    EXPECT_TRUE(outcomes_.TablesIn());
    EXPECT_EQ(outcomes_.ChangedAtConverter(), std::vector<std::size_t>{LineOf(model_, "2-1-3")});
    EXPECT_EQ(outcomes_.LastMarks().Changed, 1u);
    EXPECT_TRUE(Marked("2-1-3"));
    EXPECT_EQ(model_.ParamTable[Param("2-1-3")].Value, held);

    Host().TablesFailed();
    EXPECT_FALSE(outcomes_.TablesIn());
    EXPECT_EQ(observer.changes,
              (std::vector<TTablesChange>{TTablesChange::Built, TTablesChange::Reread, TTablesChange::Failed}));
}

TEST_F(LineOutcomesTest, ASubscriberLeavingWhileAChangeIsAnnouncedMissesNothingOfTheOthers) {
    TRecObserver first, leaving, last;
    outcomes_.Subscribe(first);
    outcomes_.Subscribe(leaving);
    outcomes_.Subscribe(last);
    outcomes_.Subscribe(last); // once only
    // A window closes while it redraws: it leaves, and so does the one after it.
    leaving.onChange = [&] {
        outcomes_.Unsubscribe(leaving);
        outcomes_.Unsubscribe(first);
    };
    Host().TablesFinished(model_.RamImage, false);
    Host().TablesFailed();
    EXPECT_EQ(first.changes.size(), 1u);
    EXPECT_EQ(leaving.changes.size(), 1u);
    EXPECT_EQ(last.changes, (std::vector<TTablesChange>{TTablesChange::Built, TTablesChange::Failed}));
}

// Changes the history found made at the converter carry the change mark in both
// programs: each line is announced as changed, then the report itself.
TEST_F(LineOutcomesTest, OutsideChangesAreMarkedAndAnnounced) {
    TRecObserver observer;
    outcomes_.Subscribe(observer);
    TOutsideChangeReport report;
    for (const char* number : {"2-1-3", "3-1-1"}) {
        TOutsideChange c;
        c.MenuLine = LineOf(model_, number);
        c.MenuNumber = number;
        report.Changes.push_back(c);
    }
    TOutsideChange outside;
    outside.MenuLine = model_.MenuTable.size() + 5; // tables that shrank meanwhile: no line to mark
    report.Changes.push_back(outside);
    ASSERT_FALSE(Marked("2-1-3"));
    outcomes_.AnnounceOutsideChanges(report);
    EXPECT_TRUE(Marked("2-1-3"));
    EXPECT_TRUE(Marked("3-1-1"));
    EXPECT_FALSE(Marked("2-1-1"));
    EXPECT_EQ(observer.lines, (std::vector<std::uint16_t>{static_cast<std::uint16_t>(LineOf(model_, "2-1-3")),
                                                          static_cast<std::uint16_t>(LineOf(model_, "3-1-1"))}));
    EXPECT_EQ(observer.reports, std::vector<std::string>{historytext::ChangedSince(3)});
    EXPECT_EQ(outcomes_.ChangedAtConverter().size(), 2u);
}

} // namespace
} // namespace tvx
