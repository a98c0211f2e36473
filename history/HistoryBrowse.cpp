/*
 * Holds what the history window lists and exports. Reload fills the converter list with the most
 * recently seen first. Choose picks one converter, loads the tables of its newest kept set and
 * maps each parameter to the first menu line that shows it, then Read fills the event timeline,
 * which FilterByLine or FilterByNumber can narrow. Cell and ConverterCell turn rows into display
 * text, and ValueText renders a value through a mutable copy of the tables so that tables_ is left
 * untouched. CsvText joins the same cells for export, and WriteCsv writes them in Windows-1250.
 */
#include "history/HistoryBrowse.h"

#include "base/CsvCell.h"
#include "base/FileWrite.h"
#include "base/TextTrim.h"
#include "history/HistoryRecorder.h"
#include "model/ConverterFileName.h"
#include "protocol/TextCodec.h"
#include "protocol/ValueFormat.h"

#include <algorithm>

namespace tvx {

namespace {

// Marks a parameter that no menu line shows in lineOfParam_; it is the largest size_t, so it
// cannot equal a real line index.
constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);

} // namespace

THistoryBrowse::THistoryBrowse(THistoryStore& store, TCacheFolders folders)
    : store_(store), folders_(std::move(folders)) {}

void THistoryBrowse::Reload() {
    // A closed store gives an empty list rather than an error.
    converters_ = store_.IsOpen() ? store_.Converters() : std::vector<THistoryConverter>{};
    // Sorting by descending LastSeen puts the most recently seen converter on row 0; stable_sort
    // keeps the store's order among converters with equal times.
    std::stable_sort(converters_.begin(), converters_.end(),
                     [](const THistoryConverter& a, const THistoryConverter& b) { return a.LastSeen > b.LastSeen; });
    // If the chosen id is gone from the reloaded list, the choice and everything derived from it
    // are dropped; if it is still there, the tables and events are left as they were.
    if (chosen_ && !Chosen()) {
        chosen_.reset();
        tables_.reset();
        filter_.reset();
        events_.clear();
    }
}

// Columns 0 to 3 follow historyview::ConverterColumns; any other row or column gives an empty
// string.
std::string THistoryBrowse::ConverterCell(std::size_t row, std::size_t column) const {
    if (row >= converters_.size()) return {};
    const THistoryConverter& c = converters_[row];
    switch (column) {
    case 0: return HistoryTypeText(c.Identity);
    case 1: return HistorySerialText(c.Identity);
    case 2: return HistoryTimeText(c.FirstSeen);
    case 3: return HistoryTimeText(c.LastSeen);
    default: return {};
    }
}

// Looks the id up with a linear scan on each call, so the returned pointer points into converters_
// and lasts only until that vector is replaced.
const THistoryConverter* THistoryBrowse::Chosen() const {
    if (!chosen_) return nullptr;
    for (const THistoryConverter& c : converters_)
        if (c.Id == *chosen_) return &c;
    return nullptr;
}

bool THistoryBrowse::IsChosen(const TKArray& identity) const {
    const THistoryConverter* unit = Chosen();
    if (!unit) return false;
    // The kept identity words are wrapped in a TKArray so both sides go through the same key
    // derivation.
    TKArray kept;
    kept.Words = unit->Identity;
    try {
        return ConverterKeyOf(identity) == ConverterKeyOf(kept);
    } catch (const TRangeError&) {
        return false; // no identity read yet
    }
}

