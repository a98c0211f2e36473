#pragma once
// The small interfaces through which the line's core (dispatcher, request queue,
// poll timer, port search) reports to whatever shows it: windows in the desktop
// program, recorders in tests, standard error in the companion.
#include "protocol/Bytes.h"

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

// Receives every chunk while a long job (table readout, parameter transfer) owns the line.
class IChunkReceiver {
public:
    virtual ~IChunkReceiver() = default;
    virtual void OnChunk(const TBytes& chunk) = 0;
};

// The automatic port search, driven by the poll timer every 500 ms.
class IPortSearch {
public:
    virtual ~IPortSearch() = default;
    virtual bool SearchEnabled() const = 0;
    virtual void ScanStep() = 0;
    // The name of the port the search tried last (shown on the search status screen).
    virtual std::string CurrentPortName() const = 0;
};

// Things the line's core asks of the windows. Every call has a do-nothing default
// so tests and the companion implement only what they watch.
class ILinkEvents {
public:
    virtual ~ILinkEvents() = default;
    // A parameter was changed at the converter: the parameter grid repaints.
    virtual void ParameterChangedInConverter(std::uint16_t /*menuIndex*/) {}
    // The identified converter needs its tables read (readout kind 0).
    virtual void StartTableReadout(int /*kind*/) {}
    // Identification found the same converter and nothing to read.
    virtual void FocusTerminal() {}
    // Silence during a readout (busy mode 1) or a transfer (busy mode 2).
    virtual void ShowConnectionLostPanel(int /*busyMode*/) {}
};

} // namespace tvx
