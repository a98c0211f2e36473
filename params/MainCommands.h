#pragma once
// The main window's commands that the parameter windows start, and the send
// holdoff they set before a modal dialog, and the session's answers they need.
// The desktop program implements it over its session.
#include "line/SelectionCode.h"

#include <cstdint>

namespace tvx {

class TFrequencyConverter;

// Display frames the PC keeps quiet on the line while a modal dialog opens over a
// parameter window: its opening holds up the event loop for a moment.
inline constexpr int kDialogHoldoffFrames = 3;

enum class TMainCommand { OpenParamFile, SaveParamFile, ShowEventLog, ShowErrorLog };

class IMainCommands {
public:
    virtual ~IMainCommands() = default;
    virtual bool CommandEnabled(TMainCommand command) const = 0;
    virtual void RunCommand(TMainCommand command) = 0;
    // A readout of the converter's tables runs: the converter's set is being replaced,
    // so it may not be saved, exported, printed, compared or loaded into meanwhile
    // (the commands say so with "Kiolvasás folyamatban!"). The save of RunCommand and
    // the export and print dialogs below check it themselves.
    virtual bool TablesReading() const = 0;
    // A readout or a transfer owns the line: no other job may start, nothing may be
    // loaded into the converter's set.
    virtual bool LineBusy() const = 0;
    // The converter's tables are in: its set has a tree to load into.
    virtual bool TablesIn() const = 0;
    // Keeps the PC quiet on the line for this many display frames.
    virtual void SetSendHoldoff(int frames) = 0;
    // Transfers parameters between the model and the converter: `selection` says
    // which lines around the menu line
    // `menuIndex`, `download` writes to the converter, else reads from it. Runs the
    // transfer window to its end before it returns.
    virtual void StartTransfer(TSelectionCode selection, bool download, std::uint16_t menuIndex) = 0;
    // The export dialog over `model` (the converter's set, a file's or a memory's),
    // shown modally; `model` must live until it returns. The converter's own set is
    // refused while TablesReading holds.
    virtual void ShowExport(TFrequencyConverter& model) = 0;
    // The print dialog over `model`, likewise.
    virtual void ShowPrint(TFrequencyConverter& model) = 0;
};

} // namespace tvx
