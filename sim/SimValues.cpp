#include "sim/SimValues.h"

#include <algorithm>
#include <cmath>

namespace tvx::simvalue {

namespace {

constexpr long kSplit11 = 29491; // format 11: tenths from here on
constexpr double kTop11Hundredths = 327.67;

std::string FixedPoint(long value, int decimals) {
    const bool negative = value < 0;
    unsigned long magnitude =
        negative ? static_cast<unsigned long>(-value) : static_cast<unsigned long>(value);
    unsigned long divisor = 1;
    for (int i = 0; i < decimals; ++i)
        divisor *= 10;
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / divisor);
    if (decimals > 0) {
        const std::string fraction = std::to_string(magnitude % divisor);
        text += "." + std::string(static_cast<std::size_t>(decimals) - fraction.size(), '0') + fraction;
    }
    return text;
}

long Format11Word(double value) {
    return value <= kTop11Hundredths ? std::lround(value * 100) : std::lround(value * 10) + kSplit11;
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

int Decimals(unsigned format) {
    if (format > 26) return 0;
    switch (format % 8) {
    case 1:
        return 1;
    case 2:
        return 2;
    default:
        return 0;
    }
}

long WordValue(unsigned format, std::uint16_t raw) {
    return IsSigned(format) ? static_cast<long>(static_cast<std::int16_t>(raw)) : static_cast<long>(raw);
}

std::optional<std::uint16_t> WordOfScaled(unsigned format, long scaled) {
    if (IsSigned(format)) {
        if (scaled < -32768 || scaled > 32767) return std::nullopt;
        return static_cast<std::uint16_t>(static_cast<std::int16_t>(scaled));
    }
    if (scaled < 0 || scaled > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(scaled);
}

std::optional<std::uint16_t> WordOf(unsigned format, double value) {
    if (format == 11) {
        if (value < 0) return std::nullopt;
        const long v = Format11Word(value);
        if (v > 0xFFFF) return std::nullopt;
        return static_cast<std::uint16_t>(v);
    }
    return WordOfScaled(format, std::lround(value * std::pow(10.0, Decimals(format))));
}

std::uint16_t ClampedWordOf(unsigned format, double value) {
    if (format == 11)
        return static_cast<std::uint16_t>(std::clamp(Format11Word(std::max(value, 0.0)), 0L, 65535L));
    const long raw = std::lround(value * std::pow(10.0, Decimals(format)));
    if (IsSigned(format))
        return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(raw, -32768L, 32767L)));
    return static_cast<std::uint16_t>(std::clamp(raw, 0L, 65535L));
}

double ValueOf(unsigned format, std::uint16_t raw) {
    if (format == 11) return raw < 32768 ? raw / 100.0 : static_cast<double>(static_cast<long>(raw) - kSplit11) / 10.0;
    return static_cast<double>(WordValue(format, raw)) / std::pow(10.0, Decimals(format));
}

std::string NumberText(unsigned format, std::uint16_t raw) {
    if (((format >= 8 && format <= 11) || (format >= 24 && format <= 26)) && raw == 0) return "N";
    if (format == 11)
        return raw < 32768 ? FixedPoint(raw, 2) : FixedPoint(static_cast<long>(raw) - kSplit11, 1);
    return FixedPoint(WordValue(format, raw), Decimals(format));
}

std::optional<TLive> LiveByName(std::string_view name) {
    for (std::size_t i = 0; i < kLiveNames.size(); ++i)
        if (kLiveNames[i] == name) return static_cast<TLive>(i);
    return std::nullopt;
}

} // namespace tvx::simvalue
