/*
 * Builds the comparison dialog and keeps its list in step with the comparer. The constructor lays
 * out the widgets, calls the comparer once and fills the list from the result. Fill writes the
 * summary sentence and one row per differing parameter. A row can be ticked only when a loader was
 * given and side A has a file line, which Fill stores under a user role. Tick changes refresh the
 * load button through itemChanged. A load hands the ticked lines to the loader and, unless
 * refused, compares again and refills, so rows taken over drop out. AskCompareWith is a separate
 * modal choice among radio buttons.
 */
#include "params/ui/Form_ParamCompare.h"

#include <QButtonGroup>
#include <QColor>
#include <QDialogButtonBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tvx {

namespace {

// The file line lives on the number column under this role. Only Fill sets it, and only on rows it
// makes checkable, so its presence is what marks a row as loadable.
constexpr int kLineRole = Qt::UserRole;
// Tick looks rows up by this role, so a row whose cell shows "A → B" is still found by A's number
// alone.
constexpr int kNumberRole = Qt::UserRole + 1; // side A's menu number, whatever the cell shows

// The size is passed explicitly, so the whole std::string is converted without depending on a
// terminator.
QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Rows that can be ticked carry their file line.
bool Loadable(const QTreeWidgetItem* item) {
    // Column 0 is ColNumber, where Fill puts the line. A row without it holds an invalid QVariant.
    return item->data(0, kLineRole).isValid();
}

// A value as the grids show it, with its unit.
QString WithUnit(const std::string& value, const std::string& unit) {
    // A missing value keeps no unit. For example, kMissingValue with unit "Hz" shows only the
    // missing marker, while "50" with "Hz" shows "50 Hz".
    if (unit.empty() || value == kMissingValue) return Utf8(value);
    return Utf8(value + " " + unit);
}

} // namespace

