// The companion's download: a parameter file's values loaded into the connected
// converter's set and written to tarvolinex-sim over a pseudo-terminal; the
// simulator's journal of writes tells what reached the converter.
#include "base/AppPaths.h"
#include "cli/CliCommand.h"
#include "files/ParamFile.h"
#include "params/ParamFileLoad.h"
#include "tests/cli/CliRun.h"
#include "tests/cli/SimProcess.h"
#include "tests/params/MenuNumberSwap.h"
#include "tests/support/SampleModel.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tvx::cli {
namespace {

using clitest::Companion;
using clitest::TRun;
using clitest::TSimProcess;
using testing::LineOf;

// Fixture for the download tests: each test edits model_, writes it to set.par, starts the
// simulator with a journal, runs `download` against it, and compares the parameter indices in the
// journal with the expected ones.
class DownloadCommand : public ::testing::Test {
public:
    void SetUp() override {
        // Points the app's folders into the temporary folder, so nothing the companion stores
        // leaves it; TearDown restores the paths saved in saved_.
        SetAppPaths(TAppPaths(dir_ / "tarvolinex", dir_ / "config"));
        ASSERT_EQ(testing::BuildSampleModel(model_), "");
    }
    void TearDown() override { SetAppPaths(saved_); }

    std::string Link() const { return (dir_ / "zym").string(); }
    std::string Journal() const { return (dir_ / "journal.txt").string(); }
    std::string FilePath() const { return (dir_ / "set.par").string(); }

    // Goes from a menu number to its line and then to the parameter at that line, so an edit
    // changes the value the file will carry for that number.
    TParamEntry& Param(const std::string& number) { return model_.ParamTable[model_.ParamIndexOf(LineOf(model_, number), true)]; }
    // The journal records parameter indices, so the expected sets in the tests are built from
    // these indices rather than from menu numbers.
    std::uint16_t ParamIndex(const std::string& number) { return model_.ParamIndexOf(LineOf(model_, number), true); }
    // A valid value other than the converter's.
    void Differ(const std::string& number) {
        TParamEntry& p = Param(number);
        // Moves the value to Min, or to Min + 1 when it already sits at Min; for example, Min 0
        // and Value 500 give 0, while Min 0 and Value 0 give 1.
        p.Value = p.Value == p.Min ? static_cast<std::uint16_t>(p.Min + 1) : p.Min;
    }
    void WriteFile() {
        TScriptedMessageDialog messages;
        ASSERT_TRUE(WriteParamFile(FilePath(), model_, messages));
    }
    // The parameters the simulator was asked to write.
    std::set<std::uint16_t> Written() const { return clitest::WrittenParams(Journal()); }

