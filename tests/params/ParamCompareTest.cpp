// Two parameter sets side by side: the sample converter written as parameter files
// and read back, of the same type or of another type whose program lacks some
// parameters and has others.
#include "params/ParamCompare.h"
#include "files/ParamFile.h"
#include "params/ParamFileLoad.h"
#include "tests/params/MenuNumberSwap.h"
#include "tests/support/DecimalSeparatorScope.h"
#include "tests/support/SampleModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvx {
namespace {

using testing::LineOf;
using testing::Trimmed;

class ParamCompareTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(testing::BuildSampleModel(sourceA_), "");
        ASSERT_EQ(testing::BuildSampleModel(sourceB_), "");
    }
    // Both sources through the file writer and reader, as the windows get them.
    void ReadFiles() {
        for (auto [source, file] : {std::pair{&sourceA_, &a_}, std::pair{&sourceB_, &b_}}) {
            TParamFileImage image;
            ASSERT_TRUE(BuildParamFileImage(*source, image));
            ASSERT_EQ(DecodeParamFile(ParamFileBytes(image), *file), TParamReadResult::Ok);
        }
    }
    static TParamEntry& Param(TFrequencyConverter& model, const std::string& number) {
        return model.ParamTable[model.ParamIndexOf(LineOf(model, number), true)];
    }
    static std::vector<std::string> Numbers(const TCompareResult& result) {
        std::vector<std::string> numbers;
        for (const TCompareRow& row : result.Rows)
            numbers.push_back(row.Number);
        return numbers;
    }
    static std::string Value(TFrequencyConverter& model, const std::string& number,
                             TValueSlot which = TValueSlot::Value) {
        return Trimmed(model.ValueText(LineOf(model, number), which, true));
    }
    // Side B becomes a converter for another supply voltage whose program has no
    // 4-1-15 and calls its 10-4-3 10-4-4.
    void OtherTypeWithOtherParameters() {
        TWords& id = sourceB_.Identity.Words;
        id[id.size() - 16 + 6] = 230;
        const std::size_t dropped = LineOf(sourceB_, "4-1-15");
        Param(sourceB_, "4-1-15").MenuIndex = 0;
        sourceB_.MenuTable.erase(sourceB_.MenuTable.begin() + static_cast<std::ptrdiff_t>(dropped));
        --sourceB_.MenuCount;
        sourceB_.MenuTable[LineOf(sourceB_, "10-4-3")].Code += 1 << 3; // the group field
    }

    testsupport::TDecimalSeparatorScope comma_{","};
    TFrequencyConverter sourceA_, sourceB_, a_, b_;
};

TEST_F(ParamCompareTest, EqualSetsHaveNoDifferences) {
    ASSERT_NO_FATAL_FAILURE(ReadFiles());
    const TCompareResult result = CompareSets(a_, b_);
    EXPECT_TRUE(result.Equal());
    EXPECT_TRUE(result.SameType);
    std::size_t params = 0;
    for (std::size_t m = 0; m < a_.LineCount(); ++m)
        params += a_.MenuTable[m].Has(TMenuFlag::Heading) ? 0 : 1;
    EXPECT_EQ(result.Compared, params);
    EXPECT_EQ(result.Unreadable, 0u);
}

