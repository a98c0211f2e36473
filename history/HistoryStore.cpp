/*
 * Keeps every converter's history in one SQLite file. Open checks an existing file's version,
 * foreign content and integrity before writing anything, and builds the tables on a new file.
 * After that, every query runs through Guarded, which returns an empty result when no database is
 * open. On any SQLite error Guarded drops the connection and stores a message once for
 * TakeProblem. Callers get a converter id from ConverterSeen or FindConverter and pass it to the
 * snapshot, write and change methods, whose rows all hang off that id. Every timestamp comes from
 * the one clock given to the constructor.
 */
#include "history/HistoryStore.h"

#include "base/AppPaths.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace tvx {

namespace {

// Identification words (of the last 16): 2 manufacturing month, 4 rated power,
// 5 serial number, 6 voltage, 8-11 the type's name.
constexpr std::size_t kTypeWords[] = {8, 9, 10, 11, 4, 6};
// ConverterKeyOf reads these positions through identity.Word, in the order listed, so the stored
// key BLOBs depend on that order; reordering either table makes existing converter rows no longer
// match new lookups.
constexpr std::size_t kSerialWords[] = {2, 5};

// Create applies this once, to a new file. ConverterSeen's upsert conflicts on converter's
// UNIQUE(type_key, serial_key). The three (converter_id, time) indexes serve the per-converter,
// newest-first queries below. NULLs carry states: param_write's ended and ending stay NULL until
// WriteEnded. For a software change, outside_change's menu_number, param and value columns stay
// NULL.
constexpr const char* kSchema = R"(
CREATE TABLE converter(
    id INTEGER PRIMARY KEY,
    type_key BLOB NOT NULL,
    serial_key BLOB NOT NULL,
    identity BLOB NOT NULL,
    first_seen INTEGER NOT NULL,
    last_seen INTEGER NOT NULL,
    UNIQUE(type_key, serial_key));
CREATE TABLE snapshot(
    id INTEGER PRIMARY KEY,
    converter_id INTEGER NOT NULL REFERENCES converter(id),
    taken INTEGER NOT NULL,
    cause INTEGER NOT NULL,
    software INTEGER NOT NULL,
    build INTEGER NOT NULL,
    program TEXT NOT NULL,
    program_version TEXT NOT NULL,
    params BLOB NOT NULL,
    texts BLOB NOT NULL);
CREATE INDEX snapshot_by_converter ON snapshot(converter_id, taken);
CREATE TABLE param_write(
    id INTEGER PRIMARY KEY,
    converter_id INTEGER NOT NULL REFERENCES converter(id),
    queued INTEGER NOT NULL,
    menu_number TEXT NOT NULL,
    param INTEGER NOT NULL,
    old_value INTEGER,
    new_value INTEGER NOT NULL,
    words BLOB NOT NULL,
    software INTEGER NOT NULL,
    program TEXT NOT NULL,
    program_version TEXT NOT NULL,
    ended INTEGER,
    ending INTEGER,
    reason INTEGER NOT NULL DEFAULT 0);
CREATE INDEX write_by_converter ON param_write(converter_id, queued);
CREATE TABLE outside_change(
    id INTEGER PRIMARY KEY,
    converter_id INTEGER NOT NULL REFERENCES converter(id),
    found INTEGER NOT NULL,
    snapshot_id INTEGER REFERENCES snapshot(id),
    software_changed INTEGER NOT NULL,
    menu_number TEXT,
    param INTEGER,
    value_then BLOB,
    value_now BLOB);
CREATE INDEX change_by_converter ON outside_change(converter_id, found);
)";

// Keeps only the tail kIdentificationWords words of a longer block. A shorter block throws
// TRangeError. ConverterSeen calls this outside Guarded, so that error reaches the caller even
// when the store is closed.
TWords LastSixteen(const TKArray& identity) {
    const std::size_t n = identity.Words.size();
    if (n < kIdentificationWords) throw TRangeError("identification block too short");
    return TWords(identity.Words.end() - static_cast<std::ptrdiff_t>(kIdentificationWords), identity.Words.end());
}

