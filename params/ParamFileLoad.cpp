#include "params/ParamFileLoad.h"

#include "params/ParamGrid.h"
#include "params/ParamSelection.h"

#include <optional>

namespace tvx {

namespace {

int MainMenuOf(std::uint16_t code) { return (code >> 12) & 0xF; }

void Count(TFileLoadSummary& summary, TFileLoadOutcome outcome) {
    switch (outcome) {
    case TFileLoadOutcome::Taken: ++summary.Taken; break;
    case TFileLoadOutcome::Unreadable: ++summary.Unreadable; break;
    case TFileLoadOutcome::TypeRefused: ++summary.TypeRefused; break;
    case TFileLoadOutcome::Heading: break;
    default: ++summary.Refused; break;
    }
}

} // namespace

TParamFileLoad::TParamFileLoad(TFrequencyConverter& file, TFrequencyConverter& connected)
    : file_(file), connected_(connected) {}

bool TParamFileLoad::LoadAllowed(std::size_t menuIndex) const {
    if (menuIndex >= file_.LineCount()) return false;
    const int menu = MainMenuOf(file_.MenuTable[menuIndex].Code);
    return menu != kEventLogMenu && menu != kErrorLogMenu;
}

bool TParamFileLoad::SingleParameter(std::size_t menuIndex) const {
    return menuIndex < file_.LineCount() && !file_.MenuTable[menuIndex].Has(TMenuFlag::Heading);
}

bool TParamFileLoad::ConnectedReady() const {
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
    const bool changedOnly = code == sel::SelectedChanged || code == sel::FullChanged;

    const auto count = [&](TFileLoadOutcome outcome) { Count(summary, outcome); };
    // One line of a group load: changed-only loads pass over lines at their default.
    const auto load = [&](std::size_t j) {
        if (file_.MenuTable[j].Has(TMenuFlag::Heading)) return;
        if (changedOnly) {
            std::optional<bool> atDefault;
            try {
                atDefault = file_.EqualsDefault(j, true);
            } catch (const TRangeError&) {
                // No value to compare: counted as unreadable below.
            }
            if (!atDefault) {
                ++summary.Unreadable;
                return;
            }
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
    const bool group = lines.size() > 1;
    for (const std::size_t j : lines) {
        if (j >= file_.LineCount()) {
            ++summary.Unreadable;
            continue;
        }
        if (LoadAllowed(j)) Count(summary, LoadEntry(j, group, dialog));
    }
    return summary;
}

std::string TParamFileLoad::Title(std::size_t j) const {
    return LineTitle(file_, j);
}

void TParamFileLoad::Refuse(std::uint16_t& answer, TIconKind icon, const char* caption, const std::string& title,
                            std::initializer_list<const char*> lines, IMessageDialog& dialog) {
    if (answer == btn::SkipAll) return;
    for (const char* line : lines) dialog.QueueLine(line);
    answer = static_cast<std::uint16_t>(dialog.Show(icon, caption, title, btn::Ok | btn::SkipAll));
}

TFileLoadOutcome TParamFileLoad::LoadEntry(std::size_t j, bool group, IMessageDialog& dialog) {
    if (j >= file_.LineCount()) return TFileLoadOutcome::Unreadable;
    const TMenuEntry& entry = file_.MenuTable[j];
    // A heading stands for parameter 0, which is no value of the converter's.
    if (entry.Has(TMenuFlag::Heading)) return TFileLoadOutcome::Heading;
    try {
        const std::string title = Title(j);
        const bool ready = ConnectedReady();
        if (!entry.Has(TMenuFlag::LoadAnyType)) {
            if (!entry.HasAccess(TAccessFlag::LoadSameType)) {
                Refuse(answers_.NotLoadable, TIconKind::Warning, "Figyelem!", title, {filetext::NotLoadable}, dialog);
                return TFileLoadOutcome::NotLoadable;
            }
            // Without a converter there is no type to compare: the line is missing below.
            if (ready && connected_.TypeText() != file_.TypeText()) {
                if (answers_.Type != btn::YesAll && answers_.Type != btn::NoAll) {
                    dialog.QueueLine(filetext::SameTypeOnly);
                    dialog.QueueLine(filetext::LoadAnyway);
                    const std::uint16_t buttons =
                        group ? btn::Yes | btn::YesAll | btn::No | btn::NoAll : btn::Yes | btn::No;
                    answers_.Type =
                        static_cast<std::uint16_t>(dialog.Show(TIconKind::Warning, "Figyelem!", title, buttons));
                }
                if (answers_.Type != btn::Yes && answers_.Type != btn::YesAll) return TFileLoadOutcome::TypeRefused;
            }
        }

        file_.BeginEdit(j, 0);
        const std::uint16_t p = file_.ParamIndexOf(j, true);
        if (!ready || p >= connected_.ParamTable.size() || connected_.ParamTable[p].MenuIndex == 0) {
            Refuse(answers_.Missing, TIconKind::Error, "Hiba!", title, {filetext::NotLoadable, filetext::NotInProgram},
                   dialog);
            return TFileLoadOutcome::NotInProgram;
        }
        const std::size_t e = connected_.ParamTable[p].MenuIndex;
        connected_.BeginEdit(e, 0);
        int result = 0;
        // A text in the file cannot become a number in the converter, nor the other
        // way round: the text would be stored empty or the word read as a text index.
        if (file_.EditParam.IsTextFormat() != connected_.EditParam.IsTextFormat()) {
            result = 8;
        } else {
            connected_.EditParam.Value = file_.EditParam.Value;
            connected_.EditText = file_.EditText;
            result = connected_.CommitEdit();
        }
        if (result == 4) {
            Refuse(answers_.Value, TIconKind::Error, "Hiba!", title, {filetext::NotLoadable, filetext::OutOfLimits},
                   dialog);
            return TFileLoadOutcome::OutOfLimits;
        }
        if (result == 8) {
            Refuse(answers_.Value, TIconKind::Error, "Hiba!", title, {filetext::NotLoadable, filetext::NotAvailable},
                   dialog);
            return TFileLoadOutcome::NotAvailable;
        }
        return TFileLoadOutcome::Taken;
    } catch (const TRangeError&) {
        return TFileLoadOutcome::Unreadable;
    }
}

} // namespace tvx