TForm_ParamCompare::TForm_ParamCompare(const QString& fileName, const QString& nameA, const QString& nameB,
                                       TComparer compare, TLoader loader, QWidget* parent)
    : QDialog(parent), compare_(std::move(compare)), loader_(std::move(loader)), nameA_(nameA),
      nameB_(nameB) {
    setObjectName("Form_ParamCompare");
    setWindowTitle(QString::fromUtf8("Összehasonlítás - ") + fileName);
    setSizeGripEnabled(true);

    summary_ = new QLabel(this);
    summary_->setObjectName("Label_Summary");
    summary_->setWordWrap(true);

    list_ = new QTreeWidget(this);
    list_->setObjectName("List_Differences");
    list_->setColumnCount(ColumnCount);
    list_->setHeaderLabels({QString::fromUtf8("Menüszám"), QString::fromUtf8("Megnevezés"), nameA_, nameB_,
                            QString::fromUtf8("Alapérték")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAlternatingRowColors(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->header()->setStretchLastSection(false);
    // Any item change, a tick included, re-evaluates both buttons. Fill blocks these signals while
    // rebuilding and calls UpdateLoadButton itself once at the end.
    connect(list_, &QTreeWidget::itemChanged, this, [this] { UpdateLoadButton(); });

    tickAll_ = new QPushButton(QString::fromUtf8("Mind kijelölése"), this);
    tickAll_->setObjectName("Bt_TickAll");
    tickAll_->setToolTip(QString::fromUtf8("Minden betölthető eltérés kijelölése, vagy a kijelölés törlése"));
    connect(tickAll_, &QPushButton::clicked, this, [this] {
        // Ticks all when any is unticked, else clears them.
        bool all = true;
        // The first pass only decides; the second applies. With three loadable rows of which two
        // are ticked, `all` ends false and all three get ticked. A second press finds every one
        // ticked and clears them all. Rows that cannot be ticked are skipped in both passes.
        for (int i = 0; i < list_->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list_->topLevelItem(i);
            if (Loadable(item) && item->checkState(ColNumber) != Qt::Checked) all = false;
        }
        for (int i = 0; i < list_->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list_->topLevelItem(i);
            if (Loadable(item)) item->setCheckState(ColNumber, all ? Qt::Unchecked : Qt::Checked);
        }
    });
    load_ = new QPushButton(QString::fromUtf8("Betöltés a Paraméterek ablakba"), this);
    load_->setObjectName("Bt_Load");
    load_->setToolTip(
        QString::fromUtf8("A kijelölt paraméterek fájlbeli értékének betöltése a frekvenciaváltó "
                          "paraméterkészletébe (letöltés a Paraméterek ablakból)"));
    connect(load_, &QPushButton::clicked, this, &TForm_ParamCompare::Bt_LoadClick);
    auto* close = new QPushButton(QString::fromUtf8("Bezárás"), this);
    close->setObjectName("Bt_Close");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Without a loader no row is checkable and nothing can be loaded, so both buttons are hidden
    // rather than just disabled.
    tickAll_->setVisible(static_cast<bool>(loader_));
    load_->setVisible(static_cast<bool>(loader_));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(tickAll_);
    buttons->addStretch(1);
    buttons->addWidget(load_);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    // The first comparison runs only after the widgets exist, because Fill writes into summary_
    // and list_.
    result_ = compare_();
    Fill();
    resize(720, 420);
}

void TForm_ParamCompare::Fill() {
    QString summary;
    // Each later clause appends a sentence only when its case applies, so a plain equal result
    // gives a single sentence.
    if (result_.Equal())
        summary = QString::fromUtf8("A két paraméterkészlet értékei megegyeznek (%1 paraméter).")
                      .arg(result_.Compared);
    else
        summary = QString::fromUtf8("%1 paraméter értéke eltér (%2 összehasonlított paraméterből).")
                      .arg(result_.Rows.size())
                      .arg(result_.Compared);
    if (!result_.SameType)
        summary += QString::fromUtf8(" Más típusú frekvenciaváltók: %1 és %2.")
                       .arg(Utf8(result_.TypeA), Utf8(result_.TypeB));
    if (result_.OneSided())
        summary += QString::fromUtf8(" A csak az egyik oldalon meglévő paraméterek másik oldalán „%1” áll.")
                       .arg(Utf8(kMissingValue));
    // Counts rows whose menu numbers differ between sides; nameA_ and nameB_ then tell the reader
    // which number in the "A → B" cell is whose.
    if (const std::size_t moved = result_.NumbersDiffering(); moved > 0)
        summary += QString::fromUtf8(" %1 paraméter a két oldalon más menüszámon áll (a Menüszám oszlopban: "
                                     "%2 → %3); betöltés előtt a program rákérdez.")
                       .arg(moved)
                       .arg(nameA_, nameB_);
    if (result_.Unreadable > 0)
        summary += QString::fromUtf8(" %1 olvashatatlan sor kimaradt.").arg(result_.Unreadable);
    summary_->setText(summary);

    // Without the blocker, every row created and every check state set would emit itemChanged and
    // call UpdateLoadButton once per row.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (const TCompareRow& row : result_.Rows) {
        auto* item = new QTreeWidgetItem(list_);
        // Stored whether or not the numbers differ, so Tick matches A's number even when the cell
        // shows both.
        item->setData(ColNumber, kNumberRole, Utf8(row.Number));
        if (row.NumbersDiffer) {
            // Both numbers, marked: a load of this row asks before it changes the other line.
            item->setText(ColNumber, Utf8(row.Number + " → " + row.NumberB));
            item->setToolTip(ColNumber, Utf8(filetext::MenuNumbersDiffer(row.Number, row.NumberB)));
            QFont bold = item->font(ColNumber);
            bold.setBold(true);
            item->setFont(ColNumber, bold);
            item->setForeground(ColNumber, QColor(0x80, 0, 0));
        } else {
            item->setText(ColNumber, Utf8(row.Number));
        }
        item->setText(ColName, Utf8(row.Name));
        item->setText(ColA, WithUnit(row.ValueA, row.UnitA));
        item->setText(ColB, WithUnit(row.ValueB, row.UnitB));
        item->setText(ColDefault, Utf8(row.Default));
        // Only a value the file has can be taken over.
        if (loader_ && row.LineA) {
            item->setCheckState(ColNumber, Qt::Unchecked);
            item->setData(ColNumber, kLineRole, static_cast<qulonglong>(*row.LineA));
        } else {
            // Removing the checkable flag and setting no check state leaves the row without a
            // check box, and with no kLineRole Loadable reports it as not tickable.
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        }
    }
    // Widths are fitted after every row exists, so the longest text in each column decides.
    for (int c = 0; c < ColumnCount; ++c)
        list_->resizeColumnToContents(c);
    UpdateLoadButton();
}

// Lines come back in list order, one per ticked loadable row.
std::vector<std::size_t> TForm_ParamCompare::TickedLines() const {
    std::vector<std::size_t> lines;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list_->topLevelItem(i);
        if (Loadable(item) && item->checkState(ColNumber) == Qt::Checked)
            lines.push_back(static_cast<std::size_t>(item->data(ColNumber, kLineRole).toULongLong()));
    }
    return lines;
}

void TForm_ParamCompare::UpdateLoadButton() {
    // Load needs a loader and at least one tick. "Mind kijelölése" needs only one loadable row,
    // ticked or not, and the loop stops at the first it finds.
    load_->setEnabled(loader_ && !TickedLines().empty());
    bool any = false;
    for (int i = 0; i < list_->topLevelItemCount() && !any; ++i)
        any = Loadable(list_->topLevelItem(i));
    tickAll_->setEnabled(any);
}

// Only the first row with a matching number is considered. The result is false when no row
// matches, or when the matching row cannot be ticked. Setting the state emits itemChanged, which
// updates the buttons.
bool TForm_ParamCompare::Tick(const std::string& number, bool ticked) {
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(i);
        if (item->data(ColNumber, kNumberRole).toString() != Utf8(number)) continue;
        if (!Loadable(item)) return false;
        item->setCheckState(ColNumber, ticked ? Qt::Checked : Qt::Unchecked);
        return true;
    }
    return false;
}

