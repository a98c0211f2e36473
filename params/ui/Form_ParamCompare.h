#pragma once
// "Összehasonlítás": the parameters whose values differ between a parameter
// file and the converter's working set (or another open file), one row each with
// the menu number, the name, the value on each side and the default. A parameter
// the converter shows at another menu number than the file shows both numbers. Against the
// converter the user ticks differences and loads them into the working set; the
// load itself and what it may take over belong to the file window that opened
// the list. Also the small choice of what to compare a file with.
#include "params/ParamCompare.h"
#include "params/ParamFileLoad.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace tvx {

class TForm_ParamCompare : public QDialog {
    Q_OBJECT
public:
    enum TColumn { ColNumber, ColName, ColA, ColB, ColDefault, ColumnCount };

    // Loads the file's menu lines into the working set and returns what became of them;
    // nothing when the load was refused (it has said why), and the list stays as it is.
    using TLoader = std::function<std::optional<TFileLoadSummary>(const std::vector<std::size_t>& lines)>;
    // Compares the two sets again, after a load changed one of them.
    using TComparer = std::function<TCompareResult()>;

    // `nameA` and `nameB` head the value columns. With a loader the rows that side A
    // has can be ticked and loaded.
    TForm_ParamCompare(const QString& fileName, const QString& nameA, const QString& nameB, TComparer compare,
                       TLoader loader, QWidget* parent = nullptr);

    const TCompareResult& Result() const { return result_; }
    QTreeWidget* List() const { return list_; }
    QLabel* Summary() const { return summary_; }
    QPushButton* LoadButton() const { return load_; }
    QPushButton* TickAllButton() const { return tickAll_; }
    // Ticks the row of side A's menu number (for tests and the demo); false when it cannot be ticked.
    bool Tick(const std::string& number, bool ticked = true);
    // The summary of the last load.
    const TFileLoadSummary& LastLoad() const { return lastLoad_; }

    void Bt_LoadClick();

private:
    void Fill();
    void UpdateLoadButton();
    std::vector<std::size_t> TickedLines() const;

    TComparer compare_;
    TLoader loader_;
    QString nameA_;
    QString nameB_;
    TCompareResult result_;
    TFileLoadSummary lastLoad_;
    QLabel* summary_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QPushButton* tickAll_ = nullptr;
    QPushButton* load_ = nullptr;
};

// Asks what to compare `fileName` with among `choices` (the first preselected).
// Returns the index chosen, or -1 when the user cancelled.
int AskCompareWith(QWidget* parent, const QString& fileName, const std::vector<QString>& choices);

} // namespace tvx
