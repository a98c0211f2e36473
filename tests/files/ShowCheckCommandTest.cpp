// The companion's show and check commands on parameter files the tests write.
#include "cli/CliCommand.h"
#include "tests/cli/CliRun.h"
#include "files/ParamFile.h"
#include "protocol/ValueConversions.h"
#include "tests/files/ParamFileFixture.h"
#include "tests/support/TestFolders.h"

#include "model/DataCache.h"

#include "tests/support/DecimalSeparatorScope.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tvx::cli {
namespace {

using clitest::TRun;

// Each test gets its own temporary folder holding small.par, and comma_ sets "," as the decimal
// separator for the test's lifetime, which is why values print as 52,3 and 7,5.
class ShowCheck : public ::testing::Test {
protected:
    void SetUp() override {
        TScriptedMessageDialog messages;
        // ASSERT inside SetUp stops the test when the fixture file cannot be written.
        ASSERT_TRUE(WriteParamFile(Path("small.par"), test::SmallModel(), messages));
    }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    TRun Companion(const std::vector<std::string>& words) { return clitest::Companion(words); }
    testsupport::TDecimalSeparatorScope comma_{","};
    test::TTempFolder folder_;
};

TEST_F(ShowCheck, ShowListsTheRowsOfTheWindow) {
    // Three "#" header lines come first, then one tab-separated row per menu line with its number,
    // text, value, unit, default and a mark column; a row indented by one space, like 1-1-1,
    // belongs under the row before it.
    const TRun r = Companion({"show", Path("small.par")});
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(r.out,
              "# Frekvenciaváltó: ZYM-T075 7,5 (400V)\n"
              "# 25-7,5-10542\n"
              "# 8.47.0 (12)\n"
              "1\tAlapok\t\t\t\tH\n"
              "1-1\tFrekvencia\t52,3\tHz\t50,0\t*\n"
              " 1-1-1\tHatár\t7\t\t7\t\n"
              "1-2\tNév\tABCD1234\t\tGYARI\t*\n"
              "6\tVédelem\t\t\t\tH\n"
              "6-1\tHőfok\t40\t°C\t40\tT\n"
              "11-18\tZárolt\t1\t\t0\t*XG\n");
    EXPECT_TRUE(r.err.empty());
}

TEST_F(ShowCheck, ShowMarksLinesOutsideTheTables) {
    TFrequencyConverter m = test::SmallModel();
    m.MenuTable[1].ParamWord = 671;
    TScriptedMessageDialog messages;
    ASSERT_TRUE(WriteParamFile(Path("odd.par"), m, messages));
    const TRun r = Companion({"show", Path("odd.par")});
    EXPECT_EQ(r.code, kExitOk);
    EXPECT_NE(r.out.find("\n1-1\tFrekvencia\t\t\t\t?\n"), std::string::npos) << r.out;
}

TEST_F(ShowCheck, CheckVerdicts) {
    TBytes bytes = test::ReadBytes(Path("small.par"));
    // Changing one word at offset 40 without updating the checksum makes the file fail with
    // "Chksum hiba!".
    test::AddToWordAt(bytes, 40, 1);
    test::WriteBytes(Path("broken.par"), bytes);
    // A valid file under a .bak name still passes, while notes.txt below is refused with a usage
    // error, so the extension alone does not decide the verdict.
    test::WriteBytes(Path("renamed.bak"), test::ReadBytes(Path("small.par")));
    // A .par name over plain text gets the "Nem Tarvolinex paraméter fájl!" verdict.
    test::TTempFolder::Write(folder_ / "notes.par", "just some text, not a parameter file");
    // The expected error for ZYM.dat is built from CheckCacheFile itself, so this row checks that
    // a .dat file reaches that check, not that check's wording.
    test::TTempFolder::Write(folder_ / "ZYM.dat", "Tarvolinex ZyM >>> table cache");
    test::TTempFolder::Write(folder_ / "notes.txt", "not a file the companion checks");
    struct Case {
        std::vector<std::string> words;
        int code;
        std::string out;
        std::string err;
    };
    // Verdicts go to out only on success; failing files give kExitFailed and wrong argument counts
    // or unsupported kinds give kExitUsage, each with its text on err.
    const Case cases[] = {
        {{"check", Path("small.par")}, kExitOk, "Rendben: small.par\n", ""},
        {{"check", Path("renamed.bak")}, kExitOk, "Rendben: renamed.bak\n", ""},
        {{"check", Path("broken.par")}, kExitFailed, "", "Hiba! broken.par\n  Chksum hiba!\n  A fájlt nem lehet megnyitni.\n"},
        {{"check", Path("notes.par")}, kExitFailed, "", "Hiba! notes.par\n  Nem Tarvolinex paraméter fájl!\n"},
        {{"check", Path("missing.par")}, kExitFailed, "", "Hiba! missing.par\n  A fájlt nem lehet megnyitni.\n"},
        {{"check", Path("ZYM.dat")}, kExitFailed, "", "ZYM.dat: " + CheckCacheFile(Path("ZYM.dat")) + "\n"},
        {{"check", Path("notes.txt")}, kExitUsage, "",
         "A check parancs paraméter fájlokat (.par), napló fájlokat (.log), tábla gyorsítótár fájlokat (.dat) és "
         "terminál memória fájlokat (.mem) ellenőriz: notes.txt\n"},
        {{"check"}, kExitUsage, "", "Használat: tarvolinex-cli check FÁJL.par|FÁJL.log|FÁJL.dat|FÁJL.mem\n"},
        {{"show", Path("broken.par")}, kExitFailed, "", "Hiba! broken.par\n  Chksum hiba!\n  A fájlt nem lehet megnyitni.\n"},
        {{"show", "a.par", "b.par"}, kExitUsage, "", "Használat: tarvolinex-cli show FÁJL.par|FÁJL.log\n"},
    };
    for (const Case& c : cases) {
        // The trace names the command and the bare file name, or only the command when no file is
        // given, so a failing row can be told apart.
        SCOPED_TRACE(c.words.size() > 1 ? c.words[0] + " " + FileNameOf(c.words[1]) : c.words[0]);
        const TRun r = Companion(c.words);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

} // namespace
} // namespace tvx::cli
