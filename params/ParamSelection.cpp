/*
 * Classifies the selection codes and turns the dialog's choices into the code it closes with.
 * Configure and SelectGroup both recompute whether the changed-or-all choice is enabled. Start
 * reads the group, whether narrowing is shown and the all check, and asks for confirmation only
 * before touching the full set.
 */
#include "params/ParamSelection.h"

namespace tvx {

bool IsSelectionCode(int code) {
    return SelectionCodeOf(code).has_value();
}

bool IsSelectAllCode(int code) {
    const auto selection = SelectionCodeOf(code);
    // A selection code covers all lines exactly when it is not one of the changed-only codes.
    return selection && !OnlyChangedLines(*selection);
}

bool StoreSelectAll(int code, bool& selectAll) {
    if (!IsSelectionCode(code)) return false;
    selectAll = IsSelectAllCode(code);
    return true;
}

void TParamSelection::Configure(const std::string& caption, const std::string& verb, bool single) {
    caption_ = caption;
    modifiedText_ = "Csak a megváltoztatott paraméterek " + verb;
    allText_ = "Minden paraméter " + verb;
    selectedText_ = single ? "Kijelölt paraméter" : "Kijelölt menüpont alá tartozó paraméterek";
    single_ = single;
    UpdateNarrowing();
}

void TParamSelection::Layout(bool withNarrowing, bool presetAll) {
    narrowingShown_ = withNarrowing;
    allChecked_ = presetAll;
}

void TParamSelection::SelectGroup(TSelectGroup group) {
    group_ = group;
    UpdateNarrowing();
}

void TParamSelection::UpdateNarrowing() {
    // A single parameter is always covered, changed or not.
    narrowingEnabled_ = !(single_ && group_ == TSelectGroup::Selected);
}

int TParamSelection::CodeFor(int changedOnly, int all) const {
    // With the narrowing group hidden the "all" code is always used: Full then gives FullAll,
    // whatever allChecked_ holds.
    return (!narrowingShown_ || allChecked_) ? all : changedOnly;
}

std::optional<int> TParamSelection::Start(IMessageDialog& messages) const {
    switch (group_) {
    case TSelectGroup::Selected:
        return CodeFor(sel::SelectedChanged, sel::SelectedAll);
    case TSelectGroup::Full:
        // Any answer but Yes keeps the dialog open.
        if (messages.Show(TIconKind::Question, kConfirmCaption, kConfirmTitle, kConfirmButtons) != btn::Yes)
            return std::nullopt;
        return CodeFor(sel::FullChanged, sel::FullAll);
    case TSelectGroup::Macro:
        // Offered, but which macro it would mean is not settled: nothing starts.
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace tvx
