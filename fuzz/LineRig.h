#pragma once
// The PC side of the line as the session puts it together, without windows or a
// port thread: the line engine with the table readout, the log and memory readouts
// and the parameter transfer, reporting to the session's own outcomes (so the same
// rules follow them), the parameters window's rows filled when the session says
// the tables are in, and a simulated clock. The line target feeds it the fuzzer's bytes; the
// seed generator records what the emulated converter sends it, so a seed replays
// a real session exactly.
//
// The script a seed holds: one byte n (taken modulo 5), n actions, then records
// [milliseconds to wait][length, 16 bits little-endian][that many received bytes].
#include "base/MessageDialog.h"
#include "fuzz/FuzzSupport.h"
#include "line/LinkEngine.h"
#include "line/LinkJournal.h"
#include "line/Readout.h"
#include "line/Transfer.h"
#include "model/FrequencyConverter.h"
#include "params/ParamGrid.h"
#include "session/LineOutcomes.h"
#include "terminal/TerminalState.h"

#include <cstdint>
#include <deque>
#include <functional>

namespace tvx::fuzz {

class TLineRig final : ILineWriter, ISessionObserver, ILineClock {
public:
    // What the rig starts once the line is idle after a readout (action % 8):
    // 0 memories, 1 event log, 2 error log, 3 download of the whole set,
    // 4 readout of the whole set, 5 download of the changed values, 6 the tables
    // again, 7 a memory readout that is stopped at the next received chunk.
    explicit TLineRig(std::deque<std::uint8_t> actions);

    // Runs the script of a seed (see above).
    static void Replay(TInput& in);

    void AdvanceMs(std::uint32_t ms);
    void Deliver(const TBytes& chunk);
    // No job owns the line and every action has run.
    bool Done() const { return actions_.empty() && Idle(); }
    std::uint64_t Now() const { return now_; }

    // Frames the PC sends go here as well (the seed generator's converter).
    std::function<void(const TBytes&)> forward;

private:
    bool Idle() const;
    void Act();

    // ILineWriter
    bool IsOpen() const override { return true; }
    bool Write(const TBytes& frame) override;
    // ISessionObserver
    void TablesChanged(TTablesChange change) override;
    void ReadoutClosed(TReadoutMode) override { readoutsClosed_++; }
    void RowsChanged(int startRow) override { grid_.BuildRows(static_cast<std::size_t>(startRow)); }
    // ILineClock
    std::uint64_t NowMs() const override { return now_; }

    std::deque<std::uint8_t> actions_;
    std::uint64_t now_ = 0;
    int readoutsClosed_ = 0;
    bool stopAtNextChunk_ = false;

    TFrequencyConverter converter_;
    TTerminalState terminal_;
    TNullJournal journal_;
    TNullStatusBar status_;
    TScriptedMessageDialog dialog_;
    TParamGrid grid_{converter_};
    TLineOutcomes outcomes_{converter_};
    TLinkJournal news_{journal_, status_};
    TLinkEngine engine_{converter_, terminal_, *this, news_, outcomes_};
    TReadout readout_;
    TTransfer transfer_;
};

} // namespace tvx::fuzz
