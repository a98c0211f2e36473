#pragma once
// The small interfaces through which the line's core (dispatcher, request queue,
// poll timer, port search) reports to whatever shows it: windows in the desktop
// program, recorders in tests, standard error in the companion.
#include "base/Reports.h"
#include "protocol/Bytes.h"

#include <cstdint>
#include <string>

namespace tvx {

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
