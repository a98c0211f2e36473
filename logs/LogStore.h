#pragma once
// The converter's event and error logs, apart from any window: the raw ring of 256
// entries as the converter keeps it, its decoding into dates, times and operating
// hours, and the rows a log window lists and an export writes.
#include "base/MessageDialog.h"
#include "model/FrequencyConverter.h"
#include "protocol/Bytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvx {

inline constexpr std::size_t kLogRingEntries = 256;
inline constexpr std::size_t kLogEntryWords = 4;
inline constexpr std::size_t kLogRingWords = kLogRingEntries * kLogEntryWords; // 1024
inline constexpr std::size_t kLogColumns = 5;
// Error table words carry flags above the text offset.
inline constexpr std::uint16_t kErrorTextOffsetMask = 0x07FF;

// 2 events, 3 errors: the log windows' tags and the readout modes that read them.
enum class TLogKind : std::uint16_t { Events = 2, Errors = 3 };

namespace logtext {
inline constexpr const char* EventCaption = "Eseménynapló";
inline constexpr const char* ErrorCaption = "Hibanapló";
inline constexpr const char* EventTitle = "Esemény";
inline constexpr const char* ErrorTitle = "Hiba";
} // namespace logtext

const char* LogCaption(TLogKind kind);
// The title of the text column: "Esemény" or "Hiba".
const char* LogTextTitle(TLogKind kind);
// A stored kind word: 2 is an event log, anything else an error log.
TLogKind LogKindOf(std::uint16_t kindWord);

using TRawLogEntry = std::array<std::uint16_t, kLogEntryWords>;

// The raw log store: one ring with its trailer. `Newest` and `Count` are 0-255.
struct TRawLog {
    std::array<TRawLogEntry, kLogRingEntries> Entries{};
    std::uint16_t Newest = 0;
    std::uint16_t Count = 0;
    std::uint16_t Kind = static_cast<std::uint16_t>(TLogKind::Events);

    bool operator==(const TRawLog&) const = default;
};

// Takes a log readout: words 0-1023 are the ring, word 1024 the status word (high
// byte the newest entry, low byte the count). Fewer words change nothing (false).
bool TakeReadout(TRawLog& store, const TWords& words, TLogKind kind);

struct TLogEntry {
    std::uint16_t Code = 0;
    std::uint16_t OperatingHours = 0;
    std::uint16_t Second = 0;
    std::uint16_t Minute = 0;
    std::uint16_t Hour = 0;
    std::uint16_t Day = 0;
    std::uint16_t Month = 0;
    std::uint16_t Year = 0; // 2000 added

    bool operator==(const TLogEntry&) const = default;
};

TLogEntry DecodeEntry(const TRawLogEntry& raw);
// `Count` entries, newest first, stepping back through the ring from `Newest`.
std::vector<TLogEntry> DecodeLog(const TRawLog& store);

// The text of a code from the model's event or error tables; empty when the code or
// its text lies outside the tables (a file or a converter that does not fit).
std::string LogEntryText(const TFrequencyConverter& model, TLogKind kind, std::uint16_t code);

// One listed row: "Ssz", "Dátum", "Idő", "Üzemóra" and the text.
using TLogRow = std::array<std::string, kLogColumns>;

// The rows of the window's grid below its header, in order: "0", "-1", ...
std::vector<TLogRow> LogRows(const std::vector<TLogEntry>& entries, const TFrequencyConverter& model, TLogKind kind);
// The header row of the window's grid.
TLogRow LogGridTitles(TLogKind kind);

// What an export of the log writes: five titles ("Esemény" for both kinds) and a
// row per entry.
struct TLogExport {
    TLogRow titles;
    std::vector<TLogRow> rows;
};
TLogExport LogExport(const std::vector<TLogEntry>& entries, const TFrequencyConverter& model, TLogKind kind);

} // namespace tvx
