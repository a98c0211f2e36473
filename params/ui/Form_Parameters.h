#pragma once
// "Paraméterek": the connected converter's parameter tree with values, defaults
// and change marks, a fixed-width child window of the main frame. Closing it only
// hides it. A search field above the grid finds a line by menu number or text.
// What the window decides lives in TParamGrid; this class draws it and wires the
// buttons.
#include "base/Settings.h"
#include "base/ui/UserSizing.h"
#include "params/MainCommands.h"
#include "params/ParamGrid.h"

#include <QMdiSubWindow>

#include <array>
#include <functional>
#include <span>

class QGroupBox;
class QLabel;
class QMdiArea;
class QPushButton;
class QRadioButton;
class QFrame;

namespace tvx {

class TForm_ParamModify;
class TForm_ParamSelect;
class TMenuGrid;
class TSearchField;

class TForm_Parameters : public QMdiSubWindow {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 498;
    static constexpr int kMinClientHeight = 437;
    static constexpr int kBottomBand = 56; // legend below the grid

    // `select` is the shared selection dialog, `modify` the modify dialog (both of
    // the same model); `commands` the main window (may be null until the main
    // window wires it). Joins `area` when given.
    TForm_Parameters(TFrequencyConverter& model, TForm_ParamSelect& select, TForm_ParamModify& modify,
                     IMainCommands* commands, QMdiArea* area = nullptr);
    ~TForm_Parameters() override;

    void SetCommands(IMainCommands* commands);

    // ---- offered to the readout and the transfer ----
    void BuildRows(int startRow);
    void EnableCommands(bool enabled);
    // A readout or transfer took the line or gave it back (the commands say which):
    // the commands that would start another job follow.
    void LineBusyChanged();
    // The tables were read anew (or failed to be): an open modify dialog closes.
    void TablesRebuilt();
    // Menu line m's value or marks changed in the model: its rows alone are drawn again.
    void LineChanged(std::size_t menuIndex);

    // ---- settings ----
    void ApplySettings(const TParametersSettings& settings);
    TParametersSettings CurrentSettings() const;
    // The main window's area is `extraHeight` taller than at its default size: a
    // window the user has not sized grows by as much (its width is its texts').
    void FollowArea(int extraHeight);
    bool UserSized() const;
    // The load from a memory keeps its all-or-changed choice with this window's settings.
    bool SelectAllLoad() const { return settings_.SelectAllLoad; }
    void SetSelectAllLoad(bool all) { settings_.SelectAllLoad = all; }

    // How the selection dialog is shown; tests replace it to answer without a modal loop.
    using TSelectionAsker = std::function<int(TForm_ParamSelect&)>;
    void SetSelectionAsker(TSelectionAsker asker) { asker_ = std::move(asker); }

    TParamGrid& Core() { return core_; }
    TMenuGrid* Grid() const { return grid_; }
    TSearchField* SearchField() const { return search_; }
    QPushButton* Button(const char* name) const;
    QRadioButton* MacroRadio(int macro) const;
    QLabel* LegendImage() const { return legendImage_; }

    // ---- event handlers ----
    void MenuGridSelectCell(int row);
    void MenuGridActivate(int row); // double click and Enter
    void Bt_ModifyClick();
    void Bt_SetDefaultClick();
    void Bt_DownloadReadClick(bool download);
    void Bt_OpenClick();
    void Radio_MacroClick(int macro);
    // "Trend rajzolása" of the grid's context menu on `row`: asks for its value in the trend window.
    void TrendRowClick(int row);

signals:
    // The user closed the window: it is hidden, the main window disables its hide command.
    void Hidden();
    // The user asked for menu line `menuIndex` in the trend window (the main window opens it).
    void TrendRequested(std::uint16_t menuIndex);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayoutClient(int clientHeight);
    void UpdateGuards();
    void RunIfEnabled(TMainCommand command);
    void DrawLegend();
    void FitWidths();

    TFrequencyConverter& model_;
    TParamGrid core_;
    TForm_ParamSelect& select_;
    TForm_ParamModify& modify_;
    IMainCommands* commands_ = nullptr;
    TSelectionAsker asker_;
    TParametersSettings settings_;
    TUserSizing* sizing_ = nullptr;

    QWidget* client_ = nullptr;
    TMenuGrid* grid_ = nullptr;
    TSearchField* search_ = nullptr;
    std::array<QPushButton*, 8> buttons_{};
    std::array<QRadioButton*, 7> macroRadios_{};
    QGroupBox* macroGroup_ = nullptr;
    QFrame* legendLine_ = nullptr;
    QLabel* legendImage_ = nullptr;
    std::array<QLabel*, 3> legendLabels_{};
    bool commandsEnabled_ = false;
};

} // namespace tvx