// Column positions follow kSnapshotColumns and the two reduced column lists in Snapshots.
// Reordering any of those SELECTs without changing this function misreads every field.
THistorySnapshot SnapshotOfRow(const TSqliteStatement& row) {
    THistorySnapshot s;
    s.Id = row.Integer(0);
    s.Converter = row.Integer(1);
    s.Taken = row.Integer(2);
    s.Cause = static_cast<TSnapshotCause>(row.Integer(3));
    s.Software = static_cast<std::uint16_t>(row.Integer(4));
    s.Build = static_cast<std::uint16_t>(row.Integer(5));
    s.Program = row.Text(6);
    s.ProgramVersion = row.Text(7);
    s.Params = row.Words(8);
    s.Texts = row.Words(9);
    return s;
}

// The tail of a refusal to open: nothing was written, and the program goes on.
std::string Refusal() { return std::string(" ") + historytext::Untouched + " " + historytext::GoesOn; }

// The trailing space lets a WHERE clause be appended directly. The column order is the one
// SnapshotOfRow reads.
constexpr const char* kSnapshotColumns =
    "SELECT id, converter_id, taken, cause, software, build, program, program_version, params, texts FROM snapshot ";

} // namespace

// The key leaves out the software and build words, so a converter whose software changes still
// maps to the same converter row. Those two words are stored per snapshot instead.
TConverterKey ConverterKeyOf(const TKArray& identity) {
    TConverterKey key;
    for (const std::size_t k : kTypeWords) key.TypeWords.push_back(identity.Word(k));
    for (const std::size_t k : kSerialWords) key.SerialWords.push_back(identity.Word(k));
    return key;
}

// An empty clock becomes the system clock in milliseconds since the epoch, so all time columns
// share one unit. A supplied clock is used as given.
THistoryStore::THistoryStore(THistoryProgram program, std::function<std::int64_t()> clock)
    : program_(std::move(program)), clock_(std::move(clock)) {
    if (!clock_)
        clock_ = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
}

THistoryStore::~THistoryStore() = default;

bool THistoryStore::Open(const std::filesystem::path& file) {
    db_.reset();
    path_ = file;
    const std::string shown = file.string();
    bool created = false;
    std::error_code ec;
    // SQLite keeps its write-ahead log beside the file: the folder must take new files.
    const bool exists = std::filesystem::exists(file, ec);
    // An empty parent means a bare file name, checked against the current directory. A missing
    // file needs only a writable folder; an existing one must itself be writable too.
    if (!IsWritablePath(file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path()) ||
        (exists && !IsWritablePath(file))) {
        problem_ = historytext::CannotOpen(shown, historytext::NotWritable) + Refusal();
        return false;
    }
    if (!exists) {
        // Made here, so that it is the user's alone before SQLite writes a byte.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // With O_EXCL, the open fails if a file appeared after the exists check, so such a file is
        // never adopted. The errno text becomes the reason in the message.
        if (fd < 0) {
            problem_ = historytext::CannotOpen(shown, std::strerror(errno)) + Refusal();
            return false;
        }
        ::close(fd);
        // Only a file made here may be deleted by the catch below.
        created = true;
    }
    try {
        auto db = std::make_unique<TSqliteDatabase>(file);
        // The other program may be writing: wait for it rather than fail.
        db->Execute("PRAGMA busy_timeout = 5000");
        // Read before anything is written: a file that is not ours stays as it is.
        const std::int64_t version = db->QueryInteger("PRAGMA user_version");
        // A higher user_version is a schema this code does not know, so the file is refused
        // without changes.
        if (version > kSchemaVersion) {
            problem_ = historytext::Newer(shown) + Refusal();
            return false;
        }
        // user_version 0 with no objects in sqlite_master is an empty file, ours to fill. Version
        // 0 with existing objects is some other database and is refused.
        if (version == 0 && db->QueryInteger("SELECT count(*) FROM sqlite_master") != 0) {
            problem_ = historytext::NotOurs(shown) + Refusal();
            return false;
        }
        // A new file has nothing to check. quick_check(1) stops at the first problem and returns a
        // single row with "ok" when it finds none; getting no row also counts as damage.
        if (version != 0) {
            TSqliteStatement check(*db, "PRAGMA quick_check(1)");
            if (!check.Step() || check.Text(0) != "ok") {
                problem_ = historytext::Damaged(shown) + Refusal();
                return false;
            }
        }
        db->Execute("PRAGMA journal_mode = WAL");
        db->Execute("PRAGMA synchronous = NORMAL");
        db->Execute("PRAGMA foreign_keys = ON");
        // db_ is set before Create because Create works through db_. If Create throws, the catch
        // resets db_ and removes a file made here.
        db_ = std::move(db);
        if (version == 0) Create();
        return true;
    } catch (const TSqliteError& error) {
        db_.reset();
        // Only the empty file made above is taken back; never one that was there.
        if (created) std::filesystem::remove(file, ec);
        problem_ = (error.Damaged() ? historytext::Damaged(shown) : historytext::CannotOpen(shown, error.what())) +
                   Refusal();
        return false;
    }
}

