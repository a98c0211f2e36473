#pragma once
// The program's frame window: the menus, the MDI area that holds every other
// window, and the status bar. The session decides; the pieces made here show it:
// the windows redraw on what the session announces (TSessionViews), the windows'
// requests are answered from its queries (TWindowCommands), open files are its
// document list (TDocumentWindows), and the poll timer drives its line (TPollTimer).
#include "app/ui/ChildWindows.h"
#include "app/ui/DocumentWindows.h"
#include "app/ui/MainMenus.h"
#include "base/Reports.h"
#include "base/Settings.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;

namespace tvx {

class TDesktopSession;
class TForm_AboutBox;
class TForm_Help;
class TForm_MessageDialog;
class TForm_ParamOpen;
class TPollTimer;
class TPortThread;
class TQtMainThreadGate;
class TRawLog;
class TSession;
class TSessionViews;
class TWindowCommands;

class TForm_Tarvolinex : public QMainWindow, public IStatusBar {
    Q_OBJECT
public:
    // The path the user typed or picked for "Egyéb port..."; nothing when cancelled.
    // The default asks in a dialog.
    using TOtherPortAsker = std::function<std::optional<std::string>(const std::vector<std::string>& suggestions)>;
    void SetOtherPortAsker(TOtherPortAsker asker) { otherPortAsker_ = std::move(asker); }

    static constexpr int kStatusPanels = 6;

    // Reads the settings from `settingsPath` at once; writes them there at close.
    // The terminal memory file lies beside it.
    explicit TForm_Tarvolinex(std::string settingsPath, QWidget* parent = nullptr);
    ~TForm_Tarvolinex() override;

    TSettings& Settings();
    const std::string& SettingsPath() const;
    TSession& Session();
    TDesktopSession& Desktop() { return *desktop_; }
    TPortThread& PortThread();
    // The raw log store shared by the log windows.
    const TRawLog& LogStore() const;

    QMdiArea* MdiArea() const { return windows_.area; }
    TForm_MessageDialog& MessageDialog() { return *windows_.messages; }
    TForm_Terminal& TerminalWindow() { return *windows_.terminal; }
    TForm_Entries& EntriesWindow() { return *windows_.entries; }
    TForm_Parameters& ParametersWindow() { return *windows_.parameters; }
    TForm_Readout& ReadoutWindow() { return *windows_.readout; }
    TForm_ParamDlRo& TransferWindow() { return *windows_.transfer; }
    TForm_ParamExport& ExportDialog() { return *windows_.exportDialog; }
    TForm_ParamPrint& PrintDialog() { return *windows_.print; }
    // The help window once it has been asked for, else null.
    TForm_Help* HelpWindow() const;
    // Shows the help window (one, reused) at a page under :/help/.
    void ShowHelp(const QString& page);
    // The trend window while it is open, else null; Show opens it (or brings it forward).
    TForm_Trend* TrendWindow() const { return windows_.trend; }
    TForm_Trend& ShowTrendWindow();
    TForm_History* HistoryWindow() const { return windows_.history; }
    TForm_History& ShowHistoryWindow();
    // The parameter memory window while it exists, else null.
    TForm_ParamMemory* ParamMemoryWindow() const { return windows_.memory; }
    // The converter's event (2) and error (3) log windows; null while closed.
    TForm_Log* LogWindow(int tag) const { return windows_.Log(tag); }
    QMenu* PortMenu() const { return menus_.port; }
    QMenu* LogsMenu() const { return menus_.logs; }
    QMenu* ParametersMenu() const { return menus_.params; }
    // The windows of opened files, in the order they were opened.
    std::vector<TForm_ParamOpen*> ParamFileWindows() const;
    std::vector<TForm_Log*> LogFileWindows() const;

    // Where the file dialogs' answers come from; the default shows the dialogs.
    void SetLogFileNameSource(TDocumentWindows::TLogFileNameSource source);
    void SetParamFileNameSource(TDocumentWindows::TParamFileNameSource source);
    void SetNewSetChooser(TDocumentWindows::TNewSetChooser chooser);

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
    void Menu_ShowHistoryClick();
    void Menu_HideHistoryClick();
    void Menu_ShowParametersClick();
    void Menu_HideParametersClick();
    void Menu_ShowParamMemoryClick();
    void Menu_HideParamMemoryClick();
    void Menu_FindAvailablePortsClick();
    void Menu_FindFrequencyConverterClick();
    // "Egyéb port...": asks for a device path and opens it.
    void Menu_OtherPortClick();
    void Menu_ShowEventLogClick();
    void Menu_HideEventLogClick();
    void Menu_ShowErrorLogClick();
    void Menu_HideErrorLogClick();
    void Menu_OpenLogFileClick();
    void Menu_OpenParameterFileClick();
    void Menu_NewParameterFileClick();

    // The parameters and entries windows the user has not sized follow the area's size.
    void FollowArea();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateStatusBar();
    void CreateWindows();
    void WireMenus();
    void Start();
    // One of the windows that live as long as the frame, with its hide item.
    void ShowChild(QMdiSubWindow* window, QAction* hideItem);
    void HideChild(QMdiSubWindow* window, QAction* hideItem);

    TMainMenus menus_;
    TChildWindows windows_;
    std::array<QLabel*, kStatusPanels> statusPanels_{};
    TForm_AboutBox* aboutBox_ = nullptr;
    // Its owner may be a modal dialog that is destroyed with it.
    QPointer<TForm_Help> helpWindow_;
    // The gate outlives the session whose port thread waits on it.
    std::unique_ptr<TQtMainThreadGate> gate_;
    std::unique_ptr<TDesktopSession> desktop_;
    TPollTimer* poll_ = nullptr;
    TPortItems* portItems_ = nullptr;
    TDocumentWindows* documents_ = nullptr;
    TWindowCommands* commands_ = nullptr;
    std::unique_ptr<TSessionViews> views_;
    bool closing_ = false;
    TOtherPortAsker otherPortAsker_;
};

} // namespace tvx
