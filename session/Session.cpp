#include "session/Session.h"

#include "link/PortList.h"
#include "link/sim/SimLink.h"

namespace tvx {

namespace {

// The poll timer drives the port menu's automatic search through this. The timer
// keeps running inside a message's modal loop; a step then would report the next
// port's open error on top of the message, so the search waits until it is closed.
class TPortMenuSearch final : public IPortSearch {
public:
    TPortMenuSearch(TPortMenu& menu, const IMessageDialog& dialog) : menu_(menu), dialog_(dialog) {}
    // A lost port is waited for even when the search is off.
    bool SearchEnabled() const override { return menu_.SearchEnabled() || menu_.ReopenPending(); }
    void ScanStep() override {
        if (dialog_.Showing()) return;
        if (menu_.SearchEnabled()) menu_.ScanStep();
        else menu_.ReopenStep();
    }
    std::string CurrentPortName() const override { return menu_.CurrentPortName(); }

private:
    TPortMenu& menu_;
    const IMessageDialog& dialog_;
};

} // namespace

class TSession::TTrendFollower final : public ISessionObserver {
public:
    explicit TTrendFollower(TSession& session) : session_(session) {}
    void TablesChanged(TTablesChange change) override {
        TLiveTrend* trend = session_.Trend();
        if (!trend) return;
        switch (change) {
        case TTablesChange::ReadingStarted: trend->TablesReadingStarted(); break;
        case TTablesChange::Built:
        case TTablesChange::Reread: trend->TablesRead(); break;
        case TTablesChange::Failed: trend->TablesFailed(); break;
        }
    }

private:
    TSession& session_;
};

class TSession::THistoryFollower final : public ISessionObserver {
public:
    explicit THistoryFollower(TSession& session) : session_(session) {}
    void TablesChanged(TTablesChange change) override {
        if (change != TTablesChange::Built && change != TTablesChange::Reread) return;
        TFrequencyConverter& c = session_.converter_;
        // Read again, the model keeps its own values: the converter's are its RAM words.
        const TOutsideChangeReport report =
            change == TTablesChange::Built ? session_.recorder_->SetRead(c)
                                           : session_.recorder_->SetRead(c, session_.outcomes_.LastRam(), std::nullopt);
        Tell(report);
    }
    void LineBusyChanged(bool busy) override {
        TTransfer& transfer = *session_.transfer_;
        if (busy) {
            // Told as the transfer takes the line, before its window opens.
            transferRan_ = session_.engine_->BusyMode() == TBusyMode::Transfer;
            return;
        }
        if (!transferRan_) return;
        transferRan_ = false;
        if (transfer.IsDownload()) {
            session_.recorder_->DownloadEnded(session_.converter_);
        } else if (transfer.WholeSet() && transfer.Finished() && !transfer.Cancelled() &&
                   !transfer.ConverterChanged()) {
            Tell(session_.recorder_->SetRead(session_.converter_));
        }
    }

private:
    void Tell(const TOutsideChangeReport& report) {
        if (report.Empty()) return;
        TJournal& journal = session_.journal_;
        journal.AddEntry(TEntryKind::Warning, report.Summary(), colour::Red);
        for (const std::string& line : report.Lines()) journal.AddEntry(TEntryKind::Message, line, colour::Black);
        journal.AddEntry(TEntryKind::Separator, "", colour::Grey);
        session_.outcomes_.AnnounceOutsideChanges(report);
    }
    TSession& session_;
    bool transferRan_ = false;
};

TSession::TSession(IMessageDialog& dialog, IMainThreadGate& gate, IStatusBar& statusBar,
                   std::filesystem::path cacheBase, TPortMenu::TListPorts listPorts,
                   std::function<void()> processMessages)
    : cacheFolders_(TCacheFolders::Under(cacheBase)) {
    port_ = std::make_unique<TPortThread>(dialog, gate);
    port_->SetLinkFactory(CreateLinkWithSim);
    writer_ = std::make_unique<TPortWriter<TPortThread>>(*port_);
    if (!listPorts) listPorts = [this] { return ListSystemPorts(true, *port_); };
    ports_ = std::make_unique<TPortMenu>(*port_, statusBar, nullptr, std::move(listPorts), std::move(processMessages));
    search_ = std::make_unique<TPortMenuSearch>(*ports_, dialog);
    linkNews_ = std::make_unique<TLinkJournal>(journal_, statusBar);
    engine_ =
        std::make_unique<TLinkEngine>(converter_, terminal_, *writer_, *linkNews_, outcomes_, search_.get());
    readout_ = std::make_unique<TReadout>(converter_, *engine_, journal_, dialog, outcomes_, nullptr,
                                          cacheFolders_);
    transfer_ = std::make_unique<TTransfer>(converter_, *engine_, outcomes_, nullptr);
    outcomes_.Attach(*engine_, *readout_, *transfer_);
    // First among the subscribers: the trend stops before any window redraws.
    trendFollower_ = std::make_unique<TTrendFollower>(*this);
    outcomes_.Subscribe(*trendFollower_);
    documents_.SetChangeHandler([this] { outcomes_.AnnounceDocumentsChanged(); });
    port_->ApplyLinkPreset(0, 19200);
    port_->SetReceiveCallback([this](const TBytes& chunk) {
        engine_->OnChunk(chunk);
        // Write endings wait for the end of the chunk: the PC's turn has been taken.
        if (recorder_) recorder_->Flush();
    });
    // The engine acts on whole frames: the main thread need not wake for less.
    port_->SetWholeFrames(true);
    engine_->Queue().ResetToIdentify();
    engine_->SetBusyMode(TBusyMode::Dispatcher);
    engine_->SetSendHoldoff(TLinkEngine::kStartHoldoff);
    // The start screen goes through the engine so that the display-mode detection
    // is armed: a converter already in graphic mode is drawn so from its first lines.
    engine_->ShowLinkStatus(0);
}

TSession::~TSession() {
    // The port thread goes first: no chunk may reach an engine being torn down.
    port_.reset();
    // The jobs give the line back as they go: nobody is told any more.
    outcomes_.UnsubscribeAll();
    trend_.reset();
    // The endings that came last are kept before the history closes.
    transfer_->SetWriteRecord(nullptr);
    if (recorder_) recorder_->Flush();
}

bool TSession::OpenHistory(const THistoryProgram& program) {
    // Tried once a run: a file it could not use has been said, and stays as it was.
    if (history_) return history_->IsOpen();
    history_ = std::make_unique<THistoryStore>(program);
    std::error_code ec;
    std::filesystem::create_directories(cacheFolders_.data, ec);
    if (!history_->Open(cacheFolders_.data / historytext::FileName)) return false;
    recorder_ = std::make_unique<THistoryRecorder>(*history_);
    historyFollower_ = std::make_unique<THistoryFollower>(*this);
    // First among the subscribers: the windows hear of the marks it sets.
    outcomes_.SubscribeFirst(*historyFollower_);
    transfer_->SetWriteRecord(recorder_.get());
    return true;
}

std::optional<std::string> TSession::TakeHistoryProblem() {
    return history_ ? history_->TakeProblem() : std::nullopt;
}

TLiveTrend& TSession::OpenTrend() {
    if (!trend_) trend_ = std::make_unique<TLiveTrend>(converter_, *engine_, TablesIn(), TablesReading());
    return *trend_;
}

void TSession::CloseTrend() {
    trend_.reset();
}

bool TSession::OpenPort(const std::string& name) {
    ports_->ChooseDevice(name);
    return port_->IsOpen();
}

} // namespace tvx