// The schema and the version stamp run in one InTransaction, so user_version is written together
// with the tables it describes.
void THistoryStore::Create() {
    InTransaction(*db_, [&] {
        db_->Execute(kSchema);
        db_->Execute("PRAGMA user_version = " + std::to_string(kSchemaVersion));
    });
}

// Swapping with an empty optional hands the message out and clears it, so each problem is given
// once. A later failure sets a new one.
std::optional<std::string> THistoryStore::TakeProblem() {
    std::optional<std::string> problem;
    problem.swap(problem_);
    return problem;
}

// With db_ gone, every later Guarded call returns an empty result until Open succeeds again. The
// message ends with GoesOn alone, without Refusal's statement that the file is untouched.
void THistoryStore::Lose(const TSqliteError& error) {
    db_.reset();
    const std::string shown = path_.string();
    problem_ = (error.Damaged() ? historytext::Damaged(shown) : historytext::WriteFailed(shown, error.what())) + " " +
               historytext::GoesOn;
}

// Returns a value-initialised result (nullopt, an empty vector, or false) both when the store is
// closed and when SQLite throws. To callers this looks like "nothing found"; they can tell the
// cases apart only through IsOpen or TakeProblem. Only TSqliteError is caught; any other exception
// passes through.
template <class Work> auto THistoryStore::Guarded(Work&& work) -> decltype(work()) {
    if (!db_) return {};
    try {
        return work();
    } catch (const TSqliteError& error) {
        Lose(error);
        return {};
    }
}

// ?4 is bound once and fills both first_seen and last_seen. On a conflict only identity and
// last_seen change, so first_seen keeps the first visit's time. RETURNING id gives the row's id
// whether it was inserted or updated.
std::optional<std::int64_t> THistoryStore::ConverterSeen(const TKArray& identity) {
    const TConverterKey key = ConverterKeyOf(identity);
    const TWords words = LastSixteen(identity);
    return Guarded([&]() -> std::optional<std::int64_t> {
        TSqliteStatement upsert = db_->Prepare(
            "INSERT INTO converter(type_key, serial_key, identity, first_seen, last_seen) VALUES(?1, ?2, ?3, ?4, ?4) "
            "ON CONFLICT(type_key, serial_key) DO UPDATE SET identity = excluded.identity, "
            "last_seen = excluded.last_seen RETURNING id");
        upsert.Bind(1, key.TypeWords).Bind(2, key.SerialWords).Bind(3, words).Bind(4, clock_());
        std::optional<std::int64_t> id;
        if (upsert.Step()) id = upsert.Integer(0);
        upsert.Reset();
        return id;
    });
}

// Same key as ConverterSeen, but read-only. An unknown converter, a closed store and a failed
// query all give nullopt.
std::optional<std::int64_t> THistoryStore::FindConverter(const TKArray& identity) {
    const TConverterKey key = ConverterKeyOf(identity);
    return Guarded([&]() -> std::optional<std::int64_t> {
        TSqliteStatement q = db_->Prepare("SELECT id FROM converter WHERE type_key = ?1 AND serial_key = ?2");
        q.Bind(1, key.TypeWords).Bind(2, key.SerialWords);
        if (!q.Step()) return std::nullopt;
        return q.Integer(0);
    });
}

