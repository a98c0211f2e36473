#pragma once
// The rows of a parameter file's lines, apart from any window: every menu line and
// what its row says.
#include "model/FrequencyConverter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvx {

// Colour mark of a row's marker column: may the value be loaded into a converter?
enum class TLoadMark {
    AnyType,      // no colour
    SameTypeOnly, // aqua: only when the converter types match
    Never,        // red: never
};

struct TParamFileRow {
    std::size_t menuIndex = 0;
    std::uint16_t code = 0;
    int depth = 0;
    bool heading = false;
    bool transferable = false;    // black text; grey otherwise
    bool differsFromDefault = false; // the "*" mark
    TLoadMark load = TLoadMark::AnyType;
    bool readable = true;         // false: the line points outside the file's tables
    std::string number;           // menu number, indented by level as the grid shows it
    std::string text;
    std::string value;
    std::string unit;
    std::string defaultValue;
};

// The rows from menu line `first` on. A line whose texts cannot be formed
// (an index outside a table) keeps its row with `readable` false and the texts it has.
std::vector<TParamFileRow> ParamFileRows(TFrequencyConverter& model, std::size_t first = 0);

} // namespace tvx
