// The companion's export command on a parameter file and a log file the tests
// write: the same bytes as the program's export, its options and its refusals.
#include "cli/CliCommand.h"
#include "files/ParamFile.h"
#include "logs/LogFile.h"
#include "reports/ExportJob.h"
#include "tests/cli/CliRun.h"
#include "tests/logs/LogFixture.h"
#include "tests/reports/ExportFixture.h"
#include "tests/support/DecimalSeparatorScope.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tvx::cli {
namespace {

using clitest::TRun;
using reporttest::Lines;

// The four formats every round-trip test loops over; ExportExtension turns each one into both the
// --format word and the output file's extension, so the command line and the expected file name
// follow from the same value.
constexpr TExportFormat kFormats[] = {TExportFormat::Text, TExportFormat::Csv, TExportFormat::Worksheet,
                                      TExportFormat::Html};

// Each test gets a fresh temporary folder holding set.par, the hand-laid small set, and
// events.log, 14 event entries from logtest::MakeLog. The decimal separator is forced to a comma,
// so values read as "52,3".
class ExportCommand : public ::testing::Test {
protected:
    // Both inputs are written through the program's own writers. ASSERT_TRUE ends the test if
    // either write fails, so no later comparison runs against a missing input.
    void SetUp() override {
        TScriptedMessageDialog messages;
        ASSERT_TRUE(WriteParamFile(Path("set.par"), reporttest::SmallSet(), messages));
        ASSERT_TRUE(SaveLog(Path("events.log"), logModel_, log_, TLogKind::Events, messages));
    }
    // Every command line gets absolute paths built here, so the companion's working folder plays
    // no part in what it reads or writes.
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    std::string Read(const std::string& name) const { return test::TTempFolder::Read(folder_ / name); }
    TRun Companion(const std::vector<std::string>& words) { return clitest::Companion(words); }

