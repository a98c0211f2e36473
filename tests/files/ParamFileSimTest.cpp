// A parameter file of the simulator's sample converter reads back as the same
// converter: values, texts, flags and identification.
#include "files/ParamFile.h"
#include "files/ParamRows.h"
#include "protocol/ValueConversions.h"
#include "tests/support/DecimalSeparatorScope.h"
#include "tests/support/SampleModel.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

// Tests that the simulator's sample converter survives a write and read of a parameter file. SetUp
// builds the sample model, and the fixture gives each test a temporary folder and a scripted
// message dialog. Each test writes the model to a file with WriteParamFile and reads it into a
// fresh converter with ReadParamFile. It then compares the result with the model: texts, menu
// entries, parameter entries, rows and the written bytes themselves.
class ParamFileFromSimulator : public ::testing::Test {
protected:
    // Stops the test if the builder returns a non-empty error text, so every test starts from a
    // complete sample model.
    void SetUp() override {
        const std::string error = tvx::testing::BuildSampleModel(model_);
        ASSERT_TRUE(error.empty()) << error;
    }

    // Declared first, so it is constructed before the other members and destroyed after them, and
    // stays active for the whole test.
    testsupport::TDecimalSeparatorScope comma_{","};
    TFrequencyConverter model_;
    test::TTempFolder folder_;
    // Collects the messages shown during writing and reading; the round-trip test expects it to
    // stay empty.
    TScriptedMessageDialog messages_;
};

TEST_F(ParamFileFromSimulator, RoundTripKeepsValuesTextsAndFlags) {
    // Some values changed in the program first, so values and defaults differ.
    for (std::size_t i = 0, changed = 0; i < model_.MenuCount && changed < 5; ++i) {
        const TMenuEntry& line = model_.MenuTable[i];
        // Skips headings and the parameters whose value cannot simply be stepped, so each change
        // keeps the value within Min and Max.
        if (line.Has(TMenuFlag::Heading)) continue;
        TParamEntry& p = model_.ParamTable[line.ParamIndex()];
        if (p.IsSelector() || p.IsTextFormat() || p.Max == p.Min) continue;
        // Steps the value up by one, wrapping to Min at Max: with Min 0 and Max 10, a value of 3
        // becomes 4 and a value of 10 becomes 0.
        p.Value = p.Value == p.Max ? p.Min : static_cast<std::uint16_t>(p.Value + 1);
        ++changed;
    }
    const std::string path = (folder_ / "sample.par").string();
    ASSERT_TRUE(WriteParamFile(path, model_, messages_));
    TFrequencyConverter back;
    ASSERT_TRUE(ReadParamFile(path, back, messages_));
    EXPECT_TRUE(messages_.Shown().empty());

    EXPECT_EQ(back.TypeText(), model_.TypeText());
    EXPECT_EQ(back.SoftwareVersionText(true), model_.SoftwareVersionText(true));
    EXPECT_EQ(back.ManufacturerNumberText(), model_.ManufacturerNumberText());
    EXPECT_EQ(back.OptionText(), model_.OptionText());
    EXPECT_EQ(back.Identity.Words, model_.Identity.Words);
    EXPECT_EQ(back.TextSetCount, model_.TextSetCount);
    ASSERT_EQ(back.MenuCount, model_.MenuCount);
    ASSERT_EQ(back.ParamCount, model_.ParamCount);

    // Counts the menu entries whose value differs from its default after the read, to confirm the
    // changes made earlier actually reached the file.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < model_.MenuCount; ++i) {
        SCOPED_TRACE(model_.MenuNumberText(i, true));
        const TMenuEntry& a = model_.MenuTable[i];
        const TMenuEntry& b = back.MenuTable[i];
        EXPECT_EQ(b.Code, a.Code);
        EXPECT_EQ(b.ParamWord, a.ParamWord);
        EXPECT_EQ(b.Flags, a.Flags);
        EXPECT_EQ(b.Access, a.Access);
        EXPECT_EQ(back.MenuText(i, true), model_.MenuText(i, true));
        EXPECT_EQ(back.ValueText(i, TValueSlot::Value, true), model_.ValueText(i, TValueSlot::Value, true));
        EXPECT_EQ(back.ValueText(i, TValueSlot::Default, true), model_.ValueText(i, TValueSlot::Default, true));
        EXPECT_EQ(back.UnitText(i, true), model_.UnitText(i, true));
        EXPECT_EQ(back.EqualsDefault(i, true), model_.EqualsDefault(i, true));
        if (!model_.EqualsDefault(i, true)) ++differing;
    }
    // Fails if fewer than five differing entries survived, for example when the sample has too few
    // changeable parameters.
    EXPECT_GE(differing, 5u);
    for (std::size_t p = 0; p < model_.ParamCount; ++p) {
        SCOPED_TRACE(p);
        const TParamEntry& a = model_.ParamTable[p];
        const TParamEntry& b = back.ParamTable[p];
        EXPECT_EQ(b.Value, a.Value);
        EXPECT_EQ(b.DefaultValue, a.DefaultValue);
        EXPECT_EQ(b.Min, a.Min);
        EXPECT_EQ(b.Max, a.Max);
        EXPECT_EQ(b.TypeWord, a.TypeWord);
        EXPECT_EQ(b.MenuIndex, a.MenuIndex);
    }
    ASSERT_EQ(back.TextVariables.size(), model_.TextVariables.size());
    for (std::size_t t = 0; t < model_.TextVariables.size(); ++t) {
        EXPECT_EQ(back.TextVariables[t].Value, model_.TextVariables[t].Value);
        EXPECT_EQ(back.TextVariables[t].DefaultValue, model_.TextVariables[t].DefaultValue);
    }
    EXPECT_EQ(back.MenuTexts, model_.MenuTexts);
    EXPECT_EQ(back.UnitTexts, model_.UnitTexts);
    EXPECT_EQ(back.SelectorTable, model_.SelectorTable);

    // The file written from the file's own model is the same file.
    const std::string again = (folder_ / "again.par").string();
    // Writing from the read model must give the same bytes, so nothing is lost or reordered in a
    // second round trip.
    ASSERT_TRUE(WriteParamFile(again, back, messages_));
    EXPECT_EQ(test::TTempFolder::Read(again), test::TTempFolder::Read(path));
}

TEST_F(ParamFileFromSimulator, EveryRowOfTheSampleIsReadable) {
    const std::string path = (folder_ / "sample.par").string();
    ASSERT_TRUE(WriteParamFile(path, model_, messages_));
    TFrequencyConverter back;
    ASSERT_TRUE(ReadParamFile(path, back, messages_));
    const auto rows = ParamFileRows(back);
    // One row per menu entry is expected, with none hidden or collapsed.
    ASSERT_EQ(rows.size(), back.MenuCount); // all shown, all open
    for (const auto& row : rows) EXPECT_TRUE(row.readable) << row.number;
}

} // namespace
} // namespace tvx
