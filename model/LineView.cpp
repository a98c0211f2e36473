#include "model/LineView.h"

namespace tvx {

void TLineView::Follow(const TFrequencyConverter& model) {
    const std::size_t n = model.LineCount();
    // A model that was never built (stamp 0, no lines) needs nothing: the empty
    // view shows and opens everything already.
    if (tables_ == model.TablesStamp() && lines_ == n) return;
    tables_ = model.TablesStamp();
    lines_ = n;
    shown_.assign(n, true);
    open_.assign(n, true);
}

void TLineView::SetOpen(std::size_t m, bool open) {
    if (m < open_.size()) open_[m] = open;
}

void TLineView::ApplyMacroFilter(const TFrequencyConverter& model, int macro) {
    Follow(model);
    if (auto lines = model.MacroLines(macro)) shown_ = std::move(*lines);
}

} // namespace tvx
