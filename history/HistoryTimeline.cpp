/*
 * Merges one converter's queued writes, outside and software changes, and snapshots into a single
 * newest-first list, optionally narrowed to one menu number and its parameter's words. It also
 * turns events and write endings into display text. SnapshotSet rebuilds a full model from a
 * snapshot: it loads the prepared set named by the snapshot's identity from the cache folders,
 * then overlays the stored words.
 */
#include "history/HistoryTimeline.h"

#include "base/TextTrim.h"
#include "model/PreparedSet.h"

#include <algorithm>

namespace tvx {

namespace {

// Wraps raw identity words in an otherwise empty converter so its naming functions can run.
// Callers here turn a TRangeError from them into a fallback text.
TFrequencyConverter Named(const TWords& identity) {
    TFrequencyConverter named;
    named.Identity.Words = identity;
    return named;
}

// What one readout keeps shares its time: the set first, then what the comparison
// with the one before found, in menu order.
int Rank(THistoryEventKind kind) {
    switch (kind) {
    case THistoryEventKind::Snapshot: return 0;
    case THistoryEventKind::SoftwareChange: return 1;
    case THistoryEventKind::OutsideChange: return 2;
    case THistoryEventKind::Write: return 3;
    }
    return 4;
}

// Newest first; at equal times by Rank. Outside changes with the same time go by ascending id,
// which is the order OutsideChangesFound inserted them; other kinds go by descending id.
// stable_sort keeps equal events in input order.
std::vector<THistoryEvent> Sorted(std::vector<THistoryEvent> events) {
    std::stable_sort(events.begin(), events.end(), [](const THistoryEvent& a, const THistoryEvent& b) {
        if (a.Time != b.Time) return a.Time > b.Time;
        if (a.Kind != b.Kind) return Rank(a.Kind) < Rank(b.Kind);
        return a.Kind == THistoryEventKind::OutsideChange ? a.Id < b.Id : a.Id > b.Id;
    });
    return events;
}

// With a menu number but no parameter index, the index is taken from the first matching write or
// outside change, so the snapshots can be narrowed to that parameter's word.
std::vector<THistoryEvent> Timeline(THistoryStore& store, std::int64_t converter,
                                    const std::optional<std::string>& menuNumber, std::optional<std::uint16_t> param,
                                    std::pair<std::uint16_t, std::uint16_t> texts) {
    std::vector<THistoryEvent> events;
    const auto wanted = [&](const std::string& number) { return !menuNumber || number == *menuNumber; };
    for (const THistoryWrite& w : store.Writes(converter)) {
        if (!wanted(w.Intent.MenuNumber)) continue;
        // Writes come newest first, so a learned index is the newest matching write's. A given
        // param is never replaced.
        if (!param) param = w.Intent.Param;
        THistoryEvent e;
        e.Time = w.Queued;
        e.Kind = THistoryEventKind::Write;
        e.Id = w.Id;
        e.MenuNumber = w.Intent.MenuNumber;
        e.Param = w.Intent.Param;
        if (w.Intent.OldValue) e.Then = {*w.Intent.OldValue};
        e.Now = w.Intent.Words;
        e.Ending = w.Ending;
        e.Reason = w.Reason;
        e.Program = w.Program + " " + w.ProgramVersion;
        e.Software = w.Software;
        events.push_back(std::move(e));
    }
    for (const THistoryOutsideChange& c : store.OutsideChanges(converter)) {
        // Software changes have no menu number and are kept whatever is asked for.
        if (!c.SoftwareChanged && !wanted(c.Change.MenuNumber)) continue;
        THistoryEvent e;
        e.Time = c.Found;
        e.Id = c.Id;
        e.Kind = c.SoftwareChanged ? THistoryEventKind::SoftwareChange : THistoryEventKind::OutsideChange;
        if (!c.SoftwareChanged) {
            e.MenuNumber = c.Change.MenuNumber;
            e.Param = c.Change.Param;
            if (!param) param = c.Change.Param;
            e.Then = c.Change.Then;
            e.Now = c.Change.Now;
        }
        events.push_back(std::move(e));
    }
    // The sets' words stay in the file but for the one parameter asked for.
    if (menuNumber && !param) return Sorted(std::move(events));
    // Without a menu number, param may still have been learned from the first write, since every
    // write matches. It is dropped here so no words are fetched at all.
    for (const THistorySnapshot& s : store.Snapshots(converter, false, menuNumber ? param : std::nullopt, texts)) {
        THistoryEvent e;
        e.Time = s.Taken;
        e.Kind = THistoryEventKind::Snapshot;
        e.Id = s.Id;
        e.Cause = s.Cause;
        e.Program = s.Program + " " + s.ProgramVersion;
        e.Software = s.Software;
        if (menuNumber) {
            // With the parameter's value; a set too short to hold it is left out.
            if (s.Params.empty()) continue;
            e.MenuNumber = *menuNumber;
            e.Param = param;
            // Params[0] is the single word substr returned, followed by the text words that were
            // asked for.
            e.Now = {s.Params[0]};
            e.Now.insert(e.Now.end(), s.Texts.begin(), s.Texts.end());
        }
        events.push_back(std::move(e));
    }
    return Sorted(std::move(events));
}

} // namespace

std::vector<THistoryEvent> HistoryTimeline(THistoryStore& store, std::int64_t converter,
                                           const std::optional<std::string>& menuNumber) {
    return Timeline(store, converter, menuNumber, std::nullopt, {0, 0});
}

std::vector<THistoryEvent> HistoryTimeline(THistoryStore& store, std::int64_t converter, const THistoryParam& param) {
    return Timeline(store, converter, param.MenuNumber, param.Param, param.Texts);
}

// Decimal words separated by single spaces: {3, 120} gives "3 120", and an empty list gives an
// empty string.
std::string HistoryWordsText(const TWords& words) {
    std::string text;
    for (const std::uint16_t w : words) text += (text.empty() ? "" : " ") + std::to_string(w);
    return text;
}

std::string HistoryEventText(const THistoryEvent& e) {
    switch (e.Kind) {
    case THistoryEventKind::Snapshot:
        return e.Cause == TSnapshotCause::Download ? "Paraméterkészlet (letöltés után)" : "Paraméterkészlet (kiolvasva)";
    case THistoryEventKind::Write: return "Írás";
    case THistoryEventKind::OutsideChange: return "Változás a frekvenciaváltón";
    case THistoryEventKind::SoftwareChange: return "Új szoftver verzió";
    }
    return {};
}

// A missing ending, whether the write has not ended yet or never ended, reads as no known result.
// Only a refusal shows the converter's reason number.
std::string WriteEndingText(const std::optional<TWriteEnding>& ending, std::uint8_t reason) {
    if (!ending) return historytext::NoResultKnown;
    switch (*ending) {
    case TWriteEnding::Accepted: return "elfogadva";
    case TWriteEnding::Refused: return "elutasítva (" + std::to_string(reason) + ")";
    case TWriteEnding::OutOfLimits: return "határértéken kívül";
    case TWriteEnding::Busy: return "foglalt";
    case TWriteEnding::NoAnswer: return "nincs válasz";
    case TWriteEnding::LineLost: return "megszakadt a kapcsolat";
    case TWriteEnding::ConverterChanged: return "másik frekvenciaváltó";
    case TWriteEnding::ReadBackHeld: return "visszaolvasva: beíródott";
    case TWriteEnding::ReadBackDiffers: return "visszaolvasva: nem íródott be";
    case TWriteEnding::NotSent: return "nem lett elküldve";
    case TWriteEnding::UnknownCode: return "ismeretlen eredménykód";
    }
    return historytext::NoResultKnown;
}

// The file name comes from the current identity with the snapshot's software and build words. The
// data folder is tried first, then the fallback, skipping empty paths; the last failure is
// reported. The table counts must equal the snapshot's, or the model is left as it was. On success
// the model is replaced and an empty string is returned.
std::string SnapshotSet(const THistorySnapshot& snapshot, const TWords& identity, const TCacheFolders& folders,
                        TFrequencyConverter& model) {
    if (identity.size() != kIdentificationWords) return "Hibás azonosító";
    TWords named = identity;
    named[0] = snapshot.Software;
    named[1] = snapshot.Build;
    std::string name;
    try {
        name = Named(named).CacheFileName();
    } catch (const TRangeError&) {
        return "Hibás azonosító";
    }
    std::string failure;
    TFrequencyConverter work;
    for (const auto& folder : {folders.data, folders.fallback}) {
        if (folder.empty()) continue;
        failure = PreparedSetFromCache(folder / name, work);
        if (failure.empty()) break;
    }
    if (!failure.empty()) return name + ": " + failure;
    if (work.ParamTable.size() != snapshot.Params.size() || work.TextVariables.size() != snapshot.Texts.size())
        return name + ": a táblák nem ehhez a paraméterkészlethez tartoznak";
    // The unit's own identity again, in place of the prepared set's blank one.
    std::copy(named.begin(), named.end(), work.Identity.Words.end() - static_cast<std::ptrdiff_t>(kIdentificationWords));
    // The counts were checked equal above, so both indexes stay within the snapshot's words.
    for (std::size_t p = 0; p < work.ParamTable.size(); ++p) work.ParamTable[p].Value = snapshot.Params[p];
    for (std::size_t t = 0; t < work.TextVariables.size(); ++t) work.TextVariables[t].Value = snapshot.Texts[t];
    model = std::move(work);
    return {};
}

// Collects the menu lines to restore, leaving out headings and lines whose trimmed menu number
// starts with "1-".
std::vector<std::size_t> RestoreLines(const TFrequencyConverter& set) {
    std::vector<std::size_t> lines;
    for (std::size_t m = 0; m < set.LineCount(); ++m)
        if (!set.MenuTable[m].Has(TMenuFlag::Heading) && Trim(set.MenuNumberText(m, true)).rfind("1-", 0) != 0)
            lines.push_back(m);
    return lines;
}

// "?" stands for identity words the naming code rejects; HistorySerialText does the same.
std::string HistoryTypeText(const TWords& identity) {
    try {
        return Named(identity).TypeText();
    } catch (const TRangeError&) {
        return "?";
    }
}

std::string HistorySerialText(const TWords& identity) {
    try {
        return Named(identity).ManufacturerNumberText();
    } catch (const TRangeError&) {
        return "?";
    }
}

} // namespace tvx