// Every derived piece is cleared first, so nothing from the previous converter survives, even when
// the id is unknown and false is returned.
bool THistoryBrowse::Choose(std::int64_t converter) {
    chosen_ = converter;
    filter_.reset();
    tables_.reset();
    scratch_.reset();
    lineOfParam_.clear();
    tablesProblem_.clear();
    events_.clear();
    const THistoryConverter* unit = Chosen();
    if (!unit) {
        chosen_.reset();
        return false;
    }
    // The newest set's tables name the parameters: the file's own numbering may
    // have changed with a software version, which the events tell by their own.
    if (const auto last = store_.LastSnapshot(converter)) {
        TFrequencyConverter model;
        // SnapshotSet fills model from the cached tables for that set and returns an empty string
        // on success, or else the reason, which TablesProblem exposes.
        tablesProblem_ = SnapshotSet(*last, unit->Identity, folders_, model);
        if (tablesProblem_.empty()) {
            // The software word is kept so that TablesFit can refuse to render events recorded
            // under another version with these tables.
            tablesSoftware_ = last->Software;
            lineOfParam_.assign(model.ParamTable.size(), kNoLine);
            for (std::size_t m = 0; m < model.LineCount(); ++m) {
                const TMenuEntry& e = model.MenuTable[m];
                // Heading lines are skipped, and so is an index past ParamTable, so the vector
                // never grows.
                if (!e.Has(TMenuFlag::Heading) && e.ParamIndex() < lineOfParam_.size() &&
                    lineOfParam_[e.ParamIndex()] == kNoLine)
                    lineOfParam_[e.ParamIndex()] = m;
            }
            tables_ = std::move(model);
        }
    } else {
        tablesProblem_ = "Nincs mentett paraméterkészlet";
    }
    // Read runs even without tables; the timeline then shows raw words.
    Read();
    return true;
}

bool THistoryBrowse::FilterByLine(std::size_t line) {
    // Only a non-heading line of loaded tables can set a filter; returning false leaves the
    // current filter and events unchanged.
    if (!tables_ || line >= tables_->LineCount() || tables_->MenuTable[line].Has(TMenuFlag::Heading)) return false;
    const TMenuEntry& e = tables_->MenuTable[line];
    if (e.ParamIndex() >= tables_->ParamTable.size()) return false;
    THistoryParam param;
    // The menu number is trimmed the same way Read trims it later, so the two compare equal.
    param.MenuNumber = Trim(tables_->MenuNumberText(line, true));
    param.Param = e.ParamIndex();
    const TParamEntry& entry = tables_->ParamTable[param.Param];
    // For a text parameter, Texts records where its words sit among the text variables: from index
    // entry.Max, spanning TextWords slots.
    if (const std::size_t words = valueformat::TextWords(entry.Format()); words > 0)
        param.Texts = {entry.Max, static_cast<std::uint16_t>(words)};
    filter_ = param;
    Read();
    return true;
}

void THistoryBrowse::FilterByNumber(const std::string& menuNumber) {
    THistoryParam param;
    // Only the trimmed menu number is filled in; Read then decides whether the tables also allow
    // matching by parameter.
    param.MenuNumber = Trim(menuNumber);
    filter_ = param;
    Read();
}

void THistoryBrowse::ClearFilter() {
    filter_.reset();
    Read();
}

void THistoryBrowse::Read() {
    events_.clear();
    // With no choice or a closed store, the list stays empty.
    if (!chosen_ || !store_.IsOpen()) return;
    // There are three timelines: unfiltered; by parameter when the tables still show that
    // parameter at exactly the filter's menu number; otherwise by menu number alone.
    if (!filter_) events_ = HistoryTimeline(store_, *chosen_);
    else if (tables_ && lineOfParam_.size() > filter_->Param && !filter_->MenuNumber.empty() &&
             lineOfParam_[filter_->Param] != kNoLine &&
             Trim(tables_->MenuNumberText(lineOfParam_[filter_->Param], true)) == filter_->MenuNumber)
        events_ = HistoryTimeline(store_, *chosen_, *filter_);
    else events_ = HistoryTimeline(store_, *chosen_, filter_->MenuNumber);
}

bool THistoryBrowse::TablesFit(const THistoryEvent& event) const {
    // The tables apply only when the event names a parameter they show, and the event either
    // carries no software version or the same one as the tables.
    return tables_ && event.Param && *event.Param < lineOfParam_.size() && lineOfParam_[*event.Param] != kNoLine &&
           (!event.Software || *event.Software == tablesSoftware_);
}

