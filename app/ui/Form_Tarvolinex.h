#pragma once
// The program's frame window: holds every other window as a child, owns the
// start and the end of the program.
#include "app/core/Settings.h"
#include "protocol/LinkInterfaces.h"

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;

namespace tvx {

class TForm_MessageDialog;
class TForm_AboutBox;
class TForm_Help;
class TPortThread;
class TQtMainThreadGate;

class TForm_Tarvolinex : public QMainWindow, public IStatusBar {
    Q_OBJECT
public:
    static constexpr int kStatusPanels = 6;

    // Reads the settings from `settingsPath` at once; writes them there at close.
    explicit TForm_Tarvolinex(std::string settingsPath, QWidget* parent = nullptr);
    ~TForm_Tarvolinex() override;

    TSettings& Settings() { return settings_; }
    const std::string& SettingsPath() const { return settingsPath_; }
    QMdiArea* MdiArea() const { return mdiArea_; }
    TForm_MessageDialog& MessageDialog() { return *messageDialog_; }
    TPortThread& PortThread() { return *portThread_; }
    // Bytes received from the line since start.
    std::uint64_t ReceivedBytes() const { return receivedBytes_; }

    // The main window's client area: the frame without its menu bar.
    QSize ClientSize() const;
    void SetClientSize(int width, int height);

    // The status bar's panels 0-5.
    void SetPanel(int panel, const std::string& text) override;
    std::string PanelText(int panel) const;

public slots:
    void Menu_ExitClick();
    void Menu_AboutClick();
    void Menu_OpenHelpClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void CreateMenus();
    void CreateStatusBar();
    QAction* AddItem(QMenu* menu, const char* name, const char* caption, bool enabled = true);
    void ApplySettings();
    void RefreshSettings();

    // The serial line: link preset 0 and the receive callback at creation, the
    // remembered port reopened once the window is up, the port closed at close.
    void WirePortThread();
    void ReopenRememberedPort();
    void ClosePort();
    void OnChunk(const std::vector<std::uint8_t>& chunk);
    // The port to write as "Port": until the port menu exists, the one read at start.
    std::string CurrentPortName() const { return currentPort_; }

    std::string settingsPath_;
    TSettings settings_;
    std::string currentPort_;
    QMdiArea* mdiArea_ = nullptr;
    TForm_MessageDialog* messageDialog_ = nullptr;
    TForm_AboutBox* aboutBox_ = nullptr;
    TForm_Help* helpWindow_ = nullptr;
    std::array<QLabel*, kStatusPanels> statusPanels_{};
    QMenu* portMenu_ = nullptr;
    QAction* menuShowTerminal_ = nullptr;
    QAction* menuHideTerminal_ = nullptr;
    QAction* menuTerminalSizeBig_ = nullptr;
    QAction* menuTerminalSizeSmall_ = nullptr;
    QAction* menuMemoryLoad_ = nullptr;
    QAction* menuMemorySave_ = nullptr;
    QAction* menuMemoryClear_ = nullptr;
    QAction* menuShowEntries_ = nullptr;
    QAction* menuHideEntries_ = nullptr;
    QAction* menuFindAvailablePorts_ = nullptr;
    QAction* menuFindFrequencyConverter_ = nullptr;
    bool closing_ = false;
    // The gate outlives the port thread that waits on it.
    std::unique_ptr<TQtMainThreadGate> gate_;
    std::unique_ptr<TPortThread> portThread_;
    std::uint64_t receivedBytes_ = 0;
};

} // namespace tvx
