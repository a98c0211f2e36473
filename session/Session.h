#pragma once
// Everything one connection to a converter needs, put together once for the
// desktop program and the companion: the port thread, the port menu and search,
// the converter model, the terminal state, the journal and the line's core.
// The windows (or the companion) supply the message dialog, the main-thread gate
// and the status bar, and hear the line's events through SetEventSink.
#include "base/MessageDialog.h"
#include "link/MainThreadGate.h"
#include "link/PortMenu.h"
#include "link/PortThread.h"
#include "model/FrequencyConverter.h"
#include "base/Journal.h"
#include "line/Readout.h"
#include "line/Transfer.h"
#include "line/LinkEngine.h"
#include "line/LinkInterfaces.h"
#include "terminal/TerminalState.h"
#include "trend/LiveTrend.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tvx {

class TSession final : private ILinkEvents, private IReadoutHost, private ITransferHost {
public:
    // `listPorts` defaults to the system's ports; `processMessages` lets the user
    // interface catch up while the port menu opens ports (may be empty). The
    // terminal starts on the start screen, shown through the engine.
    // `cacheBase` holds the table cache's "data" folder (and is its fallback).
    TSession(IMessageDialog& dialog, IMainThreadGate& gate, IStatusBar& statusBar, std::filesystem::path cacheBase,
             TPortMenu::TListPorts listPorts = {}, std::function<void()> processMessages = {});
    ~TSession() override;
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    TPortThread& Port() { return *port_; }
    TPortMenu& Ports() { return *ports_; }
    TFrequencyConverter& Converter() { return converter_; }
    TTerminalState& Terminal() { return terminal_; }
    TJournal& Journal() { return journal_; }
    TLinkEngine& Engine() { return *engine_; }
    // The readout of tables, memories and logs; the engine starts mode 0 itself
    // after identifying a converter.
    TReadout& Readout() { return *readout_; }
    // The parameter transfer (downloads and readouts of parameters).
    TTransfer& Transfer() { return *transfer_; }

    // The windows that act on the line's events; null: nobody listens.
    void SetEventSink(ILinkEvents* sink) { sink_ = sink; }
    // Who shows the readout and takes what it read; null: nobody.
    void SetReadoutHost(IReadoutHost* host) { readoutHost_ = host; }
    void SetReadoutView(IReadoutView* view) { readout_->SetView(view); }
    // Who shows the transfer window and rebuilds the rows after it; null: nobody.
    void SetTransferView(ITransferView* view) { transfer_->SetView(view); }
    void SetTransferHost(ITransferHost* host) { transferHost_ = host; }

    // Opens a port by its port menu name; a name the menu does not list (a device
    // path) is opened directly. Failures are reported by the open itself.
    bool OpenPort(const std::string& name);

    // The live trend while a trend window is open, else null. Open makes it (once)
    // and starts it as soon as the converter's tables are in; Close ends its sampling.
    TLiveTrend* Trend() { return trend_.get(); }
    TLiveTrend& OpenTrend();
    void CloseTrend();

    // The identified converter: identity answered and stored.
    bool Identified() const;
    // A table readout runs: the model's tables and values are being replaced, so the
    // live set may not be saved, exported, printed, compared or loaded into.
    bool TablesReading() const { return tablesReading_; }
    // A readout has found the converter's logs and memories: they may be read.
    bool LogsAvailable() const { return logsAvailable_; }

private:
    void ParameterChangedInConverter(std::uint16_t menuIndex) override;
    void StartTableReadout(TReadoutMode mode) override;
    void FocusTerminal() override;
    void ShowConnectionLostPanel(TBusyMode busyMode) override;
    void LineBusyChanged(bool busy) override;

    void SetPollTimerRunning(bool running) override;
    void ProcessPendingMessages() override;
    void Wait(int milliseconds) override;
    void TablesFinished(const TWords& ram, bool readoutDue) override;
    void TablesFailed() override;
    void EnableLogAndMemoryItems() override;
    void MemoriesFinished(const TWords& words) override;
    void LogFinished(TReadoutMode mode, const TWords& words) override;
    void ReadoutClosed(TReadoutMode mode) override;

    void BuildRows(int startRow) override;

    ILinkEvents* sink_ = nullptr;
    IReadoutHost* readoutHost_ = nullptr;
    ITransferHost* transferHost_ = nullptr;
    bool logsAvailable_ = false;
    // A table readout runs: the model's tables are being replaced.
    bool tablesReading_ = false;
    TFrequencyConverter converter_;
    TTerminalState terminal_;
    TJournal journal_;
    std::unique_ptr<TPortThread> port_;
    std::unique_ptr<TPortWriter<TPortThread>> writer_;
    std::unique_ptr<TPortMenu> ports_;
    std::unique_ptr<IPortSearch> search_;
    std::unique_ptr<TLinkEngine> engine_;
    std::unique_ptr<TReadout> readout_;
    std::unique_ptr<TTransfer> transfer_;
    // After the engine: its sampler leaves the engine's turns as it goes.
    std::unique_ptr<TLiveTrend> trend_;
};

} // namespace tvx
