#pragma once
// Which lines of a parameter set an export or a print takes, and the texts of a
// line. Both jobs walk the set line by line and must agree on the rows: the
// changed-only choice takes each differing line and the menus above it.
#include "model/FrequencyConverter.h"

#include <array>
#include <cstddef>
#include <string>

namespace tvx {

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
    // past the line when it was the differing line looked for.
    bool Take(std::size_t line, const std::string& number);

private:
    std::string NextDiffering();

    const TFrequencyConverter& model_;
    TNonDefaultSearch search_;
    bool selectAll_;
    bool menuPoints_;
    std::string differing_;
};

} // namespace tvx