TEST_F(ParamCompareTest, SameTypeListsTheDifferingValuesInMenuOrder) {
    Param(sourceB_, "8-1-1").Value = 300; // a number
    Param(sourceB_, "2-3-2").Value = 2;   // an option
    Param(sourceA_, "2-1-1").Value = 600;
    Param(sourceB_, "10-1-2-2").Value = 9; // a line of depth 3
    ASSERT_NO_FATAL_FAILURE(ReadFiles());
    const TCompareResult result = CompareSets(a_, b_);
    EXPECT_TRUE(result.SameType);
    EXPECT_FALSE(result.OneSided());
    ASSERT_EQ(Numbers(result), (std::vector<std::string>{"2-1-1", "2-3-2", "8-1-1", "10-1-2-2"}));
    for (const TCompareRow& row : result.Rows) {
        SCOPED_TRACE(row.Number);
        EXPECT_EQ(row.Name, a_.MenuText(LineOf(a_, row.Number), true));
        EXPECT_EQ(row.ValueA, Value(a_, row.Number));
        EXPECT_EQ(row.ValueB, Value(b_, row.Number));
        EXPECT_EQ(row.Default, Value(a_, row.Number, TValueSlot::Default));
        EXPECT_EQ(row.LineA, LineOf(a_, row.Number));
        EXPECT_EQ(row.LineB, LineOf(b_, row.Number));
    }
    // As the grids show them: the decimal comma, an option's text, the unit apart.
    EXPECT_EQ(result.Rows[0].ValueA, "60,0");
    EXPECT_EQ(result.Rows[0].ValueB, "50,0") << "the sample's own value, its default";
    EXPECT_EQ(result.Rows[0].UnitA, "Hz");
    EXPECT_EQ(result.Rows[1].ValueB, "Soros");
    EXPECT_EQ(result.Rows[2].Name, "Áramkorlát");
    EXPECT_EQ(result.Rows[2].ValueB, "30,0");
    EXPECT_EQ(result.Rows[2].Default, "22,5");
}

TEST_F(ParamCompareTest, AnotherTypeListsTheParametersOnlyOneSideHas) {
    Param(sourceB_, "8-1-1").Value = 300;
    ASSERT_NO_FATAL_FAILURE(OtherTypeWithOtherParameters());
    ASSERT_NO_FATAL_FAILURE(ReadFiles());
    const TCompareResult result = CompareSets(a_, b_);
    EXPECT_FALSE(result.SameType);
    EXPECT_EQ(result.TypeA, a_.TypeText());
    EXPECT_EQ(result.TypeB, b_.TypeText());
    EXPECT_TRUE(result.OneSided());
    ASSERT_EQ(Numbers(result), (std::vector<std::string>{"4-1-15", "8-1-1", "10-4-3", "10-4-4"}));
    const TCompareRow& onlyA = result.Rows[0];
    EXPECT_EQ(onlyA.ValueA, Value(a_, "4-1-15"));
    EXPECT_EQ(onlyA.ValueB, kMissingValue);
    EXPECT_FALSE(onlyA.LineB);
    EXPECT_EQ(onlyA.Name, "Fix frekv. 15");
    const TCompareRow& onlyB = result.Rows[3];
    EXPECT_EQ(onlyB.ValueA, kMissingValue);
    EXPECT_FALSE(onlyB.LineA);
    EXPECT_EQ(onlyB.ValueB, Value(b_, "10-4-4"));
    EXPECT_EQ(onlyB.Name, "Teljesítm. limit") << "named by the side that has it";
    EXPECT_EQ(onlyB.Default, Value(b_, "10-4-4", TValueSlot::Default));
    EXPECT_TRUE(result.Rows[1].LineA && result.Rows[1].LineB);

    // Swapping the sides swaps the columns.
    const TCompareResult swapped = CompareSets(b_, a_);
    ASSERT_EQ(swapped.Rows.size(), 4u);
    EXPECT_EQ(swapped.Rows[0].ValueA, kMissingValue);
    EXPECT_EQ(swapped.Rows[3].ValueB, kMissingValue);
}

