#include "sim/SimValues.h"

#include "protocol/ValueFormat.h"

#include <cmath>

namespace tvx::simvalue {

namespace {

// The value at the format's decimals (format 11 above 327.67 in tenths), rounded.
valueformat::TFixedPoint Rounded(unsigned format, double value) {
    const int decimals = valueformat::HasTwoRanges(format) && value > valueformat::kLowerRangeTop.Value()
                             ? valueformat::kUpperRangeDecimals
                             : valueformat::Decimals(format);
    return {std::lround(value * std::pow(10.0, decimals)), decimals};
}

} // namespace

bool IsDescribable(unsigned format) {
    switch (format) {
    case 0:
    case 1:
    case 2:
    case 6:
    case 8:
    case 9:
    case 10:
    case 11:
    case 13:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 24:
    case 25:
    case 26:
        return true;
    default:
        return false;
    }
}

std::optional<std::uint16_t> WordOf(unsigned format, double value) {
    // Not even a negative value that rounds to 0.
    if (value < 0 && !valueformat::IsSigned(format)) return std::nullopt;
    return valueformat::WordOfNumber(format, Rounded(format, value));
}

std::uint16_t ClampedWordOf(unsigned format, double value) {
    if (const auto word = valueformat::WordOfNumber(format, Rounded(format, value))) return *word;
    // Every format holds 0: a value without a word lies past the end on its side.
    return value < 0 ? valueformat::LowestWord(format) : valueformat::HighestWord(format);
}

double ValueOf(unsigned format, std::uint16_t raw) { return valueformat::NumberOfWord(format, raw).Value(); }

std::optional<TLive> LiveByName(std::string_view name) {
    for (std::size_t i = 0; i < kLiveNames.size(); ++i)
        if (kLiveNames[i] == name) return static_cast<TLive>(i);
    return std::nullopt;
}

} // namespace tvx::simvalue
