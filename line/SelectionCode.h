#pragma once
// Which parameters an operation on a set covers: the parameter selection dialog
// chooses one, the transfer, the memory and file loads act on it. The numbers are
// those the selection dialog closes with and the settings keep.
#include <cstdint>
#include <optional>

namespace tvx {

enum class TSelectionCode : std::uint8_t {
    SelectedChanged = 11, // the chosen menu line or branch, marked lines only
    SelectedAll = 12,     // the chosen menu line or branch
    MacroChanged = 13,    // the lines of the current macro, marked lines only
    MacroAll = 14,        // the lines of the current macro
    FullChanged = 15,     // every line, marked lines only
    FullAll = 16,         // every line
};

constexpr int CodeNumber(TSelectionCode code) {
    return static_cast<int>(code);
}

// The code of a number the dialog closed with, or nothing for any other number
// (the dialog cancelled, say).
constexpr std::optional<TSelectionCode> SelectionCodeOf(int number) {
    if (number < CodeNumber(TSelectionCode::SelectedChanged) || number > CodeNumber(TSelectionCode::FullAll))
        return std::nullopt;
    return static_cast<TSelectionCode>(number);
}

// Only the lines marked as changed (here for a download, at the converter for a readout).
constexpr bool OnlyChangedLines(TSelectionCode code) {
    return code == TSelectionCode::SelectedChanged || code == TSelectionCode::MacroChanged ||
           code == TSelectionCode::FullChanged;
}

} // namespace tvx
