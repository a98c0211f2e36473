#pragma once
// What one view of a parameter set shows of its menu tree: which lines pass the
// view's macro filter and which headings are open. Each view (the parameters
// window, the memory window, a file's window) keeps its own; the set holds the
// converter's data only. Tables built anew start the view over: every line
// shown, every heading open.
#include "model/FrequencyConverter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tvx {

class TLineView {
public:
    // Starts over when the model's tables were built anew (or its line count
    // changed) since the view last looked.
    void Follow(const TFrequencyConverter& model);

    // Lines outside the tables count as shown and open, as new ones are.
    bool Shown(std::size_t m) const { return m >= shown_.size() || shown_[m]; }
    bool Open(std::size_t m) const { return m >= open_.size() || open_[m]; }
    void SetOpen(std::size_t m, bool open);

    // Shows the lines of `macro` (TFrequencyConverter::MacroLines); other numbers
    // change nothing. Throws TRangeError, changing nothing, for a user macro
    // shorter than its bits.
    void ApplyMacroFilter(const TFrequencyConverter& model, int macro);

private:
    std::uint64_t tables_ = 0;
    std::size_t lines_ = 0;
    std::vector<bool> shown_;
    std::vector<bool> open_;
};

} // namespace tvx
