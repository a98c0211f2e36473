// The companion's log command against tarvolinex-sim over a pseudo-terminal, and
// its show and check commands on log files the tests forge.
#include "base/AppPaths.h"
#include "cli/CliCommand.h"
#include "sim/SampleConverter.h"
#include "sim/SimDescription.h"
#include "sim/SimImage.h"
#include "tests/cli/CliRun.h"
#include "tests/cli/SimProcess.h"
#include "tests/logs/LogFixture.h"
#include "tests/support/DecimalSeparatorScope.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tvx::cli {
namespace {

using clitest::Companion;
using clitest::TRun;
using clitest::TSimProcess;
using logtest::ForgeFrom;
using logtest::MakeLog;
using logtest::SmallModel;
using logtest::TForgedLog;

// The program's folders (the table cache among them) in a test's own folder.
class TAppPathsScope {
public:
    // Saves the current paths before replacing them, so that the destructor puts them back when
    // the scope ends, even after a failed ASSERT returns from the test early.
    explicit TAppPathsScope(const std::filesystem::path& dir) : saved_(AppPaths()) {
        SetAppPaths(TAppPaths(dir / "tarvolinex", dir / "config"));
    }
    ~TAppPathsScope() { SetAppPaths(saved_); }

private:
    TAppPaths saved_;
};

// The sample converter with both logs wrapped, so that the readout reads whole rings.
std::string WrappedDescription() {
    std::string text(SampleConverterDescription());
    // Only the first occurrence of each text is replaced. A text that is not found leaves the
    // description as it was, and the test below would then not see 255 saved entries.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"events 40", "events 255"},
                                   std::pair<std::string, std::string>{"errors 12", "errors 255"}}) {
        const auto at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
}

// LogFileBytes turns the words into the file's bytes. The stream is a temporary, so it is flushed
// and closed at the end of the statement, before any later line reads the file.
void WriteWords(const std::string& path, const TWords& words) {
    const TBytes bytes = LogFileBytes(words);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

TEST(CliLog, ReadsTheConvertersLogsIntoTheFilesTheirRingsImply) {
    test::TTempFolder dir;
    const std::string desc = (dir / "wrapped.tvs").string();
    test::TTempFolder::Write(desc, WrappedDescription());
    TSimDescription d;
    TConverterImage image;
    std::string error;
    // The test parses and builds the same description itself, so the expected rings,
    // identification and tables come from the image and not from the companion's output.
    ASSERT_TRUE(ParseSimDescription(WrappedDescription(), d, error)) << error;
    ASSERT_TRUE(BuildConverterImage(d, 1, image, error)) << error;

    // Declared before the simulator process, so it is destroyed after it: the test folder's paths
    // stay in place until the simulator has been stopped.
    TAppPathsScope paths(dir.Path());
    TSimProcess sim((dir / "zym").string(), {"--desc", desc});
    ASSERT_TRUE(sim.Serving());
    struct Case {
        const char* flag;
        TLogKind kind;
        std::uint16_t status;
        std::uint16_t base;
    };
    // Each case gives the flag, the kind, and two indexes into the image's extended words: the
    // kind's status word and the first word of its ring.
    for (const Case c : {Case{"--event", TLogKind::Events, 5504, 6144}, Case{"--error", TLogKind::Errors, 5505, 7168}}) {
        SCOPED_TRACE(c.flag);
        // Adding 2 to the flag skips its leading "--", so the output files are event.log and
        // error.log in the test folder.
        const std::string out = (dir / (std::string(c.flag + 2) + ".log")).string();
        const TRun r = Companion({"log", "--port", (dir / "zym").string(), c.flag, "-o", out});
        ASSERT_EQ(r.code, kExitOk) << r.err;
        EXPECT_NE(r.err.find(c.kind == TLogKind::Events ? "Eseménynapló..." : "Hibanapló..."), std::string::npos) << r.err;
        // The wrapped description sets both counts to 255, so a full ring of 255 entries is
        // expected from each kind.
        EXPECT_NE(r.err.find("Mentve: 255 bejegyzés"), std::string::npos) << r.err;

        // Builds the readout that TakeReadout expects: kLogRingWords ring words from the kind's
        // base, then the status word as the last word.
        TWords ring(image.extended.begin() + c.base, image.extended.begin() + c.base + kLogRingWords);
        ring.push_back(image.extended[c.status]);
        TRawLog expected;
        ASSERT_TRUE(TakeReadout(expected, ring, c.kind));
        TFrequencyConverter read;
        TRawLog log;
        TScriptedMessageDialog messages;
        ASSERT_TRUE(OpenLog(out, read, log, messages));
        EXPECT_EQ(log.Kind, static_cast<std::uint16_t>(c.kind));
        // The decoded entries are compared, not the raw structures, so both sides are seen through
        // the same decoding.
        EXPECT_EQ(DecodeLog(log), DecodeLog(expected));
        // The file carries the converter's identification and the kind's table and texts.
        EXPECT_EQ(read.Identity.Words, image.identity);
        const int table = c.kind == TLogKind::Events ? region::EventTable : region::ErrorTable;
        const TWords& got = c.kind == TLogKind::Events ? read.EventTable : read.ErrorTable;
        // Region starts are absolute. Subtracting tableAreaStart turns the start into an index
        // into tableArea.
        const auto start = image.regions[table].start - image.tableAreaStart;
        EXPECT_EQ(got, TWords(image.tableArea.begin() + start, image.tableArea.begin() + start + image.regions[table].length));
        // Column 4 holds the text. An empty text would mean a code that the table carried in the
        // file does not resolve.
        for (const auto& row : LogRows(DecodeLog(log), read, c.kind)) EXPECT_FALSE(row[4].empty()) << row[0];
        // The saved file must also pass every check that the check command runs.
        EXPECT_EQ(Companion({"check", out}).code, kExitOk);
    }
}

TEST(CliLog, UsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {"log", "--port", "SIM", "-o", "x.log"},                       // no kind
        {"log", "--port", "SIM", "--event", "--error", "-o", "x.log"}, // both kinds
        {"log", "--port", "SIM", "--event"},                            // no output
        {"log", "--event", "-o", "x.log"},                              // no port
        {"log", "--port", "SIM", "--event", "-o", "x.log", "extra"},
    };
    // Each malformed command line must be refused with the usage exit code, and the usage line
    // must be printed on stderr.
    for (const auto& words : cases) {
        const TRun r = Companion(words);
        EXPECT_EQ(r.code, kExitUsage) << r.err;
        EXPECT_NE(r.err.find("log --port PORT (--event|--error) -o KIMENET.log"), std::string::npos) << r.err;
    }
}

