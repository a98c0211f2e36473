#pragma once
// Small converter models and logs for the log tests, and a log file built word by
// word from its description, apart from the program's writer.
#include "logs/LogFile.h"
#include "logs/LogStore.h"
#include "protocol/ValueConversions.h"
#include "sim/SimImage.h"

#include <string>
#include <vector>

namespace tvx::logtest {

// Texts packed as the converter keeps them, one after the other; the table holds
// each text's first word. `flags` are ORed into every table word (error tables keep
// flags above bit 10).
inline void FillTable(const std::vector<std::string>& texts, std::uint16_t flags, TWords& table, TWords& words) {
    table.assign(1, 0); // code 0 points at the first text as well
    words.clear();
    for (const auto& text : texts) {
        table.push_back(static_cast<std::uint16_t>(words.size() | flags));
        const TWords packed = PackConverterText(text);
        words.insert(words.end(), packed.begin(), packed.end());
    }
    table[0] = table.size() > 1 ? table[1] : 0;
}

// A model with an identification block of 20 words and four event and three error texts.
inline TFrequencyConverter SmallModel() {
    TFrequencyConverter m;
    TWords identity(20, 0);
    const std::size_t base = identity.size() - kIdentificationWords;
    identity[base + 0] = 8471; // software version
    identity[base + 1] = 3127; // build
    identity[base + 2] = 2412; // manufactured 2024-12
    identity[base + 4] = 750;  // 7.5 kW
    identity[base + 5] = 4242; // serial number
    identity[base + 6] = 400;  // volts
    const char type[] = "ZYM-T075";
    for (std::size_t k = 0; k < 4; ++k)
        identity[base + 8 + k] = static_cast<std::uint16_t>(type[2 * k] | (type[2 * k + 1] << 8));
    m.Identity.Store(identity);
    FillTable({"Indítás", "Leállítás", "Hiba nyugtázás", "Paraméter módosítás"}, 0, m.EventTable, m.EventTexts);
    FillTable({"Túláram", "Túlfeszültség", "Földzárlat"}, 0x0800, m.ErrorTable, m.ErrorTexts);
    return m;
}

// A log of `count` entries ending at `newest`; entry slot s has code 1 + s % 3, hours
// 1000 + s and a date and time that tell the slots apart.
inline TRawLog MakeLog(std::uint16_t count, std::uint16_t newest, TLogKind kind) {
    TRawLog log;
    for (std::size_t s = 0; s < kLogRingEntries; ++s) {
        const int n = static_cast<int>(s);
        log.Entries[s] = {static_cast<std::uint16_t>(1 + s % 3), static_cast<std::uint16_t>(1000 + s),
                          LogDateWord(2000 + n % 60, 1 + n % 12, n % 60), LogTimeWord(1 + n % 28, n % 24, n % 60)};
    }
    log.Count = count;
    log.Newest = newest;
    log.Kind = static_cast<std::uint16_t>(kind);
    return log;
}

// The layout of a log file, written out plainly: header, version, kind, three
// sections (length, words, sum of both), count, newest, the entries, their sum with
// count and newest, the sealed total.
struct TForgedLog {
    std::uint16_t version = kLogFileVersion;
    std::uint16_t kind = 2;
    TWords identity;
    TWords table;
    TWords texts;
    std::uint16_t count = 0;
    std::uint16_t newest = 0;
    std::vector<TRawLogEntry> entries; // in file order, newest first

    TWords Words() const {
        TWords w;
        const std::string header = "TAVRON - Tarvolinex log file";
        for (std::size_t i = 0; i < header.size(); i += 2)
            w.push_back(static_cast<std::uint16_t>(header[i] | (header[i + 1] << 8)));
        w.push_back(version);
        w.push_back(kind);
        std::uint32_t total = version + kind;
        for (const TWords* section : {&identity, &table, &texts}) {
            std::uint32_t sum = static_cast<std::uint32_t>(section->size());
            w.push_back(static_cast<std::uint16_t>(section->size()));
            for (const std::uint16_t x : *section) {
                w.push_back(x);
                sum += x;
            }
            w.push_back(static_cast<std::uint16_t>(sum));
            total += sum & 0xFFFF;
        }
        std::uint32_t sum = count + newest;
        w.push_back(count);
        w.push_back(newest);
        for (const auto& e : entries)
            for (const std::uint16_t x : e) {
                w.push_back(x);
                sum += x;
            }
        w.push_back(static_cast<std::uint16_t>(sum));
        total += sum & 0xFFFF;
        w.push_back(SealFileWord(static_cast<std::uint16_t>(total), 0));
        return w;
    }
};

// A forged file of the model's `kind` table and texts with `log`'s entries.
inline TForgedLog ForgeFrom(const TFrequencyConverter& m, const TRawLog& log, TLogKind kind) {
    TForgedLog f;
    f.kind = static_cast<std::uint16_t>(kind);
    f.identity = m.Identity.Words;
    f.table = kind == TLogKind::Events ? m.EventTable : m.ErrorTable;
    f.texts = kind == TLogKind::Events ? m.EventTexts : m.ErrorTexts;
    f.count = log.Count;
    f.newest = log.Newest;
    for (std::size_t i = 0; i < log.Count; ++i) f.entries.push_back(log.Entries[(log.Newest + 256 - i) % 256]);
    return f;
}

} // namespace tvx::logtest
