/*
 * Loads a parameter file's values into the connected converter's working set. Load picks lines by
 * a selection code and LoadLines takes an explicit list, and both pass each line to LoadEntry.
 * LoadEntry checks in turn whether the line may be loaded, the converter type, the connected line,
 * whether that line is transferable and whether the menu numbers match; TakeEditedValue then
 * converts the value by its kind and commits it through CommitEdit. The answers in answers_ last
 * for one load, so a "skip all", "yes all" or "no all" silences later messages of the same kind;
 * each load starts by calling ResetAnswers. Count tallies every outcome into the summary.
 */
#include "params/ParamFileLoad.h"

#include "base/TextTrim.h"
#include "params/EntryConversion.h"
#include "params/ParamEntry.h"
#include "params/ParamGrid.h"
#include "params/ParamSelection.h"
#include "protocol/TextCodec.h"

#include <optional>

namespace tvx {

namespace {

// The main menu number is the top four bits of the code, e.g. 0x3204 gives 3.
int MainMenuOf(std::uint16_t code) { return (code >> 12) & 0xF; }

// A heading is counted nowhere, and every refusal without a counter of its own (limits,
// availability, texts, missing or untransferable lines) falls to Refused through the default case.
void Count(TFileLoadSummary& summary, TFileLoadOutcome outcome) {
    switch (outcome) {
    case TFileLoadOutcome::Taken: ++summary.Taken; break;
    case TFileLoadOutcome::Unreadable: ++summary.Unreadable; break;
    case TFileLoadOutcome::TypeRefused: ++summary.TypeRefused; break;
    case TFileLoadOutcome::MenuNumberRefused: ++summary.MenuNumberRefused; break;
    case TFileLoadOutcome::Heading: break;
    default: ++summary.Refused; break;
    }
}

// The connected converter's word for the file's menu reference `word`: the index of
// the connected line with the menu number the file's line has. The same index is
// kept when it holds that number, so a file of the same converter loads word for word.
std::optional<std::uint16_t> MenuReferenceWord(const TFrequencyConverter& file,
                                               const TFrequencyConverter& connected, std::uint16_t word) {
    // The file's word indexes the file's own menu table; a word past its last line yields nothing.
    const std::optional<std::uint16_t> code = CodeOfMenuIndex(file, word);
    if (!code) return std::nullopt;
    // When the connected converter's line at the same index has the same code, the word is kept
    // unchanged.
    if (CodeOfMenuIndex(connected, word) == code) return word;
    // Otherwise the connected line is looked up by menu code, and any status other than Ok yields
    // nothing.
    const TEntryValue line = MenuReferenceEntry(connected, *code);
    if (line.Status != TEntryStatus::Ok) return std::nullopt;
    return line.Word;
}

std::string NumberOf(std::uint16_t code) {
    // Trim drops the indent that MenuCodeText carries, so the message shows the bare numbers.
    return Trim(TFrequencyConverter::MenuCodeText(code));
}

} // namespace

std::string filetext::MenuNumbersDiffer(const std::string& inFile, const std::string& inConverter) {
    return "A paraméter menüszáma a fájlban " + inFile + ", a frekvenciaváltóban " + inConverter + ".";
}

// Counts lines that are Modified and Transferable and are not headings, scanning every line from 0
// to LineCount.
std::size_t WaitingDownloadLines(const TFrequencyConverter& connected) {
    std::size_t waiting = 0;
    for (std::size_t m = 0; m < connected.LineCount(); ++m) {
        const TMenuEntry& e = connected.MenuTable[m];
        if (e.Has(TMenuFlag::Modified) && e.Has(TMenuFlag::Transferable) && !e.Has(TMenuFlag::Heading)) ++waiting;
    }
    return waiting;
}

std::optional<std::size_t> ConnectedLineOf(const TFrequencyConverter& file, std::size_t j,
                                           const TFrequencyConverter& connected) {
    // Headings stand for parameter 0 and carry no value, so they, like lines outside the file, map
    // to nothing.
    if (j >= file.MenuTable.size() || file.MenuTable[j].Has(TMenuFlag::Heading)) return std::nullopt;
    const std::uint16_t p = file.MenuTable[j].ParamIndex();
    // Parameter index 0 and indexes beyond the connected parameter table have no connected line.
    if (p == 0 || p >= connected.ParamTable.size()) return std::nullopt;
    const std::size_t m = connected.ParamTable[p].MenuIndex;
    // A MenuIndex of 0 is taken as no line.
    if (m == 0) return std::nullopt;
    // A line that shows another parameter would take a value that is not its own.
    if (m < connected.MenuTable.size() && connected.MenuTable[m].ParamIndex() != p) return std::nullopt;
    return m;
}

TParamFileLoad::TParamFileLoad(TFrequencyConverter& file, TFrequencyConverter& connected)
    : file_(file), connected_(connected) {}

bool TParamFileLoad::LoadAllowed(std::size_t menuIndex) const {
    // Lines outside the file and lines in the event log or error log main menus are refused.
    if (menuIndex >= file_.LineCount()) return false;
    const int menu = MainMenuOf(file_.MenuTable[menuIndex].Code);
    return menu != kEventLogMenu && menu != kErrorLogMenu;
}

bool TParamFileLoad::SingleParameter(std::size_t menuIndex) const {
    return menuIndex < file_.LineCount() && !file_.MenuTable[menuIndex].Has(TMenuFlag::Heading);
}

bool TParamFileLoad::ConnectedReady() const {
    // Empty tables mean no converter yet; a TypeText that throws TRangeError means its identity is
    // still unknown.
    if (connected_.LineCount() == 0 || connected_.ParamTable.empty()) return false;
    try {
        (void)connected_.TypeText();
    } catch (const TRangeError&) {
        return false;
    }
    return true;
}

TFileLoadSummary TParamFileLoad::Load(std::size_t menuIndex, int code, IMessageDialog& dialog) {
    ResetAnswers();
    TFileLoadSummary summary;
    if (!LoadAllowed(menuIndex)) return summary;
    const std::size_t n = file_.LineCount();
    // Only SelectedChanged and FullChanged skip lines at their default; codes matching neither
    // branch below return an empty summary.
    const bool changedOnly = code == sel::SelectedChanged || code == sel::FullChanged;

    const auto count = [&](TFileLoadOutcome outcome) { Count(summary, outcome); };
    // One line of a group load: changed-only loads pass over lines at their default.
    const auto load = [&](std::size_t j) {
        if (file_.MenuTable[j].Has(TMenuFlag::Heading)) return;
        if (changedOnly) {
            std::optional<bool> atDefault;
            try {
                // When EqualsDefault throws, atDefault stays empty and the line is counted as
                // Unreadable.
                atDefault = file_.EqualsDefault(j, true);
            } catch (const TRangeError&) {
                // No value to compare: counted as unreadable below.
            }
            if (!atDefault) {
                ++summary.Unreadable;
                return;
            }
            // A line at its default is skipped and counted nowhere.
            if (*atDefault) return;
        }
        count(LoadEntry(j, true, dialog));
    };

    if (code == sel::SelectedChanged || code == sel::SelectedAll) {
        const TMenuEntry& entry = file_.MenuTable[menuIndex];
        if (!entry.Has(TMenuFlag::Heading)) {
            // A single parameter is loaded whether it differs from its default or not.
            count(LoadEntry(menuIndex, false, dialog));
        } else {
            const int depth = entry.DepthLevel();
            // The walk stops at the first line no deeper than the heading; e.g. a heading at depth
            // 1 followed by lines at depths 2, 2 and 1 loads two lines.
            for (std::size_t j = menuIndex + 1; j < n && file_.MenuTable[j].DepthLevel() > depth; ++j) load(j);
        }
    } else if (code == sel::FullChanged || code == sel::FullAll) {
        for (std::size_t j = 0; j < n; ++j) load(j);
    }
    return summary;
}

TFileLoadSummary TParamFileLoad::LoadLines(const std::vector<std::size_t>& lines, IMessageDialog& dialog) {
    ResetAnswers();
    TFileLoadSummary summary;
    // A single line is asked with plain Yes/No buttons, several lines with the "all" buttons.
    const bool group = lines.size() > 1;
    for (const std::size_t j : lines) {
        if (j >= file_.LineCount()) {
            ++summary.Unreadable;
            continue;
        }
        // Log-menu lines are skipped without being counted; a heading reaches Count as Heading and
        // is also not counted.
        if (LoadAllowed(j)) Count(summary, LoadEntry(j, group, dialog));
    }
    return summary;
}

std::string TParamFileLoad::Title(std::size_t j) const {
    return LineTitle(file_, j);
}

void TParamFileLoad::Refuse(std::uint16_t& answer, TIconKind icon, const char* caption, const std::string& title,
                            std::initializer_list<const char*> lines, IMessageDialog& dialog) {
    // Once the user picks SkipAll, later refusals of this kind show nothing; the button pressed is
    // stored back into answer.
    if (answer == btn::SkipAll) return;
    for (const char* line : lines) dialog.QueueLine(line);
    answer = static_cast<std::uint16_t>(dialog.Show(icon, caption, title, btn::Ok | btn::SkipAll));
}

bool TParamFileLoad::AskToLoad(std::uint16_t& answer, const std::string& title, const std::string& why, bool group,
                               IMessageDialog& dialog) {
    // A YesAll or NoAll is reused without asking, while a plain Yes or No is asked again on the
    // next line. kNotAsked equals btn::No, so the first call always asks.
    if (answer != btn::YesAll && answer != btn::NoAll) {
        dialog.QueueLine(why);
        dialog.QueueLine(filetext::LoadAnyway);
        const std::uint16_t buttons = group ? btn::Yes | btn::YesAll | btn::No | btn::NoAll : btn::Yes | btn::No;
        answer = static_cast<std::uint16_t>(dialog.Show(TIconKind::Warning, "Figyelem!", title, buttons));
    }
    return answer == btn::Yes || answer == btn::YesAll;
}

TFileLoadOutcome TParamFileLoad::LoadEntry(std::size_t j, bool group, IMessageDialog& dialog) {
    if (j >= file_.LineCount()) return TFileLoadOutcome::Unreadable;
    const TMenuEntry& entry = file_.MenuTable[j];
    // A heading stands for parameter 0, which is no value of the converter's.
    if (entry.Has(TMenuFlag::Heading)) return TFileLoadOutcome::Heading;
    // Any TRangeError from either model during these steps, including Title and BeginEdit, makes
    // the line Unreadable.
    try {
        const std::string title = Title(j);
        const bool ready = ConnectedReady();
        // LoadAnyType lines skip both the access check and the type question.
        if (!entry.Has(TMenuFlag::LoadAnyType)) {
            if (!entry.HasAccess(TAccessFlag::LoadSameType)) {
                Refuse(answers_.NotLoadable, TIconKind::Warning, "Figyelem!", title, {filetext::NotLoadable}, dialog);
                return TFileLoadOutcome::NotLoadable;
            }
            // Without a converter there is no type to compare: the line is missing below.
            if (ready && connected_.TypeText() != file_.TypeText()) {
                if (!AskToLoad(answers_.Type, title, filetext::SameTypeOnly, group, dialog))
                    return TFileLoadOutcome::TypeRefused;
            }
        }

        const TParamEdit fileEdit = file_.BeginEdit(j, TValueSlot::Value);
        const std::optional<std::size_t> target =
            ready ? ConnectedLineOf(file_, j, connected_) : std::nullopt;
        if (!target) {
            Refuse(answers_.Missing, TIconKind::Error, "Hiba!", title, {filetext::NotLoadable, filetext::NotInProgram},
                   dialog);
            return TFileLoadOutcome::NotInProgram;
        }
        TParamEdit connectedEdit = connected_.BeginEdit(*target, TValueSlot::Value);
        // Marked, it would wait for a download that never writes it.
        if (!connectedEdit.EditMenuEntry.Has(TMenuFlag::Transferable)) {
            Refuse(answers_.NotTransferable, TIconKind::Error, "Hiba!", title,
                   {filetext::NotLoadable, filetext::NotTransferable}, dialog);
            return TFileLoadOutcome::NotTransferable;
        }
        // Differing codes lead to a question; after a no, the line and both numbers are recorded
        // for the report, also when a NoAll answers without asking.
        if (connectedEdit.EditMenuEntry.Code != entry.Code) {
            const std::string inFile = NumberOf(entry.Code);
            const std::string inConverter = NumberOf(connectedEdit.EditMenuEntry.Code);
            if (!AskToLoad(answers_.MenuNumber, title, filetext::MenuNumbersDiffer(inFile, inConverter), group,
                           dialog)) {
                menuNumberRefusals_.push_back({j, inFile, inConverter});
                return TFileLoadOutcome::MenuNumberRefused;
            }
        }
        const TFileLoadOutcome outcome = TakeEditedValue(fileEdit, connectedEdit);
        const char* reason = nullptr;
        // Only these five outcomes carry a reason. All of them share answers_.Value, so one
        // SkipAll silences every kind of value refusal.
        switch (outcome) {
        case TFileLoadOutcome::OutOfLimits:
            reason = filetext::OutOfLimits;
            break;
        case TFileLoadOutcome::NotAvailable:
            reason = filetext::NotAvailable;
            break;
        case TFileLoadOutcome::NotRepresentable:
            reason = filetext::NotRepresentable;
            break;
        case TFileLoadOutcome::TextTooLong:
            reason = filetext::TextTooLong;
            break;
        case TFileLoadOutcome::TextNotEncodable:
            reason = filetext::TextNotEncodable;
            break;
        default:
            break;
        }
        if (reason)
            Refuse(answers_.Value, TIconKind::Error, "Hiba!", title, {filetext::NotLoadable, reason}, dialog);
        return outcome;
    } catch (const TRangeError&) {
        return TFileLoadOutcome::Unreadable;
    }
}

TFileLoadOutcome TParamFileLoad::TakeEditedValue(const TParamEdit& fileEdit, TParamEdit& to) {
    const TParamEntry& from = fileEdit.EditParam;
    const TEntryFormat fromFormat = EntryFormatOf(from);
    // The connected parameter's format decides the conversion, since the two converters may format
    // the same parameter differently.
    const TEntryFormat toFormat = EntryFormatOf(to.EditParam);
    // A value of one kind means nothing as another: a text would be stored empty,
    // a word read as a text index, an option number or a line index as a number.
    if (fromFormat.Kind != toFormat.Kind) return TFileLoadOutcome::NotAvailable;
    switch (fromFormat.Kind) {
    case TParamEntryKind::Text: {
        // MaxLength of the connected format, in characters.
        const auto length = static_cast<std::size_t>(toFormat.MaxLength);
        switch (TextFitsFormat(fileEdit.EditText, length)) {
        case TTextFit::TooLong:
            return TFileLoadOutcome::TextTooLong;
        case TTextFit::NotEncodable:
            return TFileLoadOutcome::TextNotEncodable;
        case TTextFit::Fits:
            break;
        }
        // Only the padding blanks past the length are left out.
        to.EditText = Utf8Left(fileEdit.EditText, length);
        break;
    }
    case TParamEntryKind::MenuReference: {
        // The word indexes the file's own menu table, not the converter's.
        const std::optional<std::uint16_t> word = MenuReferenceWord(file_, connected_, from.Value);
        if (!word) return TFileLoadOutcome::NotAvailable;
        to.EditParam.Value = *word;
        break;
    }
    case TParamEntryKind::Number: {
        // The file's word is read in the file's format and rewritten in the connected one; e.g.
        // 12.5 stored as 125 with one decimal becomes 1250 with two.
        const TConvertedWord converted = ConvertNumberWord(from, from.Value, to.EditParam);
        if (converted.Status == TWordConversion::OutOfRange) return TFileLoadOutcome::OutOfLimits;
        // Any failure other than out of range, such as too many decimals for the connected format,
        // is reported as not representable.
        if (converted.Status != TWordConversion::Ok) return TFileLoadOutcome::NotRepresentable;
        to.EditParam.Value = converted.Word;
        break;
    }
    case TParamEntryKind::Selector:
        // The word is the option's number, as the converter's own options count
        // them; CommitEdit refuses one the converter does not offer.
        to.EditParam.Value = from.Value;
        break;
    case TParamEntryKind::None:
        // No conversion is known: only the same format can take the word as it is.
        if (fromFormat.Format != toFormat.Format) return TFileLoadOutcome::NotAvailable;
        to.EditParam.Value = from.Value;
        break;
    }
    // CommitEdit is the only write to the connected working set here; its limit and availability
    // refusals become the matching outcomes.
    switch (connected_.CommitEdit(to)) {
    case TCommitResult::OutsideLimits:
        return TFileLoadOutcome::OutOfLimits;
    case TCommitResult::NotAvailable:
        return TFileLoadOutcome::NotAvailable;
    case TCommitResult::Stored:
        break;
    }
    return TFileLoadOutcome::Taken;
}

} // namespace tvx
