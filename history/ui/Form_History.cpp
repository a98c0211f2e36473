/*
 * A history window inside the main window's MDI area. It lists the converters a THistoryBrowse
 * found in the host's store, offers a parameter filter, and shows the chosen converter's timeline
 * through THistoryTableModel, which reads the browse directly. Snapshot rows can be compared,
 * saved to a parameter file or loaded into the connected converter's working set, and the visible
 * timeline can be exported. Before each change to the browse the model is detached with
 * Reset(nullptr) and attached again afterwards, so the view never reads a browse that is being
 * rebuilt. The host supplies the store, the cache folders, the main commands and the connected
 * converter.
 */
#include "history/ui/Form_History.h"

#include "base/TextTrim.h"
#include "files/ParamFile.h"
#include "history/HistoryRecorder.h"
#include "line/LineBusy.h"
#include "params/ParamFileLoad.h"
#include "params/ParamSearch.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QColor>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <chrono>

namespace tvx {

namespace historyui {
// Status texts; Showing leaves out the menu text when it is empty.
std::string NotFound(const std::string& typed) { return "Nincs ilyen paraméter: " + typed; }
std::string Showing(const std::string& number, const std::string& text) {
    return "Csak a(z) " + number + (text.empty() ? "" : " " + text) + " paraméter eseményei látszanak.";
}
std::string SetName(const std::string& time) { return "Paraméterkészlet " + time; }
std::string OtherUnit(const std::string& type, const std::string& serial) {
    return "A paraméterkészlet nem ennek a frekvenciaváltónak a készlete, hanem egy " + type + " típusú, " + serial +
           " gyári számúé. Mégis betölti?";
}
std::string Loaded(std::size_t waiting) {
    return "A paraméterkészlet betöltve a frekvenciaváltó paraméterkészletébe: " + std::to_string(waiting) +
           " módosított paraméter vár letöltésre.";
}
} // namespace historyui

namespace {

struct TButtonSpec {
    const char* name;
    const char* caption;
    const char* hint;
};

// Each entry is one button's object name, caption and tooltip. The order must match the enum
// below, because buttons_ is indexed by it.
constexpr TButtonSpec kButtons[] = {
    {"Bt_Compare", historyui::Compare,
     "A kiválasztott paraméterkészlet összehasonlítása a frekvenciaváltóéval vagy egy másik mentett készlettel"},
    {"Bt_SaveFile", historyui::SaveFile, "A kiválasztott paraméterkészlet mentése paraméter fájlba"},
    {"Bt_Load", historyui::Load,
     "A kiválasztott paraméterkészlet betöltése a frekvenciaváltó paraméterkészletébe, letöltésre"},
    {"Bt_Export", historyui::Export, "A látható idővonal exportálása pontosvesszővel tagolt szövegként"},
    {"Bt_Refresh", historyui::Refresh, "Az előzmények újraolvasása"},
};
enum { kCompare, kSaveFile, kLoad, kExport, kRefresh };

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Milliseconds since the Unix epoch by the system clock, for proposed file names when no snapshot
// time is at hand.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The timeline's rows, made into text only for the rows on the screen: a history
// of a hundred thousand events opens as fast as one of ten.
class THistoryTableModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    // Swapping the browse between begin/endResetModel makes every view drop its cached rows;
    // nullptr shows an empty table.
    void Reset(const THistoryBrowse* browse) {
        beginResetModel();
        browse_ = browse;
        endResetModel();
    }
    // The table is flat: a valid parent has no children, and with no browse attached there are no
    // rows.
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() || !browse_ ? 0 : static_cast<int>(browse_->Events().size());
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(historyview::Columns.size());
    }
    // The display text is built per cell only when the view asks for it. Foreground: purple for
    // changes made at the converter; red for writes whose ending is neither Accepted nor
    // ReadBackHeld, which includes a write with no ending, because an empty optional compares
    // unequal to both.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!browse_ || !index.isValid()) return {};
        const auto row = static_cast<std::size_t>(index.row());
        if (role == Qt::DisplayRole)
            return Text(browse_->Cell(row, static_cast<THistoryColumn>(index.column())));
        if (role == Qt::ForegroundRole) {
            const THistoryEvent& e = browse_->Events()[row];
            // Changed at the converter: the parameters window's mark colour.
            if (e.Kind == THistoryEventKind::OutsideChange || e.Kind == THistoryEventKind::SoftwareChange)
                return QColor(170, 0, 170);
            if (e.Kind == THistoryEventKind::Write &&
                !(e.Ending == TWriteEnding::Accepted || e.Ending == TWriteEnding::ReadBackHeld))
                return QColor(200, 0, 0);
        }
        return {};
    }
    // Only the horizontal header has texts; any other section or role gets nothing.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            static_cast<std::size_t>(section) >= historyview::Columns.size())
            return {};
        return QString::fromUtf8(historyview::Columns[static_cast<std::size_t>(section)]);
    }