void TForm_ParamCompare::Bt_LoadClick() {
    const std::vector<std::size_t> lines = TickedLines();
    // This is public and reachable from outside the button, so it rechecks for a loader and for
    // ticked lines before calling out.
    if (!loader_ || lines.empty()) return;
    const auto loaded = loader_(lines);
    // On refusal the loader has already told the user why; lastLoad_, result_ and the list stay as
    // they were.
    if (!loaded) return;
    lastLoad_ = *loaded;
    // What was taken over is no difference any more; what was refused stays listed.
    result_ = compare_();
    Fill();
}

// The group ids are the choice indices, so checkedId maps straight back to `choices`. With the
// first preselected, an accepted dialog returns 0 or more whenever there is at least one choice.
int AskCompareWith(QWidget* parent, const QString& fileName, const std::vector<QString>& choices) {
    QDialog dialog(parent);
    dialog.setObjectName("Form_CompareWith");
    dialog.setWindowTitle(QString::fromUtf8("Összehasonlítás"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(
        new QLabel(QString::fromUtf8("Mivel hasonlítsa össze a(z) %1 paraméterkészletét?").arg(fileName)));
    QButtonGroup group(&dialog);
    for (std::size_t i = 0; i < choices.size(); ++i) {
        auto* radio = new QRadioButton(choices[i], &dialog);
        radio->setChecked(i == 0);
        group.addButton(radio, static_cast<int>(i));
        layout->addWidget(radio);
    }
    auto* box = new QDialogButtonBox(&dialog);
    box->addButton(QString::fromUtf8("Összehasonlítás"), QDialogButtonBox::AcceptRole);
    box->addButton(QString::fromUtf8("Mégse"), QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(box);
    // Cancel or closing the window gives -1. With no choices no button is checked, so an accept
    // also yields -1.
    return dialog.exec() == QDialog::Accepted ? group.checkedId() : -1;
}

} // namespace tvx
