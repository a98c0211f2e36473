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

TSession::TSession(IMessageDialog& dialog, IMainThreadGate& gate, IStatusBar& statusBar,
                   std::filesystem::path cacheBase, TPortMenu::TListPorts listPorts,
                   std::function<void()> processMessages) {
    port_ = std::make_unique<TPortThread>(dialog, gate);
    port_->SetLinkFactory(CreateLinkWithSim);
    writer_ = std::make_unique<TPortWriter<TPortThread>>(*port_);
    if (!listPorts) listPorts = [this] { return ListSystemPorts(true, *port_); };
    ports_ = std::make_unique<TPortMenu>(*port_, statusBar, nullptr, std::move(listPorts), std::move(processMessages));
    search_ = std::make_unique<TPortMenuSearch>(*ports_, dialog);
    ILinkEvents& events = *this;
    engine_ = std::make_unique<TLinkEngine>(converter_, terminal_, *writer_, journal_, statusBar, events, search_.get());
    IReadoutHost& host = *this;
    readout_ = std::make_unique<TReadout>(converter_, *engine_, journal_, dialog, host, nullptr,
                                          TCacheFolders::Under(cacheBase));
    ITransferHost& transferHost = *this;
    transfer_ = std::make_unique<TTransfer>(converter_, *engine_, transferHost, nullptr);
    port_->ApplyLinkPreset(0, 19200);
    port_->SetReceiveCallback([this](const TBytes& chunk) { engine_->OnChunk(chunk); });
    engine_->ResetQueueToIdentify();
    engine_->SetBusyMode(TBusyMode::Dispatcher);
    engine_->SetSendHoldoff(TLinkEngine::kStartHoldoff);
    // The start screen goes through the engine so that the display-mode detection
    // is armed: a converter already in graphic mode is drawn so from its first lines.
    engine_->ShowLinkStatus(0);
}

TSession::~TSession() {
    // The port thread goes first: no chunk may reach an engine being torn down.
    port_.reset();
    trend_.reset();
}

TLiveTrend& TSession::OpenTrend() {
    if (!trend_) trend_ = std::make_unique<TLiveTrend>(converter_, *engine_, tablesReading_);
    return *trend_;
}

void TSession::CloseTrend() {
    trend_.reset();
}

bool TSession::OpenPort(const std::string& name) {
    ports_->ChooseDevice(name);
    return port_->IsOpen();
}

bool TSession::Identified() const {
    return engine_->LinkState().IdentificationState == 2 && converter_.Identity.Loaded;
}

void TSession::ParameterChangedInConverter(std::uint16_t menuIndex) {
    if (sink_) sink_->ParameterChangedInConverter(menuIndex);
}

void TSession::StartTableReadout(TReadoutMode mode) {
    if (mode == TReadoutMode::Tables) {
        tablesReading_ = true;
        if (trend_) trend_->TablesReadingStarted();
    }
    if (!readout_->StartReadout(mode) && mode == TReadoutMode::Tables && tablesReading_) {
        tablesReading_ = false;
        if (trend_) trend_->TablesFailed();
    }
    if (sink_) sink_->StartTableReadout(mode);
}

void TSession::FocusTerminal() {
    if (sink_) sink_->FocusTerminal();
}

void TSession::ShowConnectionLostPanel(TBusyMode busyMode) {
    if (busyMode == TBusyMode::TableReadout) readout_->ShowConnectionLostPanel();
    if (busyMode == TBusyMode::Transfer) transfer_->ShowConnectionLostPanel();
    if (sink_) sink_->ShowConnectionLostPanel(busyMode);
}

void TSession::LineBusyChanged(bool busy) {
    if (sink_) sink_->LineBusyChanged(busy);
}

void TSession::SetPollTimerRunning(bool running) {
    if (readoutHost_) readoutHost_->SetPollTimerRunning(running);
}

void TSession::ProcessPendingMessages() {
    if (readoutHost_) readoutHost_->ProcessPendingMessages();
}

void TSession::Wait(int milliseconds) {
    if (readoutHost_) readoutHost_->Wait(milliseconds);
}

void TSession::TablesFinished(const TWords& ram, bool readoutDue) {
    tablesReading_ = false;
    if (trend_) trend_->TablesRead();
    if (readoutHost_) readoutHost_->TablesFinished(ram, readoutDue);
}

void TSession::TablesFailed() {
    tablesReading_ = false;
    if (trend_) trend_->TablesFailed();
    if (readoutHost_) readoutHost_->TablesFailed();
}

void TSession::EnableLogAndMemoryItems() {
    logsAvailable_ = true;
    if (readoutHost_) readoutHost_->EnableLogAndMemoryItems();
}

void TSession::MemoriesFinished(const TWords& words) {
    if (readoutHost_) readoutHost_->MemoriesFinished(words);
}

void TSession::LogFinished(TReadoutMode mode, const TWords& words) {
    if (readoutHost_) readoutHost_->LogFinished(mode, words);
}

void TSession::ReadoutClosed(TReadoutMode mode) {
    // A table readout that ended without either report (stopped, or refused).
    if (mode == TReadoutMode::Tables && tablesReading_) {
        tablesReading_ = false;
        if (trend_) trend_->TablesFailed();
    }
    if (readoutHost_) readoutHost_->ReadoutClosed(mode);
}

void TSession::BuildRows(int startRow) {
    if (transferHost_) transferHost_->BuildRows(startRow);
}

} // namespace tvx
