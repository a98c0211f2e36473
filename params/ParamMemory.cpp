/*
 * Holds the words of every stored memory and shows one of them through a memory-view grid.
 * ShowMemory copies memory n's words into the model's CompareValue fields and rebuilds the grid,
 * and the tab strip chooses n. Load takes the shown values over into the model's working values
 * through BeginEdit and CommitEdit, line by line. It counts each outcome and may show a refusal
 * dialog per kind of failure; skip_ holds the per-kind "skip all" choices and is cleared at the
 * start of each Load.
 */
#include "params/ParamMemory.h"

#include "line/LinkEngine.h"
#include "params/ParamSelection.h"

#include <algorithm>
#include <optional>

namespace tvx {

TParamMemory::TParamMemory(TFrequencyConverter& model) : grid_(model, TGridView::Memory) {}

// A buffer of any other size is rejected without touching the stored words.
bool TParamMemory::TakeWords(const TWords& words) {
    if (words.size() != kAllWords) return false;
    words_ = words;
    // A re-read shows the memory of the tab the user is looking at.
    return ShowMemory(activeTab_);
}

void TParamMemory::Forget() {
    words_.clear();
    grid_.ResetRows();
}

bool TParamMemory::ShowMemory(int n) {
    // Fails, with no change, for a tab number outside 0 to kMemoryCount - 1 or when no full word
    // buffer is held.
    if (n < 0 || n >= kMemoryCount || words_.size() != kAllWords) return false;
    TFrequencyConverter& model = grid_.Model();
    // A memory is laid out like the RAM: the parameters, the user macros, then the
    // text variables.
    const std::size_t textStart = model.ParamTable.size() + model.UserMacros.size();
    // The parameters, the user macros and the text variables must all fit into one memory's
    // kMemoryWords. The user macros' words are skipped, not copied.
    if (textStart + model.TextVariables.size() > kMemoryWords) return false;
    // Memory n starts n * kMemoryWords words into the buffer; text variable i sits at textStart +
    // i within it.
    const auto memory = words_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(n) * kMemoryWords);
    for (std::size_t i = 0; i < model.ParamTable.size(); ++i) model.ParamTable[i].CompareValue = memory[static_cast<std::ptrdiff_t>(i)];
    for (std::size_t i = 0; i < model.TextVariables.size(); ++i)
        model.TextVariables[i].CompareValue = memory[static_cast<std::ptrdiff_t>(textStart + i)];
    shown_ = n;
    grid_.BuildRows(0);
    return true;
}

// Returns a copy of the model in which every Value is set to the CompareValue just shown. The
// grid's own model is left unchanged.
TFrequencyConverter TParamMemory::ShownSet() {
    TFrequencyConverter shown = grid_.Model();
    for (TParamEntry& p : shown.ParamTable) p.Value = p.CompareValue;
    for (TTextVariable& t : shown.TextVariables) t.Value = t.CompareValue;
    return shown;
}

int TParamMemory::TabAt(int x) {
    // An x left of the strip counts as tab 0, and an x past the end is clamped before the division
    // by kTabWidth.
    const int clamped = std::clamp(x, kTabStripLeft, kMemoryCount * kTabWidth - 1);
    return (clamped - kTabStripLeft) / kTabWidth;
}

bool TParamMemory::PressTabs(int x) {
    const int tab = TabAt(x);
    // Pressing the tab already active, or any tab while no words are held, changes nothing and
    // returns false.
    if (tab == activeTab_ || !HasWords()) return false;
    activeTab_ = tab;
    ShowMemory(tab);
    return true;
}

bool TParamMemory::LoadAllowed(std::size_t row) const {
    if (!HasWords() || row >= grid_.RowCount()) return false;
    const TParamGridRow& r = grid_.Row(row);
    if (!r.IsMenuRow || r.MenuIndex >= grid_.Model().LineCount()) return false;
    const int menu = grid_.MainMenu(row);
    // Log menus are never loaded from a memory.
    return menu != kEventLogMenu && menu != kErrorLogMenu;
}

bool TParamMemory::SingleParameter(std::size_t row) const {
    return row < grid_.RowCount() && grid_.Row(row).IsMenuRow && !grid_.IsHeadingRow(row);
}