private:
    const THistoryBrowse* browse_ = nullptr;
};

TForm_History::TForm_History(std::unique_ptr<IHistoryHost> host, IMessageDialog& messages, QMdiArea* area)
    : hostOwned_(std::move(host)), host_(*hostOwned_), messages_(messages) {
    setObjectName("Form_History");
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8(historytext::Caption));
    // The save dialog is wrapped in a callable the buttons call; it returns no value when the user
    // cancels. parameterFile picks the .par title and filter, otherwise the .csv ones.
    fileAsker_ = [this](bool parameterFile, const QString& proposed) -> std::optional<QString> {
        const QString path = QFileDialog::getSaveFileName(
            this, QString::fromUtf8(parameterFile ? historyui::SaveFile : historyui::Export), proposed,
            QString::fromUtf8(parameterFile ? "Paraméter fájl (*.par)" : "Pontosvesszővel tagolt szöveg (*.csv)"));
        if (path.isEmpty()) return std::nullopt;
        return path;
    };
    // Returns the index of the item picked, or -1 when the dialog is cancelled.
    chooser_ = [this](const std::vector<QString>& choices) {
        QStringList items;
        for (const QString& c : choices) items << c;
        bool ok = false;
        const QString item = QInputDialog::getItem(this, QString::fromUtf8(historyui::Compare),
                                                   QString::fromUtf8(historyui::CompareWith), items, 0, false, &ok);
        return ok ? static_cast<int>(items.indexOf(item)) : -1;
    };

    auto* client = new QWidget(this);
    client->setObjectName("Client");
    auto* layout = new QVBoxLayout(client);

    auto* unitsLabel = new QLabel(QString::fromUtf8(historyui::Converters), client);
    layout->addWidget(unitsLabel);
    converters_ = new QTreeWidget(client);
    converters_->setObjectName("List_Converters");
    converters_->setRootIsDecorated(false);
    converters_->setUniformRowHeights(true);
    QStringList unitColumns;
    for (const char* c : historyview::ConverterColumns) unitColumns << QString::fromUtf8(c);
    converters_->setHeaderLabels(unitColumns);
    const QFontMetrics metrics(font());
    // The column width is that of a typical time text plus a margin; every converter column is at
    // least this wide, or wider when its header is.
    const int timeWidth = metrics.horizontalAdvance(QStringLiteral("2026.12.14 15:20:11")) + 24;
    for (int c = 0; c < unitColumns.size(); ++c)
        converters_->setColumnWidth(c, std::max(timeWidth, metrics.horizontalAdvance(unitColumns[c]) + 24));
    // The converter list is capped at about seven text lines, leaving the rest of the window to
    // the timeline.
    converters_->setMaximumHeight(metrics.height() * 7);
    layout->addWidget(converters_);
    // The item is null while the list is being cleared, and then nothing is chosen.
    connect(converters_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item) ChooseConverter(converters_->indexOfTopLevelItem(item));
    });

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QString::fromUtf8(historyui::ParamLabel), client));
    filter_ = new QLineEdit(client);
    filter_->setObjectName("Edit_Param");
    filter_->setPlaceholderText(QString::fromUtf8(historyui::ParamHint));
    filterRow->addWidget(filter_, 1);
    auto* filterButton = new QPushButton(QString::fromUtf8(historyui::Filter), client);
    filterButton->setObjectName("Bt_Filter");
    auto* allButton = new QPushButton(QString::fromUtf8(historyui::All), client);
    allButton->setObjectName("Bt_All");
    filterRow->addWidget(filterButton);
    filterRow->addWidget(allButton);
    layout->addLayout(filterRow);
    // Enter and the filter button both apply the box's text; the all button empties the box and
    // clears the filter.
    connect(filter_, &QLineEdit::returnPressed, this, [this] { ApplyFilter(filter_->text()); });
    connect(filterButton, &QPushButton::clicked, this, [this] { ApplyFilter(filter_->text()); });
    connect(allButton, &QPushButton::clicked, this, [this] {
        filter_->clear();
        ApplyFilter(QString());
    });

    timeline_ = new QTableView(client);
    timeline_->setObjectName("Grid_Timeline");
    model_ = new THistoryTableModel(this);
    timeline_->setModel(model_);
    timeline_->setSelectionBehavior(QAbstractItemView::SelectRows);
    timeline_->setSelectionMode(QAbstractItemView::SingleSelection);
    timeline_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    timeline_->verticalHeader()->hide();
    timeline_->verticalHeader()->setDefaultSectionSize(metrics.height() + 6);
    timeline_->horizontalHeader()->setStretchLastSection(true);
    timeline_->setWordWrap(false);
    // Widths by the texts the columns hold, not by reading every row.
    const char* typical[] = {"2026.12.14 15:20:11", "Paraméterkészlet (letöltés után)", "11-18-3",
                             "Automatikus újraindítás", "1500 1/min", "1500 1/min",
                             "visszaolvasva: nem íródott be", "tarvolinex-cli 1.0.0"};
    // Each column is as wide as the wider of its typical text and its header, plus 16. Only the
    // first columns, as many as there are typical texts, are sized this way.
    for (int c = 0; c < static_cast<int>(std::size(typical)); ++c)
        timeline_->setColumnWidth(
            c, std::max(metrics.horizontalAdvance(QString::fromUtf8(typical[c])),
                        metrics.horizontalAdvance(QString::fromUtf8(historyview::Columns[static_cast<std::size_t>(c)]))) +
                   16);
    layout->addWidget(timeline_, 1);
    // Moving the current row can move onto or off a snapshot, which changes which buttons apply.
    connect(timeline_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { UpdateButtons(); });

    auto* buttonRow = new QHBoxLayout;
    // The buttons are created in kButtons order, so buttons_[kCompare] and the rest land on the
    // right widgets.
    for (const TButtonSpec& spec : kButtons) {
        auto* button = new QPushButton(QString::fromUtf8(spec.caption), client);
        button->setObjectName(spec.name);
        button->setToolTip(QString::fromUtf8(spec.hint));
        buttonRow->addWidget(button);
        buttons_.push_back(button);
    }
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);
    connect(buttons_[kCompare], &QPushButton::clicked, this, &TForm_History::Bt_CompareClick);
    connect(buttons_[kSaveFile], &QPushButton::clicked, this, &TForm_History::Bt_SaveFileClick);
    connect(buttons_[kLoad], &QPushButton::clicked, this, &TForm_History::Bt_LoadClick);
    connect(buttons_[kExport], &QPushButton::clicked, this, &TForm_History::Bt_ExportClick);
    connect(buttons_[kRefresh], &QPushButton::clicked, this, &TForm_History::Refresh);

    status_ = new QLabel(client);
    status_->setObjectName("Label_Status");
    status_->setWordWrap(true);
    layout->addWidget(status_);

    setWidget(client);
    // Without an area the window is not added to any MDI area.
    if (area) area->addSubWindow(this);
    // The start width fits every timeline column plus a margin, but is never under 860.
    int columns = 0;
    for (int c = 0; c < model_->columnCount(QModelIndex()); ++c) columns += timeline_->columnWidth(c);
    resize(std::max(860, columns + 60), 560);
    // The first Refresh fills the lists, so the window opens with content.
    Refresh();
}