TEST(CliLog, ShowListsTheRowsOfTheLogWindow) {
    // The expected type line shows "7,5", so the comma separator must be in force while show
    // formats the power.
    testsupport::TDecimalSeparatorScope comma{","};
    test::TTempFolder dir;
    const std::string path = (dir / "hibak.log").string();
    const TFrequencyConverter m = SmallModel();
    TRawLog log = MakeLog(3, 0, TLogKind::Errors);
    // Slot 0 is the newest entry and gets code 3, so its row shows the third error text. The older
    // rows come from MakeLog. Slot 255 has code 1 + 255 % 3 = 1 (the first text) and 1255 hours.
    // Slot 254 has code 3 and 1254 hours.
    log.Entries[0] = {3, 1234, 0x1585, 0x7B0C};
    // The file is forged from the fixture's layout rather than written by the program's writer.
    WriteWords(path, ForgeFrom(m, log, TLogKind::Errors).Words());
    const TRun r = Companion({"show", path});
    EXPECT_EQ(r.code, kExitOk) << r.err;
    // Three comment lines come from the model's identification block, then the column titles. Rows
    // are numbered 0 for the newest entry and count down for older ones.
    EXPECT_EQ(r.out,
              "# Frekvenciaváltó: ZYM-T075 7,5 (400V)\n"
              "# 24-7,5-4242\n"
              "# 8.47.1 (3127)\n"
              "# Ssz\tDátum\tIdő\tÜzemóra\tHiba\n"
              "0\t2005.06.15\t12:12:05\t1234h\tFöldzárlat\n"
              "-1\t2015.04.04\t15:15:15\t1255h\tTúláram\n"
              "-2\t2014.03.03\t14:14:14\t1254h\tFöldzárlat\n");
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST(CliLog, CheckRunsEveryCheckOfTheReader) {
    test::TTempFolder dir;
    const TForgedLog good = ForgeFrom(SmallModel(), MakeLog(5, 2, TLogKind::Events), TLogKind::Events);
    // Sixteen words of header, version and kind, then the identity's length word, its words and
    // its check, then the table's length word. The result is the index of the table's first word.
    const std::size_t tableWord = 16 + 2 + good.identity.size() + 1;
    struct Case {
        const char* name;
        std::function<void(TWords&)> forge;
        int code;
        std::vector<std::string> lines;
    };
    // The word just after the table's words is the table section's check, so the "tabla" case
    // expects the pair stored-computed, check2 and check2 + 2.
    const std::uint16_t check2 = good.Words()[tableWord + good.table.size()];
    const Case cases[] = {
        {"jo.log", [](TWords&) {}, kExitOk, {}},
        {"fejlec.log", [](TWords& w) { w[3] ^= 0x2000; }, kExitFailed, {"Nem Tarvolinex napló fájl!"}},
        {"verzio.log", [](TWords& w) { w[14] = 4773; }, kExitFailed,
         {"A fájl megnyitásához újabb Tarvolinex program szükséges!"}},
        {"fajta.log", [](TWords& w) { w[15] = 5; }, kExitFailed, {"Hibás file!"}},
        {"tabla.log", [&](TWords& w) { w[tableWord] += 2; }, kExitFailed,
         {std::to_string(check2) + "-" + std::to_string(check2 + 2), "Chksum hiba!", "A fájlt nem lehet megnyitni."}},
        {"vege.log", [](TWords& w) { w.pop_back(); }, kExitFailed, {"Chksum hiba!", "A fájlt nem lehet megnyitni."}},
        {"ellenorzo.log", [](TWords& w) { ++w.back(); }, kExitFailed, {"Chksum hiba!", "A fájlt nem lehet megnyitni."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWords words = good.Words();
        // Each case changes its own copy of the good words, so the cases do not affect one
        // another.
        c.forge(words);
        const std::string path = (dir / c.name).string();
        WriteWords(path, words);
        const TRun r = Companion({"check", path});
        EXPECT_EQ(r.code, c.code) << r.err;
        if (c.code == kExitOk) {
            // Success is reported on stdout as one line. Failure is reported on stderr as a
            // headline followed by the reader's lines, each indented by two spaces.
            EXPECT_EQ(r.out, std::string("Rendben: ") + c.name + "\n");
            continue;
        }
        std::string expected = std::string("Hiba! ") + c.name + "\n";
        for (const auto& line : c.lines) expected += "  " + line + "\n";
        EXPECT_EQ(r.err, expected);
        // show uses the same reader, so it must refuse every file that check refuses.
        EXPECT_EQ(Companion({"show", path}).code, kExitFailed) << "show refuses what check refuses";
    }
}

} // namespace
} // namespace tvx::cli
