// The companion's diff: two parameter files, or a file against the set read from
// tarvolinex-sim over a pseudo-terminal. The differing parameters on stdout, one
// tab-separated line each, and diff(1)'s exit codes.
#include "base/AppPaths.h"
#include "cli/CliCommand.h"
#include "files/ParamFile.h"
#include "tests/cli/CliRun.h"
#include "tests/cli/SimProcess.h"
#include "tests/params/MenuNumberSwap.h"
#include "tests/support/DecimalSeparatorScope.h"
#include "tests/support/SampleModel.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <sstream>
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

class DiffCommand : public ::testing::Test {
public:
    void SetUp() override {
        SetAppPaths(TAppPaths(dir_ / "tarvolinex", dir_ / "config"));
        ASSERT_EQ(testing::BuildSampleModel(a_), "");
        ASSERT_EQ(testing::BuildSampleModel(b_), "");
    }
    void TearDown() override { SetAppPaths(saved_); }

    static TParamEntry& Param(TFrequencyConverter& model, const std::string& number) {
        return model.ParamTable[model.ParamIndexOf(LineOf(model, number), true)];
    }
    std::string Write(TFrequencyConverter& model, const std::string& name) {
        const std::string path = (dir_ / name).string();
        TScriptedMessageDialog messages;
        EXPECT_TRUE(WriteParamFile(path, model, messages));
        return path;
    }
    // The line diff prints for a parameter both sides have (B's at `numberB` when it
    // shows it elsewhere).
    static std::string Line(TFrequencyConverter& a, TFrequencyConverter& b, const std::string& number,
                            std::string numberB = {}) {
        if (numberB.empty()) numberB = number;
        const std::size_t m = LineOf(a, number);
        return number + '\t' + a.MenuText(m, true) + '\t' + Trimmed(a.ValueText(m, TValueSlot::Value, true)) + '\t' +
               Trimmed(b.ValueText(LineOf(b, numberB), TValueSlot::Value, true)) + '\t' + Trimmed(a.ValueText(m, TValueSlot::Default, true));
    }

    testsupport::TDecimalSeparatorScope comma_{","};
    test::TTempFolder dir_;
    TAppPaths saved_ = AppPaths();
    TFrequencyConverter a_, b_;
};

TEST_F(DiffCommand, TwoFilesEqualDifferingAndOfAnotherType) {
    const std::string a = Write(a_, "a.par");
    const std::string same = Write(b_, "same.par");
    Param(b_, "2-1-1").Value = 600;
    Param(b_, "8-1-1").Value = 300;
    const std::string differing = Write(b_, "b.par");
    // Another supply voltage, whose program lacks 4-1-15.
    TWords& id = b_.Identity.Words;
    id[id.size() - 16 + 6] = 230;
    Param(b_, "4-1-15").MenuIndex = 0;
    b_.MenuTable.erase(b_.MenuTable.begin() + static_cast<std::ptrdiff_t>(LineOf(b_, "4-1-15")));
    --b_.MenuCount;
    const std::string other = Write(b_, "other.par");

    const TRun equal = Companion({"diff", a, same});
    EXPECT_EQ(equal.code, 0) << equal.err;
    EXPECT_EQ(equal.out, "");

    const TRun differs = Companion({"diff", a, differing});
    EXPECT_EQ(differs.code, 1) << differs.err;
    EXPECT_EQ(Lines(differs.out),
              (std::vector<std::string>{"2-1-1\tMax. frekvencia\t50,0\t60,0\t50,0", Line(a_, b_, "8-1-1")}));
    EXPECT_EQ(differs.err, "");

    const TRun types = Companion({"diff", a, other});
    EXPECT_EQ(types.code, 1) << types.err;
    const std::string only = "4-1-15\tFix frekv. 15\t" +
                             Trimmed(a_.ValueText(LineOf(a_, "4-1-15"), TValueSlot::Value, true)) + "\t—\t" +
                             Trimmed(a_.ValueText(LineOf(a_, "4-1-15"), TValueSlot::Default, true));
    EXPECT_EQ(Lines(types.out),
              (std::vector<std::string>{Line(a_, b_, "2-1-1"), only, Line(a_, b_, "8-1-1")}));
    EXPECT_NE(types.err.find("Más típusú"), std::string::npos) << types.err;

    // The other way round the missing side is A's.
    const TRun swapped = Companion({"diff", other, a});
    EXPECT_EQ(swapped.code, 1);
    EXPECT_NE(swapped.out.find("4-1-15\tFix frekv. 15\t—\t"), std::string::npos) << swapped.out;
}

