#pragma once
// "Terminál": the on-screen copy of the converter's hand-held terminal, a child
// window of the main window's document area. Draws everything from the terminal
// state and hears about changes through ITerminalView; mouse and keyboard press
// the terminal's keys.
#include "base/Settings.h"
#include "terminal/TerminalState.h"

#include <QMdiSubWindow>
#include <array>

class QLabel;
class QMdiArea;

namespace tvx {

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

    bool MemorySaveEnabled() const { return memorySaveEnabled_; }
    TTerminalState& State() { return state_; }
    QWidget* Client() const;
    QWidget* Panel(bool big) const;

public slots:
    void BigSizeClick();
    void SmallSizeClick();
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

    TTerminalState& state_;
    bool big_ = false;
    bool memorySaveEnabled_ = false;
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
