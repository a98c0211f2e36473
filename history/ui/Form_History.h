#pragma once
// "Előzmények": the converters this program has seen, and for the one chosen its
// timeline, newest first: the sets kept, the writes with their endings and the
// changes found made at the converter; optionally one parameter's values over
// time. A kept set can be compared with the converter's set or another kept set,
// saved as a parameter file, or loaded into the converter's working set by the
// file-load rules, for a normal download. The timeline exports as semicolon-
// separated text. What is listed and what a set holds is decided by
// THistoryBrowse; the window shows it.
#include "base/MessageDialog.h"
#include "history/HistoryBrowse.h"
#include "params/MainCommands.h"

#include <QMdiSubWindow>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QMdiArea;
class QPushButton;
class QTableView;
class QTreeWidget;

namespace tvx {

class THistoryTableModel;

// What the window needs of the program around it.
class IHistoryHost {
public:
    virtual ~IHistoryHost() = default;
    // Null while the program runs without history.
    virtual THistoryStore* Store() = 0;
    virtual TCacheFolders Folders() const = 0;
    // The converter's model: its working set receives a load.
    virtual TFrequencyConverter& Converter() = 0;
    // Whether the line is busy, the tables are in or being read.
    virtual IMainCommands& Commands() = 0;
    // The comparison of `set` with `other` (the converter's working set when
    // `withConverter`: then the ticked differences can be loaded into it), modal.
    virtual void ShowCompare(TFrequencyConverter& set, const std::string& name, TFrequencyConverter& other,
                             const std::string& otherName, bool withConverter) = 0;
    // A load changed the converter's working set: its windows are drawn again.
    virtual void WorkingSetLoaded() = 0;
};

namespace historyui {
inline constexpr const char* Converters = "Frekvenciaváltók";
inline constexpr const char* ParamLabel = "Paraméter:";
inline constexpr const char* ParamHint = "menüszám vagy szöveg";
inline constexpr const char* Filter = "Szűrés";
inline constexpr const char* All = "Mind";
inline constexpr const char* Compare = "Összehasonlítás";
inline constexpr const char* SaveFile = "Mentés fájlba...";
inline constexpr const char* Load = "Betöltés";
inline constexpr const char* Export = "Exportálás...";
inline constexpr const char* Refresh = "Frissítés";
inline constexpr const char* NoHistory = "A program előzmények nélkül fut.";
inline constexpr const char* NoConverter = "Még nincs frekvenciaváltó az előzményekben.";
inline constexpr const char* ChooseSet = "Válasszon ki egy paraméterkészletet az idővonalon!";
inline constexpr const char* ConverterSet = "Frekvenciaváltó";
inline constexpr const char* NotConnected =
    "Ennek a frekvenciaváltónak a paraméterkészlete nincs beolvasva: csak egy másik mentett készlettel hasonlítható "
    "össze.";
inline constexpr const char* NothingToCompare = "Nincs mivel összehasonlítani.";
inline constexpr const char* NoConverterSet = "Nincs beolvasott frekvenciaváltó, amelybe betölthető.";
inline constexpr const char* CompareWith = "Mivel hasonlítsa össze?";
inline constexpr const char* WarningCaption = "Figyelem!";
inline constexpr const char* ErrorCaption = "Hiba!";
inline constexpr const char* InfoCaption = "Információ";
std::string NotFound(const std::string& typed);
std::string Showing(const std::string& number, const std::string& text);
std::string SetName(const std::string& time);
std::string OtherUnit(const std::string& type, const std::string& serial);
std::string Loaded(std::size_t taken);
} // namespace historyui

class TForm_History : public QMdiSubWindow {
    Q_OBJECT
public:
    TForm_History(std::unique_ptr<IHistoryHost> host, IMessageDialog& messages, QMdiArea* area = nullptr);
    ~TForm_History() override;

    // The file dialogs' answers (`save` for a parameter file, else the export),
    // proposed a name; nothing when cancelled. The default shows the dialog.
    using TFileAsker = std::function<std::optional<QString>(bool parameterFile, const QString& proposed)>;
    void SetFileAsker(TFileAsker asker) { fileAsker_ = std::move(asker); }
    // The choice of what to compare with; -1 when cancelled. The default asks in a list.
    using TChooser = std::function<int(const std::vector<QString>& choices)>;
    void SetChooser(TChooser chooser) { chooser_ = std::move(chooser); }

    // Reads the history again (a job ended, something was kept), keeping the
    // converter, the filter and the row chosen where they still are.
    void Refresh();
    // A job took or left the line: what may be loaded now.
    void LineBusyChanged() { UpdateButtons(); }
    // Chooses converter row `row` of the list.
    void ChooseConverter(int row);
    // Filters by what is typed (a menu number or a piece of a text); empty shows all.
    void ApplyFilter(const QString& typed);
    // Selects timeline row `row`.
    void SelectRow(int row);

    const THistoryBrowse* Browse() const { return browse_.get(); }
    QTreeWidget* ConverterList() const { return converters_; }
    QTableView* Timeline() const { return timeline_; }
    QLineEdit* FilterField() const { return filter_; }
    QLabel* StatusLabel() const { return status_; }
    QPushButton* Button(const char* name) const;

    void Bt_CompareClick();
    void Bt_SaveFileClick();
    void Bt_LoadClick();
    void Bt_ExportClick();

signals:
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The kept set of the selected row: its id, or nothing (and why, when asked to say it).
    std::optional<std::int64_t> SelectedSet(bool say);
    bool ChosenConnected() const;
    // Kept set `id` as a parameter set; false when it cannot be made (said).
    bool KeptSet(std::int64_t id, TFrequencyConverter& set);
    void FillConverters();
    void Reset();
    void UpdateButtons();
    void SetStatus(const std::string& text);

    std::unique_ptr<IHistoryHost> hostOwned_;
    IHistoryHost& host_;
    IMessageDialog& messages_;
    std::unique_ptr<THistoryBrowse> browse_;
    THistoryStore* store_ = nullptr;
    TFileAsker fileAsker_;
    TChooser chooser_;
    QString typed_;

    QTreeWidget* converters_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QTableView* timeline_ = nullptr;
    THistoryTableModel* model_ = nullptr;
    QLabel* status_ = nullptr;
    std::vector<QPushButton*> buttons_;
};

} // namespace tvx
