// The history store over a real SQLite file: the converters it knows by their
// identity words, snapshots kept only when the set changed, write intents and
// their endings, and every file it cannot use left exactly as it was.
#include "history/HistoryStore.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tvx {
namespace {

namespace fs = std::filesystem;
using test::TTempFolder;

// A converter's identification block: software 8.47.1 build 3127, made 2025-03,
// 7.5 kW, serial `serial`, 400 V, type "ZYM-T075".
TKArray Identity(std::uint16_t serial, std::uint16_t software = 8471) {
    TKArray id;
    id.Words = TWords(8, 0); // words before the 16 that identify
    const TWords last{software, 3127, 2503, 0, 750, serial, 400, 0,
                      0x595A, 0x2D4D, 0x3054, 0x3537, 0x5548, 0, 0, 0};
    id.Words.insert(id.Words.end(), last.begin(), last.end());
    id.Loaded = true;
    return id;
}

// The one integer a query gives, read with SQLite directly.
std::int64_t Query(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::int64_t value = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

class HistoryStore : public ::testing::Test {
protected:
    THistoryStore Store() {
        return THistoryStore({"tarvolinex", "9.1"}, [this] { return now_; });
    }

    TTempFolder dir_;
    fs::path file_ = dir_ / historytext::FileName;
    std::int64_t now_ = 1'700'000'000'000;
};

TEST_F(HistoryStore, ANewFileIsTheUsersAloneInWalModeWithItsSchemaVersion) {
    {
        THistoryStore store = Store();
        ASSERT_TRUE(store.Open(file_)) << store.TakeProblem().value_or("");
        EXPECT_FALSE(store.TakeProblem());
        ASSERT_TRUE(store.ConverterSeen(Identity(10542)));
    }
    struct stat st {};
    ASSERT_EQ(::stat(file_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Query(file_, "PRAGMA user_version"), THistoryStore::kSchemaVersion);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* mode = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &mode, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal");
    sqlite3_finalize(mode);
    sqlite3_close(db);

    // Opened again, it is the same history.
    THistoryStore again = Store();
    ASSERT_TRUE(again.Open(file_));
    EXPECT_EQ(again.Converters().size(), 1u);
}

// One record per unit: the same type and serial number under another software
// version is the same converter; another serial number is another one.
TEST_F(HistoryStore, AConverterIsKnownByItsTypeAndSerialWords) {
    THistoryStore store = Store();
    ASSERT_TRUE(store.Open(file_));
    const auto first = store.ConverterSeen(Identity(10542));
    now_ += 60'000;
    const auto updated = store.ConverterSeen(Identity(10542, 8502));
    const auto other = store.ConverterSeen(Identity(10543));
    ASSERT_TRUE(first && updated && other);
    EXPECT_EQ(*first, *updated);
    EXPECT_NE(*first, *other);
    const std::vector<THistoryConverter> seen = store.Converters();
    ASSERT_EQ(seen.size(), 2u);
    const auto& unit = seen[0].Id == *first ? seen[0] : seen[1];
    EXPECT_EQ(unit.FirstSeen, 1'700'000'000'000);
    EXPECT_EQ(unit.LastSeen, now_);
    EXPECT_EQ(unit.Identity[0], 8502) << "the identity as last seen";

    TKArray tooShort;
    tooShort.Words = TWords(10, 1);
    EXPECT_THROW(store.ConverterSeen(tooShort), TRangeError);
}

TEST_F(HistoryStore, ASnapshotIsStoredOnlyWhenTheSetDiffersFromTheLastOne) {
    THistoryStore store = Store();
    ASSERT_TRUE(store.Open(file_));
    const std::int64_t unit = store.ConverterSeen(Identity(10542)).value();
    TWords params(1024);
    for (std::size_t i = 0; i < params.size(); ++i) params[i] = static_cast<std::uint16_t>(i * 7);
    const TWords texts(96, 0x4141);

    const auto first = store.StoreSnapshot(unit, TSnapshotCause::Readout, Identity(10542), params, texts);
    ASSERT_TRUE(first);
    now_ += 1000;
    EXPECT_FALSE(store.StoreSnapshot(unit, TSnapshotCause::Download, Identity(10542), params, texts))
        << "the same set again";
    TWords measured = params;
    measured[1] += 7; // a value the converter measures moved, and nothing else
    EXPECT_FALSE(store.StoreSnapshot(unit, TSnapshotCause::Readout, Identity(10542), measured, texts, {1}));
    const auto moved = store.StoreSnapshot(unit, TSnapshotCause::Readout, Identity(10542), measured, texts);
    ASSERT_TRUE(moved) << "the same words, none of them measured";
    params[22] = 123;
    now_ += 1000;
    const auto second = store.StoreSnapshot(unit, TSnapshotCause::Download, Identity(10542), params, texts);
    ASSERT_TRUE(second);
    now_ += 1000;
    const auto third = store.StoreSnapshot(unit, TSnapshotCause::Readout, Identity(10542, 8502), params, texts);
    ASSERT_TRUE(third) << "the same words under another software version";
    EXPECT_FALSE(store.TakeProblem());

    const auto last = store.LastSnapshot(unit);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Id, *third);
    EXPECT_EQ(last->Software, 8502);
    EXPECT_EQ(last->Params, params);
    EXPECT_EQ(last->Texts, texts);
    EXPECT_EQ(last->Program, "tarvolinex");
    const auto byId = store.Snapshot(*second);
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->Cause, TSnapshotCause::Download);
    EXPECT_EQ(byId->Params[22], 123);
    std::vector<std::int64_t> order;
    for (const THistorySnapshot& s : store.Snapshots(unit)) order.push_back(s.Id);
    EXPECT_EQ(order, (std::vector<std::int64_t>{*third, *second, *moved, *first}));
    // A timeline asks for when and why, or for one parameter's word, not for every set's words.
    const auto light = store.Snapshots(unit, false);
    ASSERT_EQ(light.size(), 4u);
    EXPECT_TRUE(light[0].Params.empty());
    EXPECT_EQ(light[1].Cause, TSnapshotCause::Download);
    std::vector<TWords> of22;
    for (const THistorySnapshot& s : store.Snapshots(unit, false, 22)) of22.push_back(s.Params);
    EXPECT_EQ(of22, (std::vector<TWords>{{123}, {123}, {22 * 7}, {22 * 7}}));
    EXPECT_TRUE(store.Snapshots(unit, false, 5000)[0].Params.empty()) << "no such parameter: no word";
    EXPECT_FALSE(store.LastSnapshot(unit + 100));
}

// An intent is on record before its ending; one whose ending never came (the
// program was killed) stays without one, and an ending is taken once.
TEST_F(HistoryStore, AWriteIsAnIntentFirstAndItsEndingComesOnce) {
    THistoryStore store = Store();
    ASSERT_TRUE(store.Open(file_));
    const std::int64_t unit = store.ConverterSeen(Identity(10542)).value();
    const THistoryWriteIntent speed{"2-1-3", 22, std::uint16_t{350}, 123, {123}};
    const THistoryWriteIntent name{"6-2-1", 354, std::nullopt, 0x5550, {0x5550, 0x4D50, 0x0041, 0}};
    const auto a = store.WriteQueued(unit, 8471, speed);
    now_ += 5;
    const auto b = store.WriteQueued(unit, 8471, name);
    ASSERT_TRUE(a && b);
    now_ += 100;
    EXPECT_TRUE(store.WriteEnded(*a, TWriteEnding::Refused, 3));
    EXPECT_FALSE(store.WriteEnded(*a, TWriteEnding::Accepted)) << "an ending is not replaced";

    const std::vector<THistoryWrite> writes = store.Writes(unit);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].Id, *b) << "newest first";
    EXPECT_FALSE(writes[0].Ending) << "no result known";
    EXPECT_FALSE(writes[0].Intent.OldValue);
    EXPECT_EQ(writes[0].Intent.Words, name.Words);
    EXPECT_EQ(writes[1].Intent.MenuNumber, "2-1-3");
    EXPECT_EQ(writes[1].Intent.OldValue, std::optional<std::uint16_t>(350));
    EXPECT_EQ(writes[1].Ending, TWriteEnding::Refused);
    EXPECT_EQ(writes[1].Reason, 3);
    EXPECT_EQ(writes[1].Ended, now_);
    EXPECT_EQ(store.Writes(unit, now_ - 100).size(), 1u) << "since a time";
}