TLoadSummary TParamMemory::Load(std::size_t row, int code, IMessageDialog& dialog) {
    // The skip-all choices last for one Load call only.
    skip_ = {};
    TLoadSummary summary;
    if (!LoadAllowed(row)) return summary;
    TFrequencyConverter& model = grid_.Model();
    const std::size_t m = grid_.Row(row).MenuIndex;
    const std::size_t n = model.LineCount();
    const bool changedOnly = code == sel::SelectedChanged || code == sel::FullChanged;

    // Heading outcomes are not counted. Every refusal, whether not loadable, not in program, out
    // of limits or not available, counts as Refused.
    const auto count = [&](TLoadOutcome outcome) {
        switch (outcome) {
        case TLoadOutcome::Taken: ++summary.Taken; break;
        case TLoadOutcome::Unreadable: ++summary.Unreadable; break;
        case TLoadOutcome::Heading: break;
        default: ++summary.Refused; break;
        }
    };
    const auto load = [&](std::size_t k) {
        // In the changed-only modes, a line whose comparison throws counts as Unreadable and is
        // not attempted, and a line equal to the memory is skipped without being counted.
        if (changedOnly) {
            std::optional<bool> differs;
            try {
                differs = !model.EqualsCompare(k, true);
            } catch (const TRangeError&) {
                // No text to compare: the line is counted as unreadable below.
            }
            if (!differs) {
                ++summary.Unreadable;
                return;
            }
            if (!*differs) return;
        }
        count(LoadFromMemory(k, dialog));
    };

    if (code == sel::SelectedChanged || code == sel::SelectedAll) {
        if (!model.MenuTable[m].Has(TMenuFlag::Heading)) {
            // A single parameter is covered whether it differs or not.
            count(LoadFromMemory(m, dialog));
        } else {
            const int depth = model.MenuTable[m].DepthLevel();
            // Only the lines deeper than the heading are covered; in the full modes, headings
            // reach LoadFromMemory and come back as Heading, which is not counted.
            for (std::size_t k = m + 1; k < n && model.MenuTable[k].DepthLevel() > depth; ++k) load(k);
        }
    } else if (code == sel::FullChanged || code == sel::FullAll) {
        for (std::size_t k = 0; k < n; ++k) load(k);
    }
    return summary;
}

std::string TParamMemory::Title(std::size_t m) const {
    return LineTitle(grid_.Model(), m);
}

void TParamMemory::Refuse(bool& skipAll, TIconKind icon, const char* caption, const std::string& title,
                          std::initializer_list<const char*> lines, IMessageDialog& dialog) {
    // Once the user chose SkipAll for this kind of refusal, later refusals of that kind in the
    // same Load show no dialog.
    if (skipAll) return;
    for (const char* line : lines) dialog.QueueLine(line);
    if (dialog.Show(icon, caption, title, btn::Ok | btn::SkipAll) == btn::SkipAll) skipAll = true;
}

TLoadOutcome TParamMemory::LoadFromMemory(std::size_t m, IMessageDialog& dialog) {
    TFrequencyConverter& model = grid_.Model();
    if (m >= model.LineCount()) return TLoadOutcome::Unreadable;
    const TMenuEntry& entry = model.MenuTable[m];
    // A heading's parameter 0 is no value of the converter's.
    if (entry.Has(TMenuFlag::Heading)) return TLoadOutcome::Heading;
    try {
        if (!LoadableSameType(entry)) {
            Refuse(skip_.NotLoadable, TIconKind::Warning, "Figyelem!", Title(m), {memorytext::NotLoadable}, dialog);
            return TLoadOutcome::NotLoadable;
        }
        const TParamEdit edit = model.BeginEdit(m, TValueSlot::Compare);
        // A MenuIndex of 0 in the prepared edit is treated as a line the converter's program
        // lacks.
        if (edit.EditParam.MenuIndex == 0) {
            Refuse(skip_.NotInProgram, TIconKind::Error, "Hiba!", Title(m),
                   {memorytext::NotLoadable, memorytext::NotInProgram}, dialog);
            return TLoadOutcome::NotInProgram;
        }
        switch (model.CommitEdit(edit)) {
        // Out-of-limits and not-available share skip_.Limits, so one SkipAll silences both kinds.
        case TCommitResult::OutsideLimits:
            Refuse(skip_.Limits, TIconKind::Error, "Hiba!", Title(m), {memorytext::NotLoadable, memorytext::OutOfLimits},
                   dialog);
            return TLoadOutcome::OutOfLimits;
        case TCommitResult::NotAvailable:
            Refuse(skip_.Limits, TIconKind::Error, "Hiba!", Title(m), {memorytext::NotLoadable, memorytext::NotAvailable},
                   dialog);
            return TLoadOutcome::NotAvailable;
        case TCommitResult::Stored:
            break;
        }
        return TLoadOutcome::Taken;
    } catch (const TRangeError&) {
        return TLoadOutcome::Unreadable;
    }
}

} // namespace tvx
