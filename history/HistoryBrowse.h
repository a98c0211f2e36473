#pragma once
// The history as its window lists it and exports it: the converters seen, then one
// converter's timeline, newest first, with its values in the words of that
// converter's own tables (those of its newest kept set, from the table cache);
// optionally of one parameter. No widgets: the window shows what this decides.
#include "history/HistoryTimeline.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tvx {

namespace historyview {
inline constexpr std::array<const char*, 4> ConverterColumns = {"Típus", "Gyári szám", "Először látva",
                                                                "Utoljára látva"};
inline constexpr std::array<const char*, 8> Columns = {"Idő",        "Esemény",  "Menüszám", "Paraméter",
                                                       "Régi érték", "Új érték", "Eredmény", "Program"};
inline constexpr const char* NoTables =
    "A frekvenciaváltó táblái nincsenek meg: az értékek nyers szavakként látszanak.";
inline constexpr const char* CannotCreate = "A fájlt nem lehet létrehozni.";
inline constexpr const char* WriteFailed = "A fájl írása nem sikerült.";
} // namespace historyview

enum class THistoryColumn { Time, Event, MenuNumber, Text, Then, Now, Result, Program };

class THistoryBrowse {
public:
    THistoryBrowse(THistoryStore& store, TCacheFolders folders);

    // Reads the converters again, the one seen last first; the choice stays when the
    // converter is still there.
    void Reload();
    const std::vector<THistoryConverter>& Converters() const { return converters_; }
    // Type, serial number, first and last seen of converter row `row`.
    std::string ConverterCell(std::size_t row, std::size_t column) const;

    // One converter's whole timeline; false when it is not among the converters.
    bool Choose(std::int64_t converter);
    const THistoryConverter* Chosen() const;
    // Whether `identity` (a connected converter's) names the converter chosen.
    bool IsChosen(const TKArray& identity) const;
    // Its newest kept set's tables: the texts, the values and the search of a
    // parameter. Null when the table cache lacks them; TablesProblem says why.
    const TFrequencyConverter* Tables() const { return tables_ ? &*tables_ : nullptr; }
    const std::string& TablesProblem() const { return tablesProblem_; }

    // Only the parameter of menu line `line` of Tables(), its value in every set kept.
    bool FilterByLine(std::size_t line);
    // Only the writes and changes of the parameter shown at `menuNumber` (without tables).
    void FilterByNumber(const std::string& menuNumber);
    void ClearFilter();
    const std::optional<THistoryParam>& Filter() const { return filter_; }

    const std::vector<THistoryEvent>& Events() const { return events_; }
    std::string Cell(std::size_t row, THistoryColumn column) const;

    // The shown timeline as semicolon-separated text, with a header line (UTF-8, CR LF).
    std::string CsvText() const;
    // The same in Windows-1250 through the replace-by-rename writer: empty on
    // success, else the user's message line and why, on two lines.
    std::string WriteCsv(const std::string& path) const;

    // Kept set `id` as a parameter set of the chosen converter: empty, or why not.
    std::string SnapshotModel(std::int64_t id, TFrequencyConverter& model) const;
    // A file name for a kept set: type, serial number, date and time ("ZyM-7.5_12345_20261214-152011").
    std::string ProposedName(std::int64_t taken) const;

private:
    void Read();
    // The words as a value of parameter `param` in the tables, when they are the
    // right tables for the event; the raw words otherwise.
    std::string ValueText(const THistoryEvent& event, const TWords& words) const;
    bool TablesFit(const THistoryEvent& event) const;

    THistoryStore& store_;
    TCacheFolders folders_;
    std::vector<THistoryConverter> converters_;
    std::optional<std::int64_t> chosen_;
    std::optional<TFrequencyConverter> tables_;
    mutable std::optional<TFrequencyConverter> scratch_; // the tables holding one event's words
    std::vector<std::size_t> lineOfParam_;               // npos where no line shows the parameter
    std::uint16_t tablesSoftware_ = 0;
    std::string tablesProblem_;
    std::optional<THistoryParam> filter_;
    std::vector<THistoryEvent> events_;
};

} // namespace tvx