TForm_History::~TForm_History() {
    // The model reads the browse: it lets go first.
    model_->Reset(nullptr);
}

// Searches buttons_ by object name first; the filter and all buttons are not in it and are found
// among the children.
QPushButton* TForm_History::Button(const char* name) const {
    for (QPushButton* b : buttons_)
        if (b->objectName() == QLatin1String(name)) return b;
    return findChild<QPushButton*>(QLatin1String(name));
}

void TForm_History::SetStatus(const std::string& text) {
    status_->setText(Text(text));
}

// The model lets go of the browse before the browse is destroyed, and store_ is cleared so the
// next Refresh builds a new browse.
void TForm_History::Reset() {
    model_->Reset(nullptr);
    converters_->clear();
    browse_.reset();
    store_ = nullptr;
}

// Without an open store the window is emptied and says so. A new browse is built only when there
// is none or the host's store is a different one; otherwise the existing browse is reloaded.
void TForm_History::Refresh() {
    THistoryStore* store = host_.Store();
    if (!store || !store->IsOpen()) {
        Reset();
        SetStatus(historyui::NoHistory);
        UpdateButtons();
        return;
    }
    if (!browse_ || store != store_) {
        model_->Reset(nullptr);
        browse_ = std::make_unique<THistoryBrowse>(*store, host_.Folders());
        store_ = store;
    }
    // What was shown stays shown: the converter, the filter and the row.
    const THistoryConverter* chosen = browse_->Chosen();
    const std::optional<std::int64_t> unit = chosen ? std::optional<std::int64_t>(chosen->Id) : std::nullopt;
    // The selected row is remembered by its event kind and id, not by its index, because a reload
    // can add newer events above it and shift every row.
    std::optional<std::pair<THistoryEventKind, std::int64_t>> selected;
    const int row = timeline_->currentIndex().row();
    if (row >= 0 && static_cast<std::size_t>(row) < browse_->Events().size())
        selected = std::make_pair(browse_->Events()[static_cast<std::size_t>(row)].Kind,
                                  browse_->Events()[static_cast<std::size_t>(row)].Id);
    model_->Reset(nullptr);
    browse_->Reload();
    FillConverters();
    // With no converters unitRow stays -1. Otherwise it is the remembered converter's row, or row
    // 0 when that converter is gone: if converter 7 is third after the reload, unitRow is 2.
    int unitRow = browse_->Converters().empty() ? -1 : 0;
    for (std::size_t i = 0; unit && i < browse_->Converters().size(); ++i)
        if (browse_->Converters()[i].Id == *unit) unitRow = static_cast<int>(i);
    if (unitRow < 0) {
        SetStatus(historyui::NoConverter);
        UpdateButtons();
        return;
    }
    {
        // Blocked, so that setting the current item does not call ChooseConverter a second time
        // through the signal.
        const QSignalBlocker block(converters_);
        converters_->setCurrentItem(converters_->topLevelItem(unitRow));
    }
    ChooseConverter(unitRow);
    // If the remembered event is no longer there, the first row selected by ApplyFilter stays
    // selected.
    for (std::size_t i = 0; selected && i < browse_->Events().size(); ++i)
        if (browse_->Events()[i].Kind == selected->first && browse_->Events()[i].Id == selected->second) {
            SelectRow(static_cast<int>(i));
            break;
        }
}

