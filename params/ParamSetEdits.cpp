/*
 * Looks up a parameter line by its typed menu number and keeps an undo history for a parameter
 * set. Each history step is a full snapshot of the parameter values, text variable values and menu
 * flags; position_ indexes the current step and saved_ the step that matches the disk. Change runs
 * an edit and appends a step only when the snapshot differs. Undo and Redo restore neighbouring
 * steps. Edited compares a line with the first step, the state at opening, and ToReview uses it.
 */
#include "params/ParamSetEdits.h"

#include "base/TextTrim.h"
#include "model/PreparedSet.h"
#include "protocol/ValueFormat.h"

namespace tvx {

TParameterLookup FindParameterLine(const TFrequencyConverter& model, std::string_view menuNumber) {
    const std::string wanted = Trim(std::string(menuNumber));
    const std::size_t line = model.MenuIndexOfNumber(wanted);
    // An unknown number comes back as npos; each refusal returns no line together with a message.
    if (line == std::string::npos) return {std::nullopt, "Nincs " + wanted + " menüszámú paraméter."};
    const TMenuEntry& entry = model.MenuTable[line];
    if (entry.Has(TMenuFlag::Heading)) return {std::nullopt, "A " + wanted + " menüpont nem paraméter."};
    // A transfer would skip it without a word: say so here.
    if (!entry.Has(TMenuFlag::Transferable))
        return {std::nullopt, "A " + wanted + " paraméter nem vihető át a frekvenciaváltó és a program között."};
    return {line, {}};
}

TParamSetEdits::TParamSetEdits(TFrequencyConverter& model, bool onDisk)
    : model_(model), prepared_(IsPreparedSet(model)) {
    // Step 0 is the opening state; a set opened from disk marks it as saved.
    states_.push_back(Capture());
    if (onDisk) saved_ = 0;
}

TParamSetEdits::TState TParamSetEdits::Capture() const {
    TState s;
    s.Values.reserve(model_.ParamTable.size());
    for (const TParamEntry& p : model_.ParamTable) s.Values.push_back(p.Value);
    s.Texts.reserve(model_.TextVariables.size());
    for (const TTextVariable& v : model_.TextVariables) s.Texts.push_back(v.Value);
    s.Flags.reserve(model_.MenuTable.size());
    for (const TMenuEntry& e : model_.MenuTable) s.Flags.push_back(e.Flags);
    return s;
}

void TParamSetEdits::Restore(const TState& s) {
    // The tables never change under the edits, so the sizes match; a mismatch would
    // mean someone rebuilt them, and then nothing is written half.
    if (s.Values.size() != model_.ParamTable.size() || s.Texts.size() != model_.TextVariables.size() ||
        s.Flags.size() != model_.MenuTable.size())
        return;
    for (std::size_t i = 0; i < s.Values.size(); ++i) model_.ParamTable[i].Value = s.Values[i];
    for (std::size_t i = 0; i < s.Texts.size(); ++i) model_.TextVariables[i].Value = s.Texts[i];
    for (std::size_t i = 0; i < s.Flags.size(); ++i) model_.MenuTable[i].Flags = s.Flags[i];
}

bool TParamSetEdits::Change(const std::function<void()>& change) {
    try {
        change();
    } catch (...) {
        // The original exception still reaches the caller, after the model has been put back to
        // the current step.
        Restore(states_[position_]); // a change that failed half way leaves no trace
        throw;
    }
    TState now = Capture();
    // An edit that changes nothing adds no step and keeps the redo steps.
    if (now == states_[position_]) return false;
    // A new step drops the steps that were undone; a saved state among them is gone.
    states_.resize(position_ + 1);
    // Example: steps 0 to 3, position 1 after two undos and saved_ at 3: a new change trims to
    // steps 0 and 1, clears saved_, and pushes step 2.
    if (saved_ && *saved_ > position_) saved_.reset();
    states_.push_back(std::move(now));
    ++position_;
    return true;
}

TEntryMessage TParamSetEdits::SetValue(std::size_t m, std::string_view text, TParamEntry* refused) {
    TEntryMessage message = TEntryMessage::None;
    // A TRangeError is turned into BadValue inside the change, so any partial effect is recorded
    // as a step; other exceptions reach Change and are rolled back. `refused` receives EditParam
    // even when BeginEdit threw, in which case it is the default one.
    Change([&] {
        TParamEdit edit;
        try {
            edit = model_.BeginEdit(m, TValueSlot::Value);
            message = ApplyEntry(model_, edit, text);
        } catch (const TRangeError&) {
            message = TEntryMessage::BadValue;
        }
        if (refused) *refused = edit.EditParam;
    });
    return message;
}

bool TParamSetEdits::Undo() {
    if (!CanUndo()) return false;
    // The position moves before the restore, so undoing from step 2 restores step 1.
    Restore(states_[--position_]);
    return true;
}

bool TParamSetEdits::Redo() {
    if (!CanRedo()) return false;
    Restore(states_[++position_]);
    return true;
}

bool TParamSetEdits::Edited(std::size_t m) const {
    if (m >= model_.LineCount()) return false;
    const TMenuEntry& entry = model_.MenuTable[m];
    if (entry.Has(TMenuFlag::Heading)) return false;
    const std::size_t p = entry.ParamIndex();
    if (p >= model_.ParamTable.size()) return false;
    const TState& opened = states_.front();
    if (p < opened.Values.size() && model_.ParamTable[p].Value != opened.Values[p]) return true;
    const TParamEntry& param = model_.ParamTable[p];
    const std::size_t words = valueformat::TextWords(param.Format());
    for (std::size_t k = 0; k < words; ++k) {
        // The text words of a parameter are taken to start at index param.Max: with Max 40 and
        // three words, text variables 40 to 42 are compared.
        const std::size_t t = std::size_t{param.Max} + k;
        if (t < opened.Texts.size() && t < model_.TextVariables.size() && model_.TextVariables[t].Value != opened.Texts[t])
            return true;
    }
    return false;
}

bool TParamSetEdits::ToReview(std::size_t m) const {
    // Only a prepared set has lines to review, and a line already edited since opening does not
    // count.
    if (!prepared_ || m >= model_.LineCount() || Edited(m)) return false;
    const TMenuEntry& entry = model_.MenuTable[m];
    if (entry.Has(TMenuFlag::Heading) || entry.ParamIndex() >= model_.ParamTable.size()) return false;
    const TParamEntry& param = model_.ParamTable[entry.ParamIndex()];
    // The line still needs review when it is a menu line whose value equals its default.
    return valueformat::IsMenuLine(param.Format()) && param.Value == param.DefaultValue;
}

} // namespace tvx
