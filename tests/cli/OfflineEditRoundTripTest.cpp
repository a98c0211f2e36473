// A set read from tarvolinex-sim, edited with no converter behind it (the file
// window's edits and the companion's edit), and taken back to the converter: what
// reaches the converter is exactly what was edited, and it reads back so.
#include "cli/CliCommand.h"
#include "files/ParamFile.h"
#include "params/ParamSetEdits.h"
#include "tests/cli/CompanionFixture.h"
#include "tests/cli/SimProcess.h"
#include "tests/support/DecimalSeparatorScope.h"
#include "tests/support/SampleModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tvx::cli {
namespace {

using clitest::Companion;
using clitest::Lines;
using clitest::TRun;
using clitest::TSimProcess;
using testing::LineOf;
using testing::Trimmed;

class OfflineEditRoundTrip : public clitest::TCompanionTest {
public:
    std::string Path(const char* name) const { return (dir_ / name).string(); }
    // The parameters the simulator was asked to write.
    std::set<std::uint16_t> Written() const { return clitest::WrittenParams(Path("journal.txt")); }

    testsupport::TDecimalSeparatorScope comma_{","};
};

TEST_F(OfflineEditRoundTrip, EditedValuesOfEveryFormatFamilyReachTheConverterAndNothingElse) {
    TSimProcess sim(Link(), {"--password-level", "3", "--journal", Path("journal.txt")});
    ASSERT_TRUE(sim.Serving());
    const std::string read = Path("read.par"), window = Path("window.par"), edited = Path("edited.par");
    const TRun readRun = Companion({"read", "--port", Link(), "-o", read});
    ASSERT_EQ(readRun.code, kExitOk) << readRun.err;

    // As the file window edits: a number with decimals, a signed one, a text (typed, shown).
    const std::map<std::string, std::pair<std::string, std::string>> byWindow{
        {"2-1-3", {"12,3", "12,3"}}, {"3-2-3", {"-20,5", "-20,50"}}, {"6-2-1", {"PUMPA", "PUMPA"}}};
    {
        TFrequencyConverter model;
        TScriptedMessageDialog messages;
        TBytes bytes;
        ASSERT_TRUE(ReadParamFile(read, model, messages, &bytes));
        TParamSetEdits edits(model);
        for (const auto& [number, text] : byWindow)
            ASSERT_EQ(edits.SetValue(LineOf(model, number), text.first), TEntryMessage::None) << number;
        ASSERT_TRUE(WriteParamSet(window, model, bytes, edits.AtOpenedState(), messages));
    }
    // And as the companion does: a selector option, a menu reference, a whole number
    // (the converter holds its unset zero, "N").
    const TRun editRun = Companion({"edit", window, "5-1-1-1=#3", "11-22-1=2-1-1", "2-2-3=7", "-o", edited});
    ASSERT_EQ(editRun.code, kExitOk) << editRun.err;

    EXPECT_EQ(Companion({"check", edited}).code, kExitOk);
    TFrequencyConverter before, after;
    {
        TScriptedMessageDialog messages;
        ASSERT_TRUE(ReadParamFile(read, before, messages));
        ASSERT_TRUE(ReadParamFile(edited, after, messages));
    }
    // The sample's menu references are display lines that no file loads: the edit is
    // in the file, and the download refuses it by the load rules.
    const std::string notLoadable = "11-22-1";
    std::set<std::string> expected;
    std::set<std::uint16_t> params;
    for (const char* number : {"2-1-3", "3-2-3", "6-2-1", "5-1-1-1", "11-22-1", "2-2-3"}) {
        const std::size_t m = LineOf(after, number);
        // An edit to the value the converter had would be no edit at all.
        if (before.ValueText(m, TValueSlot::Value, true) == after.ValueText(m, TValueSlot::Value, true)) continue;
        expected.insert(number);
        if (number != notLoadable) params.insert(static_cast<std::uint16_t>(after.ParamIndexOf(m, true)));
    }
    ASSERT_EQ(expected.size(), 6u) << "the sample holds one of the values typed here";
    for (const auto& [number, text] : byWindow)
        EXPECT_EQ(Trimmed(after.ValueText(LineOf(after, number), TValueSlot::Value, true)), text.second);

    const TRun diff = Companion({"diff", read, edited});
    EXPECT_EQ(diff.code, 1) << diff.err;
    std::set<std::string> differing;
    for (const std::string& line : Lines(diff.out)) differing.insert(line.substr(0, line.find('\t')));
    EXPECT_EQ(differing, expected) << diff.out;

    const TRun download = Companion({"download", "--port", Link(), edited});
    EXPECT_EQ(download.code, kExitFailed) << download.err;
    EXPECT_NE(download.err.find(notLoadable), std::string::npos) << download.err;
    // The running values of main menu 1 (the DC bus voltage) move at the converter
    // between the read and the download, and go back like any differing value.
    std::set<std::uint16_t> written = Written();
    for (std::size_t m = 0; m < after.LineCount(); ++m)
        if (!after.MenuTable[m].Has(TMenuFlag::Heading) && Trimmed(after.MenuNumberText(m, true)).rfind("1-", 0) == 0)
            written.erase(static_cast<std::uint16_t>(after.ParamIndexOf(m, true)));
    EXPECT_EQ(written, params);

    for (const std::string& number : expected) {
        if (number == notLoadable) continue;
        const TRun get = Companion({"get", "--port", Link(), number});
        ASSERT_EQ(get.code, kExitOk) << number << ": " << get.err;
        const std::size_t m = LineOf(after, number);
        EXPECT_EQ(get.out.substr(0, get.out.find('\t')), Trimmed(after.ValueText(m, TValueSlot::Value, true)))
            << number;
    }
}

} // namespace
} // namespace tvx::cli
