#pragma once
// Which lines of a parameter set an export or a print takes, and the texts of a
// line. Both jobs walk the set line by line and must agree on the rows: the
// changed-only choice takes each differing line and the menus above it.
#include "model/FrequencyConverter.h"

#include <array>
#include <cstddef>
#include <string>

namespace tvx {

// Menu line `line` of `model`, or null when its menu table holds no such line.
const TMenuEntry* MenuLineAt(const TFrequencyConverter& model, std::size_t line);

// Menu number, menu text, value, default value and unit of a menu line. A text
// that points outside its tables stays empty; the rest of the line is still read.
using TParamRowTexts = std::array<std::string, 5>;
TParamRowTexts ReadParamRow(const TFrequencyConverter& model, std::size_t line);

// The row choice of one run over `model`, with a search of its own over the lines
// that differ from their defaults. Ask Take for every line, in order.
class TParamRowChoice {
public:
    // selectAll: "Összes paraméter", else "Alapbeállítástól eltérő paraméterek";
    // menuPoints: heading lines are rows too.
    TParamRowChoice(const TFrequencyConverter& model, bool selectAll, bool menuPoints);

    // Whether `line`, whose menu number text is `number`, is a row; moves the search
    // past the line when it was the differing line looked for. A line the set does
    // not hold is none.
    bool Take(std::size_t line, const std::string& number);

    // Whether the model still holds the set the choice was made over: the same
    // converter, with tables of the same sizes. The jobs let events run between
    // lines, and a readout may replace the set there; a run that went on would mix
    // two sets, and its line numbers could point past the ends of smaller tables.
    bool SameSet() const;

private:
    // The table sizes a readout that replaces the set changes.
    using TSizes = std::array<std::size_t, 7>;
    static TSizes SizesOf(const TFrequencyConverter& model);
    std::string NextDiffering();

    const TFrequencyConverter& model_;
    TWords identity_;
    TSizes sizes_;
    TNonDefaultSearch search_;
    bool selectAll_;
    bool menuPoints_;
    std::string differing_;
};

} // namespace tvx
