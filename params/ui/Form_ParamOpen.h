#pragma once
// "Paraméterek - <file>": one parameter file opened in its own child window, with
// the file's tree, values, units, the marks of values that differ from their
// defaults and of lines that may not (red) or only for the same converter type
// (aqua) be loaded, the load of a selection into the parameters window's working
// set, a search field above the grid, and the comparison of the file's set with
// the converter's or another open file's. The file has a model of its own that
// never talks to a converter. What the window decides lives in TParamGrid
// (TGridView::File), TParamSearch, TParamFileLoad and CompareSets; this class
// draws it and wires it.
#include "params/MainCommands.h"
#include "params/ParamFileLoad.h"
#include "params/ParamGrid.h"

#include <QMdiSubWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QMdiArea;
class QPushButton;

namespace tvx {

class TForm_ParamCompare;
class TForm_ParamSelect;
class TForm_Parameters;
class TLinkEngine;
class TMenuGrid;
class TSearchField;
class TSetStatusBar;

class TForm_ParamOpen : public QMdiSubWindow {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 498;
    static constexpr int kClientHeight = 450; // at creation
    static constexpr int kMinHeight = 380;    // the window's, frame included
    static constexpr int kGridWidth = 381;
    static constexpr int kGridBottomBand = 76; // legend and status bar below the grid

    // `connected` is the converter's model whose working set a load changes;
    // `parameters` the window that shows it. The window stays empty until Create.
    TForm_ParamOpen(TFrequencyConverter& connected, IMessageDialog& messages, TForm_ParamSelect& select,
                    TForm_Parameters& parameters, QMdiArea* area = nullptr);
    ~TForm_ParamOpen() override;

    // Reads the file at `path`; false after a failure, which has been shown
    // through the message dialog (the caller then discards the window).
    bool Create(const std::string& path);
    // The full path: it tells the window apart from other file windows.
    const std::string& Hint() const { return path_; }

    // The line became busy or free (the commands say which: while a readout or a
    // transfer owns it nothing is loaded): the load button follows.
    void LineBusyChanged();
    // Neither a job on the line nor a readout of the converter's tables (the
    // commands' TablesReading) is at the working set. A load refused says so.
    bool MayLoad() const;

    // The main window, whose export and print dialogs the buttons open over the file's
    // set, and which tells when the converter's set is being read anew (no comparison
    // with it then).
    void SetCommands(IMainCommands* commands);

    // How the selection dialog is shown; tests replace it to answer without a modal loop.
    using TSelectionAsker = std::function<int(TForm_ParamSelect&)>;
    void SetSelectionAsker(TSelectionAsker asker) { asker_ = std::move(asker); }
    // What to compare with, when there is more than one choice: the index chosen
    // or -1; and how the list of differences is shown. Tests replace both.
    using TCompareChooser = std::function<int(const std::vector<QString>& choices)>;
    void SetCompareChooser(TCompareChooser chooser) { chooser_ = std::move(chooser); }
    using TCompareShower = std::function<void(TForm_ParamCompare&)>;
    void SetCompareShower(TCompareShower shower) { shower_ = std::move(shower); }

    TFrequencyConverter& FileModel() { return *file_; }
    TParamGrid& Core() { return grid_; }
    TParamFileLoad& Loader() { return load_; }
    TMenuGrid* Grid() const { return gridView_; }
    TSearchField* SearchField() const { return search_; }
    QPushButton* Button(const char* name) const;
    QLabel* LegendImage() const { return legendImage_; }
    std::string PanelText(int panel) const;
    // The summary of the last load, for the caller's journal and tests.
    const TFileLoadSummary& LastLoad() const { return lastLoad_; }

    // ---- event handlers ----
    void Bt_LoadClick();
    // Compares the file with the converter's working set or another open file.
    void Bt_CompareClick();
    void MenuGridActivate(int row); // double click and Enter

signals:
    // The window is closing: the main window removes its entry from the parameter menu.
    void Closed(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayoutClient(int clientHeight);
    void DrawLegend();
    void FillStatusBar();
    bool ConverterSetReplaced() const;

    std::unique_ptr<TFrequencyConverter> file_;
    TParamGrid grid_;
    TParamFileLoad load_;
    IMessageDialog& messages_;
    TForm_ParamSelect& select_;
    TForm_Parameters& parameters_;
    TSelectionAsker asker_;
    TCompareChooser chooser_;
    TCompareShower shower_;
    IMainCommands* commands_ = nullptr;
    std::string path_;
    TFileLoadSummary lastLoad_;

    QWidget* client_ = nullptr;
    TMenuGrid* gridView_ = nullptr;
    TSearchField* search_ = nullptr;
    std::array<QPushButton*, 4> buttons_{};
    QWidget* gridLine_ = nullptr;
    QLabel* legendImage_ = nullptr;
    std::array<QLabel*, 3> legendLabels_{};
    TSetStatusBar* statusBar_ = nullptr;
};

} // namespace tvx
