/*
 * Keeps the program's decimal separator in one static, built from the user locale on first use and
 * replaced by SetDecimalSeparator. The calls that use it without an explicit separator pick up a
 * change at once. Around it sit small conversions: the reversible seal of a file word, fixed-point
 * text, padding by characters, the depth of a menu code and separator normalisation.
 */
#include "ValueConversions.h"

#include "TextCodec.h"

#include <locale>

namespace tvx {
namespace {

// std::locale("") throws when the environment names a locale that cannot be built; the separator
// then falls back to '.'.
std::string InitialSeparator() {
    try {
        const std::locale user("");
        const char point = std::use_facet<std::numpunct<char>>(user).decimal_point();
        return std::string(1, point);
    } catch (const std::exception&) {
        return ".";
    }
}

std::string& SeparatorStorage() {
    static std::string separator = InitialSeparator();
    return separator;
}

} // namespace

std::uint16_t SealFileWord(std::uint16_t value, std::uint16_t selector) {
    // Rotates right by one, adds a selector-dependent term and xors, all wrapping at 16 bits, so
    // UnsealFileWord undoes the steps in reverse order (xor, subtract, rotate left) with the same
    // selector.
    std::uint16_t r = static_cast<std::uint16_t>((value >> 1) | (value << 15));
    r = static_cast<std::uint16_t>(r + (static_cast<std::uint16_t>(selector * 8) ^ kSealMask1));
    return static_cast<std::uint16_t>(r ^ kSealMask2);
}

std::uint16_t UnsealFileWord(std::uint16_t sealed, std::uint16_t selector) {
    std::uint16_t r = static_cast<std::uint16_t>(sealed ^ kSealMask2);
    r = static_cast<std::uint16_t>(r - (static_cast<std::uint16_t>(selector * 8) ^ kSealMask1));
    return static_cast<std::uint16_t>((r << 1) | (r >> 15));
}

const std::string& DecimalSeparator() { return SeparatorStorage(); }

void SetDecimalSeparator(std::string separator) { SeparatorStorage() = std::move(separator); }

std::string FixedPointText(std::int64_t scaled, int decimals) {
    return FixedPointText(scaled, decimals, DecimalSeparator());
}

std::string FixedPointText(std::int64_t scaled, int decimals, std::string_view separator) {
    const bool negative = scaled < 0;
    // Example: -1205 with 2 decimals gives magnitude 1205 and divisor 100, so "-12", then
    // remainder "5" left-padded with zeros to "05": "-12.05".
    std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-scaled) : static_cast<std::uint64_t>(scaled);
    std::uint64_t divisor = 1;
    for (int i = 0; i < decimals; ++i) divisor *= 10;
    std::string text = negative ? "-" : "";
    text += std::to_string(magnitude / divisor);
    if (decimals > 0) {
        std::string fraction = std::to_string(magnitude % divisor);
        text += separator;
        text += std::string(static_cast<std::size_t>(decimals) - fraction.size(), '0') + fraction;
    }
    return text;
}

std::string Pad(std::string_view text, TAlign alignment, std::size_t width) {
    std::string out(text);
    std::size_t length = Utf8Length(out);
    // Centre adds a space on each side, so an odd shortfall overshoots by one and the final cut
    // drops the trailing space: "ab" at width 5 grows to "  ab  " and becomes "  ab ". Text
    // already wider than width is only cut.
    while (length < width) {
        switch (alignment) {
        case TAlign::Left:
            out += ' ';
            length += 1;
            break;
        case TAlign::Right:
            out.insert(out.begin(), ' ');
            length += 1;
            break;
        case TAlign::Centre:
            out = " " + out + " ";
            length += 2;
            break;
        }
    }
    return Utf8Left(out, width);
}

int MenuDepth(std::uint16_t code) {
    // The lowest bits decide first: 0x0088 has no bit in 0x0007 but bit 3 in 0x0078, so its depth
    // is 2.
    if (code & 0x0007) return 3;
    if (code & 0x0078) return 2;
    if (code & 0x0F80) return 1;
    return 0;
}

std::string NormaliseDecimalSeparator(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        if (ch == '.' || ch == ',') out += DecimalSeparator();
        else out += ch;
    }
    return out;
}

} // namespace tvx
