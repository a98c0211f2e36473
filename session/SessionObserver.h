#pragma once
// What the session announces: a job on the line ended or the line changed hands.
// Windows (and the companion) subscribe and redraw, or print, what changed; they
// decide nothing themselves, they ask the session. Every call has a do-nothing
// default, so an observer overrides only what it shows.
#include "history/HistoryRecorder.h"
#include "line/LinkInterfaces.h"
#include "protocol/Bytes.h"

#include <cstdint>

namespace tvx {

// What became of the converter's tables.
enum class TTablesChange {
    // A table readout began: the model is being replaced, so the live set may not
    // be saved, exported, printed, compared or loaded into until it ends.
    ReadingStarted,
    // The tables are in and the model was built anew.
    Built,
    // The tables were in already: the values were read again and the parameters
    // whose value differs at the converter are marked (the model's values stay).
    Reread,
    // No tables are in: they did not fit together, or another converter answered.
    Failed,
};

class ISessionObserver {
public:
    // A readout or a transfer took the line (true) or gave it back.
    virtual void LineBusyChanged(bool /*busy*/) {}
    virtual void TablesChanged(TTablesChange /*change*/) {}
    // Menu line `menuIndex` changed: its value at the converter while the line was
    // idle (it is marked), or a transfer read its value into the model.
    virtual void ParameterChanged(std::uint16_t /*menuIndex*/) {}
    // A transfer changed values in the model: rows from `startRow` on are stale.
    virtual void RowsChanged(int /*startRow*/) {}
    // The converter keeps logs and parameter memories: they may be read.
    virtual void LogsFound() {}
    // Mode 1: the 3072 words of the three memories.
    virtual void MemoriesRead(const TWords& /*words*/) {}
    // Modes 2 and 3: 1024 entry words and the status word (word 1024).
    virtual void LogRead(TReadoutMode /*mode*/, const TWords& /*words*/) {}
    // The readout window has closed, with or without a result.
    virtual void ReadoutClosed(TReadoutMode /*mode*/) {}
    // The terminal should take the keyboard (a key frame arrived, a table readout ended).
    virtual void TerminalWanted() {}
    // A file was opened or closed in a window of its own.
    virtual void DocumentsChanged() {}
    // The converter's set, read whole, differs from the one the history kept last
    // in parameters this program did not write (their lines carry the change mark),
    // or the converter runs another software version.
    virtual void OutsideChanges(const TOutsideChangeReport& /*report*/) {}

protected:
    ~ISessionObserver() = default;
};

} // namespace tvx
