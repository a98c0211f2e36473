/*
 * Turns a converter's log readout into the raw ring store and then into what a window shows.
 * TakeReadout copies the ring and its status word into a TRawLog, and DecodeLog walks that ring
 * newest first. DecodeEntry unpacks each entry's packed date and time. LogRows pairs every decoded
 * entry with its text from the model's event or error table. LogExport reuses those rows under the
 * event titles.
 */
#include "logs/LogStore.h"

#include <cstdio>

namespace tvx {

const char* LogCaption(TLogKind kind) {
    return kind == TLogKind::Events ? logtext::EventCaption : logtext::ErrorCaption;
}

const char* LogTextTitle(TLogKind kind) { return kind == TLogKind::Events ? logtext::EventTitle : logtext::ErrorTitle; }

TLogKind LogKindOf(std::uint16_t kindWord) {
    return kindWord == static_cast<std::uint16_t>(TLogKind::Events) ? TLogKind::Events : TLogKind::Errors;
}

// Word 1024 is the status word, so at least 1025 words are needed; a shorter readout returns false
// before the store is touched. Status 0x0A05 gives newest entry 10 and count 5.
bool TakeReadout(TRawLog& store, const TWords& words, TLogKind kind) {
    if (words.size() <= kLogRingWords) return false;
    for (std::size_t i = 0; i < kLogRingEntries; ++i)
        for (std::size_t k = 0; k < kLogEntryWords; ++k) store.Entries[i][k] = words[kLogEntryWords * i + k];
    const std::uint16_t status = words[kLogRingWords];
    store.Newest = static_cast<std::uint16_t>(status >> 8);
    store.Count = static_cast<std::uint16_t>(status & 0xFF);
    store.Kind = static_cast<std::uint16_t>(kind);
    return true;
}

// The third word packs the year offset into bits 10-15, the month into bits 6-9 and the second
// into bits 0-5. The fourth packs the day into bits 11-15, the hour into bits 6-10 and the minute
// into bits 0-5. For example, raw[2] = 0x6443 gives year 25 + 2000 = 2025, month 1 and second 3.
TLogEntry DecodeEntry(const TRawLogEntry& raw) {
    TLogEntry e;
    e.Code = raw[0];
    e.OperatingHours = raw[1];
    e.Year = static_cast<std::uint16_t>((raw[2] >> 10) + 2000);
    e.Month = static_cast<std::uint16_t>((raw[2] >> 6) & 0x0F);
    e.Second = static_cast<std::uint16_t>(raw[2] & 0x3F);
    e.Day = static_cast<std::uint16_t>(raw[3] >> 11);
    e.Hour = static_cast<std::uint16_t>((raw[3] >> 6) & 0x1F);
    e.Minute = static_cast<std::uint16_t>(raw[3] & 0x3F);
    return e;
}

std::vector<TLogEntry> DecodeLog(const TRawLog& store) {
    std::vector<TLogEntry> entries;
    // The trailer is 0-255 wherever it came from; the mask keeps a stray value in the ring.
    const std::size_t count = store.Count & 0xFF;
    std::size_t e = store.Newest & 0xFF;
    entries.reserve(count);
    for (std::size_t n = 0; n < count; ++n) {
        entries.push_back(DecodeEntry(store.Entries[e]));
        // Steps back with wrap-around: newest 1 and count 3 read entries 1, 0 and 255.
        e = (e + kLogRingEntries - 1) % kLogRingEntries;
    }
    return entries;
}

std::string LogEntryText(const TFrequencyConverter& model, TLogKind kind, std::uint16_t code) {
    try {
        // An event table word is the text's offset as it stands; an error table word loses its
        // flag bits to the mask first. A code past either table throws out_of_range from at().
        if (kind == TLogKind::Events) return model.EventText(model.EventTable.at(code));
        return model.ErrorText(model.ErrorTable.at(code) & kErrorTextOffsetMask);
    } catch (const std::out_of_range&) {
        // TRangeError from the texts, or a code past the table.
        return {};
    }
}

namespace {

std::string Format(const char* pattern, unsigned a, unsigned b, unsigned c) {
    // 32 bytes hold the widest output these patterns can give for 16-bit values.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, pattern, a, b, c);
    return buffer;
}

TLogRow RowOf(std::size_t n, const TLogEntry& e, const std::string& text) {
    // The first row is numbered "0" and the older ones "-1", "-2" and so on. Operating hours get
    // an "h" suffix.
    return {n == 0 ? std::string("0") : "-" + std::to_string(n), Format("%04u.%02u.%02u", e.Year, e.Month, e.Day),
            Format("%02u:%02u:%02u", e.Hour, e.Minute, e.Second), std::to_string(e.OperatingHours) + "h", text};
}

} // namespace

std::vector<TLogRow> LogRows(const std::vector<TLogEntry>& entries, const TFrequencyConverter& model, TLogKind kind) {
    std::vector<TLogRow> rows;
    rows.reserve(entries.size());
    for (std::size_t n = 0; n < entries.size(); ++n)
        rows.push_back(RowOf(n, entries[n], LogEntryText(model, kind, entries[n].Code)));
    return rows;
}

TLogRow LogGridTitles(TLogKind kind) { return {"Ssz", "Dátum", "Idő", "Üzemóra", LogTextTitle(kind)}; }

TLogExport LogExport(const std::vector<TLogEntry>& entries, const TFrequencyConverter& model, TLogKind kind) {
    // The export titles its text column "Esemény" for both kinds of log.
    return {LogGridTitles(TLogKind::Events), LogRows(entries, model, kind)};
}

} // namespace tvx