    // Declared before the folder and the log members, so the comma separator is already in force
    // while they are built and stays in force for every export. Members are constructed in
    // declaration order.
    testsupport::TDecimalSeparatorScope comma_{","};
    test::TTempFolder folder_;
    // The log is saved with this model and later decoded with it too, so the reference rows in the
    // log test come from the same model the file was written with.
    TFrequencyConverter logModel_ = logtest::SmallModel();
    TRawLog log_ = logtest::MakeLog(14, 3, TLogKind::Events);
};

// The set is read back from set.par once, before the loop, because the file does not change
// between formats. For each format, the companion's file must equal, byte for byte, what
// ExportParamSet writes for that model with default settings.
TEST_F(ExportCommand, ParameterFileInEveryFormatAsTheProgramWritesIt) {
    TFrequencyConverter model;
    TScriptedMessageDialog messages;
    ASSERT_TRUE(ReadParamFile(Path("set.par"), model, messages));
    for (const TExportFormat format : kFormats) {
        const std::string ext = ExportExtension(format);
        const TRun r = Companion({"export", Path("set.par"), "--format", ext, "-o", Path("set." + ext)});
        EXPECT_EQ(r.code, kExitOk) << ext << r.err;
        // On success the companion prints nothing on either stream. Both streams go into the
        // failure message, so any stray output shows up there.
        EXPECT_TRUE(r.out.empty() && r.err.empty()) << r.out << r.err;
        TExportState state;
        TStringSink sink;
        TExportSettings choices;
        // Default TExportSettings match a command line with no options. The TExportState is fresh
        // for each format because the job carries values such as the flags and counts from one
        // export to the next.
        ExportParamSet(model, choices, format, state, sink);
        EXPECT_EQ(Read("set." + ext), sink.Bytes()) << ext;
    }
    // The file's set is the hand-made one: every line, both value columns.
    EXPECT_EQ(Lines(Read("set.csv")),
              (std::vector<std::string>{
                  "Eltérő;Menüszám;Menü;Érték;Alapért.;Dim.", ";1;Alapok;;;", "*;1-1;Frekvencia;52,3;50,0;Hz",
                  ";1-1-1;Határ;7;7;", ";1-2;Fűtés & hűtés <x>;20;20;°C", ";2;Védelem;;;", ";2-1;Motor;;;",
                  ";2-1-1;Hőfok;40;40;°C", ";3;Kijelző;;;", ";4;Nyelvek;;;", "*;4-1;Nyelv;1;0;"}));
    // The page escapes "&", "<" and ">" in names and turns spaces into &nbsp;. The expected text
    // is converted to Windows-1250 because the raw file bytes are searched here, not lines decoded
    // through Lines.
    EXPECT_NE(Read("set.html").find(Utf8ToCp1250("Fűtés&nbsp;&amp;&nbsp;hűtés&nbsp;&lt;x&gt;")), std::string::npos);
}

// Each option set narrows the same CSV. With --changed, "1-1-1" (7 / 7) drops out but main menu
// "1" stays because "1-1" differs, and menus 2 and 3 vanish because nothing under them differs.
// --params-only drops the headings. --no-default and --no-value each remove one header cell and
// one field from every row.
TEST_F(ExportCommand, OptionsChooseRowsAndColumns) {
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> lines;
    } cases[] = {
        {{"--changed"},
         {"Eltérő;Menüszám;Menü;Érték;Alapért.;Dim.", ";1;Alapok;;;", "*;1-1;Frekvencia;52,3;50,0;Hz", ";4;Nyelvek;;;",
          "*;4-1;Nyelv;1;0;"}},
        {{"--changed", "--params-only", "--no-default"},
         {"Eltérő;Menüszám;Menü;Érték;Dim.", "*;1-1;Frekvencia;52,3;Hz", "*;4-1;Nyelv;1;"}},
        {{"--params-only", "--no-value"},
         {"Eltérő;Menüszám;Menü;Alapért.;Dim.", "*;1-1;Frekvencia;50,0;Hz", ";1-1-1;Határ;7;",
          ";1-2;Fűtés & hűtés <x>;20;°C", ";2-1-1;Hőfok;40;°C", "*;4-1;Nyelv;0;"}},
    };
    for (const auto& c : cases) {
        // Every case writes to the same out.csv. Each run must therefore replace the file whole;
        // otherwise a shorter result would keep lines left over from the previous case.
        std::vector<std::string> words = {"export", Path("set.par"), "--format", "csv", "-o", Path("out.csv")};
        words.insert(words.end(), c.options.begin(), c.options.end());
        const TRun r = Companion(words);
        EXPECT_EQ(r.code, kExitOk) << r.err;
        EXPECT_EQ(Lines(Read("out.csv")), c.lines) << c.options.front();
    }
}

// The log's reference rows come from decoding the saved log with the same model. The size check
// shows that all 14 entries made by MakeLog decode before any format is compared.
TEST_F(ExportCommand, LogFileInEveryFormatAsTheLogWindowExportsIt) {
    const TLogExport rows = LogExport(DecodeLog(log_), logModel_, TLogKind::Events);
    ASSERT_EQ(rows.rows.size(), 14u);
    for (const TExportFormat format : kFormats) {
        const std::string ext = ExportExtension(format);
        // The choices of a parameter set do not change a log.
        const TRun r = Companion({"export", Path("events.log"), "--format", ext, "-o", Path("events." + ext), "--changed",
                                  "--no-value"});
        EXPECT_EQ(r.code, kExitOk) << ext << r.err;
        TExportState state;
        TStringSink sink;
        // The reference call takes no export settings at all. Equal bytes therefore show that
        // --changed and --no-value, passed above, had no effect on a log.
        ExportLog(rows, format, state, sink);
        EXPECT_EQ(Read("events." + ext), sink.Bytes()) << ext;
    }
    const auto csv = Lines(Read("events.csv"));
    // One header line plus the 14 entries.
    ASSERT_EQ(csv.size(), 15u);
    EXPECT_EQ(csv[0], "Ssz;Dátum;Idő;Üzemóra;Esemény");
    // The newest entry is slot 3: code 1 + 3 % 3 = 1, "Indítás", 1003 hours.
    EXPECT_EQ(csv[1].substr(0, 2), "0;");
    EXPECT_NE(csv[1].find(";1003h;Indítás"), std::string::npos) << csv[1];
    // Entries are numbered 0 for the newest and count down by one, so the fourteenth entry,
    // csv[13], is "-12".
    EXPECT_EQ(csv[13].substr(0, 4), "-12;");
    const std::string page = Read("events.html");
    // The title is matched against the raw file bytes, because Read returns the file undecoded.
    EXPECT_NE(page.find("<title>Napl\xF3</title>"), std::string::npos);
    // In the page, the row number "-12" is preceded by two &nbsp; entities, and page lines end in
    // CR LF.
    EXPECT_NE(page.find("    <td>&nbsp;&nbsp;-12</td>\r\n"), std::string::npos);
}

