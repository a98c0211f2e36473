#include "ValueConversions.h"

#include "TextCodec.h"

#include <locale>

namespace tvx {
namespace {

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

bool IsSignedFormat(unsigned format) {
    return (format >= 16 && format <= 20) || (format >= 24 && format <= 28);
}

std::string FixedPointText(std::int64_t scaled, int decimals) {
    const bool negative = scaled < 0;
    std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-scaled) : static_cast<std::uint64_t>(scaled);
    std::uint64_t divisor = 1;
    for (int i = 0; i < decimals; ++i) divisor *= 10;
    std::string text = negative ? "-" : "";
    text += std::to_string(magnitude / divisor);
    if (decimals > 0) {
        std::string fraction = std::to_string(magnitude % divisor);
        text += DecimalSeparator();
        text += std::string(static_cast<std::size_t>(decimals) - fraction.size(), '0') + fraction;
    }
    return text;
}

std::string ValueText(std::uint16_t raw, unsigned format, bool padded) {
    const std::int64_t value = IsSignedFormat(format) ? std::int64_t{static_cast<std::int16_t>(raw)} : std::int64_t{raw};
    std::string text;
    const char* suffix = "";
    switch (format) {
    case 0: case 8: case 16: case 24:
        text = FixedPointText(value, 0);
        suffix = "   ";
        break;
    case 1: case 9: case 17: case 25:
        text = FixedPointText(value, 1);
        suffix = " ";
        break;
    case 2: case 10: case 18: case 26:
        text = FixedPointText(value, 2);
        break;
    case 11:
        if (value < 32768) {
            text = FixedPointText(value, 2);
        } else {
            text = FixedPointText(value - 29491, 1);
            suffix = " ";
        }
        break;
    default:
        return {};
    }
    if (padded) text = Pad(text + suffix, TAlign::Right, 8);
    const bool zeroIsN = (format >= 8 && format <= 12) || (format >= 24 && format <= 28);
    if (zeroIsN && raw == 0) text = padded ? "    N   " : "N";
    return text;
}

std::string Pad(std::string_view text, TAlign alignment, std::size_t width) {
    std::string out(text);
    std::size_t length = Utf8Length(out);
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
