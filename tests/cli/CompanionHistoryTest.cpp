// The companion's history against tarvolinex-sim: a value changed at the converter
// between two connections is reported on stderr when the set is read; a value the
// companion wrote itself is not.
#include "base/AppPaths.h"
#include "cli/CliCommand.h"
#include "history/HistoryRecorder.h"
#include "tests/cli/CliRun.h"
#include "tests/cli/SimProcess.h"
#include "tests/support/DecimalSeparatorScope.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvx::cli {
namespace {

using clitest::Companion;
using clitest::Lines;
using clitest::TRun;
using clitest::TSimProcess;

class CompanionHistory : public ::testing::Test {
public:
    void SetUp() override { SetAppPaths(TAppPaths(dir_ / "tarvolinex", dir_ / "config")); }
    void TearDown() override { SetAppPaths(saved_); }
    std::string Link() const { return (dir_ / "zym").string(); }

    testsupport::TDecimalSeparatorScope comma_{","};
    test::TTempFolder dir_;
    TAppPaths saved_ = AppPaths();
};

TEST_F(CompanionHistory, AChangeAtTheConverterIsReportedAndTheCompanionsOwnWriteIsNot) {
    {
        TSimProcess sim(Link());
        ASSERT_TRUE(sim.Serving());
        const TRun set = Companion({"set", "--port", Link(), "3-1-1", "5,50"});
        ASSERT_EQ(set.code, kExitOk) << set.err;
        EXPECT_EQ(set.err.find("megváltozott"), std::string::npos) << "nothing kept before to compare with";
    }
    // The same unit again, holding what was written (parameter 40, 3-1-1) and, changed
    // at its keypad meanwhile, 2-2-3 (parameter 25).
    TSimProcess sim(Link(), {"--change", "40=550@0", "--change", "25=70@0"});
    ASSERT_TRUE(sim.Serving());
    const TRun read = Companion({"read", "--port", Link(), "-o", (dir_ / "set.par").string()});
    ASSERT_EQ(read.code, kExitOk) << read.err;
    std::vector<std::string> reported;
    bool inList = false;
    for (const std::string& line : Lines(read.err)) {
        if (line == historytext::ChangedSince(1)) {
            inList = true;
            continue;
        }
        if (inList && line.rfind("  ", 0) == 0) reported.push_back(line.substr(2));
    }
    ASSERT_TRUE(inList) << read.err;
    ASSERT_EQ(reported.size(), 2u) << read.err;
    EXPECT_EQ(reported[0].rfind("A legutóbbi mentett állapot: ", 0), 0u) << reported[0];
    EXPECT_EQ(reported[1], "2-2-3 S-görbe: N → 7,0");

    // Read once more: nothing new to report.
    const TRun again = Companion({"read", "--port", Link(), "-o", (dir_ / "set.par").string()});
    ASSERT_EQ(again.code, kExitOk) << again.err;
    EXPECT_EQ(again.err.find("megváltozott"), std::string::npos) << again.err;
}

} // namespace
} // namespace tvx::cli
