#pragma once
// A PC side with the readout wired in as the main window wires it: the link events
// start the readout and show its connection-lost panel. Recorders stand in for the
// window and the rest of the program; the converter is the emulation, in-process.
#include "base/MessageDialog.h"
#include "line/Readout.h"
#include "line/Transfer.h"
#include "sim/ConverterSim.h"
#include "sim/SimDescription.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/TestFolders.h"

#include <functional>
#include <memory>
#include <optional>

namespace tvx::readouttest {

using enginetest::TEntry;
using enginetest::TRecJournal;
using enginetest::TRecStatusBar;
using enginetest::TRecWriter;

struct TStepState {
    bool bold = false;
    bool checked = false;
    bool operator==(const TStepState&) const = default;
};

class TRecView final : public IReadoutView {
public:
    void OpenSteps(const std::vector<std::string>& stepNames) override {
        names = stepNames;
        steps.assign(stepNames.size(), {});
        ++opened;
    }
    void SetIdentity(const TReadoutIdentity& fields) override { identity = fields; }
    void SetStep(std::size_t step, bool bold, bool checked) override {
        if (step < steps.size()) steps[step] = {bold, checked};
        else ++badSteps;
    }
    void SetProgress(std::uint32_t value, std::uint32_t maximum) override {
        progress = value;
        progressMax = maximum;
        if (value > maximum) ++progressOverflows;
    }
    void SetConnectionLostPanel(bool visible) override {
        panel = visible;
        panelHistory.push_back(visible);
    }
    void CloseSteps() override { ++closed; }

    std::vector<std::string> names;
    std::vector<TStepState> steps;
    TReadoutIdentity identity;
    std::uint32_t progress = 0;
    std::uint32_t progressMax = 0;
    int progressOverflows = 0;
    int badSteps = 0;
    bool panel = false;
    std::vector<bool> panelHistory;
    int opened = 0;
    int closed = 0;
};

class TRecHost final : public IReadoutHost, public IReadoutPacing {
public:
    void SetPollTimerRunning(bool running) override { pollTimer.push_back(running); }
    void ProcessPendingMessages() override { ++processed; }
    void Wait(int ms) override { waits.push_back(ms); }
    void TablesFinished(const TWords& ram, bool readoutDue) override { tables.push_back({ram, readoutDue}); }
    void TablesFailed() override { ++tablesFailed; }
    void LogsFound() override { ++logItems; }
    void MemoriesFinished(const TWords& words) override { memories.push_back(words); }
    void LogFinished(TReadoutMode mode, const TWords& words) override { logs.push_back({mode, words}); }
    void ReadoutClosed(TReadoutMode mode) override { closed.push_back(mode); }

