#pragma once
// "Terminál": the on-screen copy of the converter's hand-held terminal, a child
// window of the main window's document area. Draws everything from the terminal
// state and hears about changes through ITerminalView; mouse and keyboard press
// the terminal's keys.
#include "base/Settings.h"
#include "terminal/TerminalState.h"

#include <QMdiSubWindow>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class QFileDialog;
class QLabel;
class QMdiArea;

namespace tvx {

class TTerminalMemoryFile;

// Filters and default extension of the terminal memory file dialogs; the open
// dialog wants an existing file, the save dialog asks before overwriting one.
void ConfigureMemoryFileDialog(QFileDialog& dialog, bool save);

class TKeyPicture;
class TLampPicture;
class TGraphicCell;
class TTerminalClient;

class TForm_Terminal : public QMdiSubWindow, private ITerminalView {
    Q_OBJECT
public:
    // Joins `area` when given (else it is a window of its own, shown by the caller),
    // draws the state as it is and takes size, position and visibility from `settings`.
    TForm_Terminal(TTerminalState& state, const TTerminalSettings& settings, QMdiArea* area = nullptr);
    ~TForm_Terminal() override;

    static QSize ClientSizeOf(bool big);

    // What the main window writes back into the settings.
    bool IsBig() const { return big_; }
    QPoint Position() const { return pos(); }
    // Shown unless hidden on purpose (close box or the hide command).
    bool ShownSetting() const { return !isHidden(); }
    void StoreSettings(TTerminalSettings& settings) const;

    bool MemorySaveEnabled() const { return state_.MemorySaveEnabled(); }
    // Where the memory commands load and save; without it they do nothing.
    void SetMemoryFile(TTerminalMemoryFile* file) { memoryFile_ = file; }
    // Where the memory commands get a file name (`save`: for the save command);
    // the default runs the configured file dialog. No name: the user cancelled.
    using TFileNameSource = std::function<std::optional<QString>(bool save)>;
    void SetFileNameSource(TFileNameSource source) { fileNameSource_ = std::move(source); }
    // The settings' last folders: the memory dialogs start in the terminal memory
    // files' folder and a chosen name updates it.
    void SetFolders(TFolderSettings* folders) { folders_ = folders; }
    TTerminalState& State() { return state_; }
    QWidget* Client() const;
    QWidget* Panel(bool big) const;

public slots:
    void BigSizeClick();
    void SmallSizeClick();
    void MemoryLoadClick();
    void MemorySaveClick();
    void MemoryClearClick();

signals:
    // The main menu checks the matching size item.
    void SizeChosen(bool big);
    // The main menu's terminal memory save command follows this.
    void MemorySaveEnabledChanged(bool enabled);
    // The close box hid the window: the main menu's hide command is disabled.
    void ClosedByUser();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class TTerminalClient;

    void RowChanged(int row) override;
    void CellChanged(int row, int column) override;
    void LampsChanged() override;
    void DisplayModeChanged() override;
    void KeyChanged(int key) override;
    void MemorySaveEnabled(bool enabled) override;

    void BuildPanel(int size);
    void SetSize(bool big);
    void PressKey(int key);
    void ReleaseKey(int key);
    // A key still down when the window loses the keyboard would be sent forever.
    void ReleaseHeldKeys();
    static int KeyOfShortcut(int qtKey);
    std::optional<QString> AskMemoryFileName(bool save);

    TTerminalState& state_;
    bool big_ = false;
    TTerminalMemoryFile* memoryFile_ = nullptr;
    TFileNameSource fileNameSource_;
    TFolderSettings* folders_ = nullptr;
    TTerminalClient* client_ = nullptr;
    // Index 0 small, 1 big.
    std::array<QWidget*, 2> panels_{};
    std::array<std::array<QLabel*, kTerminalRows>, 2> rows_{};
    std::array<std::array<TGraphicCell*, kGraphicRows * kGraphicColumns>, 2> cells_{};
    std::array<std::array<TKeyPicture*, kTerminalKeyCount>, 2> keys_{};
    std::array<TLampPicture*, 2> errorLamps_{};
    std::array<TLampPicture*, 2> runLamps_{};
};

} // namespace tvx