// Reads the newest snapshot and inserts in one transaction. When the new set matches that
// snapshot, nothing is stored and nullopt is returned, the same as for a closed store.
std::optional<std::int64_t> THistoryStore::StoreSnapshot(std::int64_t converter, TSnapshotCause cause,
                                                         const TKArray& identity, const TWords& params,
                                                         const TWords& texts,
                                                         const std::vector<std::uint16_t>& running) {
    // Copies the new values over the running positions of the stored set, so only those may
    // differ. Example: stored {5,7,9}, new {5,8,9}, running {1} gives before {5,8,9}, which equals
    // params, so no insert. Running indexes at or past the size are ignored. A size change always
    // counts as different.
    const auto sameSet = [&](TWords before) {
        if (before.size() != params.size()) return false;
        for (const std::uint16_t p : running)
            if (p < before.size()) before[p] = params[p];
        return before == params;
    };
    const std::uint16_t software = identity.Word(0);
    const std::uint16_t build = identity.Word(1);
    return Guarded([&]() -> std::optional<std::int64_t> {
        std::optional<std::int64_t> id;
        InTransaction(*db_, [&] {
            // Ordering by taken, then id, picks the latest insert even when two snapshots share a
            // millisecond.
            TSqliteStatement last = db_->Prepare("SELECT software, build, params, texts FROM snapshot "
                                                 "WHERE converter_id = ?1 ORDER BY taken DESC, id DESC LIMIT 1");
            last.Bind(1, converter);
            // With no earlier snapshot, Step fails, so the first set is always stored.
            if (last.Step() && last.Integer(0) == software && last.Integer(1) == build && sameSet(last.Words(2)) &&
                last.Words(3) == texts)
                return;
            TSqliteStatement insert =
                db_->Prepare("INSERT INTO snapshot(converter_id, taken, cause, software, build, program, "
                             "program_version, params, texts) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
            insert.Bind(1, converter)
                .Bind(2, clock_())
                .Bind(3, static_cast<std::int64_t>(cause))
                .Bind(4, std::int64_t{software})
                .Bind(5, std::int64_t{build})
                .Bind(6, program_.Name)
                .Bind(7, program_.Version)
                .Bind(8, params)
                .Bind(9, texts);
            insert.Run();
            // id is set only on the insert path; the early return above leaves it nullopt.
            id = db_->LastInsertId();
        });
        return id;
    });
}

// Uses the same newest-first order as StoreSnapshot's comparison, so it returns the snapshot that
// comparison would use.
std::optional<THistorySnapshot> THistoryStore::LastSnapshot(std::int64_t converter) {
    return Guarded([&]() -> std::optional<THistorySnapshot> {
        TSqliteStatement q = db_->Prepare(std::string(kSnapshotColumns) +
                                          "WHERE converter_id = ?1 ORDER BY taken DESC, id DESC LIMIT 1");
        q.Bind(1, converter);
        if (!q.Step()) return std::nullopt;
        return SnapshotOfRow(q);
    });
}

std::optional<THistorySnapshot> THistoryStore::Snapshot(std::int64_t id) {
    return Guarded([&]() -> std::optional<THistorySnapshot> {
        TSqliteStatement q = db_->Prepare(std::string(kSnapshotColumns) + "WHERE id = ?1");
        q.Bind(1, id);
        if (!q.Step()) return std::nullopt;
        return SnapshotOfRow(q);
    });
}

// The three column sets all keep SnapshotOfRow's positions. words true returns everything and
// ignores param. With param, substr picks bytes from the BLOBs, two bytes per word: p=3 gives
// substr(params, 7, 2), and texts {2,3} gives substr(texts, 5, 6). With neither, both are empty
// blobs.
std::vector<THistorySnapshot> THistoryStore::Snapshots(std::int64_t converter, bool words,
                                                      std::optional<std::uint16_t> param,
                                                      std::pair<std::uint16_t, std::uint16_t> texts) {
    return Guarded([&]() -> std::vector<THistorySnapshot> {
        // Only what is asked for leaves the file: ten thousand sets are 40 MB of words.
        const std::string columns =
            words   ? std::string(kSnapshotColumns)
            : param ? "SELECT id, converter_id, taken, cause, software, build, program, program_version, "
                      "substr(params, ?2 * 2 + 1, 2), substr(texts, ?3 * 2 + 1, ?4 * 2) FROM snapshot "
                    : "SELECT id, converter_id, taken, cause, software, build, program, program_version, x'', x'' "
                      "FROM snapshot ";
        TSqliteStatement q = db_->Prepare(columns + "WHERE converter_id = ?1 ORDER BY taken DESC, id DESC");
        q.Bind(1, converter);
        // ?2 to ?4 appear only in the substr query. A param past a set's end yields an empty blob
        // there, so that row's Params comes back empty.
        if (!words && param)
            q.Bind(2, std::int64_t{*param}).Bind(3, std::int64_t{texts.first}).Bind(4, std::int64_t{texts.second});
        std::vector<THistorySnapshot> out;
        while (q.Step()) out.push_back(SnapshotOfRow(q));
        return out;
    });
}

// Records the intent before its ending is known: ended and ending stay NULL and reason takes its
// default 0. The returned id is what WriteEnded needs. old_value may be NULL; Writes reads it back
// as an optional.
std::optional<std::int64_t> THistoryStore::WriteQueued(std::int64_t converter, std::uint16_t software,
                                                       const THistoryWriteIntent& intent) {
    return Guarded([&]() -> std::optional<std::int64_t> {
        TSqliteStatement insert = db_->Prepare(
            "INSERT INTO param_write(converter_id, queued, menu_number, param, old_value, new_value, words, software, "
            "program, program_version) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
        insert.Bind(1, converter)
            .Bind(2, clock_())
            .Bind(3, intent.MenuNumber)
            .Bind(4, std::int64_t{intent.Param})
            .Bind(5, intent.OldValue)
            .Bind(6, std::int64_t{intent.NewValue})
            .Bind(7, intent.Words)
            .Bind(8, std::int64_t{software})
            .Bind(9, program_.Name)
            .Bind(10, program_.Version);
        insert.Run();
        return db_->LastInsertId();
    });
}

// The ending IS NULL condition lets a write end only once. A second call or an unknown id changes
// no row and returns false, the same as a closed store.
bool THistoryStore::WriteEnded(std::int64_t write, TWriteEnding ending, std::uint8_t reason) {
    return Guarded([&] {
        TSqliteStatement update = db_->Prepare("UPDATE param_write SET ended = ?2, ending = ?3, reason = ?4 "
                                               "WHERE id = ?1 AND ending IS NULL");
        update.Bind(1, write)
            .Bind(2, clock_())
            .Bind(3, static_cast<std::int64_t>(ending))
            .Bind(4, std::int64_t{reason});
        update.Run();
        return db_->Changes() == 1;
    });
}

// A software change stores one row with every change column NULL and ignores `changes`. Otherwise
// it stores one row per change, all with the same found time, in one transaction. No software
// change and an empty list writes nothing and still returns true.
bool THistoryStore::OutsideChangesFound(std::int64_t converter, std::int64_t snapshot, bool softwareChanged,
                                       const std::vector<THistoryChange>& changes) {
    return Guarded([&] {
        InTransaction(*db_, [&] {
            TSqliteStatement insert = db_->Prepare(
                "INSERT INTO outside_change(converter_id, found, snapshot_id, software_changed, menu_number, param, "
                "value_then, value_now) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
            const std::int64_t now = clock_();
            // The one prepared statement is reused for every row, with the shared columns bound
            // again before each Run.
            const auto bindCommon = [&] {
                insert.Bind(1, converter).Bind(2, now).Bind(3, snapshot).Bind(4, std::int64_t{softwareChanged});
            };
            if (softwareChanged) {
                bindCommon();
                insert.BindNull(5).BindNull(6).BindNull(7).BindNull(8);
                insert.Run();
                return;
            }
            for (const THistoryChange& c : changes) {
                bindCommon();
                insert.Bind(5, c.MenuNumber).Bind(6, std::int64_t{c.Param}).Bind(7, c.Then).Bind(8, c.Now);
                insert.Run();
            }
        });
        return true;
    });
}

// Newest first. Rows found at the same time come out by descending id; HistoryTimeline sorts them
// again by its own rule.
std::vector<THistoryOutsideChange> THistoryStore::OutsideChanges(std::int64_t converter) {
    return Guarded([&]() -> std::vector<THistoryOutsideChange> {
        TSqliteStatement q = db_->Prepare(
            "SELECT id, found, snapshot_id, software_changed, menu_number, param, value_then, value_now "
            "FROM outside_change WHERE converter_id = ?1 ORDER BY found DESC, id DESC");
        q.Bind(1, converter);
        std::vector<THistoryOutsideChange> out;
        while (q.Step()) {
            THistoryOutsideChange c;
            c.Id = q.Integer(0);
            c.Found = q.Integer(1);
            c.Snapshot = q.OptionalInteger(2);
            c.SoftwareChanged = q.Integer(3) != 0;
            c.Change.MenuNumber = q.Text(4);
            c.Change.Param = static_cast<std::uint16_t>(q.Integer(5));
            c.Change.Then = q.Words(6);
            c.Change.Now = q.Words(7);
            out.push_back(std::move(c));
        }
        return out;
    });
}

// Most recently seen first, with ties by ascending id. identity is whatever LastSixteen gave at
// the last ConverterSeen.
std::vector<THistoryConverter> THistoryStore::Converters() {
    return Guarded([&]() -> std::vector<THistoryConverter> {
        TSqliteStatement q =
            db_->Prepare("SELECT id, identity, first_seen, last_seen FROM converter ORDER BY last_seen DESC, id");
        std::vector<THistoryConverter> out;
        while (q.Step()) out.push_back({q.Integer(0), q.Words(1), q.Integer(2), q.Integer(3)});
        return out;
    });
}

// With no since, the lowest int64 makes queued >= ?2 match every row, so one query serves both
// cases. A NULL ending stays nullopt, which the timeline shows as no known result.
std::vector<THistoryWrite> THistoryStore::Writes(std::int64_t converter, std::optional<std::int64_t> since) {
    return Guarded([&]() -> std::vector<THistoryWrite> {
        TSqliteStatement q = db_->Prepare(
            "SELECT id, converter_id, queued, menu_number, param, old_value, new_value, words, software, program, "
            "program_version, ended, ending, reason FROM param_write WHERE converter_id = ?1 AND queued >= ?2 "
            "ORDER BY queued DESC, id DESC");
        q.Bind(1, converter).Bind(2, since.value_or(std::numeric_limits<std::int64_t>::min()));
        std::vector<THistoryWrite> out;
        while (q.Step()) {
            THistoryWrite w;
            w.Id = q.Integer(0);
            w.Converter = q.Integer(1);
            w.Queued = q.Integer(2);
            w.Intent.MenuNumber = q.Text(3);
            w.Intent.Param = static_cast<std::uint16_t>(q.Integer(4));
            if (const auto old = q.OptionalInteger(5)) w.Intent.OldValue = static_cast<std::uint16_t>(*old);
            w.Intent.NewValue = static_cast<std::uint16_t>(q.Integer(6));
            w.Intent.Words = q.Words(7);
            w.Software = static_cast<std::uint16_t>(q.Integer(8));
            w.Program = q.Text(9);
            w.ProgramVersion = q.Text(10);
            w.Ended = q.OptionalInteger(11);
            if (const auto ending = q.OptionalInteger(12)) w.Ending = static_cast<TWriteEnding>(*ending);
            w.Reason = static_cast<std::uint8_t>(q.Integer(13));
            out.push_back(std::move(w));
        }
        return out;
    });
}

} // namespace tvx
