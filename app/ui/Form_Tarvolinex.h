#pragma once
// The program's frame window: holds every other window as a child, carries the
// main menu, the status bar and the 100 ms poll timer, and wires them to the
// desktop session's core, which owns the start and the end of the program, the
// settings and the open documents.
#include "base/Settings.h"
#include "line/LinkInterfaces.h"
#include "line/Readout.h"
#include "line/Transfer.h"
#include "logs/LogStore.h"
#include "logs/ui/Form_Log.h"
#include "params/MainCommands.h"
#include "session/DocumentList.h"
#include "session/SessionObserver.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;

namespace tvx {

class TForm_AboutBox;
class TForm_Entries;
class TForm_Help;
class TForm_MessageDialog;
class TForm_ParamModify;
class TForm_ParamDlRo;
class TForm_ParamMemory;
class TForm_ParamExport;
class TForm_ParamPrint;
class TForm_ParamOpen;
class TForm_ParamSave;
class TForm_ParamSelect;
class TForm_Readout;
class TForm_Parameters;
class TForm_Terminal;
class TForm_Trend;
class TPortThread;
class TQtMainThreadGate;
class TDesktopSession;
class TSession;

class TForm_Tarvolinex : public QMainWindow,
                         public IStatusBar,
                         private ISessionObserver,
                         private IMainCommands,
                         private IReadoutPacing,
                         private ILogWindowHost,
                         private IDocumentMenus {
    Q_OBJECT
public:
    static constexpr int kStatusPanels = 6;
    static constexpr int kTimerIntervalMs = 100;

    // Reads the settings from `settingsPath` at once; writes them there at close.
    // The terminal memory file lies beside it.
    explicit TForm_Tarvolinex(std::string settingsPath, QWidget* parent = nullptr);
    ~TForm_Tarvolinex() override;

    TSettings& Settings();
    const std::string& SettingsPath() const;
    QMdiArea* MdiArea() const { return mdiArea_; }
    TForm_MessageDialog& MessageDialog() { return *messageDialog_; }
    TSession& Session();
    TDesktopSession& Desktop() { return *desktop_; }
    TPortThread& PortThread();
    TForm_Terminal& TerminalWindow() { return *terminalWindow_; }
    TForm_Entries& EntriesWindow() { return *entriesWindow_; }
    TForm_Parameters& ParametersWindow() { return *parametersWindow_; }
    TForm_Readout& ReadoutWindow() { return *readoutWindow_; }
    TForm_ParamDlRo& TransferWindow() { return *transferWindow_; }
    TForm_ParamExport& ExportDialog() { return *paramExport_; }
    TForm_ParamPrint& PrintDialog() { return *paramPrint_; }
    // The help window once it has been asked for, else null.
    TForm_Help* HelpWindow() const;
    // Shows the help window (one, reused) at a page under :/help/; over a modal
    // dialog when one is running, since that blocks every other window.
    void ShowHelp(const QString& page);
    // The trend window while it is open, else null.
    TForm_Trend* TrendWindow() const;
    // Opens the trend window (one; an open one comes forward) and returns it.
    TForm_Trend& ShowTrendWindow();
    // The parameter memory window while it exists, else null.
    TForm_ParamMemory* ParamMemoryWindow() const;
    QMenu* PortMenu() const { return portMenu_; }
    QMenu* LogsMenu() const { return logsMenu_; }
    QMenu* ParametersMenu() const { return paramsMenu_; }
    // The parameter file windows, in the order they were opened.
    std::vector<TForm_ParamOpen*> ParamFileWindows() const;
    // The converter's event (2) and error (3) log windows; null while closed.
    TForm_Log* LogWindow(int tag) const;
    // The log windows of opened files, in the order they were opened.
    std::vector<TForm_Log*> LogFileWindows() const;
    // The raw log store shared by the log windows.
    const TRawLog& LogStore() const;

    // Where the log file dialogs' answers come from (save: true for the save
    // dialog); the default shows the dialog.
    using TLogFileNameSource = std::function<std::optional<QString>(bool save)>;
    void SetLogFileNameSource(TLogFileNameSource source) { logFileName_ = std::move(source); }
    // Where the parameter file open dialog's answer comes from; the default shows the dialog.
    using TParamFileNameSource = std::function<std::optional<QString>()>;
    void SetParamFileNameSource(TParamFileNameSource source) { paramFileName_ = std::move(source); }

    // The main window's client area: the frame without its menu bar and status bar.
    QSize ClientSize() const;
    void SetClientSize(int width, int height);

    // The status bar's panels 0-5.
    void SetPanel(int panel, const std::string& text) override;
    std::string PanelText(int panel) const;

public slots:
    void Menu_ExitClick();
    void Menu_AboutClick();
    void Menu_OpenHelpClick();
    void Menu_ShowTerminalClick();
    void Menu_HideTerminalClick();
    void Menu_ShowEntriesClick();
    void Menu_HideEntriesClick();
    void Menu_ShowTrendClick();
    void Menu_HideTrendClick();
    void Menu_ShowParametersClick();
    void Menu_HideParametersClick();
    void Menu_ShowParamMemoryClick();
    void Menu_HideParamMemoryClick();
    void Menu_FindAvailablePortsClick();
    void Menu_FindFrequencyConverterClick();
    void Menu_ShowEventLogClick();
    void Menu_HideEventLogClick();
    void Menu_ShowErrorLogClick();
    void Menu_HideErrorLogClick();
    void Menu_OpenLogFileClick();
    void Menu_OpenParameterFileClick();
    void TimerOnTimer();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void CreateMenus();
    void CreateStatusBar();
    void CreateWindows();
    QAction* AddItem(QMenu* menu, const char* name, const char* caption, bool enabled = true);
    void ApplySettings();
    void RefreshSettings();
    // The port menu's items after its fixed ones, from the port menu core.
    void RebuildPortItems();
    void CheckPortItem();

    // What the session announces.
    void TerminalWanted() override;
    void ParameterChanged(std::uint16_t menuIndex) override;
    void LineBusyChanged(bool busy) override;
    void TablesChanged(TTablesChange change) override;
    void RowsChanged(int startRow) override;
    void LogsFound() override;
    void MemoriesRead(const TWords& words) override;
    void LogRead(TReadoutMode mode, const TWords& words) override;
    void ReadoutClosed(TReadoutMode mode) override;

    // What the parameter windows ask of the main window.
    bool CommandEnabled(TMainCommand command) const override;
    void RunCommand(TMainCommand command) override;
    bool TablesReading() const override;
    void SetSendHoldoff(int frames) override;
    void StartTransfer(TSelectionCode selection, bool download, std::uint16_t menuIndex) override;
    void ShowExport(TFrequencyConverter& model) override;
    void ShowPrint(TFrequencyConverter& model) override;

    // How time passes around a readout: the poll timer and the event loop.
    void SetPollTimerRunning(bool running) override;
    void ProcessPendingMessages() override;
    void Wait(int milliseconds) override;

    // What the log windows ask of the main window.
    bool LineBusy() const override;
    bool StartLogReadout(TLogKind kind) override;
    void OpenLogFileCommand() override;
    void LogWindowClosing(TForm_Log& window) override;
    void ExportLog(const TLogExport& log) override;
    // Show-or-create of the event (2) or error (3) log window, after the busy guard.
    void ShowLogWindow(int tag);
    // A file's name from its dialog (or the test's source), starting in the folder
    // last used for its kind, which then remembers the answer. Parameter files are only opened here.
    std::optional<QString> AskFileName(TOpenFileKind kind, bool save);

    // Both kinds of file window: asks for the file, brings an open one forward or
    // opens a new window with its menu entry.
    void OpenDocument(TOpenFileKind kind);
    // The new window of a file, read from `path`; null when it could not be read
    // (the failure has been shown).
    QMdiSubWindow* CreateDocumentWindow(TOpenFileKind kind, const std::string& path);
    // The documents' menu entries.
    void AddEntry(TOpenFileKind kind, int entry, const std::string& name, const std::string& path) override;
    void RemoveEntry(TOpenFileKind kind, int entry) override;
    QMenu* DocumentMenu(TOpenFileKind kind) const;
    template <class TWindow> std::vector<TWindow*> DocumentWindows(TOpenFileKind kind) const;

    QMdiArea* mdiArea_ = nullptr;
    TForm_MessageDialog* messageDialog_ = nullptr;
    TForm_AboutBox* aboutBox_ = nullptr;
    // Its owner may be a modal dialog that is destroyed with it.
    QPointer<TForm_Help> helpWindow_;
    TForm_Terminal* terminalWindow_ = nullptr;
    TForm_Entries* entriesWindow_ = nullptr;
    TForm_ParamSelect* paramSelect_ = nullptr;
    TForm_ParamModify* paramModify_ = nullptr;
    TForm_Parameters* parametersWindow_ = nullptr;
    TForm_Readout* readoutWindow_ = nullptr;
    TForm_ParamDlRo* transferWindow_ = nullptr;
    TForm_ParamSave* paramSave_ = nullptr;
    TForm_ParamExport* paramExport_ = nullptr;
    TForm_ParamPrint* paramPrint_ = nullptr;
    // Created on demand, destroyed when closed.
    QPointer<TForm_ParamMemory> paramMemoryWindow_;
    // Created when asked for, destroyed when closed: the live trend runs while it is open.
    QPointer<TForm_Trend> trendWindow_;
    QAction* menuShowTrend_ = nullptr;
    QAction* menuHideTrend_ = nullptr;
    QTimer* timer_ = nullptr;
    bool closing_ = false;
    std::array<QLabel*, kStatusPanels> statusPanels_{};
    QMenu* portMenu_ = nullptr;
    QActionGroup* portGroup_ = nullptr;
    QAction* menuShowTerminal_ = nullptr;
    QAction* menuHideTerminal_ = nullptr;
    QAction* menuTerminalSizeBig_ = nullptr;
    QAction* menuTerminalSizeSmall_ = nullptr;
    QAction* menuMemoryLoad_ = nullptr;
    QAction* menuMemorySave_ = nullptr;
    QAction* menuMemoryClear_ = nullptr;
    QAction* menuShowParameters_ = nullptr;
    QAction* menuHideParameters_ = nullptr;
    QAction* menuShowParamMemory_ = nullptr;
    QAction* menuHideParamMemory_ = nullptr;
    QAction* menuOpenParameterFile_ = nullptr;
    QMenu* paramsMenu_ = nullptr;
    TParamFileNameSource paramFileName_;
    // Handed to the export and print dialogs between showings, so that they never hold a freed set.
    TFrequencyConverter emptyModel_;
    QAction* menuShowEventLog_ = nullptr;
    QAction* menuHideEventLog_ = nullptr;
    QAction* menuShowErrorLog_ = nullptr;
    QAction* menuHideErrorLog_ = nullptr;
    QMenu* logsMenu_ = nullptr;
    QPointer<TForm_Log> eventLogWindow_;
    QPointer<TForm_Log> errorLogWindow_;
    TLogFileNameSource logFileName_;
    // The open documents' entries in their menus, by entry number.
    std::map<int, QPointer<QAction>> documentEntries_;
    QAction* menuShowEntries_ = nullptr;
    QAction* menuHideEntries_ = nullptr;
    QAction* menuFindAvailablePorts_ = nullptr;
    QAction* menuFindFrequencyConverter_ = nullptr;
    // The port menu's items from the port menu core, after its fixed ones.
    std::vector<QAction*> portItems_;
    // The gate outlives the session whose port thread waits on it.
    std::unique_ptr<TQtMainThreadGate> gate_;
    std::unique_ptr<TDesktopSession> desktop_;
};

} // namespace tvx