void TForm_History::FillConverters() {
    // Blocked, so that clearing and refilling the list does not choose converters along the way.
    const QSignalBlocker block(converters_);
    converters_->clear();
    for (std::size_t r = 0; r < browse_->Converters().size(); ++r) {
        auto* item = new QTreeWidgetItem(converters_);
        for (std::size_t c = 0; c < historyview::ConverterColumns.size(); ++c)
            item->setText(static_cast<int>(c), Text(browse_->ConverterCell(r, c)));
    }
}

// Out-of-range rows are ignored. The typed filter is applied again for the new converter, so
// switching converters keeps the filter.
void TForm_History::ChooseConverter(int row) {
    if (!browse_ || row < 0 || static_cast<std::size_t>(row) >= browse_->Converters().size()) return;
    model_->Reset(nullptr);
    browse_->Choose(browse_->Converters()[static_cast<std::size_t>(row)].Id);
    if (converters_->currentItem() != converters_->topLevelItem(row)) {
        const QSignalBlocker block(converters_);
        converters_->setCurrentItem(converters_->topLevelItem(row));
    }
    ApplyFilter(typed_);
}

// Four cases. Empty text clears any filter. With tables, the query is matched to a line, and the
// status shows its menu number and menu text. Without tables, only a query that parses as a menu
// number filters, after the no-tables note. Anything else clears the filter and reports the query
// as not found. Finally the model is attached again and the first row, the newest, is selected.
void TForm_History::ApplyFilter(const QString& typed) {
    typed_ = typed.trimmed();
    // The box is rewritten only when it differs, so a filter reapplied from typed_ always shows in
    // the box.
    if (filter_->text().trimmed() != typed_) filter_->setText(typed_);
    if (!browse_ || !browse_->Chosen()) return;
    model_->Reset(nullptr);
    std::string status = browse_->Tables() ? std::string() : historyview::NoTables;
    const std::string wanted = typed_.toStdString();
    if (wanted.empty()) {
        // A converter just chosen has its whole timeline already: it is read once.
        if (browse_->Filter()) browse_->ClearFilter();
    } else if (const TFrequencyConverter* tables = browse_->Tables()) {
        const std::optional<std::size_t> line = FindLineByQuery(*tables, wanted);
        // FilterByLine can refuse a line, which is then reported as not found just like a query
        // with no line.
        if (line && browse_->FilterByLine(*line))
            status = historyui::Showing(browse_->Filter()->MenuNumber, Trim(tables->MenuText(*line, true)));
        else {
            browse_->ClearFilter();
            status = historyui::NotFound(wanted);
        }
    } else if (ParseQuery(wanted).Number) {
        browse_->FilterByNumber(wanted);
        status += (status.empty() ? "" : " ") + historyui::Showing(browse_->Filter()->MenuNumber, "");
    } else {
        browse_->ClearFilter();
        status += (status.empty() ? "" : " ") + historyui::NotFound(wanted);
    }
    model_->Reset(browse_.get());
    SetStatus(status);
    if (!browse_->Events().empty()) SelectRow(0);
    UpdateButtons();
}

