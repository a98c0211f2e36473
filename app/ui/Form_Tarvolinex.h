#pragma once
// The program's frame window: holds every other window as a child, owns the
// start and the end of the program.
#include "app/core/Settings.h"

#include <QMainWindow>
#include <string>

class QMdiArea;

namespace tvx {

class TForm_MessageDialog;
class TForm_AboutBox;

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

    // The serial line: the port thread's preset and receive callback are wired in
    // WirePortThread (at creation) and the port is closed in ClosePort (at close).
    void WirePortThread();
    void ClosePort();
    // The port to write as "Port": until the port menu exists, the one read at start.
    std::string CurrentPortName() const { return currentPort_; }

    std::string settingsPath_;
    TSettings settings_;
    std::string currentPort_;
    QMdiArea* mdiArea_ = nullptr;
    TForm_MessageDialog* messageDialog_ = nullptr;
    TForm_AboutBox* aboutBox_ = nullptr;
    bool closing_ = false;
};

} // namespace tvx
