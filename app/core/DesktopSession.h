#pragma once
// The desktop program's start and end around its session: the settings file read
// at start and written at the end, the terminal memory file beside it, the port
// opened at start (the simulator on a first start, so that a newcomer sees a live
// converter at once), the converter logs read in this run, and when closing a log
// window stops the readout of its log. The windows only show what it holds.
#include "base/Settings.h"
#include "logs/LogStore.h"
#include "session/Session.h"
#include "terminal/TerminalMemoryFile.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tvx {

class TDesktopSession {
public:
    // The port a first start opens.
    static constexpr const char* kFirstStartPort = "SIM";

    // Reads the settings from `settingsPath` (none there: a first start, every
    // default) and the terminal memory file beside it, whose damage is ignored
    // without a word. The rest as for TSession.
    TDesktopSession(std::string settingsPath, IMessageDialog& dialog, IMainThreadGate& gate,
                    IStatusBar& statusBar, std::filesystem::path cacheBase,
                    TPortMenu::TListPorts listPorts = {}, std::function<void()> processMessages = {});
    ~TDesktopSession();
    TDesktopSession(const TDesktopSession&) = delete;
    TDesktopSession& operator=(const TDesktopSession&) = delete;

    TSession& Session() { return *session_; }
    TSettings& Settings() { return settings_; }
    const std::string& SettingsPath() const { return settingsPath_; }
    bool FirstStart() const { return firstStart_; }
    TTerminalMemoryFile& MemoryFile() { return *memoryFile_; }
    // The converter's logs as read in this run, shared by the log windows.
    TRawLog& LogStore() { return logStore_; }

    // The port list read, the search switched as remembered and the start port
    // chosen (a close before it opens keeps it for next time). Returns that port;
    // empty: none.
    const std::string& Start();
    // Opens the start port; called once the windows are up, so that an open error shows over them.
    void OpenStartPort();
    // The end: the settings written with the current port, the memory file
    // written, the port closed. Failures have been shown; false after one.
    bool Finish();

    // A converter log's window is closing: a readout of that log stops and gives
    // the line back. True when one was stopped.
    bool LogWindowClosing(TReadoutMode log);

private:
    std::string settingsPath_;
    IMessageDialog& dialog_;
    bool firstStart_ = false;
    TSettings settings_;
    std::string startPort_;
    std::unique_ptr<TSession> session_;
    std::unique_ptr<TTerminalMemoryFile> memoryFile_;
    TRawLog logStore_;
};

} // namespace tvx
