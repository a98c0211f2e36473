#pragma once
// The converter's display frame ('M') as its payload lays it out: the status byte
// (its high nibble says what the frame carries), one terminal row of 16 cells,
// then the echo of the last parameter request the converter took: the request's
// address (high byte first) and, for a write, the reason and the result; a read's
// answer words start where the reason would be. The PC reads it, the emulated
// converter writes it: both name the bytes from here.
#include "protocol/Bytes.h"

#include <cstddef>
#include <cstdint>

namespace tvx {

namespace display {
inline constexpr std::size_t Status = 2;
inline constexpr std::size_t Cells = 3;       // 16 cells of one row (or a mode frame's mode bytes)
inline constexpr std::size_t CellsEnd = 19;   // a line shorter than this shows nothing
inline constexpr std::size_t EchoAddress = 19; // two bytes; a memory-read frame's address sits here too
inline constexpr std::size_t WriteReason = 21;
inline constexpr std::size_t WriteResult = 22;
inline constexpr std::size_t ReadWords = 21; // a read's answer: words, high byte first
// What a payload must hold for its echo address, and for a write's result.
inline constexpr std::size_t WithEcho = EchoAddress + 2;
inline constexpr std::size_t WithResult = WriteResult + 1;
// The longest display payload the converter sends: the echo with a read's four words.
inline constexpr std::size_t Longest = ReadWords + 2 * 4;
} // namespace display

// A write's result in the echo. Any other byte is a code that means nothing (yet).
enum class TWriteResult : std::uint8_t { Accepted = 0, Refused = 1, OutOfLimits = 3, Busy = 6 };

// Why a write was refused, given by converters that keep the reason (directory word
// 23). Any other byte is a refusal without a known reason.
enum class TRefusalReason : std::uint8_t {
    None = 0,
    Running = 1,
    ChangeDisabled = 2,
    UserPassword = 3,
    InstallerPassword = 4,
    ManufacturerPassword = 5,
};

// The accessors expect a payload long enough for what they read (display::WithEcho,
// display::WithResult, display::ReadWords + 2 * (k + 1)).
inline std::uint16_t DisplayEchoAddress(const TBytes& p) {
    return HighFirstWord(p[display::EchoAddress], p[display::EchoAddress + 1]);
}
inline TWriteResult DisplayWriteResult(const TBytes& p) { return TWriteResult{p[display::WriteResult]}; }
inline TRefusalReason DisplayRefusalReason(const TBytes& p) {
    return TRefusalReason{p[display::WriteReason]};
}
inline std::uint16_t DisplayReadWord(const TBytes& p, std::size_t k) {
    return HighFirstWord(p[display::ReadWords + 2 * k], p[display::ReadWords + 1 + 2 * k]);
}

} // namespace tvx