// A file against the converter pairs its lines as a load of the file does: by
// parameter, wherever the converter shows it, and marks the rows whose menu
// numbers differ. Two files stay paired by menu number. A ticked row loads into
// the line the comparison showed.
TEST_F(ParamCompareTest, AFileAgainstTheConverterPairsAsTheLoadDoes) {
    // Side A, the file, shows 3-2-2's and 3-2-3's parameters at each other's numbers;
    // side B, the converter, calls its 10-4-3 10-4-4.
    Param(sourceA_, "2-1-1").Value = 600;
    Param(sourceA_, "3-2-2").Value = 7;
    Param(sourceA_, "10-4-3").Value = 12;
    ASSERT_NO_FATAL_FAILURE(testing::SwapMenuNumbers(sourceA_, "3-2-2", "3-2-3"));
    sourceB_.MenuTable[LineOf(sourceB_, "10-4-3")].Code += 1 << 3;
    ASSERT_NO_FATAL_FAILURE(ReadFiles());
    ASSERT_EQ(Value(a_, "3-2-3"), "0,07") << "the file's 3-2-3 shows the converter's 3-2-2";

    const TCompareResult asLoaded = CompareSets(a_, b_, TComparePairing::FileLoad);
    EXPECT_FALSE(asLoaded.OneSided());
    struct TRow {
        std::string number;  // the file's
        std::string numberB; // the converter's
        bool differ;
    };
    const std::vector<TRow> expected = {
        {"2-1-1", "2-1-1", false}, {"3-2-3", "3-2-2", true}, {"10-4-3", "10-4-4", true}};
    ASSERT_EQ(Numbers(asLoaded), (std::vector<std::string>{"2-1-1", "3-2-3", "10-4-3"}))
        << "3-2-2 holds the same value on both sides of its parameter";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TCompareRow& row = asLoaded.Rows[i];
        SCOPED_TRACE(row.Number);
        EXPECT_EQ(row.NumberB, expected[i].numberB);
        EXPECT_EQ(row.NumbersDiffer, expected[i].differ);
        EXPECT_EQ(row.LineA, LineOf(a_, expected[i].number));
        EXPECT_EQ(row.LineB, LineOf(b_, expected[i].numberB));
        EXPECT_EQ(row.ValueA, Value(a_, expected[i].number));
        EXPECT_EQ(row.ValueB, Value(b_, expected[i].numberB));
        EXPECT_EQ(row.Name, a_.MenuText(LineOf(a_, row.Number), true));
    }
    EXPECT_EQ(asLoaded.NumbersDiffering(), 2u);

    // By menu number the same sets pair other lines: 3-2-3 compares two parameters,
    // and 10-4-3 and 10-4-4 are each on one side only.
    const TCompareResult byNumber = CompareSets(a_, b_);
    ASSERT_EQ(Numbers(byNumber), (std::vector<std::string>{"2-1-1", "3-2-3", "10-4-3", "10-4-4"}));
    EXPECT_EQ(byNumber.Rows[1].LineB, LineOf(b_, "3-2-3"));
    EXPECT_EQ(byNumber.Rows[1].ValueB, Value(b_, "3-2-3"));
    EXPECT_EQ(byNumber.NumbersDiffering(), 0u);
    EXPECT_TRUE(byNumber.OneSided());

    // Loading the marked row (after a yes) changes the line the list named, and
    // the next comparison finds no difference there.
    TParamFileLoad load(a_, b_);
    TScriptedMessageDialog dialog;
    dialog.ScriptAnswer(btn::Yes);
    const TFileLoadSummary loaded = load.LoadLines({*asLoaded.Rows[1].LineA}, dialog);
    EXPECT_EQ(loaded.Taken, 1u);
    ASSERT_EQ(dialog.Shown().size(), 1u);
    EXPECT_EQ(dialog.Shown()[0].lines.at(0), filetext::MenuNumbersDiffer("3-2-3", "3-2-2"));
    EXPECT_EQ(Value(b_, "3-2-2"), "0,07");
    EXPECT_TRUE(b_.MenuTable[LineOf(b_, "3-2-2")].Has(TMenuFlag::Modified));
    EXPECT_FALSE(b_.MenuTable[LineOf(b_, "3-2-3")].Has(TMenuFlag::Modified));
    EXPECT_EQ(Numbers(CompareSets(a_, b_, TComparePairing::FileLoad)),
              (std::vector<std::string>{"2-1-1", "10-4-3"}));
}

// A line whose text points outside its tables is left out and counted, the rest
// is still compared.
TEST_F(ParamCompareTest, AnUnreadableLineIsCountedNotCompared) {
    Param(sourceB_, "8-1-1").Value = 300;
    ASSERT_NO_FATAL_FAILURE(ReadFiles());
    b_.MenuTable[LineOf(b_, "2-1-1")].TextIndex = static_cast<std::uint16_t>(b_.MenuTexts.size() + 10);
    const TCompareResult result = CompareSets(a_, b_);
    EXPECT_EQ(result.Unreadable, 1u);
    EXPECT_EQ(Numbers(result), std::vector<std::string>{"8-1-1"});
}

} // namespace
} // namespace tvx
