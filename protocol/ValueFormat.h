#pragma once
// A parameter's value format (bits 7-12 of its type word) and what it says about
// the parameter's word, in one place: the number formats' decimals, sign and "N"
// for an unset zero, format 11's two ranges, the texts and their lengths, the
// menu-line reference, the selectors and their groups, and the text of a word.
// The model, the entry dialog, the line, the trend and the emulated converter
// all ask here.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tvx::valueformat {

// A number kept exactly: Scaled / 10^Decimals.
struct TFixedPoint {
    std::int64_t Scaled = 0;
    int Decimals = 0;

    double Value() const;
    bool operator==(const TFixedPoint&) const = default;
};

// ---- The type word: bits 0-6 the unit, bits 7-12 the format, bit 15 the lock
// while running. A selector's group is the type word's low 12 bits, so its
// format carries the group's upper five bits.

constexpr unsigned FormatOfType(std::uint16_t type) { return (type >> 7) & 0x3Fu; }
constexpr std::uint16_t TypeWordOf(unsigned format, std::uint16_t unit) {
    return static_cast<std::uint16_t>(((format & 0x3Fu) << 7) | (unit & 0x7Fu));
}

// ---- Kinds of format

// Format 6 holds a menu line's index and shows that line's menu number.
constexpr bool IsMenuLine(unsigned format) { return format == 6; }

// 32 and above: the word is an option number of a selector group.
inline constexpr unsigned kFirstSelector = 32;
constexpr bool IsSelector(unsigned format) { return format >= kFirstSelector; }
constexpr std::uint16_t SelectorGroupOfType(std::uint16_t type) { return type & 0x0FFF; }
constexpr std::uint16_t SelectorTypeWord(std::uint16_t group) {
    return static_cast<std::uint16_t>(0x1000 | group);
}
constexpr unsigned SelectorFormat(std::uint16_t group) { return FormatOfType(SelectorTypeWord(group)); }

// Formats 13 and 21 are texts of 2 and 4 words kept as text variables, two
// Windows-1250 characters a word. Every other format: 0 words.
constexpr std::size_t TextWords(unsigned format) {
    return format == 13 ? 2 : format == 21 ? 4 : 0;
}
constexpr bool IsText(unsigned format) { return TextWords(format) != 0; }
constexpr std::size_t TextLength(unsigned format) { return 2 * TextWords(format); }

// ---- Numbers

// Formats 16-20 and 24-28 carry signed words (16-bit two's complement).
constexpr bool IsSigned(unsigned format) {
    return (format >= 16 && format <= 20) || (format >= 24 && format <= 28);
}
// Formats 8-12 and 24-28 write an unset 0 as "N".
constexpr bool ZeroIsN(unsigned format) {
    return (format >= 8 && format <= 12) || (format >= 24 && format <= 28);
}
inline constexpr std::string_view kUnsetZeroText = "N";

// Format 11 holds hundredths up to 327.67 (words 0-32767) and tenths above it: a
// word from 32768 holds the tenths plus 29491.
constexpr bool HasTwoRanges(unsigned format) { return format == 11; }
inline constexpr TFixedPoint kLowerRangeTop{32767, 2};
inline constexpr int kUpperRangeDecimals = 1;
inline constexpr std::int64_t kUpperRangeOffset = 29491;

// The formats the program writes and reads as numbers: 0-2, 8-11, 16-18, 24-26.
constexpr bool IsNumber(unsigned format) {
    return HasTwoRanges(format) || (format < kFirstSelector && format % 8 <= 2);
}
// Decimal places: the low three bits of a number format (format 11: its lower
// range's). 0 for every other format (a selector's word is an option number).
constexpr int Decimals(unsigned format) {
    if (HasTwoRanges(format)) return kLowerRangeTop.Decimals;
    return format < kFirstSelector && format % 8 <= 2 ? static_cast<int>(format % 8) : 0;
}

// The word read the format's way.
constexpr std::int64_t WordValue(unsigned format, std::uint16_t raw) {
    return IsSigned(format) ? std::int64_t{static_cast<std::int16_t>(raw)} : std::int64_t{raw};
}
// The words with the lowest and the highest WordValue.
constexpr std::uint16_t LowestWord(unsigned format) { return IsSigned(format) ? 0x8000 : 0; }
constexpr std::uint16_t HighestWord(unsigned format) { return IsSigned(format) ? 0x7FFF : 0xFFFF; }

// The number a word stands for, at the format's decimals (format 11 from 32768 in
// tenths): 125 is 12.5 in format 1, 0xFFFB is -5 in format 16, 32768 is 327.7 in
// format 11. The zero written "N" is 0.
constexpr TFixedPoint NumberOfWord(unsigned format, std::uint16_t raw) {
    if (HasTwoRanges(format) && raw > kLowerRangeTop.Scaled)
        return {std::int64_t{raw} - kUpperRangeOffset, kUpperRangeDecimals};
    return {WordValue(format, raw), Decimals(format)};
}
// The other way: the word of a number given at the format's decimals (format 11
// above 327.67 in tenths). Nothing when no word of the format holds it, or when
// it is given at other decimals.
std::optional<std::uint16_t> WordOfNumber(unsigned format, TFixedPoint number);

// ---- Texts of a word

// The number of a word written with `separator`, "N" for the unset 0 of the
// formats that have one. A word of a format that is no number reads as a whole
// number (the emulated converter's display shows formats 19 and 20 so).
std::string NumberText(unsigned format, std::uint16_t raw, std::string_view separator);

// The program's text of a word of a number format, with the system's decimal
// separator; padded, 8 characters with the units digit of every format in the
// same column ("  123.4 ", "    N   "). Empty for a format that is no number.
std::string WordText(unsigned format, std::uint16_t raw, bool padded);

} // namespace tvx::valueformat
