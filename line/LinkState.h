#pragma once
// What the line knows of the far end: whether the converter is there and
// identified, whether its tables must be read again, and which terminals are
// talking to it. The engine owns it; the jobs that take over the line (readout,
// transfer) keep it up to date while they hold the line.
#include <cstdint>

namespace tvx {

// How far the converter on the line is identified: not at all, its identity asked
// for and awaited, or identified (its identity stored).
enum class TIdentification : std::uint8_t { None = 0, Requested = 1, Identified = 2 };

struct TLinkState {
    // The tables must be read at the next identification: set at start-up, after a
    // long silence and after writing a parameter that changes others.
    std::uint8_t ReadoutDue = 1;
    TIdentification IdentificationState = TIdentification::None;
    // The converter has been heard since the connection was last lost.
    std::uint8_t ConverterPresent = 0;
    // Display frames each terminal still counts as present (0: not there).
    std::uint8_t ProgTerminalCountdown = 0;
    std::uint8_t OperTerminalCountdown = 0;
};

} // namespace tvx
