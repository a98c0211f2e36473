#pragma once
// Two parameter sets side by side: a parameter file and the converter's working
// set, or two files. Parameters are paired by menu number; the list holds those
// whose values differ as the windows show them, and those that only one side has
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
inline constexpr const char* NothingToCompare = "Nincs mivel összehasonlítani.";
inline constexpr const char* NothingToCompareWhy =
    "Nincs kapcsolat a frekvenciaváltóval, és nincs más paraméter fájl megnyitva.";
} // namespace comparetext

// Stands for a value on the side that has no such parameter.
inline constexpr const char* kMissingValue = "—";

struct TCompareRow {
    std::uint16_t Code = 0;
    std::string Number;               // as the grids show it, without the indent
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
    std::vector<TCompareRow> Rows; // in menu order
    std::size_t Compared = 0;      // parameters found on both sides
    std::size_t Unreadable = 0;    // lines whose texts could not be formed, left out

    bool Equal() const { return Rows.empty(); }
    // Parameters that only one side has are listed.
    bool OneSided() const;
};

// Compares every parameter line (headings have no value) of `a` with the line of
// the same menu number in `b`. Values and defaults are the value texts the grids
// show, without the padding. Both models are only read (the value texts fill the
// models' selector caches).
TCompareResult CompareSets(TFrequencyConverter& a, TFrequencyConverter& b);

} // namespace tvx
