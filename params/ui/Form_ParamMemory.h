#pragma once
// "Memóriában tárolt paraméterek": the converter's three stored parameter sets, one
// at a time under a strip of three tabs, in the parameters window's tree with marks
// of their own; loads a selection of stored values into the parameters window's
// working set. Created on demand by the main window, destroyed when closed. What
// the window decides lives in TParamMemory; this class draws it and wires it.
#include "params/MainCommands.h"
#include "params/ParamMemory.h"

#include <QMdiSubWindow>

#include <array>
#include <functional>

class QLabel;
class QMdiArea;
class QPushButton;

namespace tvx {

class TForm_ParamSelect;
class TForm_Parameters;
class TLinkEngine;
class TMenuGrid;
class TSetStatusBar;
class TReadout;

// The tab strip "Memória 1" to "Memória 3", drawn as the tabs of a card index.
class TMemoryTabs final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 21;

    TMemoryTabs(const TParamMemory& core, QWidget* parent);

signals:
    // A left press at x on the strip.
    void Pressed(int x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void PaintTab(QPainter& painter, int tab, bool active);

    const TParamMemory& core_;
};

class TForm_ParamMemory : public QMdiSubWindow {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 498;
    static constexpr int kClientHeight = 450; // at creation
    static constexpr int kMinHeight = 380;    // the window's, frame included
    static constexpr int kGridTop = 25;
    static constexpr int kGridWidth = 381;
    static constexpr int kGridBottomBand = 101; // legend and status bar below the grid

    // `readout` is the session's: the window starts the memory readout (mode 1) and
    // stops it when closed during the read. The selection dialog is shared;
    // `parameters` is the window whose working set a load changes. Whether the line
    // is busy and the tables are in, the commands say (SetCommands).
    TForm_ParamMemory(TFrequencyConverter& model, TReadout& readout, IMessageDialog& messages, TForm_ParamSelect& select, TForm_Parameters& parameters,
                      QMdiArea* area = nullptr);
    ~TForm_ParamMemory() override;

    // ---- offered to the main window ----
    // The memory readout has finished: the 3072 words of the three memories.
    void MemoryReadFinished(const TWords& words);
    // A table readout built the model anew (another converter): what was read
    // belongs to other tables, so the window goes back to "not read yet".
    void TablesRebuilt();

    // How the selection dialog is shown; tests replace it to answer without a modal loop.
    using TSelectionAsker = std::function<int(TForm_ParamSelect&)>;
    void SetSelectionAsker(TSelectionAsker asker) { asker_ = std::move(asker); }
    // The main window, whose export and print dialogs the buttons open over the shown memory.
    void SetCommands(IMainCommands* commands);
    // Another job took the line or gave it back (the commands say which): "Kiolvasás" follows.
    void LineBusyChanged();

    TParamMemory& Core() { return core_; }
    TMenuGrid* Grid() const { return grid_; }
    TMemoryTabs* Tabs() const { return tabs_; }
    QPushButton* Button(const char* name) const;
    QLabel* LegendImage() const { return legendImage_; }
    std::string PanelText(int panel) const;

    // ---- event handlers ----
    void Bt_ReadClick();
    void Bt_LoadClick();
    void Image_TabsMouseDown(int x);
    void tmpMenuGridActivate(int row); // double click and Enter

signals:
    // The window is closing: the main window forgets it and disables its hide command.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayoutClient(int clientHeight);
    void DrawLegend();
    void FitWidths(); // the drawn arrangement, widened to the texts and the grid's columns
    void FillStatusBar();
    void SetButtons(bool read, bool load);

    TParamMemory core_;
    TReadout& readout_;
    IMessageDialog& messages_;
    TForm_ParamSelect& select_;
    TForm_Parameters& parameters_;
    TSelectionAsker asker_;
    bool LineBusy() const;
    IMainCommands* commands_ = nullptr;

    QWidget* client_ = nullptr;
    TMemoryTabs* tabs_ = nullptr;
    QWidget* tabLine_ = nullptr;
    TMenuGrid* grid_ = nullptr;
    std::array<QPushButton*, 4> buttons_{};
    bool readWanted_ = false; // what the window's own state allows
    bool loadWanted_ = false;
    QWidget* legendLine_ = nullptr;
    QLabel* legendImage_ = nullptr;
    std::array<QLabel*, 3> legendLabels_{};
    TSetStatusBar* statusBar_ = nullptr;
};

} // namespace tvx
