/*
 * Converts between a parameter's 16-bit word and either its exact fixed-point number or its text,
 * following the format rules declared with these functions.
 */
#include "protocol/ValueFormat.h"

#include "protocol/ValueConversions.h"

#include <cmath>

namespace tvx::valueformat {

double TFixedPoint::Value() const { return static_cast<double>(Scaled) / std::pow(10.0, Decimals); }

std::optional<std::uint16_t> WordOfNumber(unsigned format, TFixedPoint number) {
    std::int64_t low = WordValue(format, LowestWord(format));
    std::int64_t high = WordValue(format, HighestWord(format));
    std::int64_t word = number.Scaled;
    // Format 11 numbers given in tenths go to the upper range, words from 32768: 328.0 ({3280,1})
    // gives 3280 + 29491 = 32771. Tenths whose word would fall below 32768, such as 10.0, give
    // nothing.
    if (HasTwoRanges(format) && number.Decimals == kUpperRangeDecimals) {
        word += kUpperRangeOffset;
        low = kLowerRangeTop.Scaled + 1;
    } else if (number.Decimals != Decimals(format)) {
        return std::nullopt;
    } else if (HasTwoRanges(format)) {
        high = kLowerRangeTop.Scaled;
    }
    if (word < low || word > high) return std::nullopt;
    // Signed formats keep the two's-complement low 16 bits: -5 in format 16 becomes 0xFFFB.
    return static_cast<std::uint16_t>(word & 0xFFFF);
}

std::string NumberText(unsigned format, std::uint16_t raw, std::string_view separator) {
    if (ZeroIsN(format) && raw == 0) return std::string(kUnsetZeroText);
    const TFixedPoint number = NumberOfWord(format, raw);
    return FixedPointText(number.Scaled, number.Decimals, separator);
}

std::string WordText(unsigned format, std::uint16_t raw, bool padded) {
    if (!IsNumber(format)) return {};
    if (!padded) return NumberText(format, raw, DecimalSeparator());
    // After the units digit: room for the separator and two decimals. "N" stands
    // where the units digit would.
    static constexpr const char* kRoomAfter[] = {"   ", " ", ""};
    if (ZeroIsN(format) && raw == 0)
        return Pad(std::string(kUnsetZeroText) + kRoomAfter[0], TAlign::Right, 8);
    const TFixedPoint number = NumberOfWord(format, raw);
    const std::string text = FixedPointText(number.Scaled, number.Decimals);
    return Pad(text + kRoomAfter[number.Decimals], TAlign::Right, 8);
}

} // namespace tvx::valueformat
