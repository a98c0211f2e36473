#pragma once
// Every converter's history in one SQLite file beside the table cache: the
// converters seen, snapshots of their parameter sets, and each parameter write as
// an intent when it is queued and its ending when it comes. Both programs keep it;
// a file that cannot be opened, is damaged or was written by a newer program is
// left exactly as it is, said once, and the program goes on without history.
#include "history/Sqlite.h"
#include "line/WriteRecord.h"
#include "model/FrequencyConverter.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tvx {

namespace historytext {
inline constexpr const char* FileName = "history.sqlite";
inline constexpr const char* Caption = "Előzmények";
inline constexpr const char* GoesOn = "A program előzmények nélkül fut tovább.";
inline constexpr const char* Untouched = "A fájl nem változott.";
inline std::string CannotOpen(const std::string& path, const std::string& why) {
    return "Az előzmények adatbázisa nem nyitható meg: " + path + " (" + why + ").";
}
inline std::string Damaged(const std::string& path) { return "Az előzmények adatbázisa sérült: " + path + "."; }
inline std::string NotOurs(const std::string& path) {
    return "A fájl nem a program előzmény adatbázisa: " + path + ".";
}
inline std::string Newer(const std::string& path) {
    return "Az előzmények adatbázisát a program egy újabb változata írta: " + path + ".";
}
inline std::string WriteFailed(const std::string& path, const std::string& why) {
    return "Az előzmények adatbázisába nem sikerült írni: " + path + " (" + why + ").";
}
inline constexpr const char* NotWritable = "a mappába vagy a fájlba nem lehet írni";
inline constexpr const char* NoResultKnown = "nincs ismert eredmény";
} // namespace historytext

// Which program keeps the record, and its version.
struct THistoryProgram {
    std::string Name;
    std::string Version;
};

// The identity words that name one converter: its type (name, rated power,
// voltage) and its unit (manufacturing month, serial number). Raw words, so that
// the key never depends on how a locale writes them.
struct TConverterKey {
    TWords TypeWords;
    TWords SerialWords;
    bool operator==(const TConverterKey&) const = default;
};
// Throws TRangeError for an identity block too short to name a converter.
TConverterKey ConverterKeyOf(const TKArray& identity);

enum class TSnapshotCause : std::uint8_t { Readout = 1, Download = 2 };

// A write's ending (line/WriteRecord.h); none yet, or never when the program was
// killed before it came, reads as "no result known".

struct THistoryConverter {
    std::int64_t Id = 0;
    TWords Identity; // the 16 identification words, as last seen
    std::int64_t FirstSeen = 0;
    std::int64_t LastSeen = 0; // milliseconds since the epoch
};

struct THistorySnapshot {
    std::int64_t Id = 0;
    std::int64_t Converter = 0;
    std::int64_t Taken = 0;
    TSnapshotCause Cause = TSnapshotCause::Readout;
    std::uint16_t Software = 0; // identification words 0 and 1
    std::uint16_t Build = 0;
    std::string Program;
    std::string ProgramVersion;
    TWords Params; // every parameter's value word, by parameter index
    TWords Texts;  // every text variable's word
};

struct THistoryWriteIntent {
    std::string MenuNumber;
    std::uint16_t Param = 0;
    std::optional<std::uint16_t> OldValue; // the converter's value as last known
    std::uint16_t NewValue = 0;
    TWords Words; // the words the write carries (a text's words)
};

struct THistoryWrite {
    std::int64_t Id = 0;
    std::int64_t Converter = 0;
    std::int64_t Queued = 0;
    THistoryWriteIntent Intent;
    std::uint16_t Software = 0;
    std::string Program;
    std::string ProgramVersion;
    std::optional<std::int64_t> Ended;
    std::optional<TWriteEnding> Ending;
    std::uint8_t Reason = 0; // the converter's reason of a refusal
};

// A parameter changed at the converter, not by this program, since a snapshot.
struct THistoryChange {
    std::string MenuNumber;
    std::uint16_t Param = 0;
    TWords Then;
    TWords Now;
};

struct THistoryOutsideChange {
    std::int64_t Id = 0;
    std::int64_t Found = 0;
    std::optional<std::int64_t> Snapshot;
    bool SoftwareChanged = false;
    THistoryChange Change; // empty for a software change
};

class THistoryStore {
public:
    static constexpr int kSchemaVersion = 1;

    // `clock` gives milliseconds since the epoch; the system clock when empty.
    explicit THistoryStore(THistoryProgram program, std::function<std::int64_t()> clock = {});
    ~THistoryStore();

    // Opens the file, or creates it (readable by the user only). False, with the
    // reason in TakeProblem, when it cannot be used: the file is left untouched.
    bool Open(const std::filesystem::path& file);
    bool IsOpen() const { return db_ != nullptr; }
    // Why the history is off, once: the caller says it (a message, stderr); later
    // calls give nothing until another failure.
    std::optional<std::string> TakeProblem();

    // The converter by its identity: its record, made when first seen, last seen now.
    std::optional<std::int64_t> ConverterSeen(const TKArray& identity);
    // The converter's record, when it was seen before; nothing is written.
    std::optional<std::int64_t> FindConverter(const TKArray& identity);
    // Stores the set unless it equals the converter's last snapshot (nothing then);
    // the parameters in `running` (values the converter measures) may differ.
    std::optional<std::int64_t> StoreSnapshot(std::int64_t converter, TSnapshotCause cause, const TKArray& identity,
                                              const TWords& params, const TWords& texts,
                                              const std::vector<std::uint16_t>& running = {});
    std::optional<THistorySnapshot> LastSnapshot(std::int64_t converter);
    std::optional<THistorySnapshot> Snapshot(std::int64_t id);

    // A write as it is queued; its ending comes later, or never.
    std::optional<std::int64_t> WriteQueued(std::int64_t converter, std::uint16_t software,
                                            const THistoryWriteIntent& intent);
    bool WriteEnded(std::int64_t write, TWriteEnding ending, std::uint8_t reason = 0);

    // What a comparison with the snapshot found changed at the converter: the
    // software version (no list then), or the parameters.
    bool OutsideChangesFound(std::int64_t converter, std::int64_t snapshot, bool softwareChanged,
                             const std::vector<THistoryChange>& changes);

    std::vector<THistoryConverter> Converters();
    // Newest first.
    std::vector<THistoryOutsideChange> OutsideChanges(std::int64_t converter);
    // Newest first. `words` false leaves the sets' words out (a timeline needs only
    // when and why); `param` keeps the word of that parameter alone, as Params[0],
    // and `texts` (first, count) the text words a text parameter holds, as Texts.
    std::vector<THistorySnapshot> Snapshots(std::int64_t converter, bool words = true,
                                            std::optional<std::uint16_t> param = std::nullopt,
                                            std::pair<std::uint16_t, std::uint16_t> texts = {0, 0});
    std::vector<THistoryWrite> Writes(std::int64_t converter, std::optional<std::int64_t> since = std::nullopt);

private:
    void Create();
    // A failure after opening: the history goes off, the file stays as SQLite left it.
    void Lose(const TSqliteError& error);
    template <class Work> auto Guarded(Work&& work) -> decltype(work());

    THistoryProgram program_;
    std::function<std::int64_t()> clock_;
    std::filesystem::path path_;
    std::unique_ptr<TSqliteDatabase> db_;
    std::optional<std::string> problem_;
};

} // namespace tvx