TEST_F(DiffCommand, UsageErrorsAndFilesThatCannotBeReadExitWithTwo) {
    const std::string a = Write(a_, "a.par");
    const std::string bad = (dir_ / "bad.par").string();
    test::TTempFolder::Write(bad, "not a parameter file");
    const struct {
        std::vector<std::string> words;
        const char* errPart;
    } cases[] = {
        {{"diff"}, "Használat"},
        {{"diff", a}, "Használat"},
        {{"diff", a, a, a}, "Használat"},
        {{"diff", "--port", "SIM", a, a}, "Használat"},
        {{"diff", "--speed", "9600", a, a}, "--speed"},
        {{"diff", a, bad}, parmsg::NotParamFile},
        {{"diff", bad, a}, parmsg::NotParamFile},
        {{"diff", a, (dir_ / "nincs.par").string()}, "nincs.par"},
        {{"diff", "--port", (dir_ / "nincs-ilyen-port").string(), a}, ""},
    };
    for (const auto& c : cases) {
        const TRun run = Companion(c.words);
        SCOPED_TRACE(c.words.back());
        EXPECT_EQ(run.code, 2) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(run.err.empty());
        EXPECT_NE(run.err.find(c.errPart), std::string::npos) << run.err;
    }
}

// The lines of a diff against the converter outside main menu 1, whose running
// values the emulation keeps moving.
std::vector<std::string> Settings(const std::string& out) {
    std::vector<std::string> settings;
    for (const std::string& line : Lines(out))
        if (line.rfind("1-", 0) != 0) settings.push_back(line);
    return settings;
}

// Against the converter: its set as the tables and a readout of every parameter
// give it. Lines of main menu 1 are the converter's running values, which the
// emulation keeps moving; every other line is a value the file changed.
TEST_F(DiffCommand, FileAgainstTheConvertersSet) {
    Param(a_, "2-1-1").Value = 600;
    Param(a_, "9-1-2").Value = 250;
    const std::string a = Write(a_, "a.par");
    const std::string link = (dir_ / "zym").string();
    TSimProcess sim(link);
    ASSERT_TRUE(sim.Serving());

    const TRun run = Companion({"diff", "--port", link, a});
    EXPECT_EQ(run.code, 1) << run.err;
    const std::vector<std::string> settings = Settings(run.out);
    EXPECT_EQ(settings, (std::vector<std::string>{"2-1-1\tMax. frekvencia\t60,0\t50,0\t50,0",
                                                  "9-1-2\tErősítés\t2,50\t1,00\t1,00"}));
}

// A file that shows two parameters at each other's menu numbers is compared with
// the converter as `download` would load it: each line against the converter's
// line of the same parameter, the other number named on stderr. Two such files
// still compare by menu number.
TEST_F(DiffCommand, FileAgainstTheConverterPairsAsDownloadLoads) {
    Param(a_, "3-2-3").Value = 123;
    ASSERT_NO_FATAL_FAILURE(testing::SwapMenuNumbers(a_, "3-2-2", "3-2-3"));
    const std::string a = Write(a_, "a.par");
    const std::string link = (dir_ / "zym").string();
    TSimProcess sim(link);
    ASSERT_TRUE(sim.Serving());

    const TRun run = Companion({"diff", "--port", link, a});
    EXPECT_EQ(run.code, 1) << run.err;
    const std::vector<std::string> settings = Settings(run.out);
    EXPECT_EQ(settings, std::vector<std::string>{Line(a_, b_, "3-2-2", "3-2-3")});
    EXPECT_NE(run.err.find("3-2-2: A paraméter menüszáma a fájlban 3-2-2, a frekvenciaváltóban 3-2-3."),
              std::string::npos)
        << run.err;

    // As a load pairs them, both lines would differ; by menu number only 3-2-2 does.
    Param(b_, "3-2-2").Value = 5;
    const std::string b = Write(b_, "b.par");
    const TRun files = Companion({"diff", a, b});
    EXPECT_EQ(files.code, 1) << files.err;
    EXPECT_EQ(Lines(files.out), std::vector<std::string>{Line(a_, b_, "3-2-2")});
    EXPECT_EQ(files.err, "");
}

} // namespace
} // namespace tvx::cli