void TForm_History::SelectRow(int row) {
    if (row < 0 || row >= model_->rowCount(QModelIndex())) return;
    timeline_->setCurrentIndex(model_->index(row, 0));
    timeline_->selectRow(row);
    UpdateButtons();
}

// Gives the snapshot id of the current row; for any other row, or none, it warns only when say is
// true.
std::optional<std::int64_t> TForm_History::SelectedSet(bool say) {
    const int row = timeline_->currentIndex().row();
    if (browse_ && browse_->Chosen() && row >= 0 && static_cast<std::size_t>(row) < browse_->Events().size()) {
        const THistoryEvent& e = browse_->Events()[static_cast<std::size_t>(row)];
        if (e.Kind == THistoryEventKind::Snapshot) return e.Id;
    }
    if (say) messages_.Show(TIconKind::Warning, historyui::WarningCaption, historyui::ChooseSet, btn::Ok);
    return std::nullopt;
}

// The browse builds the kept set; its failure text is shown as an error, and false stops the
// caller.
bool TForm_History::KeptSet(std::int64_t id, TFrequencyConverter& set) {
    const std::string failure = browse_->SnapshotModel(id, set);
    if (failure.empty()) return true;
    messages_.Show(TIconKind::Error, historyui::ErrorCaption, failure, btn::Ok);
    return false;
}

// True only when the connected converter's tables are in and not being read, and its identity is
// the chosen converter's, so its live set is this history's own.
bool TForm_History::ChosenConnected() const {
    IMainCommands& commands = host_.Commands();
    return browse_ && commands.TablesIn() && !commands.TablesReading() &&
           browse_->IsChosen(host_.Converter().Identity);
}

// Compare and save need a snapshot row; load also needs the tables in and a free line; export
// needs only a chosen converter. Refresh is never disabled.
void TForm_History::UpdateButtons() {
    const bool set = browse_ && browse_->Chosen() && timeline_->currentIndex().isValid() &&
                     static_cast<std::size_t>(timeline_->currentIndex().row()) < browse_->Events().size() &&
                     browse_->Events()[static_cast<std::size_t>(timeline_->currentIndex().row())].Kind ==
                         THistoryEventKind::Snapshot;
    IMainCommands& commands = host_.Commands();
    buttons_[kCompare]->setEnabled(set);
    buttons_[kSaveFile]->setEnabled(set);
    buttons_[kLoad]->setEnabled(set && commands.TablesIn() && !commands.LineBusy());
    buttons_[kExport]->setEnabled(browse_ && browse_->Chosen());
}

