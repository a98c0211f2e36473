#pragma once
// Everything one connection to a converter needs, put together once for the
// desktop program and the companion: the port thread, the port menu and search,
// the converter model, the terminal state, the journal and the line's core.
// The windows (or the companion) supply the message dialog, the main-thread gate
// and the status bar, subscribe to what the session announces (ISessionObserver),
// and ask it what they may do: its queries are the only answers both programs use.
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
#include "line/LinkJournal.h"
#include "model/DataCache.h"
#include "history/HistoryRecorder.h"
#include "history/HistoryStore.h"
#include "session/DocumentList.h"
#include "session/LineOutcomes.h"
#include "session/SessionObserver.h"
#include "terminal/TerminalState.h"
#include "trend/LiveTrend.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tvx {

class TSession final {
public:
    // `listPorts` defaults to the system's ports; `processMessages` lets the user
    // interface catch up while the port menu opens ports (may be empty). The
    // terminal starts on the start screen, shown through the engine.
    // `cacheBase` holds the table cache's "data" folder (and is its fallback).
    TSession(IMessageDialog& dialog, IMainThreadGate& gate, IStatusBar& statusBar, std::filesystem::path cacheBase,
             TPortMenu::TListPorts listPorts = {}, std::function<void()> processMessages = {});
    ~TSession();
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

    // Who hears what the session announces; see ISessionObserver.
    void Subscribe(ISessionObserver& observer) { outcomes_.Subscribe(observer); }
    void Unsubscribe(ISessionObserver& observer) { outcomes_.Unsubscribe(observer); }
    // How the program lets time pass around a readout; null: nothing is held or waited for.
    void SetPacing(IReadoutPacing* pacing) { readout_->SetPacing(pacing); }
    void SetReadoutView(IReadoutView* view) { readout_->SetView(view); }
    // Who shows the transfer window; null: nobody.
    void SetTransferView(ITransferView* view) { transfer_->SetView(view); }

    // The parameter and log files open in windows of their own; a change is
    // announced (DocumentsChanged).
    TDocumentList& Documents() { return documents_; }
    // Where the table cache files are: the converter types whose tables were seen.
    const TCacheFolders& CacheFolders() const { return cacheFolders_; }
    const TDocumentList& Documents() const { return documents_; }

    // Opens a port by its port menu name; a name the menu does not list (a device
    // path) is opened directly. Failures are reported by the open itself.
    bool OpenPort(const std::string& name);

    // The converters' history, kept by `program` in the data folder beside the table
    // cache. False when the file cannot be used: the session goes on without it, and
    // TakeHistoryProblem says why, once.
    bool OpenHistory(const THistoryProgram& program);
    // The history store, or null while there is none.
    THistoryStore* History() { return history_ && history_->IsOpen() ? history_.get() : nullptr; }
    std::optional<std::string> TakeHistoryProblem();

    // The live trend while a trend window is open, else null. Open makes it (once)
    // and starts it as soon as the converter's tables are in; Close ends its sampling.
    TLiveTrend* Trend() { return trend_.get(); }
    TLiveTrend& OpenTrend();
    void CloseTrend();

    // ---- the one answer to each question both programs ask ----
    // A readout or a transfer owns the line: no other job may start.
    bool LineBusy() const { return outcomes_.LineBusy(); }
    // The converter's tables are in (a model was built and no readout since failed).
    bool TablesIn() const { return outcomes_.TablesIn(); }
    // A table readout runs: the model's tables and values are being replaced, so the
    // live set may not be saved, exported, printed, compared or loaded into.
    bool TablesReading() const { return outcomes_.TablesReading(); }
    // The identified converter: identity answered and stored.
    bool Identified() const { return outcomes_.Identified(); }
    // A readout has found the converter's logs and memories: they may be read.
    bool LogsAvailable() const { return outcomes_.LogsAvailable(); }
    // The menu lines whose value changed at the converter since it was read: marked
    // when the tables are read again, in both programs.
    std::vector<std::size_t> ChangedAtConverter() const { return outcomes_.ChangedAtConverter(); }
    // Whether `model` is the converter's own set, the one a table readout replaces.
    bool IsConverterSet(const TFrequencyConverter& model) const { return &model == &converter_; }

private:
    // The live trend stops while the tables are read and starts again from the new ones.
    class TTrendFollower;
    // The history hears the sets read whole and the downloads' ends.
    class THistoryFollower;

    TFrequencyConverter converter_;
    TLineOutcomes outcomes_{converter_};
    TDocumentList documents_;
    TCacheFolders cacheFolders_;
    TTerminalState terminal_;
    TJournal journal_;
    std::unique_ptr<TPortThread> port_;
    std::unique_ptr<TPortWriter<TPortThread>> writer_;
    std::unique_ptr<TPortMenu> ports_;
    std::unique_ptr<IPortSearch> search_;
    std::unique_ptr<TLinkJournal> linkNews_;
    std::unique_ptr<TLinkEngine> engine_;
    std::unique_ptr<TReadout> readout_;
    std::unique_ptr<TTransfer> transfer_;
    // After the engine: its sampler leaves the engine's turns as it goes.
    std::unique_ptr<TLiveTrend> trend_;
    std::unique_ptr<TTrendFollower> trendFollower_;
    std::unique_ptr<THistoryStore> history_;
    std::unique_ptr<THistoryRecorder> recorder_;
    std::unique_ptr<THistoryFollower> historyFollower_;
};

} // namespace tvx
