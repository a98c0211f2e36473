// The companion killed at random points of a download, again and again: the
// history file stays sound, and every write that reached the converter was on
// record before it went.
#include "history/HistoryStore.h"
#include "sim/SimImage.h"
#include "tests/cli/SimProcess.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fcntl.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tvx::cli {
namespace {

namespace fs = std::filesystem;
using clitest::TSimProcess;

// The companion from a folder of its own, so that its data folder (and the
// history in it) is there; killed after `killAfterMs`, or left to finish (-1).
int RunCompanion(const fs::path& program, const std::vector<std::string>& words, int killAfterMs) {
    std::vector<std::string> all{program.string()};
    all.insert(all.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (auto& w : all) argv.push_back(w.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (killAfterMs >= 0) {
        // The point of the kill is what is drawn; the checks hold for any point.
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs));
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::set<long> Integers(const fs::path& db, const char* sql, std::string* check = nullptr) {
    std::set<long> values;
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return values;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            if (check) *check += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            else values.insert(static_cast<long>(sqlite3_column_int64(statement, 0)));
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return values;
}

TEST(HistoryKill, EveryWriteThatWentHadItsIntentAndTheFileStaysSound) {
    constexpr int kKills = 50;
    test::TTempFolder dir;
    const fs::path program = dir / "bin" / "tarvolinex-cli";
    fs::create_directories(program.parent_path());
    fs::copy_file(TVX_CLI_PROGRAM, program);
    const std::string link = (dir / "zym").string();
    const std::string journal = (dir / "journal.txt").string();
    const std::string set = (dir / "set.par").string();
    TSimProcess sim(link, {"--password-level", "3", "--journal", journal});
    ASSERT_TRUE(sim.Serving());
    // Read once in full: the tables are cached and the set is the converter's own.
    ASSERT_EQ(RunCompanion(program, {"read", "--port", link, "-o", set}, -1), 0);
    const fs::path db = dir / "bin" / "data" / historytext::FileName;
    ASSERT_TRUE(fs::exists(db));

    TSimRandom draw(20261214);
    for (int i = 0; i < kKills; ++i) {
        SCOPED_TRACE(i);
        RunCompanion(program, {"download", "--port", link, set, "--all"}, static_cast<int>(draw.Below(1500)));
        std::string check;
        Integers(db, "PRAGMA integrity_check", &check);
        ASSERT_EQ(check, "ok");
    }
    const std::set<std::uint16_t> sent = clitest::WrittenParams(journal);
    ASSERT_FALSE(sent.empty()) << "no kill came late enough for a write";
    const std::set<long> intended = Integers(db, "SELECT DISTINCT param FROM param_write");
    for (const std::uint16_t param : sent) EXPECT_TRUE(intended.count(param)) << "a write without its intent: " << param;
    // The history goes on after every kill.
    EXPECT_EQ(RunCompanion(program, {"history"}, -1), 0);
}

} // namespace
} // namespace tvx::cli
