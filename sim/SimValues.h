#pragma once
// What the emulated converter's values are, in one place: the value formats (which
// a description may give, how a value in the parameter's own units becomes the
// converter's word, how its display shows a word) and the live values the
// emulation keeps moving while the drive runs. The description parser, the image
// and the converter's dialogue and display all ask here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tvx::simvalue {

// Formats 13 and 21 are texts of 2 and 4 words kept as text variables.
constexpr bool IsText(unsigned format) {
    return format == 13 || format == 21;
}
constexpr std::size_t TextWords(unsigned format) {
    return format == 13 ? 2 : 4;
}
// 32 and above: a selector of group (format - 32) << 7 onwards.
constexpr bool IsSelector(unsigned format) {
    return format >= 32;
}
// Format 6 holds a menu line's index and shows its menu number.
constexpr bool IsMenuLine(unsigned format) {
    return format == 6;
}
constexpr bool IsSigned(unsigned format) {
    return (format >= 16 && format <= 20) || (format >= 24 && format <= 28);
}
// The formats a description may give with fmt=.
bool IsDescribable(unsigned format);
// Decimal places of the number formats; 0 for the rest (selectors included).
int Decimals(unsigned format);

// The word read the format's way: signed formats as 16-bit two's complement.
long WordValue(unsigned format, std::uint16_t raw);
// A value scaled by 10^Decimals as the word; nothing when it does not fit.
std::optional<std::uint16_t> WordOfScaled(unsigned format, long scaled);
// A value in the parameter's own units as the word; nothing when it does not fit.
// Format 11 keeps hundredths up to 327.67 and tenths above (offset by 29491).
std::optional<std::uint16_t> WordOf(unsigned format, double value);
// The same, held at the format's limits instead of failing (the live values).
std::uint16_t ClampedWordOf(unsigned format, double value);
// The word in the parameter's own units.
double ValueOf(unsigned format, std::uint16_t raw);
// A number format's text on the converter's display: "N" for an unset 0 of the
// formats that have one, else the number with its decimals. Not for texts,
// selectors or menu lines.
std::string NumberText(unsigned format, std::uint16_t raw);

// The values that change while the drive runs, by their description names.
// The operator's settings (IsOperatorSetting) are read by the emulation, never written.
enum class TLive {
    Freq,
    Current,
    Voltage,
    Power,
    Speed,
    Torque,
    DcBus,
    Temp,
    Hours,
    Setpoint,
    Accel,
    Decel,
    MaxFreq
};
inline constexpr std::array<std::string_view, 13> kLiveNames{
    "freq", "current", "voltage",  "power", "speed", "torque", "dcbus",
    "temp", "hours",   "setpoint", "accel", "decel", "maxfreq"};
std::optional<TLive> LiveByName(std::string_view name);
// The operator's settings the drive reads (setpoint, ramp times, maximum frequency),
// as against the values the drive itself writes.
constexpr bool IsOperatorSetting(TLive live) {
    return live == TLive::Setpoint || live == TLive::Accel || live == TLive::Decel || live == TLive::MaxFreq;
}

} // namespace tvx::simvalue
