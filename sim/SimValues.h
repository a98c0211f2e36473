#pragma once
// What the emulated converter's values are: which value formats a description may
// give, how a value in the parameter's own units becomes the converter's word and
// back, and the live values the emulation keeps moving while the drive runs. What
// a format itself says (decimals, sign, texts, selectors, the display's text of a
// word) is protocol/ValueFormat's; the description parser, the image and the
// converter's dialogue and display ask there too.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tvx::simvalue {

// The formats a description may give with fmt=.
bool IsDescribable(unsigned format);

// A value in the parameter's own units as the word; nothing when it does not fit.
// Format 11 keeps hundredths up to 327.67 and tenths above.
std::optional<std::uint16_t> WordOf(unsigned format, double value);
// The same, held at the format's limits instead of failing (the live values).
std::uint16_t ClampedWordOf(unsigned format, double value);
// The word in the parameter's own units.
double ValueOf(unsigned format, std::uint16_t raw);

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
