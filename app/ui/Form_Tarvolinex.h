#pragma once
// The program's frame window: holds every other window as a child, owns the
// start and the end of the program.
#include "app/core/Settings.h"

#include <QMainWindow>
#include <cstdint>
#include <memory>
#include <string>

class QMdiArea;

namespace tvx {

class TForm_MessageDialog;
class TForm_AboutBox;
class TPortThread;
class TQtMainThreadGate;

class TForm_Tarvolinex : public QMainWindow {
    Q_OBJECT
public:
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

public slots:
    void Menu_ExitClick();
    void Menu_AboutClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void CreateMenus();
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
    bool closing_ = false;
    // The gate outlives the port thread that waits on it.
    std::unique_ptr<TQtMainThreadGate> gate_;
    std::unique_ptr<TPortThread> portThread_;
    std::uint64_t receivedBytes_ = 0;
};

} // namespace tvx