void TForm_History::Bt_CompareClick() {
    const auto id = SelectedSet(true);
    if (!id) return;
    TFrequencyConverter set;
    if (!KeptSet(*id, set)) return;
    std::string name;
    std::vector<QString> choices;
    // 0 cannot be a kept set's id here, so it marks the connected converter's live set, which is
    // offered first and only when ChosenConnected holds.
    std::vector<std::int64_t> others; // the kept set of each choice; 0 for the converter's
    const bool connected = ChosenConnected();
    if (connected) {
        choices.push_back(QString::fromUtf8(historyui::ConverterSet));
        others.push_back(0);
    }
    // The other snapshots follow in timeline order; the selected one is skipped but its time gives
    // the name of the first set.
    for (const THistoryEvent& e : browse_->Events()) {
        if (e.Kind != THistoryEventKind::Snapshot) continue;
        const std::string setName = historyui::SetName(HistoryTimeText(e.Time));
        if (e.Id == *id) {
            name = setName;
            continue;
        }
        choices.push_back(Text(setName));
        others.push_back(e.Id);
    }
    // With no other snapshot and no connected converter there is nothing to compare with, and both
    // reasons are shown.
    if (choices.empty()) {
        messages_.Show(TIconKind::Warning, historyui::WarningCaption,
                       std::string(historyui::NothingToCompare) + "\n" + historyui::NotConnected, btn::Ok);
        return;
    }
    const int chosen = chooser_(choices);
    // -1 from a cancelled chooser, or any index out of range, ends here.
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= choices.size()) return;
    const std::int64_t other = others[static_cast<std::size_t>(chosen)];
    if (other == 0) {
        // The converter's set may have gone or be on its way anew while the choice was up.
        if (host_.Commands().TablesReading()) {
            ShowLineBusy(messages_);
            return;
        }
        if (!ChosenConnected()) {
            messages_.Show(TIconKind::Warning, historyui::WarningCaption, historyui::NotConnected, btn::Ok);
            return;
        }
        host_.ShowCompare(set, name, host_.Converter(), historyui::ConverterSet, true);
        return;
    }
    TFrequencyConverter otherSet;
    if (!KeptSet(other, otherSet)) return;
    host_.ShowCompare(set, name, otherSet, choices[static_cast<std::size_t>(chosen)].toStdString(), false);
}

// The proposed name uses the snapshot's time, or the current time if the store no longer has the
// snapshot.
void TForm_History::Bt_SaveFileClick() {
    const auto id = SelectedSet(true);
    if (!id) return;
    TFrequencyConverter set;
    if (!KeptSet(*id, set)) return;
    const auto snapshot = store_->Snapshot(*id);
    const auto path = fileAsker_(true, Text(browse_->ProposedName(snapshot ? snapshot->Taken : NowMs()) + ".par"));
    if (!path) return;
    // The writer says itself what went wrong.
    WriteParamFile(path->toStdString(), set, messages_);
}

void TForm_History::Bt_LoadClick() {
    const auto id = SelectedSet(true);
    if (!id) return;
    IMainCommands& commands = host_.Commands();
    // The checks run before the kept set is built, so a busy line or missing tables costs no table
    // load.
    if (commands.LineBusy() || commands.TablesReading()) {
        ShowLineBusy(messages_);
        return;
    }
    TFrequencyConverter& connected = host_.Converter();
    if (!commands.TablesIn()) {
        messages_.Show(TIconKind::Warning, historyui::WarningCaption, historyui::NoConverterSet, btn::Ok);
        return;
    }
    TFrequencyConverter set;
    if (!KeptSet(*id, set)) return;
    // Another unit's set is its owner's settings, not this one's: loaded only when the user says so.
    if (!browse_->IsChosen(connected.Identity)) {
        const TWords& unit = browse_->Chosen()->Identity;
        if (messages_.Show(TIconKind::Question, historyui::WarningCaption,
                           historyui::OtherUnit(HistoryTypeText(unit), HistorySerialText(unit)),
                           btn::Yes | btn::No) != btn::Yes)
            return;
    }
    // Only RestoreLines are loaded, which leaves out main menu 1; the host is then told the
    // working set changed, and the message counts the lines waiting to be downloaded.
    TParamFileLoad load(set, connected);
    load.LoadLines(RestoreLines(set), messages_);
    host_.WorkingSetLoaded();
    messages_.Show(TIconKind::Information, historyui::InfoCaption, historyui::Loaded(WaitingDownloadLines(connected)),
                   btn::Ok);
}

void TForm_History::Bt_ExportClick() {
    if (!browse_ || !browse_->Chosen()) return;
    const auto path = fileAsker_(false, Text(browse_->ProposedName(NowMs()) + ".csv"));
    if (!path) return;
    // A failure text may have two parts split at its first newline: the first goes into the error
    // dialog and the rest is queued as a further line. For "a\nb" the dialog shows "a" and "b" is
    // queued; with no newline the whole text goes into the dialog.
    if (const std::string failure = browse_->WriteCsv(path->toStdString()); !failure.empty()) {
        const std::size_t cut = failure.find('\n');
        if (cut != std::string::npos) messages_.QueueLine(failure.substr(cut + 1));
        messages_.Show(TIconKind::Error, historyui::ErrorCaption, failure.substr(0, cut), btn::Ok);
    }
}

void TForm_History::closeEvent(QCloseEvent* event) {
    // Closed is emitted before the base class handles the event; WA_DeleteOnClose then deletes the
    // window.
    emit Closed();
    QMdiSubWindow::closeEvent(event);
}

} // namespace tvx
