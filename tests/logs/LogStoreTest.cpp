// Taking a log readout, decoding the ring and the rows a log window lists.
#include "logs/LogStore.h"
#include "tests/logs/LogFixture.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

using logtest::MakeLog;
using logtest::SmallModel;

// A readout buffer whose entry i has code i, and the status word.
TWords Readout(std::uint16_t status) {
    // One word more than the ring: the last word is the status word, and a buffer without it is
    // refused, as the short-readout test shows.
    TWords words(kLogRingWords + 1, 0);
    for (std::size_t i = 0; i < kLogRingEntries; ++i) {
        // Entries lie four words apart, and word 0 of each is its code; the cast keeps i as a
        // 16-bit code, so slot i carries code i.
        words[4 * i] = static_cast<std::uint16_t>(i);
        words[4 * i + 1] = static_cast<std::uint16_t>(i + 7);
    }
    words[kLogRingWords] = status;
    return words;
}

// The cases read the status word's high byte as the newest slot and its low byte as the count. For
// 0x0103, the newest is 1 and three entries are listed: 1, 0, then 255, because the walk wraps
// below slot 0.
TEST(LogDecode, StatusWordGivesNewestAndCountAndTheEntriesCountBackFromNewest) {
    struct Case {
        std::uint16_t status;
        std::uint16_t newest;
        std::vector<std::uint16_t> codes; // listed, newest first
    };
    std::vector<std::uint16_t> full{1, 0};
    // This builds the listing expected for 0x01FF: 1 and 0, then 255 down to 3. That makes 2 + 253
    // = 255 codes, one per counted entry. The uint16_t loop stops at 2, so it does not wrap.
    for (std::uint16_t c = 255; c >= 3; --c) full.push_back(c);
    const Case cases[] = {
        {0x0300, 3, {}},                  // count 0: the header only
        {0x0000, 0, {}},
        {0x0502, 5, {5, 4}},
        {0x0103, 1, {1, 0, 255}},         // steps back past 0
        {0x01FF, 1, full},                // 256 read, 255 listed: 1, 0, 255, ... 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        TRawLog store;
        ASSERT_TRUE(TakeReadout(store, Readout(c.status), TLogKind::Errors));
        EXPECT_EQ(store.Newest, c.newest);
        EXPECT_EQ(store.Count, c.status & 0xFF);
        // Kind holds 3 after an error-log readout. The window test sees 2 after an event log.
        EXPECT_EQ(store.Kind, 3);
        const auto entries = DecodeLog(store);
        ASSERT_EQ(entries.size(), store.Count);
        std::vector<std::uint16_t> codes;
        for (const auto& e : entries) codes.push_back(e.Code);
        EXPECT_EQ(codes, c.codes);
        for (const auto& e : entries) EXPECT_EQ(e.OperatingHours, e.Code + 7);
    }
}

TEST(LogDecode, ListedRowsAreNumberedFromZeroDownwards) {
    TRawLog store;
    ASSERT_TRUE(TakeReadout(store, Readout(0x01FF), TLogKind::Events));
    const auto rows = LogRows(DecodeLog(store), SmallModel(), TLogKind::Events);
    ASSERT_EQ(rows.size(), 255u);
    // The first column counts back from the newest entry: 0, -1, -2, and so on. Row 254 is the
    // last of the 255 rows.
    EXPECT_EQ(rows[0][0], "0");
    EXPECT_EQ(rows[1][0], "-1");
    EXPECT_EQ(rows[254][0], "-254");
    // Row 1 is entry 0, the one just before the newest slot 1, so its hours word is 0 + 7.
    EXPECT_EQ(rows[1][3], "7h") << "entry 0, 7 hours";
}

TEST(LogDecode, ShortReadoutChangesNothing) {
    TRawLog store = MakeLog(4, 9, TLogKind::Events);
    const TRawLog before = store;
    // The buffer is one word short and lacks the status word. TakeReadout must return false and
    // leave the earlier log exactly as it was.
    EXPECT_FALSE(TakeReadout(store, TWords(kLogRingWords, 1), TLogKind::Errors));
    EXPECT_EQ(store, before);
}

