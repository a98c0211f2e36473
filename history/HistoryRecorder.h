#pragma once
// What a session keeps in the history: the converter's set each time it was read
// whole and after each download, every write as it is planned and its ending, and
// what changed at the converter since the last set kept that this program did not
// write. Plain C++ over the store; the session calls it and announces its findings.
#include "history/HistoryStore.h"
#include "line/WriteRecord.h"
#include "model/FrequencyConverter.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace tvx {

namespace historytext {
inline std::string ChangedSince(std::size_t count) {
    return "A legutóbbi kapcsolat óta " + std::to_string(count) + " paraméter megváltozott a frekvenciaváltón";
}
inline std::string SoftwareChanged(const std::string& then, const std::string& now) {
    return "A frekvenciaváltó szoftver verziója megváltozott a legutóbbi kapcsolat óta (" + then + " → " + now + ")";
}
} // namespace historytext

// One parameter that differs from the converter's last kept set.
struct TOutsideChange {
    std::size_t MenuLine = 0;
    std::string MenuNumber;
    std::string Text;
    std::uint16_t Param = 0;
    std::string ValueThen;
    std::string ValueNow;
};

struct TOutsideChangeReport {
    std::int64_t SnapshotTaken = 0; // when the set compared with was kept (ms since the epoch)
    // The software version changed: said once instead of listing every parameter.
    std::optional<std::pair<std::string, std::string>> Software;
    std::vector<TOutsideChange> Changes;
    bool Empty() const { return !Software && Changes.empty(); }
    // The entry's words: the software change, or the count of changes.
    std::string Summary() const;
    // The list under it: when the set compared with was kept, then one line per
    // parameter ("2-1-3 Alapjel: 35,0 → 30,0").
    std::vector<std::string> Lines() const;
};

// Menu line m's value as the history shows it: the value's text and its unit ("50,0 Hz").
std::string HistoryValueText(const TFrequencyConverter& converter, std::size_t m);

// A time kept in the history (milliseconds since the epoch), in local time:
// "2026.12.14 15:20:11".
std::string HistoryTimeText(std::int64_t ms);

class THistoryRecorder final : public IWriteRecord {
public:
    explicit THistoryRecorder(THistoryStore& store) : store_(store) {}

    // The converter's whole set was read: it is compared with the last one kept,
    // the differences are kept and returned, and the set is kept. The values are
    // the model's, or `params` when the model keeps its own (the converter's RAM
    // words, read again); text variables not read again are taken as they were.
    TOutsideChangeReport SetRead(const TFrequencyConverter& converter);
    TOutsideChangeReport SetRead(const TFrequencyConverter& converter, const TWords& params,
                                 const std::optional<TWords>& texts);
    // A download ended: the set as the converter holds it now (the last one kept,
    // with the writes it took) is kept.
    void DownloadEnded(const TFrequencyConverter& converter);

    void WritesPlanned(const TFrequencyConverter& converter, const std::vector<TPlannedWrite>& writes) override;
    // Kept until Flush: an ending comes while the line waits for the PC.
    void WriteEnded(std::uint16_t menuIndex, TWriteEnding ending, std::uint8_t reason) override;
    // The endings that came since the last flush go into the store.
    void Flush();

private:
    struct TPending {
        std::int64_t Id = 0;
        TPlannedWrite Write;
    };
    std::optional<std::int64_t> Seen(const TFrequencyConverter& converter);

    THistoryStore& store_;
    std::optional<std::int64_t> unit_; // the converter whose writes are planned
    std::map<std::uint16_t, TPending> planned_;
    std::vector<std::tuple<std::int64_t, TWriteEnding, std::uint8_t>> endings_;
    std::vector<TPlannedWrite> taken_; // this download's writes the converter holds
};

// The parameter words and text variable words of a set, as a snapshot keeps them.
TWords SetParamWords(const TFrequencyConverter& converter);
TWords SetTextWords(const TFrequencyConverter& converter);

} // namespace tvx