    std::vector<bool> pollTimer;
    int processed = 0;
    std::vector<int> waits;
    std::vector<std::pair<TWords, bool>> tables;
    int tablesFailed = 0;
    int logItems = 0;
    std::vector<TWords> memories;
    std::vector<std::pair<TReadoutMode, TWords>> logs;
    std::vector<TReadoutMode> closed;
};

// What the transfer window would show.
class TRecTransferView final : public ITransferView {
public:
    void Open(const std::string& c) override {
        caption = c;
        ++opened;
        okShown = false;
        open = true;
    }
    void AppendLog(const std::string& text, std::uint32_t colour) override { log.push_back({text, colour}); }
    void SetProgress(std::uint32_t position, std::uint32_t maximum) override {
        progress = position;
        progressMax = maximum;
        if (onProgress) onProgress(position);
    }
    void ShowOk() override { okShown = true; }
    void SetCommErrorPanel(bool visible) override {
        panel = visible;
        if (visible) ++panelsShown;
    }
    void CloseWindow() override {
        open = false;
        ++closed;
    }
    std::string caption;
    std::vector<std::pair<std::string, std::uint32_t>> log;
    std::uint32_t progress = 0;
    std::uint32_t progressMax = 0;
    bool okShown = false;
    bool panel = false;
    int panelsShown = 0;
    bool open = false;
    int opened = 0;
    int closed = 0;
    std::function<void(std::uint32_t)> onProgress;
};

class TRecTransferHost final : public ITransferHost {
public:
    void BuildRows(int startRow) override { rebuilt.push_back(startRow); }
    void ParameterRead(std::uint16_t menuIndex) override { read.push_back(menuIndex); }
    std::vector<int> rebuilt;
    std::vector<std::uint16_t> read; // menu lines whose value a transfer read
};

// The main window's part: starts the readout and forwards the silence panels.
class TReadoutEvents final : public ILinkEvents {
public:
    void StartTableReadout(TReadoutMode mode) override {
        started.push_back(mode);
        if (readout) readout->StartReadout(mode);
    }
    void ShowConnectionLostPanel(TBusyMode busyMode) override {
        if (busyMode == TBusyMode::TableReadout && readout) readout->ShowConnectionLostPanel();
        if (busyMode == TBusyMode::Transfer && transfer) transfer->ShowConnectionLostPanel();
    }
    void LineBusyChanged(bool isBusy) override { busy.push_back(isBusy); }
    TReadout* readout = nullptr;
    TTransfer* transfer = nullptr;
    std::vector<TReadoutMode> started;
    std::vector<bool> busy; // each change of the line between busy and free
};

struct TReadoutRig {
    explicit TReadoutRig(const TCacheFolders& folders)
        : readout(converter, engine, journal, dialog, host, &view, folders),
          transfer(converter, engine, transferHost, &transferView) {
        events.readout = &readout;
        events.transfer = &transfer;
        readout.SetPacing(&host);
        engine.SetClock(&clock);
    }
    TFrequencyConverter converter;
    TTerminalState terminal;
    TRecWriter writer;
    TRecJournal journal;
    TRecStatusBar status;
    TReadoutEvents events;
    TScriptedMessageDialog dialog;
    TRecHost host;
    TRecView view;
    enginetest::TManualClock clock;
    TLinkJournal news{journal, status};
    TLinkEngine engine{converter, terminal, writer, news, events};
    TReadout readout;
    TRecTransferHost transferHost;
    TRecTransferView transferView;
    TTransfer transfer;

    void FeedPayload(const TBytes& payload) { engine.OnChunk(enginetest::Frame(payload)); }
    // The word count of every read request the PC sent with `code`, in order.
    std::vector<std::uint16_t> SentCounts(std::uint8_t code) const;
    std::vector<std::uint32_t> SentAddresses(std::uint8_t code) const;
    // The converter answers the identification that comes before a job's result (or
    // after a break): a display frame gives the PC its turn for the identify request,
    // then the directory and the identity block `identity` come.
    void AnswerConverterCheck(const TWords& identity);
};

// The sample converter's description.
const TSimDescription& Sample();

// Whether the readout's 1025 log words hold, at every slot the status word makes
// the readout fetch (the count + 1 slots ending at the newest), the converter's
// entry, and at least one of them is not empty (a test of zeros proves nothing).
// The first difference in words, or an empty string.
std::string LogWordsDiffer(const TWords& words, const TConverterSim& sim, std::size_t base, std::uint16_t status);

// The emulated converter on the other end of the rig's line, one frame per chunk,
// the poll timer ticking every 100 ms of simulated time.
class TSimLine {
public:
    // Unpaced unless the options say otherwise: a whole readout then passes in one step.
    TSimLine(const TSimDescription& description, const TCacheFolders& folders, TSimOptions options = Unpaced());
    static TSimOptions Unpaced() {
        TSimOptions o;
        o.paced = false;
        return o;
    }
    bool RunUntil(const std::function<bool()>& done, int maxMs);
    void Run(int ms);
    // Runs until the converter is identified and the readout has closed.
    bool ConnectAndRead(int maxMs = 60000);

    TReadoutRig rig;
    std::unique_ptr<TConverterSim> sim;
    TBytes fromSim;
    std::function<void()> afterStep; // called after every simulated millisecond

private:
    void Step();
    std::uint64_t ms_ = 0;
};

} // namespace tvx::readouttest
