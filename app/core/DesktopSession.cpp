/*
 * Holds the desktop program's session from start to end. The constructor reads the settings and
 * the memory file and builds the session. Start opens the history and restores the port list and
 * the start port. OpenStartPort opens that port once the windows exist. Finish writes everything
 * back and closes the port. The destructor drops the memory file before the session it writes
 * into.
 */
#include "app/core/DesktopSession.h"

#include "base/Version.h"

namespace tvx {

TDesktopSession::TDesktopSession(std::string settingsPath, IMessageDialog& dialog, IMainThreadGate& gate,
                                 IStatusBar& statusBar, std::filesystem::path cacheBase,
                                 TPortMenu::TListPorts listPorts, std::function<void()> processMessages)
    : settingsPath_(std::move(settingsPath)), dialog_(dialog) {
    // Checked before the settings are read, because a missing file is what marks a first start.
    firstStart_ = !std::filesystem::exists(settingsPath_);
    settings_ = LoadSettings(settingsPath_);
    session_ = std::make_unique<TSession>(dialog, gate, statusBar, std::move(cacheBase), std::move(listPorts),
                                          std::move(processMessages));
    // Beside the settings file: the program's folder, or the per-user folder when
    // that cannot be written.
    memoryFile_ = std::make_unique<TTerminalMemoryFile>(session_->Terminal(), dialog,
                                                        std::filesystem::path(settingsPath_).parent_path() /
                                                            kDefaultMemoryFileName);
    memoryFile_->LoadMemoryFile({});
}

TDesktopSession::~TDesktopSession() {
    // The memory file writes into the session's terminal state.
    memoryFile_.reset();
    session_.reset();
}

const std::string& TDesktopSession::Start() {
    // Without its history the program still works: it says so once.
    if (!session_->OpenHistory({"tarvolinex", TVX_VERSION})) {
        // A failed open with no problem to tell shows nothing.
        if (const auto problem = session_->TakeHistoryProblem()) {
            dialog_.QueueLine(*problem);
            dialog_.Show(TIconKind::Warning, historytext::Caption, historytext::FileName, btn::Ok);
        }
    }
    auto& ports = session_->Ports();
    ports.SetOtherPorts(settings_.OtherPorts);
    ports.Rebuild();
    ports.SetSearchEnabled(settings_.Tarvolinex.FindFreq);
    // A first start ignores the stored port and takes the simulator's name. Otherwise the
    // remembered port is used, which may be empty and then opens nothing.
    startPort_ = firstStart_ ? std::string(kFirstStartPort) : settings_.Tarvolinex.Port;
    if (!startPort_.empty()) ports.SetCurrentPortName(startPort_);
    return startPort_;
}

void TDesktopSession::OpenStartPort() {
    if (!startPort_.empty()) session_->OpenPort(startPort_);
}

bool TDesktopSession::Finish() {
    settings_.Tarvolinex.FindFreq = session_->Ports().SearchEnabled();
    settings_.OtherPorts = session_->Ports().OtherPorts();
    bool ok = SaveSettings(settingsPath_, settings_, session_->Ports().CurrentPortName(), dialog_);
    // The memory file is written even after the settings failed; the && keeps that earlier
    // failure, so false from either one is returned.
    ok = memoryFile_->SaveMemoryFile({}) && ok;
    if (session_->Port().IsOpen()) session_->Port().Close();
    return ok;
}

bool TDesktopSession::LogWindowClosing(TReadoutMode log) {
    TReadout& readout = session_->Readout();
    // Only a running readout of this very log stops; a readout of the other log keeps going.
    if (!readout.Running() || readout.Mode() != log) return false;
    readout.Stop();
    return true;
}

} // namespace tvx