TEST(LogDecode, DateTimeAndHoursOfAnEntry) {
    struct Case {
        TRawLogEntry raw;
        const char* date;
        const char* time;
        const char* hours;
    };
    const Case cases[] = {
        {{1, 1234, 0x1585, 0x7B0C}, "2005.06.15", "12:12:05", "1234h"}, // year 5, month 6, second 5; day 15, 12:12
        {{1, 0, 0x0000, 0x0000}, "2000.00.00", "00:00:00", "0h"},
        {{1, 65535, 0xFFFF, 0xFFFF}, "2063.15.31", "31:63:63", "65535h"}, // every field at its widest
    };
    for (const Case& c : cases) {
        TRawLog store;
        // Only slot 7 is filled, and it is marked newest with a count of 1, so the single row
        // comes from it.
        store.Entries[7] = c.raw;
        store.Newest = 7;
        store.Count = 1;
        const auto rows = LogRows(DecodeLog(store), SmallModel(), TLogKind::Events);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][1], c.date);
        EXPECT_EQ(rows[0][2], c.time);
        EXPECT_EQ(rows[0][3], c.hours);
    }
    // The same raw words are decoded directly. The expected fields are code 9, hours 1234, second
    // 5, minute 12, hour 12, day 15, month 6 and year 2005, the year being 2000 plus the stored 5.
    const TLogEntry e = DecodeEntry({9, 1234, 0x1585, 0x7B0C});
    EXPECT_EQ(e, (TLogEntry{9, 1234, 5, 12, 12, 15, 6, 2005}));
}

TEST(LogDecode, TextsComeFromTheKindsTableAndErrorsUseBitsZeroToTen) {
    const TFrequencyConverter m = SmallModel();
    // This guards the test's premise: an error-table word has bit 11 set, so the error cases only
    // pass if the lookup keeps bits 0 to 10.
    ASSERT_EQ(m.ErrorTable[2] & 0xF800, 0x0800) << "the error table carries flags above bit 10";
    struct Case {
        TLogKind kind;
        std::uint16_t code;
        const char* text;
    };
    const Case cases[] = {
        {TLogKind::Events, 1, "Indítás"},
        {TLogKind::Events, 4, "Paraméter módosítás"},
        {TLogKind::Errors, 1, "Túláram"},
        {TLogKind::Errors, 3, "Földzárlat"},
        {TLogKind::Events, 5, ""},  // past the table
        {TLogKind::Errors, 999, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(LogEntryText(m, c.kind, c.code), c.text);
    }
    TFrequencyConverter pointsOutside = m;
    // An offset that points beyond the text area must give an empty text, not a read past it.
    pointsOutside.EventTable[2] = 5000; // a text offset past the texts
    EXPECT_EQ(LogEntryText(pointsOutside, TLogKind::Events, 2), "");
}

TEST(LogDecode, GridAndExportTitles) {
    EXPECT_EQ(LogGridTitles(TLogKind::Events), (TLogRow{"Ssz", "Dátum", "Idő", "Üzemóra", "Esemény"}));
    EXPECT_EQ(LogGridTitles(TLogKind::Errors), (TLogRow{"Ssz", "Dátum", "Idő", "Üzemóra", "Hiba"}));
    const TFrequencyConverter m = SmallModel();
    const auto entries = DecodeLog(MakeLog(3, 1, TLogKind::Errors));
    const TLogExport exported = LogExport(entries, m, TLogKind::Errors);
    // The export always carries the event titles, even for an error log, so its last column reads
    // Esemény.
    EXPECT_EQ(exported.titles, LogGridTitles(TLogKind::Events)) << "the export says Esemény for both kinds";
    EXPECT_EQ(exported.rows, LogRows(entries, m, TLogKind::Errors));
    ASSERT_EQ(exported.rows.size(), 3u);
    EXPECT_EQ(exported.rows[2][0], "-2");
    EXPECT_EQ(exported.rows[0][4], "Túlfeszültség") << "slot 1: code 2";
}

} // namespace
} // namespace tvx
