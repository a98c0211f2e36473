#pragma once
// "Paraméterek - <file>": one parameter file opened in its own child window, with
// the file's tree, values, units, the marks of values that differ from their
// defaults and of lines that may not (red) or only for the same converter type
// (aqua) be loaded, the load of a selection into the parameters window's working
// set, a search field above the grid, and the comparison of the file's set with
// the converter's or another open file's. The file has a model of its own that
// never talks to a converter; its values are edited here by the modify dialog's
// rules (without "Letöltés"), undone and redone, and saved in place or under a new
// name. What the window decides lives in TParamGrid (TGridView::File),
// TParamSearch, TParamFileLoad, TParamSetEdits and CompareSets; this class draws it
// and wires it.
#include "params/MainCommands.h"
#include "params/ParamFileLoad.h"
#include "params/ParamGrid.h"
#include "params/ParamSetEdits.h"
#include "protocol/Bytes.h"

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
class TForm_ParamModify;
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
    static constexpr int kGridBottomBand = 106; // legend and status bar below the grid

    // `connected` is the converter's model whose working set a load changes;
    // `parameters` the window that shows it. The window stays empty until Create.
    TForm_ParamOpen(TFrequencyConverter& connected, IMessageDialog& messages, TForm_ParamSelect& select,
                    TForm_Parameters& parameters, QMdiArea* area = nullptr);
    ~TForm_ParamOpen() override;

    // Reads the file at `path`; false after a failure, which has been shown
    // through the message dialog (the caller then discards the window).
    bool Create(const std::string& path);
    // A set made here (every value at its default), under `name` until it is saved:
    // "Mentés" then asks for a file name.
    void CreatePrepared(TFrequencyConverter&& model, const std::string& name);
    bool Untitled() const { return untitled_; }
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
    // Which parameter file on disk to compare with (empty: cancelled); tests replace it.
    using TCompareFileAsker = std::function<std::string()>;
    void SetCompareFileAsker(TCompareFileAsker asker) { compareFileAsker_ = std::move(asker); }
    // How the modify dialog is run (its exec() result), and which name "Mentés
    // másként..." saves under (empty: cancelled); tests replace both.
    using TModifyRunner = std::function<int(TForm_ParamModify&)>;
    void SetModifyRunner(TModifyRunner runner) { modifyRunner_ = std::move(runner); }
    using TSaveAsker = std::function<std::string(const std::string& proposed)>;
    void SetSaveAsker(TSaveAsker asker) { saveAsker_ = std::move(asker); }
    // Whether another window has the file at a path open (no save goes over it).
    using TPathTaken = std::function<bool(const std::string& path)>;
    void SetPathTaken(TPathTaken taken) { pathTaken_ = std::move(taken); }

    TFrequencyConverter& FileModel() { return *file_; }
    const TParamSetEdits& Edits() const { return *edits_; }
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
    // Compares the file, unsaved edits included, with the converter's working set,
    // another open file or a parameter file chosen from disk.
    void Bt_CompareClick();
    void MenuGridActivate(int row); // double click and Enter: a heading opens, a value is modified
    void Bt_ModifyClick();
    void Bt_SetDefaultClick();
    // False when nothing was saved (a failure has been shown, or the name was not given).
    bool Bt_SaveClick();
    bool Bt_SaveAsClick();
    void Undo(); // Ctrl+Z
    void Redo(); // Ctrl+Y
    // Unsaved edits are asked about: "Igen" saves, "Nem" drops them, "Mégse" keeps
    // the window (false). The program asks every file window before it ends.
    bool MayClose();

signals:
    // The window is closing: the main window removes its entry from the parameter menu.
    void Closed(const QString& path);
    // Saved under a new name: the window is now that file's.
    void PathChanged(const QString& before, const QString& now);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayoutClient(int clientHeight);
    void DrawLegend();
    void FitWidths(); // the drawn arrangement, widened to the texts and the grid's columns
    void FillStatusBar();
    bool ConverterSetReplaced() const;
    bool SaveTo(const std::string& path);
    // The edits, the modify dialog and the grid over the set just read or made.
    void StartEditing(bool onDisk);
    void EditsChanged();
    void UpdateTitle();

    std::unique_ptr<TFrequencyConverter> file_;
    TParamGrid grid_;
    TParamFileLoad load_;
    IMessageDialog& messages_;
    TForm_ParamSelect& select_;
    TForm_Parameters& parameters_;
    TSelectionAsker asker_;
    TCompareChooser chooser_;
    TCompareShower shower_;
    TCompareFileAsker compareFileAsker_;
    TModifyRunner modifyRunner_;
    TSaveAsker saveAsker_;
    TPathTaken pathTaken_;
    std::unique_ptr<TParamSetEdits> edits_;
    TBytes opened_; // the file as it was read, written back while no value differs from it
    std::unique_ptr<TForm_ParamModify> modify_;
    bool editsDropped_ = false; // "Nem" was answered: the window closes without asking again
    bool untitled_ = false;
    IMainCommands* commands_ = nullptr;
    std::string path_;
    TFileLoadSummary lastLoad_;

    QWidget* client_ = nullptr;
    TMenuGrid* gridView_ = nullptr;
    TSearchField* search_ = nullptr;
    std::array<QPushButton*, 8> buttons_{};
    QWidget* gridLine_ = nullptr;
    QLabel* legendImage_ = nullptr;
    std::array<QLabel*, 5> legendLabels_{};
    TSetStatusBar* statusBar_ = nullptr;
};

} // namespace tvx