std::string THistoryBrowse::ValueText(const THistoryEvent& event, const TWords& words) const {
    if (words.empty()) return {};
    if (!TablesFit(event)) return HistoryWordsText(words);
    // The copy is made once and reused; each call overwrites one parameter's value and text words
    // before formatting, so tables_ keeps its own values.
    if (!scratch_) scratch_ = *tables_;
    const std::uint16_t p = *event.Param;
    const std::size_t m = lineOfParam_[p];
    TParamEntry& entry = scratch_->ParamTable[p];
    const std::size_t textWords = valueformat::TextWords(entry.Format());
    // A text parameter's value is its text words: without them the raw word is all there is.
    if (textWords > 0 && words.size() < 1 + textWords) return HistoryWordsText(words);
    // words[0] is the value and the text words follow it: with Max 20 and 3 text words,
    // words[1..3] go to text variables 20, 21 and 22.
    entry.Value = words[0];
    for (std::size_t k = 0; k < textWords; ++k) {
        const std::size_t t = std::size_t{entry.Max} + k;
        if (t < scratch_->TextVariables.size()) scratch_->TextVariables[t].Value = words[1 + k];
    }
    std::string text;
    // A value the tables cannot format falls back to raw words instead of failing the whole row.
    try {
        text = HistoryValueText(*scratch_, m);
    } catch (const TRangeError&) {
        text = HistoryWordsText(words);
    }
    return text;
}

std::string THistoryBrowse::Cell(std::size_t row, THistoryColumn column) const {
    if (row >= events_.size()) return {};
    const THistoryEvent& e = events_[row];
    switch (column) {
    case THistoryColumn::Time: return HistoryTimeText(e.Time);
    case THistoryColumn::Event: return HistoryEventText(e);
    case THistoryColumn::MenuNumber: return e.MenuNumber;
    case THistoryColumn::Text:
        // The parameter's menu text is shown only when the tables fit the event.
        return TablesFit(e) ? Trim(tables_->MenuText(lineOfParam_[*e.Param], true)) : std::string();
    case THistoryColumn::Then: return ValueText(e, e.Then);
    case THistoryColumn::Now: return ValueText(e, e.Now);
    case THistoryColumn::Result:
        // Only writes have a result; every other event kind leaves this cell empty.
        return e.Kind == THistoryEventKind::Write ? WriteEndingText(e.Ending, e.Reason) : std::string();
    case THistoryColumn::Program: return e.Program;
    }
    return {};
}

std::string THistoryBrowse::CsvText() const {
    std::string text;
    // Cells go through CsvCell and are joined with semicolons; the cast below takes column c as
    // THistoryColumn value c.
    for (std::size_t c = 0; c < historyview::Columns.size(); ++c)
        text += (c ? ";" : "") + CsvCell(historyview::Columns[c]);
    text += "\r\n";
    for (std::size_t row = 0; row < events_.size(); ++row) {
        for (std::size_t c = 0; c < historyview::Columns.size(); ++c)
            text += (c ? ";" : "") + CsvCell(Cell(row, static_cast<THistoryColumn>(c)));
        text += "\r\n";
    }
    return text;
}

std::string THistoryBrowse::WriteCsv(const std::string& path) const {
    const std::string bytes = Utf8ToCp1250(CsvText());
    const std::string_view pieces[] = {bytes};
    TWriteFailure failure;
    if (WriteFileReplacing(path, pieces, nullptr, &failure)) return {};
    // A failure at the Inspect or Create step means the file was never created, so the user sees
    // CannotCreate; any later step gives WriteFailed.
    const bool created = failure.step != TWriteStep::Inspect && failure.step != TWriteStep::Create;
    return std::string(created ? historyview::WriteFailed : historyview::CannotCreate) + "\n" + failure.why;
}

std::string THistoryBrowse::SnapshotModel(std::int64_t id, TFrequencyConverter& model) const {
    const THistoryConverter* unit = Chosen();
    const auto snapshot = unit && store_.IsOpen() ? store_.Snapshot(id) : std::nullopt;
    // A snapshot that belongs to another converter is treated as missing, so an id from a stale
    // list cannot load another converter's set.
    if (!snapshot || snapshot->Converter != unit->Id) return "Nincs ilyen paraméterkészlet az előzményekben";
    return SnapshotSet(*snapshot, unit->Identity, folders_, model);
}

std::string THistoryBrowse::ProposedName(std::int64_t taken) const {
    const THistoryConverter* unit = Chosen();
    // Without a choice, the stem is built from an empty type and serial number.
    if (!unit) return ConverterFileStem({}, {}, taken);
    return ConverterFileStem(HistoryTypeText(unit->Identity), HistorySerialText(unit->Identity), taken);
}

} // namespace tvx
