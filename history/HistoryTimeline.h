#pragma once
// One converter's history as a timeline, newest first: the sets kept, the writes
// with their endings, and the changes found made at the converter; optionally of
// one parameter only. The companion's `history` prints it.
#include "history/HistoryStore.h"
#include "model/DataCache.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tvx {

enum class THistoryEventKind { Snapshot, Write, OutsideChange, SoftwareChange };

struct THistoryEvent {
    std::int64_t Time = 0;
    THistoryEventKind Kind = THistoryEventKind::Snapshot;
    std::int64_t Id = 0;
    std::string MenuNumber;
    std::optional<std::uint16_t> Param;
    TWords Then; // a write's old value, a change's value before; a snapshot's value of the parameter asked for
    TWords Now;
    std::optional<TWriteEnding> Ending;
    std::uint8_t Reason = 0;
    std::string Program;
    TSnapshotCause Cause = TSnapshotCause::Readout;
    // The converter's software when the write was queued or the set kept (identification word 0).
    std::optional<std::uint16_t> Software;
};

// One parameter as the tables of its converter place it: its menu number, its
// index, and the text words a text parameter holds (first, count).
struct THistoryParam {
    std::string MenuNumber;
    std::uint16_t Param = 0;
    std::pair<std::uint16_t, std::uint16_t> Texts{0, 0};
};

// `menuNumber` keeps only that parameter's writes and changes, and the sets kept
// with its value when the parameter's index is known from them.
std::vector<THistoryEvent> HistoryTimeline(THistoryStore& store, std::int64_t converter,
                                           const std::optional<std::string>& menuNumber = std::nullopt);
// That parameter's events, with its value in every set kept.
std::vector<THistoryEvent> HistoryTimeline(THistoryStore& store, std::int64_t converter, const THistoryParam& param);

// Raw words as the history shows them without tables: decimal, blank-separated.
std::string HistoryWordsText(const TWords& words);

// The words an event's kind, and a write's ending, are shown with.
std::string HistoryEventText(const THistoryEvent& event);
std::string WriteEndingText(const std::optional<TWriteEnding>& ending, std::uint8_t reason);

// A snapshot as a parameter set of its converter: the tables from the table cache
// of its type and software version, the converter's identity, the snapshot's
// values. Empty on success, else why not (no such cache file, a damaged one).
std::string SnapshotSet(const THistorySnapshot& snapshot, const TWords& identity, const TCacheFolders& folders,
                        TFrequencyConverter& model);

// The lines a restore of a kept set loads into the converter's working set: every
// line with a value but main menu 1's, whose values the converter measures as it
// runs and which a restore must never write back.
std::vector<std::size_t> RestoreLines(const TFrequencyConverter& set);

// The converter's type and serial number from the identification words kept.
std::string HistoryTypeText(const TWords& identity);
std::string HistorySerialText(const TWords& identity);

} // namespace tvx
