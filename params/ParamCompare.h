#pragma once
// Two parameter sets side by side: a parameter file and the converter's working
// set, or two files. Two files pair their parameters by menu number; a file and
// the converter pair them as a load of the file would (by parameter index), so
// the list shows what a load would change, and marks the lines the converter shows
// at another menu number. The list holds the parameters whose values differ as the
// windows show them, and those that only one side has
// (converters of different types, or of different software, do not have the same
// parameters). Nothing is changed: taking values over is the file load's business.
#include "model/FrequencyConverter.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tvx {

namespace comparetext {
inline constexpr const char* Caption = "Összehasonlítás";
// The last choice of what to compare with, always offered.
inline constexpr const char* FromDisk = "Paraméter fájl a lemezről...";
} // namespace comparetext

// Stands for a value on the side that has no such parameter.
inline constexpr const char* kMissingValue = "—";

struct TCompareRow {
    std::uint16_t Code = 0;
    std::string Number;               // side A's, as the grids show it (no indent); B's when A has none
    std::string NumberB;              // side B's menu number, when it has the line
    bool NumbersDiffer = false;       // both sides have the parameter, at other menu numbers
    std::string Name;                 // side A's text; side B's when A has no such line
    std::optional<std::size_t> LineA; // the menu line on each side, when it has one
    std::optional<std::size_t> LineB;
    std::string ValueA; // kMissingValue when the side has no such line
    std::string ValueB;
    std::string UnitA;
    std::string UnitB;
    std::string Default; // side A's default; side B's when A has no such line
};

struct TCompareResult {
    bool SameType = false; // both identify the same converter type
    std::string TypeA;     // the type texts; "?" for a block too short to name one
    std::string TypeB;
    std::vector<TCompareRow> Rows; // in menu order (side A's numbers)
    std::size_t Compared = 0;      // parameters found on both sides
    std::size_t Unreadable = 0;    // lines whose texts could not be formed, left out

    bool Equal() const { return Rows.empty(); }
    // Parameters that only one side has are listed.
    bool OneSided() const;
    // Listed parameters that the two sides show at other menu numbers.
    std::size_t NumbersDiffering() const;
};

enum class TComparePairing {
    MenuNumber, // two sets side by side: the lines of the same menu number
    FileLoad,   // a file (A) against the converter (B): the lines a load of the file pairs (ConnectedLineOf)
};

// Compares every parameter line (headings have no value) of `a` with its line in
// `b`: the line of the same menu number, or with FileLoad the line a load of file
// `a` into converter `b` would change, whose menu number may differ (the row is
// marked, since a load asks about it). Values and defaults are the value texts the
// grids show, without the padding. Both models are only read (the value texts fill
// the models' selector caches).
TCompareResult CompareSets(TFrequencyConverter& a, TFrequencyConverter& b,
                           TComparePairing pairing = TComparePairing::MenuNumber);

} // namespace tvx
