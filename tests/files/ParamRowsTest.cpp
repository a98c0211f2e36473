// The rows of a parameter file's window: visibility by branch state and filter,
// the value-differs and load marks, and lines that point outside the file's tables.
#include "files/ParamRows.h"
#include "protocol/ValueConversions.h"
#include "tests/files/ParamFileFixture.h"

#include "tests/support/DecimalSeparatorScope.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

// Each test gets a fresh m_, decoded from the written bytes of the small model, so the rows come
// from the decoder rather than the in-memory source; if decoding fails, SetUp's ASSERT stops the
// test before it runs.
class ParamRows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(DecodeParamFile(test::FileBytes(test::SmallModel()), m_), TParamReadResult::Ok);
    }
    // Keeps only the number column of the rows built from menu index first onward; the default of
    // 0 gives every row.
    std::vector<std::string> Numbers(std::size_t first = 0) {
        std::vector<std::string> numbers;
        for (const auto& r : ParamFileRows(m_, first)) numbers.push_back(r.number);
        return numbers;
    }
    // The expected values such as "   52,3 " rely on this comma separator being set while the test
    // runs.
    testsupport::TDecimalSeparatorScope comma_{","};
    TFrequencyConverter m_;
};

TEST_F(ParamRows, CellsAndMarksOfEveryRow) {
    struct Expected {
        const char* number;
        const char* text;
        const char* value;
        const char* unit;
        const char* def;
        bool differs;
        TLoadMark load;
        bool transferable;
        bool heading;
    };
    // Headings carry empty value, unit and default; " 1-1-1" keeps its leading space, and "11-18"
    // alone is load Never and not transferable.
    const Expected expected[] = {
        {"1", "Alapok", "", "", "", false, TLoadMark::AnyType, true, true},
        {"1-1", "Frekvencia", "   52,3 ", "Hz", "   50,0 ", true, TLoadMark::AnyType, true, false},
        {" 1-1-1", "Határ", "    7   ", "", "    7   ", false, TLoadMark::AnyType, true, false},
        {"1-2", "Név", "ABCD1234", "", "GYARI   ", true, TLoadMark::AnyType, true, false},
        {"6", "Védelem", "", "", "", false, TLoadMark::AnyType, true, true},
        {"6-1", "Hőfok", "   40   ", "°C", "   40   ", false, TLoadMark::SameTypeOnly, true, false},
        {"11-18", "Zárolt", "    1   ", "", "    0   ", true, TLoadMark::Never, false, false},
    };
    const auto rows = ParamFileRows(m_);
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].number);
        const auto& r = rows[i];
        // menuIndex equals the row's position, so the rows come in menu order with no index
        // skipped.
        EXPECT_EQ(r.menuIndex, i);
        EXPECT_EQ(r.number, expected[i].number);
        EXPECT_EQ(r.text, expected[i].text);
        EXPECT_EQ(r.value, expected[i].value);
        EXPECT_EQ(r.unit, expected[i].unit);
        EXPECT_EQ(r.defaultValue, expected[i].def);
        EXPECT_EQ(r.differsFromDefault, expected[i].differs);
        EXPECT_EQ(r.load, expected[i].load);
        EXPECT_EQ(r.transferable, expected[i].transferable);
        EXPECT_EQ(r.heading, expected[i].heading);
        EXPECT_TRUE(r.readable);
    }
}

TEST_F(ParamRows, EveryLineFromTheFirstAsked) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(Numbers(), (Lines{"1", "1-1", " 1-1-1", "1-2", "6", "6-1", "11-18"}));
    // Starting at index 3 drops the first three rows, leaving 7 - 3 = 4.
    EXPECT_EQ(Numbers(3), (Lines{"1-2", "6", "6-1", "11-18"}));
}

TEST(ParamRowsHostile, LinesOutsideTheTablesAreMarkedNotThrown) {
    TFrequencyConverter source = test::SmallModel();
    source.MenuTable[1].ParamWord = 671;   // no such parameter in the file
    source.MenuTable[3].TextIndex = 999;   // text beyond the menu texts
    source.ParamTable[3].TypeWord = test::TypeWord(21, 0);
    source.ParamTable[3].Max = 60;         // text variables beyond the table
    TFrequencyConverter m;
    // Decoding still reports Ok despite the bad references, so they show up only in the rows.
    ASSERT_EQ(DecodeParamFile(test::FileBytes(source), m), TParamReadResult::Ok);
    const auto rows = ParamFileRows(m);
    ASSERT_EQ(rows.size(), 7u);
    // False entries fall at indices 1, 3 and 5, the broken lines; the count stays 7, and every
    // number is still filled, so the lines are marked rather than dropped.
    const bool readable[] = {true, false, true, false, true, false, true};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].readable, readable[i]) << rows[i].number;
        EXPECT_FALSE(rows[i].number.empty());
    }
}

} // namespace
} // namespace tvx
