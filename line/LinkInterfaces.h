#pragma once
// The small interfaces through which the line's core (dispatcher, request queue,
// poll timer, port search) reports to whatever shows it: windows in the desktop
// program, recorders in tests, standard error in the companion.
#include "base/Reports.h"
#include "protocol/Bytes.h"

#include <cstdint>
#include <string>

namespace tvx {

class TFrequencyConverter;

// Who handles received chunks: the dispatcher, or the job that owns the line.
enum class TBusyMode : std::uint8_t { Dispatcher = 0, TableReadout = 1, Transfer = 2 };

// What a readout reads: the table area and the RAM (and builds the model), the
// three parameter memories, the event log or the error log.
enum class TReadoutMode : std::uint8_t { Tables = 0, Memories = 1, EventLog = 2, ErrorLog = 3 };

// A long job that owns the line (the table readout, the parameter transfer): while
// its busy mode is on, the engine hands it every frame it cuts from the receive
// buffer, in order, and the job answers on the PC's turns through the engine's sender.
class ILineJob {
public:
    virtual ~ILineJob() = default;
    // Asked for each chunk before its bytes join the receive buffer; false throws
    // the chunk away (a job that is paused, or that knows the buffer to be stale).
    virtual bool AcceptChunk() { return true; }
    // One frame: its type, or kInvalidFrame; the payload is the engine's ReceivedPayload().
    virtual void OnFrame(std::uint8_t type) = 0;
    // The line fell silent for longer than its rhythm: what was on its way is lost,
    // and no frame reaches the job until the converter has been identified anew (a
    // cable may have been moved to another converter meanwhile).
    virtual void OnLineBreak() {}
    // That identification, or the one the job asked for before reporting its result
    // (TLinkEngine::CheckConverter), found the converter the job started with.
    virtual void OnConverterConfirmed() {}
    // It found another converter: the job ends as failed and sends nothing more.
    // TLinkEngine::OtherConverter names the one now on the line.
    virtual void OnConverterChanged() {}
};

// Milliseconds of a steady clock: the program's own, or a test's simulated time.
class ILineClock {
public:
    virtual ~ILineClock() = default;
    virtual std::uint64_t NowMs() const = 0;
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

// What the line's core has to tell about the far end. It says what happened; one
// place words it (TLinkJournal: the journal lines and the status bar panels).
enum class TLinkNews : std::uint8_t {
    ConverterConnected,
    ProgConnected,
    ProgDisconnected,
    OperConnected,
    OperDisconnected,
    // Both terminals on the line at once: the PC cannot talk to the converter.
    BothTerminals,
    ConnectionLost,
    // A check (after a break, or at a job's end) found another converter on the line.
    ConverterChanged,
};

class ILinkNews {
public:
    virtual ~ILinkNews() = default;
    virtual void Tell(TLinkNews news) = 0;
    // The converter identified on the line, or the other one a check found: the
    // status bar says the link is up and names it. A converter whose identity
    // cannot be shown throws TRangeError, after the link has been said to be up.
    virtual void ShowConverter(const TFrequencyConverter& converter) = 0;
};

// Things the line's core asks of the windows. Every call has a do-nothing default
// so tests and the companion implement only what they watch.
class ILinkEvents {
public:
    virtual ~ILinkEvents() = default;
    // A parameter was changed at the converter: the parameter grid repaints.
    virtual void ParameterChangedInConverter(std::uint16_t /*menuIndex*/) {}
    // The identified converter needs its tables read (always TReadoutMode::Tables).
    virtual void StartTableReadout(TReadoutMode /*mode*/) {}
    // Identification found the same converter and nothing to read.
    virtual void FocusTerminal() {}
    // Silence during a readout (TableReadout) or a transfer (Transfer).
    virtual void ShowConnectionLostPanel(TBusyMode /*busyMode*/) {}
    // A readout or transfer took the line (busy) or gave it back: the commands that
    // would start another job on it are disabled meanwhile.
    virtual void LineBusyChanged(bool /*busy*/) {}
};

} // namespace tvx