// Malformed command lines: both value columns dropped, an unknown format, no --format, no -o, no
// input, two inputs, and an unknown option. Each must exit with kExitUsage, name the command on
// standard error, and create no output.
TEST_F(ExportCommand, UsageErrorsWriteNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {"export", Path("set.par"), "--format", "csv", "-o", Path("x.csv"), "--no-value", "--no-default"},
        {"export", Path("set.par"), "--format", "pdf", "-o", Path("x.csv")},
        {"export", Path("set.par"), "-o", Path("x.csv")},
        {"export", Path("set.par"), "--format", "csv"},
        {"export", "--format", "csv", "-o", Path("x.csv")},
        {"export", Path("set.par"), Path("events.log"), "--format", "csv", "-o", Path("x.csv")},
        {"export", Path("set.par"), "--format", "csv", "-o", Path("x.csv"), "--all"},
    };
    for (const auto& words : cases) {
        const TRun r = Companion(words);
        EXPECT_EQ(r.code, kExitUsage) << words.back();
        EXPECT_NE(r.err.find("tarvolinex-cli export"), std::string::npos) << r.err;
        // x.csv is the output name every case would use, so its absence shows that no case created
        // the file, not even partly.
        EXPECT_FALSE(std::filesystem::exists(folder_ / "x.csv"));
    }
}

// Failures that happen at run time exit with kExitFailed. Standard error then reads "Hiba!", the
// file's name without its folder, and an indented reason line.
TEST_F(ExportCommand, FailuresSayWhyOnStandardError) {
    test::TTempFolder::Write(folder_ / "locked.csv", "old contents");
    // With only owner_read set, the existing file cannot be written. The export must fail to
    // create it and leave "old contents" in place, which is checked after the loop.
    std::filesystem::permissions(folder_ / "locked.csv", std::filesystem::perms::owner_read);
    // A file with a .par name but plain text inside, which the command must refuse as not being a
    // parameter file.
    test::TTempFolder::Write(folder_ / "notes.par", "just some text");
    const struct {
        std::vector<std::string> words;
        std::string err;
    } cases[] = {
        {{"export", Path("missing.par"), "--format", "csv", "-o", Path("x.csv")},
         "Hiba! missing.par\n  A fájlt nem lehet megnyitni.\n"},
        {{"export", Path("notes.par"), "--format", "csv", "-o", Path("x.csv")},
         "Hiba! notes.par\n  Nem Tarvolinex paraméter fájl!\n"},
        {{"export", Path("set.par"), "--format", "csv", "-o", Path("locked.csv")},
         "Hiba! locked.csv\n  A fájlt nem lehet létrehozni.\n"},
        {{"export", Path("events.log"), "--format", "xls", "-o", Path("no/such/folder.xls")},
         "Hiba! folder.xls\n  A fájlt nem lehet létrehozni.\n"},
    };
    for (const auto& c : cases) {
        const TRun r = Companion(c.words);
        // c.words[1] is the input path, so a failure message names the case.
        EXPECT_EQ(r.code, kExitFailed) << c.words[1];
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_FALSE(std::filesystem::exists(folder_ / "x.csv"));
    EXPECT_EQ(Read("locked.csv"), "old contents");
}

} // namespace
} // namespace tvx::cli
