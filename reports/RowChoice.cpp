#include "reports/RowChoice.h"

namespace tvx {

namespace {

template <typename F>
std::string Readable(F&& text) {
    try {
        return text();
    } catch (const TRangeError&) {
        return {};
    }
}

} // namespace

const TMenuEntry* MenuLineAt(const TFrequencyConverter& model, std::size_t line) {
    return line < model.MenuTable.size() ? &model.MenuTable[line] : nullptr;
}

TParamRowTexts ReadParamRow(const TFrequencyConverter& model, std::size_t i) {
    return {
        Readable([&] { return model.MenuNumberText(i, true); }),
        Readable([&] { return model.MenuText(i, true); }),
        Readable([&] { return model.ValueText(i, TValueSlot::Value, true); }),
        Readable([&] { return model.ValueText(i, TValueSlot::Default, true); }),
        Readable([&] { return model.UnitText(i, true); }),
    };
}

TParamRowChoice::TParamRowChoice(const TFrequencyConverter& model, bool selectAll, bool menuPoints)
    : model_(model), identity_(model.Identity.Words), sizes_(SizesOf(model)), selectAll_(selectAll), menuPoints_(menuPoints) {
    if (!selectAll_) differing_ = NextDiffering();
}

// Moves the search to the next line whose value differs from its default and
// returns its menu number text, or an empty text (matching no row) once the search
// has passed the last line: the search keeps its last SearchText then, which would
// match that line's menus again. A line whose value cannot be read counts as
// differing, so that a changed-only run never hides it.
std::string TParamRowChoice::NextDiffering() {
    try {
        model_.FindNextNonDefault(search_);
    } catch (const TRangeError&) {
        if (search_.SearchPos < model_.LineCount())
            search_.SearchText = model_.MenuNumberText(search_.SearchPos, true);
    }
    return search_.SearchPos < model_.LineCount() ? search_.SearchText : std::string();
}

TParamRowChoice::TSizes TParamRowChoice::SizesOf(const TFrequencyConverter& m) {
    return {m.LineCount(),        m.MenuTable.size(),     m.MenuTexts.size(),    m.UnitTexts.size(),
            m.ParamTable.size(), m.TextVariables.size(), m.SelectorTable.size()};
}

bool TParamRowChoice::SameSet() const { return model_.Identity.Words == identity_ && SizesOf(model_) == sizes_; }

bool TParamRowChoice::Take(std::size_t line, const std::string& number) {
    const TMenuEntry* entry = MenuLineAt(model_, line);
    if (!entry) return false;
    const bool candidate = !entry->Has(TMenuFlag::Heading) || menuPoints_;
    if (selectAll_) return candidate;
    // The differing line itself or one of the menus above it.
    const bool taken =
        candidate && !differing_.empty() && TFrequencyConverter::TextMatches(number, differing_, true);
    if (!differing_.empty() && differing_ == number) differing_ = NextDiffering();
    return taken;
}

} // namespace tvx
