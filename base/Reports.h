#pragma once
// What every layer reports through: journal lines and the status bar's panels.
// The desktop program shows them in windows, tests record them, the companion
// prints them to standard error.
#include <cstdint>
#include <string>

namespace tvx {

// Colours are 0x00BBGGRR values.
namespace colour {
inline constexpr std::uint32_t Black = 0x000000;
inline constexpr std::uint32_t Green = 0x008000;
inline constexpr std::uint32_t Red = 0x0000FF;
inline constexpr std::uint32_t Blue = 0xFF0000;
inline constexpr std::uint32_t Grey = 0x808080;
inline constexpr std::uint32_t Silver = 0xC0C0C0;
} // namespace colour

enum class TEntryKind { Message = 0, Warning = 1, Separator = 2 };

// The running journal ("Üzenetek").
class IJournal {
public:
    virtual ~IJournal() = default;
    virtual void AddEntry(TEntryKind kind, const std::string& text, std::uint32_t colour) = 0;
};

// The main window's status bar: panels 0 to 5.
class IStatusBar {
public:
    virtual ~IStatusBar() = default;
    virtual void SetPanel(int panel, const std::string& text) = 0;
};

} // namespace tvx
