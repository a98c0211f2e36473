/*
 * Keeps converter history in THistoryStore and finds changes made at the converter. SetRead
 * compares a freshly read set with the last kept snapshot, skipping parameters this program wrote
 * since, lines that are not transferred and main menu 1; it stores the differences and then the
 * new snapshot. WritesPlanned queues each write in the store, keyed by menu index; WriteEnded
 * buffers its ending, and Flush moves buffered endings into the store. DownloadEnded flushes, then
 * keeps the last snapshot patched with the writes the converter accepted.
 */
#include "history/HistoryRecorder.h"

#include "base/TextTrim.h"
#include "protocol/ValueFormat.h"

#include <algorithm>
#include <ctime>
#include <set>

namespace tvx {

namespace {

// The words of parameter p: its value, and a text's words after it.
TWords ParamWords(const TWords& params, const TWords& texts, const TParamEntry& entry, std::size_t p) {
    TWords words;
    // Indices past either vector are dropped, so a short set gives fewer words; FindChanges skips
    // pairs whose lengths differ.
    if (p < params.size()) words.push_back(params[p]);
    for (std::size_t k = 0; k < valueformat::TextWords(entry.Format()); ++k) {
        const std::size_t t = std::size_t{entry.Max} + k;
        if (t < texts.size()) words.push_back(texts[t]);
    }
    return words;
}

// A write whose ending says it never changed the converter's value.
bool LeftUnchanged(const std::optional<TWriteEnding>& ending) {
    // Refused, out-of-limits and unsent writes changed nothing, so SetRead does not exclude their
    // parameter from the comparison.
    return ending && (*ending == TWriteEnding::Refused || *ending == TWriteEnding::OutOfLimits ||
                      *ending == TWriteEnding::NotSent);
}

bool InMainMenuOne(const TFrequencyConverter& converter, std::size_t m) {
    // After trimming, a menu number that starts with "1-" belongs to main menu 1; rfind at
    // position 0 is a prefix test.
    return Trim(converter.MenuNumberText(m, true)).rfind("1-", 0) == 0;
}

// The parameters main menu 1 shows: values the converter measures as it runs.
std::vector<std::uint16_t> RunningParams(const TFrequencyConverter& converter) {
    std::vector<std::uint16_t> running;
    for (std::size_t m = 0; m < converter.LineCount(); ++m)
        if (!converter.MenuTable[m].Has(TMenuFlag::Heading) && InMainMenuOne(converter, m))
            running.push_back(converter.MenuTable[m].ParamIndex());
    return running;
}

// The converter's tables holding other words: a value's text in the tables' own format.
TFrequencyConverter WithWords(const TFrequencyConverter& converter, const TWords& params, const TWords& texts) {
    // Only as many words as both sides have are copied; the rest keep the converter's own values.
    TFrequencyConverter copy = converter;
    for (std::size_t p = 0; p < copy.ParamTable.size() && p < params.size(); ++p) copy.ParamTable[p].Value = params[p];
    for (std::size_t t = 0; t < copy.TextVariables.size() && t < texts.size(); ++t)
        copy.TextVariables[t].Value = texts[t];
    return copy;
}

// The settings whose words differ from the set kept, leaving out what this program
// wrote since, lines that are not transferred and main menu 1: each as the report
// shows it and as the history keeps it.
void FindChanges(const TFrequencyConverter& converter, const THistorySnapshot& last, const TWords& params,
                 const TWords& texts, const std::set<std::uint16_t>& written, std::vector<TOutsideChange>& changes,
                 std::vector<THistoryChange>& kept) {
    // listed stops a parameter that appears on several lines from being reported twice.
    std::set<std::uint16_t> listed;
    std::optional<TFrequencyConverter> then, now; // made only when something changed
    for (std::size_t m = 0; m < converter.LineCount(); ++m) {
        const TMenuEntry& e = converter.MenuTable[m];
        const std::uint16_t p = e.ParamIndex();
        if (e.Has(TMenuFlag::Heading) || !e.Has(TMenuFlag::Transferable) || p >= converter.ParamTable.size() ||
            written.count(p) || listed.count(p) || InMainMenuOne(converter, m))
            continue;
        const TParamEntry& entry = converter.ParamTable[p];
        TWords before = ParamWords(last.Params, last.Texts, entry, p);
        TWords after = ParamWords(params, texts, entry, p);
        // Equal words mean no change; words of different lengths are not compared at all.
        if (before == after || before.size() != after.size()) continue;
        listed.insert(p);
        // Both full copies are made once, on the first change, and reused for every later one.
        if (!then) {
            then = WithWords(converter, last.Params, last.Texts);
            now = WithWords(converter, params, texts);
        }
        TOutsideChange change;
        change.MenuLine = m;
        change.MenuNumber = Trim(converter.MenuNumberText(m, true));
        change.Text = Trim(converter.MenuText(m, true));
        change.Param = p;
        change.ValueThen = HistoryValueText(*then, m);
        change.ValueNow = HistoryValueText(*now, m);
        // kept gets the raw words for the store, and changes gets the formatted texts for the
        // report.
        kept.push_back({change.MenuNumber, p, std::move(before), std::move(after)});
        changes.push_back(std::move(change));
    }
}

// Builds a throwaway model whose first two identity words are the software and build, so the
// model's own version text formatting is reused.
std::string SoftwareText(std::uint16_t software, std::uint16_t build) {
    TFrequencyConverter named;
    named.Identity.Words = TWords(kIdentificationWords, 0);
    named.Identity.Words[0] = software;
    named.Identity.Words[1] = build;
    return named.SoftwareVersionText(true);
}

} // namespace

TWords SetParamWords(const TFrequencyConverter& converter) {
    TWords words;
    // One word per ParamTable entry, in table order; SetTextWords does the same for text
    // variables.
    words.reserve(converter.ParamTable.size());
    for (const TParamEntry& p : converter.ParamTable) words.push_back(p.Value);
    return words;
}

TWords SetTextWords(const TFrequencyConverter& converter) {
    TWords words;
    words.reserve(converter.TextVariables.size());
    for (const TTextVariable& t : converter.TextVariables) words.push_back(t.Value);
    return words;
}

std::string TOutsideChangeReport::Summary() const {
    // A software change replaces the count of changed parameters in the summary.
    if (Software) return historytext::SoftwareChanged(Software->first, Software->second);
    return historytext::ChangedSince(Changes.size());
}

std::string HistoryValueText(const TFrequencyConverter& converter, std::size_t m) {
    std::string text = Trim(converter.ValueText(m, TValueSlot::Value, true));
    const std::uint16_t p = converter.MenuTable[m].ParamIndex();
    // Only a number has a unit: not an option's text, a text, or "N" (unset).
    if (p >= converter.ParamTable.size() || !valueformat::IsNumber(converter.ParamTable[p].Format()) ||
        text.empty() || text == valueformat::kUnsetZeroText)
        return text;
    if (const std::string unit = Trim(converter.UnitText(m, true)); !unit.empty()) text += " " + unit;
    return text;
}

std::string HistoryTimeText(std::int64_t ms) {
    // Integer division drops the milliseconds: 1500 ms gives 1 s.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    // 32 bytes hold the 19-character result.
    std::strftime(text, sizeof text, "%Y.%m.%d %H:%M:%S", &local);
    return text;
}

std::vector<std::string> TOutsideChangeReport::Lines() const {
    std::vector<std::string> lines;
    // SnapshotTaken stays 0 when there was no set to compare with, and the heading line is then
    // left out.
    if (SnapshotTaken != 0) lines.push_back("A legutóbbi mentett állapot: " + HistoryTimeText(SnapshotTaken));
    for (const TOutsideChange& c : Changes)
        lines.push_back(c.MenuNumber + " " + c.Text + ": " + c.ValueThen + " → " + c.ValueNow);
    return lines;
}

std::optional<std::int64_t> THistoryRecorder::Seen(const TFrequencyConverter& converter) {
    try {
        return store_.ConverterSeen(converter.Identity);
    } catch (const TRangeError&) {
        return std::nullopt; // an identity too short to name a converter is kept nowhere
    }
}

TOutsideChangeReport THistoryRecorder::SetRead(const TFrequencyConverter& converter) {
    return SetRead(converter, SetParamWords(converter), SetTextWords(converter));
}

TOutsideChangeReport THistoryRecorder::SetRead(const TFrequencyConverter& converter, const TWords& readParams,
                                               const std::optional<TWords>& readTexts) {
    TOutsideChangeReport report;
    const auto unit = Seen(converter);
    // An identity the store cannot key ends the call with an empty report and nothing stored.
    if (!unit) return report;
    // Read words beyond the tables' parameters are cut off, so the snapshot holds at most
    // ParamTable.size() parameter words.
    TWords params(readParams.begin(),
                  readParams.begin() + static_cast<std::ptrdiff_t>(std::min(readParams.size(), converter.ParamTable.size())));
    const auto last = store_.LastSnapshot(*unit);
    // Texts come from the words read if given, else from the last kept set, else from the model; a
    // RAM re-read that passes no texts keeps the last snapshot's texts.
    const TWords texts = readTexts ? *readTexts : last ? last->Texts : SetTextWords(converter);
    if (last) {
        report.SnapshotTaken = last->Taken;
        const std::uint16_t software = converter.Identity.Word(0), build = converter.Identity.Word(1);
        std::vector<THistoryChange> kept;
        // When the software or build differs, only the version change is reported and the
        // parameters are not compared.
        if (last->Software != software || last->Build != build) {
            report.Software = {SoftwareText(last->Software, last->Build), SoftwareText(software, build)};
        } else {
            // What this program wrote since may differ for that reason alone.
            std::set<std::uint16_t> written;
            // Only writes made since the compared set was taken are considered.
            for (const THistoryWrite& w : store_.Writes(*unit, last->Taken))
                if (!LeftUnchanged(w.Ending)) written.insert(w.Intent.Param);
            FindChanges(converter, *last, params, texts, written, report.Changes, kept);
        }
        // Changes are stored only when the report is not empty, tied to the snapshot they were
        // compared with.
        if (!report.Empty()) store_.OutsideChangesFound(*unit, last->Id, report.Software.has_value(), kept);
    }
    // The new set is stored whenever the converter is known, whether or not a previous set
    // existed.
    store_.StoreSnapshot(*unit, TSnapshotCause::Readout, converter.Identity, params, texts, RunningParams(converter));
    return report;
}

void THistoryRecorder::DownloadEnded(const TFrequencyConverter& converter) {
    // Buffered endings are stored first, so the write records are complete before the snapshot.
    Flush();
    // The download's state is moved out and cleared before any early return, so the next download
    // starts empty.
    const std::vector<TPlannedWrite> taken = std::move(taken_);
    taken_.clear();
    planned_.clear();
    const auto unit = unit_;
    unit_.reset();
    if (!unit || taken.empty()) return;
    // Known only as the last set kept with what the converter took since: a refused
    // write's value is the model's, never the converter's.
    const auto last = store_.LastSnapshot(*unit);
    // With no earlier snapshot there is nothing to patch, so no download snapshot is kept.
    if (!last) return;
    TWords params = last->Params, texts = last->Texts;
    for (const TPlannedWrite& w : taken) {
        const TWords words = WriteWords(w.Request);
        // A write to a parameter outside either the kept set or the tables is skipped.
        if (w.Param >= params.size() || w.Param >= converter.ParamTable.size()) continue;
        const TParamEntry& entry = converter.ParamTable[w.Param];
        if (valueformat::IsText(entry.Format())) {
            // The words go to the text variables from the parameter's first one.
            for (std::size_t k = 0; k < words.size(); ++k)
                if (std::size_t{entry.Max} + k < texts.size()) texts[std::size_t{entry.Max} + k] = words[k];
        } else {
            // For a parameter that is not text, the first write word is the value.
            params[w.Param] = words.front();
        }
    }
    store_.StoreSnapshot(*unit, TSnapshotCause::Download, converter.Identity, params, texts,
                         RunningParams(converter));
}

void THistoryRecorder::WritesPlanned(const TFrequencyConverter& converter, const std::vector<TPlannedWrite>& writes) {
    // Endings left over from a previous download are stored before its state is dropped.
    Flush();
    planned_.clear();
    taken_.clear();
    // unit_ stays empty for an identity the store cannot key, and WriteEnded then finds nothing
    // planned.
    unit_ = Seen(converter);
    if (!unit_) return;
    const auto last = store_.LastSnapshot(*unit_);
    const std::uint16_t software = converter.Identity.Word(0);
    for (const TPlannedWrite& w : writes) {
        THistoryWriteIntent intent;
        intent.MenuNumber = Trim(converter.MenuNumberText(w.MenuIndex, true));
        intent.Param = w.Param;
        // The old value comes from the last kept set, not the model, and stays unset when there is
        // no set or the index lies past it.
        if (last && w.Param < last->Params.size()) intent.OldValue = last->Params[w.Param];
        intent.Words = WriteWords(w.Request);
        intent.NewValue = intent.Words.front();
        // Only writes the store queued are tracked; a second write on the same menu index replaces
        // the first one's entry.
        if (const auto id = store_.WriteQueued(*unit_, software, intent)) planned_[w.MenuIndex] = {*id, w};
    }
}

void THistoryRecorder::WriteEnded(std::uint16_t menuIndex, TWriteEnding ending, std::uint8_t reason) {
    const auto it = planned_.find(menuIndex);
    // Endings for menu indices that were not planned are ignored.
    if (it == planned_.end()) return;
    endings_.emplace_back(it->second.Id, ending, reason);
    // Accepted and ReadBackHeld endings count as held by the converter for DownloadEnded's
    // snapshot.
    if (ending == TWriteEnding::Accepted || ending == TWriteEnding::ReadBackHeld) taken_.push_back(it->second.Write);
    // Erasing the entry makes a repeated ending for the same index do nothing.
    planned_.erase(it);
}

void THistoryRecorder::Flush() {
    for (const auto& [id, ending, reason] : endings_) store_.WriteEnded(id, ending, reason);
    endings_.clear();
}

} // namespace tvx
