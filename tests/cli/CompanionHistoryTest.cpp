// The companion's history against tarvolinex-sim: a value changed at the converter
// between two connections is reported on stderr when the set is read; a value the
// companion wrote itself is not.
#include "cli/CliCommand.h"
#include "history/HistoryRecorder.h"
#include "tests/cli/CompanionFixture.h"
#include "tests/cli/SimProcess.h"
#include "tests/support/DecimalSeparatorScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tvx::cli {
namespace {

using clitest::Companion;
using clitest::Lines;
using clitest::TRun;
using clitest::TSimProcess;

class CompanionHistory : public clitest::TCompanionTest {
public:
    testsupport::TDecimalSeparatorScope comma_{","};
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
    EXPECT_EQ(reported[1], "2-2-3 S-görbe: N → 7,0 s");

    // Read once more: nothing new to report.
    const TRun again = Companion({"read", "--port", Link(), "-o", (dir_ / "set.par").string()});
    ASSERT_EQ(again.code, kExitOk) << again.err;
    EXPECT_EQ(again.err.find("megváltozott"), std::string::npos) << again.err;

    // The history, newest first: the write with its ending, the change found, the sets kept.
    const auto columns = [](const std::string& line) {
        std::vector<std::string> cells;
        std::size_t from = 0;
        for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
            cells.push_back(line.substr(from, tab - from));
        cells.push_back(line.substr(from));
        return cells;
    };
    const TRun all = Companion({"history"});
    ASSERT_EQ(all.code, kExitOk) << all.err;
    const std::vector<std::string> lines = Lines(all.out);
    ASSERT_GE(lines.size(), 5u) << all.out;
    EXPECT_EQ(lines[0],
              "Idő\tTípus\tGyári szám\tEsemény\tMenüszám\tRégi érték\tÚj érték\tEredmény\tProgram\tAzonosító");
    std::vector<std::string> events;
    std::string afterDownload; // the set kept after the companion's write
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto cells = columns(lines[i]);
        ASSERT_EQ(cells.size(), 10u) << lines[i];
        if (cells[3] == "Paraméterkészlet (letöltés után)") afterDownload = cells[9];
        EXPECT_EQ(cells[1], "ZYM-T075 7,5 (400V)");
        if (i > 1) {
            EXPECT_GE(columns(lines[i - 1])[0], cells[0]) << "newest first";
        }
        events.push_back(cells[3] + " " + cells[4] + " " + cells[5] + " " + cells[6] + " " + cells[7]);
    }
    const auto has = [&](const std::string& event) {
        return std::find(events.begin(), events.end(), event) != events.end();
    };
    EXPECT_TRUE(has("Írás 3-1-1 750 550 elfogadva")) << all.out;
    EXPECT_TRUE(has("Változás a frekvenciaváltón 2-2-3 0 70 ")) << all.out;
    EXPECT_TRUE(has("Paraméterkészlet (letöltés után)    ")) << all.out;

    const TRun one = Companion({"history", "--param", "2-2-3"});
    ASSERT_EQ(one.code, kExitOk) << one.err;
    for (const std::string& line : Lines(one.out))
        if (line != lines[0]) {
            EXPECT_EQ(columns(line).at(4), "2-2-3") << line;
        }
    EXPECT_EQ(Lines(Companion({"history", "--serial", "99"}).out).size(), 1u) << "another unit: the header alone";
    EXPECT_EQ(Lines(Companion({"history", "--serial", "10542"}).out).size(), lines.size());
    for (const char* bad : {"x", "123456789012345678901", "70000"})
        EXPECT_EQ(Companion({"history", "--serial", bad}).code, kExitUsage) << bad;

    // The set kept after the write, as a parameter file: it differs from the set read
    // since in what was changed at the keypad, not in what the companion wrote.
    ASSERT_FALSE(afterDownload.empty());
    const std::string kept = (dir_ / "kept.par").string();
    const TRun snapshot = Companion({"history", "--snapshot", afterDownload, "-o", kept});
    ASSERT_EQ(snapshot.code, kExitOk) << snapshot.err;
    EXPECT_EQ(Companion({"check", kept}).code, kExitOk);
    const TRun diff = Companion({"diff", kept, (dir_ / "set.par").string()});
    std::vector<std::string> differing;
    for (const std::string& line : Lines(diff.out)) {
        const std::string number = line.substr(0, line.find('\t'));
        if (number.rfind("1-", 0) != 0) differing.push_back(number); // main menu 1 measures
    }
    EXPECT_EQ(differing, std::vector<std::string>{"2-2-3"}) << diff.out;
    EXPECT_EQ(Companion({"history", "--snapshot", "999", "-o", kept}).code, kExitFailed);
    EXPECT_EQ(Companion({"history", "--snapshot", afterDownload}).code, kExitUsage);
}

// `identify` of a converter the history knows reads its set as well, and says on
// stderr what changed at the converter since; its own output stays the identity.
TEST_F(CompanionHistory, IdentifyOfAKnownConverterSaysWhatChangedSince) {
    {
        TSimProcess sim(Link());
        ASSERT_TRUE(sim.Serving());
        const TRun read = Companion({"read", "--port", Link(), "-o", (dir_ / "set.par").string()});
        ASSERT_EQ(read.code, kExitOk) << read.err;
    }
    TSimProcess sim(Link(), {"--change", "25=70@0"});
    ASSERT_TRUE(sim.Serving());
    const TRun identify = Companion({"identify", "--port", Link()});
    ASSERT_EQ(identify.code, kExitOk) << identify.err;
    EXPECT_EQ(Lines(identify.out).at(0), "Típus: ZYM-T075 7,5 (400V)");
    EXPECT_EQ(identify.out.find("megváltozott"), std::string::npos) << "stdout stays the identity";
    const std::vector<std::string> err = Lines(identify.err);
    const auto summary = std::find(err.begin(), err.end(), historytext::ChangedSince(1));
    ASSERT_NE(summary, err.end()) << identify.err;
    EXPECT_NE(std::find(err.begin(), err.end(), "  2-2-3 S-görbe: N → 7,0 s"), err.end()) << identify.err;

    const TRun again = Companion({"identify", "--port", Link()});
    ASSERT_EQ(again.code, kExitOk) << again.err;
    EXPECT_EQ(again.err.find("megváltozott"), std::string::npos) << again.err;
}

} // namespace
} // namespace tvx::cli