    test::TTempFolder dir_;
    TAppPaths saved_ = AppPaths();
    TFrequencyConverter model_; // the sample converter, as the file's source
};

TEST_F(DownloadCommand, WritesExactlyTheChangedParameters) {
    // The four differing values are the only changes the file carries, so the journal should hold
    // these four and nothing more.
    for (const char* number : {"2-1-1", "2-1-3", "3-1-1", "8-1-1"}) Differ(number);
    Param("11-22-4").Value = Param("11-22-4").DefaultValue; // the sample's one unloadable difference
    ASSERT_NO_FATAL_FAILURE(WriteFile());
    // Password level 3 is passed in every test that expects writes, and the journal path is where
    // Written() reads back what the simulator was asked to write.
    TSimProcess sim(Link(), {"--password-level", "3", "--journal", Journal()});
    ASSERT_TRUE(sim.Serving());

    const TRun run = Companion({"download", "--port", Link(), FilePath()});
    EXPECT_EQ(run.code, kExitOk) << run.err;
    EXPECT_EQ(Written(), (std::set<std::uint16_t>{ParamIndex("2-1-1"), ParamIndex("2-1-3"), ParamIndex("3-1-1"),
                                                   ParamIndex("8-1-1")}));
    // A second download finds nothing left to write.
    const TRun again = Companion({"download", "--port", Link(), FilePath()});
    EXPECT_EQ(again.code, kExitOk) << again.err;
    EXPECT_EQ(Written().size(), 4u);
}

TEST_F(DownloadCommand, RefusalsAndSkipsExitOne) {
    struct TCase {
        const char* name;
        std::function<void(DownloadCommand&)> edit;
        std::vector<std::string> simArgs;
        std::vector<std::string> errLines;   // on stderr
        std::set<std::string> notWritten;    // changed in the file, yet not written
    };
    // Each case adds its own simulator arguments, the stderr lines it expects, and the numbers
    // whose changes must stay out of the journal.
    const std::vector<TCase> cases = {
        {"the converter refuses a write",
         [](DownloadCommand& t) { t.Differ("2-1-3"); },
         {"--refuse", "22:2"},
         {"2-1-3"},
         {}},
        {"a line that may not be loaded",
         [](DownloadCommand& t) { t.Differ("11-1-2"); },
         {},
         {"A paraméter nem tölthető be!"},
         {"11-1-2"}},
        {"a converter of another type",
         [](DownloadCommand& t) {
             t.Differ("4-1-11"); // loadable only into the same type
             TWords& id = t.model_.Identity.Words;
             // Changes one identity word, so the file's converter type no longer matches the
             // simulator's, which blocks 4-1-11 from loading.
             id[id.size() - 16 + 6] = 230;
         },
         {},
         {"A paraméter csak típusegyezés esetén tölthető be!"},
         {"4-1-11"}},
        {"a file that shows two parameters at each other's menu numbers",
         [](DownloadCommand& t) {
             t.Differ("3-2-2");
             t.Differ("3-2-3");
             // Both values are changed before the swap, so each line differs under either pairing,
             // and both lines must be reported and skipped.
             testing::SwapMenuNumbers(t.model_, "3-2-2", "3-2-3");
         },
         {},
         {"3-2-2: " + filetext::MenuNumbersDiffer("3-2-2", "3-2-3"),
          "3-2-3: " + filetext::MenuNumbersDiffer("3-2-3", "3-2-2")},
         {"3-2-2", "3-2-3"}},
        {"a parameter the converter never writes",
         [](DownloadCommand& t) {
             // The file's 10-4-1 shows the parameter the converter shows at 11-18-1,
             // a factory setting that no download writes.
             t.Differ("11-18-1");
             testing::SwapMenuNumbers(t.model_, "10-4-1", "11-18-1");
         },
         {},
         {"A paraméter nem tölthető le a frekvenciaváltóba!"},
         {"10-4-1"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Calls SetUp again for each case, so every case builds a fresh model_ before its own
        // edits, and these edits are applied before the file is written.
        SetUp();
        Differ("2-1-1"); // one value that goes through in every case
        Param("11-22-4").Value = Param("11-22-4").DefaultValue;
        c.edit(*this);
        ASSERT_NO_FATAL_FAILURE(WriteFile());
        std::vector<std::string> args{"--password-level", "3", "--journal", Journal()};
        // Each case's simulator arguments come after the common ones.
        args.insert(args.end(), c.simArgs.begin(), c.simArgs.end());
        TSimProcess sim(Link(), args);
        ASSERT_TRUE(sim.Serving());

        const TRun run = Companion({"download", "--port", Link(), FilePath()});
        // The run exits with failure even though 2-1-1 went through: one refusal or skip is enough
        // for kExitFailed.
        EXPECT_EQ(run.code, kExitFailed) << run.err;
        for (const std::string& line : c.errLines) EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
        const std::set<std::uint16_t> written = Written();
        EXPECT_TRUE(written.count(ParamIndex("2-1-1")));
        // A changed parameter that was refused or skipped must not appear in the journal.
        for (const std::string& number : c.notWritten) EXPECT_FALSE(written.count(ParamIndex(number))) << number;
    }
}

// --all writes every parameter that may be transferred in a batch; one that may
// only be written by itself is reported and left alone.
TEST_F(DownloadCommand, AllWritesEveryTransferableParameter) {
    Param("11-22-4").Value = Param("11-22-4").DefaultValue;
    ASSERT_NO_FATAL_FAILURE(WriteFile());
    TSimProcess sim(Link(), {"--password-level", "3", "--journal", Journal()});
    ASSERT_TRUE(sim.Serving());

    const TRun run = Companion({"download", "--port", Link(), FilePath(), "--all"});
    std::set<std::uint16_t> batch;
    std::set<std::uint16_t> singleOnly;
    // Builds the expectation from the menu table: every line that is not a heading and is
    // transferable, sorted by its SingleOnly access into the batch set or the single-only set.
    for (std::size_t i = 0; i < model_.LineCount(); ++i) {
        const TMenuEntry& e = model_.MenuTable[i];
        if (e.Has(TMenuFlag::Heading) || !e.Has(TMenuFlag::Transferable)) continue;
        (e.HasAccess(TAccessFlag::SingleOnly) ? singleOnly : batch).insert(e.ParamIndex());
    }
    // Without a single-only parameter in the sample, the failure exit and the message checked
    // below would not be exercised.
    ASSERT_FALSE(singleOnly.empty());
    EXPECT_EQ(Written(), batch);
    EXPECT_EQ(run.code, kExitFailed) << "single-only parameters were not written";
    EXPECT_NE(run.err.find("A paraméter csak önállóan tölthető be!"), std::string::npos) << run.err;
}

TEST_F(DownloadCommand, UsageAndUnreadableFile) {
    // Without --port there is nothing to download to, so the command exits with kExitUsage before
    // it reads the file.
    EXPECT_EQ(Companion({"download", FilePath()}).code, kExitUsage);
    {
        // The inner block closes the stream, so the junk is flushed to disk before the companion
        // reads the file.
        std::ofstream junk(FilePath());
        junk << "not a parameter file";
    }
    const TRun run = Companion({"download", "--port", Link(), FilePath()});
    EXPECT_EQ(run.code, kExitFailed);
    EXPECT_NE(run.err.find("Nem Tarvolinex paraméter fájl!"), std::string::npos) << run.err;
}

} // namespace
} // namespace tvx::cli