// A file the store cannot use is said once, the store stays off, and the file keeps
// every byte: damaged, of a newer program, another program's database, or in a
// folder that takes no new file.
TEST_F(HistoryStore, AFileItCannotUseIsLeftAsItWas) {
    const auto makeDatabase = [](const fs::path& file, const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    };
    struct TCase {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::string expected; // the problem's first words
    };
    const std::vector<TCase> cases = {
        {"not a database", [](const fs::path& f) { TTempFolder::Write(f, std::string(4096, 'x')); },
         historytext::Damaged("")},
        {"a database with a damaged page",
         [&](const fs::path& f) {
             {
                 // Closed at the block's end, which folds the log into the file.
                 THistoryStore store({"tarvolinex", "9.1"});
                 ASSERT_TRUE(store.Open(f));
                 const auto unit = store.ConverterSeen(Identity(1)).value();
                 for (int i = 0; i < 40; ++i)
                     ASSERT_TRUE(store.StoreSnapshot(unit, TSnapshotCause::Readout, Identity(1),
                                                     TWords(1024, static_cast<std::uint16_t>(i)), {}))
                         << store.TakeProblem().value_or("");
             }
             std::string bytes = TTempFolder::Read(f);
             ASSERT_GT(bytes.size(), 40000u);
             for (std::size_t i = 8192; i < 8192 + 2048; ++i) bytes[i] = '\x5A';
             TTempFolder::Write(f, bytes);
         },
         historytext::Damaged("")},
        {"written by a newer program",
         [&](const fs::path& f) { makeDatabase(f, "CREATE TABLE converter(x); PRAGMA user_version = 2;"); },
         historytext::Newer("")},
        {"another program's database",
         [&](const fs::path& f) { makeDatabase(f, "CREATE TABLE notes(text);"); }, historytext::NotOurs("")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTempFolder dir;
        const fs::path file = dir / historytext::FileName;
        ASSERT_NO_FATAL_FAILURE(c.make(file));
        const std::string before = TTempFolder::Read(file);
        THistoryStore store = Store();
        EXPECT_FALSE(store.Open(file));
        EXPECT_FALSE(store.IsOpen());
        const auto problem = store.TakeProblem();
        ASSERT_TRUE(problem);
        const std::string lead = c.expected.substr(0, c.expected.find(':'));
        EXPECT_EQ(problem->rfind(lead, 0), 0u) << *problem;
        EXPECT_NE(problem->find(historytext::GoesOn), std::string::npos);
        EXPECT_FALSE(store.TakeProblem()) << "said once";
        EXPECT_FALSE(store.ConverterSeen(Identity(10542)));
        EXPECT_TRUE(store.Writes(1).empty());
        EXPECT_EQ(TTempFolder::Read(file), before);
        EXPECT_FALSE(fs::exists(dir / (std::string(historytext::FileName) + "-wal")));
    }

    // A folder that takes no new file: no file is made.
    TTempFolder dir;
    fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    THistoryStore store = Store();
    EXPECT_FALSE(store.Open(dir / historytext::FileName));
    fs::permissions(dir.Path(), fs::perms::owner_all, fs::perm_options::add);
    const auto problem = store.TakeProblem();
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find(historytext::NotWritable), std::string::npos) << *problem;
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

} // namespace
} // namespace tvx
