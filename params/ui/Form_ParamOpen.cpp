/*
 * Shows one parameter file in an MDI sub-window: a menu grid over the file's own model (file_),
 * with a column of buttons. Edits pass through edits_, whose Change runs a step and reports
 * whether the file changed; this drives undo, redo, the title's "*" and the close question. edits_
 * exists only after Create or CreatePrepared has called StartEditing, so the edit handlers check
 * it first. Loading and comparing go through load_, which pairs the file with the connected
 * converter, and the line's busy state comes from commands_. The modal dialogs and file choosers
 * are run through function members set in the constructor, which can be replaced.
 */
#include "params/ui/Form_ParamOpen.h"

#include "files/ParamFile.h"
#include "line/LineBusy.h"
#include "line/LinkEngine.h"
#include "params/ParamSelection.h"
#include "params/ui/Form_ParamCompare.h"
#include "params/ui/Form_ParamModify.h"
#include "params/ui/Form_ParamSelect.h"
#include "params/ui/Form_Parameters.h"
#include "params/ui/MenuGrid.h"
#include "params/ui/SearchField.h"
#include "params/ui/SetStatusBar.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QPushButton>

namespace tvx {

namespace {

// There is one entry per button: object name, caption, geometry in client coordinates, and the
// tooltip text.
struct TButtonSpec {
    const char* name;
    const char* caption;
    QRect geometry;
    const char* hint;
};

// These indexes are used for both kButtons and buttons_, so their order must match the table's.
enum { kLoad, kExport, kPrint, kCompare, kModify, kSetDefault, kSave, kSaveAs };
// All buttons sit in one column at x 390, 91 px wide. The load button is 60 px high for its
// three-line caption.
const TButtonSpec kButtons[8] = {
    {"Bt_Load", "Betöltés a\nParaméterek\nablakba", QRect(390, 5, 91, 60),
     "A kiválasztott paraméter értékének letöltése a frekvenciaváltóba"},
    {"Bt_Export", "  Exportálás  ", QRect(390, 80, 91, 25), "A paraméterkészlet exportálása "},
    {"Bt_Print", "  Nyomtatás ", QRect(390, 110, 91, 25), "A paraméterkészlet nyomtatása"},
    {"Bt_Compare", "Összehasonlítás", QRect(390, 140, 91, 25),
     "A paraméterkészlet összehasonlítása a frekvenciaváltóéval vagy egy másik megnyitott paraméter fájléval"},
    {"Bt_Modify", "Módosítás", QRect(390, 180, 91, 25), "A kiválasztott paraméter értékének módosítása a fájlban"},
    {"Bt_SetDefault", "Alapbeállít.", QRect(390, 210, 91, 25),
     "A kiválasztott paraméter, ág vagy a teljes készlet alapértékre állítása a fájlban"},
    {"Bt_Save", "Mentés", QRect(390, 250, 91, 25), "A paraméterkészlet mentése a fájlba"},
    {"Bt_SaveAs", "Mentés másként...", QRect(390, 280, 91, 25), "A paraméterkészlet mentése új néven"},
};

// Each text pairs by position with a colour in DrawLegend's fills: white, red, aqua, green,
// orange.
constexpr std::array<const char*, 5> kLegendTexts = {
    "A paraméter értéke nem egyezik meg az alapbeállítással",
    "A paraméter nem tölthető be.",
    "A paraméter csak típusegyezés esetén tölthető be",
    "A paraméter értéke módosult a fájl megnyitása óta",
    "Menühivatkozás alapértéken: letöltés előtt ellenőrizendő",
};

// The labels start just right of the 16 px wide legend image.
constexpr int kLegendLabelLeft = 20;

} // namespace

// grid_ and load_ are given *file_, so file_ has to be made before them. The file model lives as
// long as the window.
TForm_ParamOpen::TForm_ParamOpen(TFrequencyConverter& connected, IMessageDialog& messages, TForm_ParamSelect& select,
                                 TForm_Parameters& parameters, QMdiArea* area)
    : file_(std::make_unique<TFrequencyConverter>()), grid_(*file_, TGridView::File), load_(*file_, connected),
      messages_(messages), select_(select), parameters_(parameters) {
    setObjectName("Form_ParamOpen");
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Closing deletes the window. closeEvent can still refuse the close through MayClose.
    setAttribute(Qt::WA_DeleteOnClose);
    asker_ = [](TForm_ParamSelect& dialog) { return dialog.exec(); };
    chooser_ = [this](const std::vector<QString>& choices) {
        return AskCompareWith(this, QString::fromStdString(FileNameOf(path_)), choices);
    };
    shower_ = [](TForm_ParamCompare& dialog) { dialog.exec(); };
    compareFileAsker_ = [this] {
        return QFileDialog::getOpenFileName(this, QString::fromUtf8(comparetext::Caption), QString(),
                                            QString::fromUtf8("Paraméter fájl (*.par);;Minden fájl (*)"))
            .toStdString();
    };
    modifyRunner_ = [](TForm_ParamModify& dialog) { return dialog.exec(); };
    saveAsker_ = [this](const std::string& proposed) {
        return QFileDialog::getSaveFileName(this, QString::fromUtf8("Mentés másként"), QString::fromStdString(proposed),
                                            QString::fromUtf8("Paraméter fájl (*.par)"))
            .toStdString();
    };

    client_ = new QWidget(this);
    client_->setObjectName("Client");
    client_->setFixedWidth(kClientWidth);

    gridView_ = new TMenuGrid(grid_, client_);
    gridView_->setObjectName("MenuGrid");
    connect(gridView_, &TMenuGrid::RowActivated, this, &TForm_ParamOpen::MenuGridActivate);
    connect(gridView_, &TMenuGrid::ExpandBoxPressed, this, &TForm_ParamOpen::MenuGridActivate);
    search_ = new TSearchField(grid_, *gridView_, client_);

    // With tab focus only, a click does not take focus from the grid, and each handler puts focus
    // back on the grid afterwards.
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        auto* button = new QPushButton(QString::fromUtf8(kButtons[i].caption), client_);
        button->setObjectName(kButtons[i].name);
        button->setToolTip(QString::fromUtf8(kButtons[i].hint));
        button->setGeometry(kButtons[i].geometry);
        button->setFocusPolicy(Qt::TabFocus);
        buttons_[i] = button;
    }
    // Export and print stay off until SetCommands gives them somewhere to go.
    buttons_[kExport]->setEnabled(false);
    buttons_[kPrint]->setEnabled(false);
    connect(buttons_[kLoad], &QPushButton::clicked, this, &TForm_ParamOpen::Bt_LoadClick);
    connect(buttons_[kExport], &QPushButton::clicked, this, [this] {
        if (commands_) commands_->ShowExport(*file_);
        gridView_->setFocus(Qt::OtherFocusReason);
    });
    connect(buttons_[kPrint], &QPushButton::clicked, this, [this] {
        if (commands_) commands_->ShowPrint(*file_);
        gridView_->setFocus(Qt::OtherFocusReason);
    });
    connect(buttons_[kCompare], &QPushButton::clicked, this, &TForm_ParamOpen::Bt_CompareClick);
    connect(buttons_[kModify], &QPushButton::clicked, this, &TForm_ParamOpen::Bt_ModifyClick);
    connect(buttons_[kSetDefault], &QPushButton::clicked, this, &TForm_ParamOpen::Bt_SetDefaultClick);
    connect(buttons_[kSave], &QPushButton::clicked, this, [this] { Bt_SaveClick(); });
    connect(buttons_[kSaveAs], &QPushButton::clicked, this, [this] { Bt_SaveAsClick(); });
    // Long one-line captions: a smaller font keeps them whole in the column's width.
    for (QPushButton* button : {buttons_[kCompare], buttons_[kSaveAs]}) {
        QFont font = button->font();
        while (font.pointSizeF() > 6 &&
               QFontMetrics(font).horizontalAdvance(button->text()) > kButtons[kCompare].geometry.width() - 10)
            font.setPointSizeF(font.pointSizeF() - 0.5);
        button->setFont(font);
    }
    // The separator at y 172 falls between compare (140 to 165) and modify (180). The one at y 242
    // falls between set-default (210 to 235) and save (250).
    for (const int y : {172, 242}) {
        auto* line = new QFrame(client_);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(390, y, 91, 2);
    }
    // Moving the current row re-checks the modify and set-default guards for the new row.
    connect(gridView_, &TMenuGrid::CurrentRowChanged, this, [this] { EditsChanged(); });

    auto* buttonLine = new QFrame(client_);
    buttonLine->setObjectName("Bevel_Buttons");
    buttonLine->setFrameShape(QFrame::HLine);
    buttonLine->setFrameShadow(QFrame::Sunken);
    buttonLine->setGeometry(390, 72, 91, 2);

    auto* gridLine = new QFrame(client_);
    gridLine->setObjectName("Bevel_Grid");
    gridLine->setFrameShape(QFrame::HLine);
    gridLine->setFrameShadow(QFrame::Sunken);
    gridLine_ = gridLine;
    legendImage_ = new QLabel(client_);
    legendImage_->setObjectName("Image_Legend");
    legendLabels_ = MakeLegendLabels(kLegendTexts, client_);

    statusBar_ = new TSetStatusBar(client_);

    setWidget(client_);
    // Resizes of the client reach eventFilter, which lays out the grid and legend again.
    client_->installEventFilter(this);
    // With no area, the window is not added to any.
    if (area) area->addSubWindow(this);
    SizeClient(*this, *client_, QSize(kClientWidth, kClientHeight), kMinHeight);
    // Drawn widths first; FitWidths widens them where a text needs it.
    gridView_->resize(kGridWidth, gridView_->height());
    search_->resize(kGridWidth, TSearchField::kHeight);
    gridLine_->resize(kGridWidth, 2);
    LayoutClient(kClientHeight);
    // WidthNeeded is connected after the first layout, then the widths are fitted once directly.
    connect(gridView_, &TMenuGrid::WidthNeeded, this, &TForm_ParamOpen::FitWidths);
    FitWidths();
    // This sets the load button's first state. It stays enabled until commands_ reports a busy
    // line.
    LineBusyChanged();
}

TForm_ParamOpen::~TForm_ParamOpen() = default;

// The title is set before reading. If the read fails, false is returned with edits_ still null, so
// modify, set-default and save stay disabled.
bool TForm_ParamOpen::Create(const std::string& path) {
    path_ = path;
    UpdateTitle();
    if (!ReadParamFile(path, *file_, messages_, &opened_)) return false;
    StartEditing(true);
    return true;
}

void TForm_ParamOpen::CreatePrepared(TFrequencyConverter&& model, const std::string& name) {
    path_ = name;
    // An untitled set goes through Save As on its first save, proposing its name plus ".par".
    untitled_ = true;
    *file_ = std::move(model);
    StartEditing(false); // never on disk yet
}

// The undo history and the modify dialog are made anew for the model now in file_. The grid's mark
// query reads edits_ when it is called, so it sees the current history.
void TForm_ParamOpen::StartEditing(bool onDisk) {
    edits_ = std::make_unique<TParamSetEdits>(*file_, onDisk);
    grid_.SetFileMarkQuery([this](std::size_t m) { return edits_ ? edits_->Mark(m) : TFileLineMark::None; });
    modify_ = std::make_unique<TForm_ParamModify>(*file_, messages_, this);
    modify_->SetDownloadOffered(false); // nothing reaches a converter from a file's edit
    DrawLegend();
    grid_.BuildRows(0);
    gridView_->RowsChanged();
    FillStatusBar();
    EditsChanged();
}

// The "*" shows only while the history has unsaved steps. Before StartEditing the set counts as
// saved.
void TForm_ParamOpen::UpdateTitle() {
    const bool unsaved = edits_ && edits_->Unsaved();
    setWindowTitle(QString::fromStdString("Paraméterek - " + FileNameOf(path_) + (unsaved ? "*" : "")));
}

// With no current row the guards are default-constructed. Save and Save As depend only on whether
// editing has started.
void TForm_ParamOpen::EditsChanged() {
    UpdateTitle();
    const int row = gridView_->CurrentRow();
    const TButtonGuards guards = row >= 0 ? grid_.Guards(static_cast<std::size_t>(row)) : TButtonGuards{};
    buttons_[kModify]->setEnabled(edits_ && guards.Modify);
    buttons_[kSetDefault]->setEnabled(edits_ && guards.SetDefault);
    buttons_[kSave]->setEnabled(edits_ != nullptr);
    buttons_[kSaveAs]->setEnabled(edits_ != nullptr);
}

// The dialog runs inside Change, which decides from the model whether anything changed; the
// dialog's exit code is not used. A TRangeError from BeginEdit means no dialog at all. After a
// change, only the cells of lines that LineValueChanged reports are redrawn.
void TForm_ParamOpen::Bt_ModifyClick() {
    const int row = gridView_->CurrentRow();
    const auto r = static_cast<std::size_t>(row);
    if (edits_ && row >= 0 && grid_.Guards(r).Modify) {
        const std::size_t m = grid_.Row(r).MenuIndex;
        bool started = true;
        try {
            modify_->SetEdit(file_->BeginEdit(m, TValueSlot::Value));
        } catch (const TRangeError&) {
            started = false;
        }
        // The dialog commits into the file's model; the step is what it changed.
        if (started && edits_->Change([&] { modifyRunner_(*modify_); })) {
            for (const std::size_t changed : grid_.LineValueChanged(m)) grid_.UpdateValueCells(changed);
            gridView_->viewport()->update();
            EditsChanged();
        }
    }
    gridView_->setFocus(Qt::OtherFocusReason);
}

void TForm_ParamOpen::Bt_SetDefaultClick() {
    const int row = gridView_->CurrentRow();
    if (!edits_ || row < 0) return;
    const auto r = static_cast<std::size_t>(row);
    if (!grid_.Guards(r).SetDefault) return;
    // A row that can be modified is a single parameter. That tells the selection dialog whether to
    // offer only that parameter.
    const bool single = grid_.Guards(r).Modify;
    select_.Configure("Alapérték beállítása", "", single);
    select_.Layout(false, false);
    // The code returned by the dialog goes to the grid unchanged, and grid_.SetDefault decides
    // what each code covers. The rows are rebuilt in full, since a branch or the whole set may
    // have changed.
    const int code = asker_(select_);
    if (edits_->Change([&] { grid_.SetDefault(r, code, single); })) {
        grid_.BuildRows(0);
        gridView_->RowsChanged();
        EditsChanged();
    }
    gridView_->setFocus(Qt::OtherFocusReason);
}

// Only Ctrl alone counts, so Ctrl+Shift+Z falls through to the base handler. A handled key is
// accepted so it stops here.
void TForm_ParamOpen::keyPressEvent(QKeyEvent* event) {
    // Keys the grid leaves come here; the search field keeps its own Ctrl+Z.
    const bool ctrl = event->modifiers() == Qt::ControlModifier;
    if (ctrl && event->key() == Qt::Key_Z) {
        Undo();
    } else if (ctrl && event->key() == Qt::Key_Y) {
        Redo();
    } else {
        QMdiSubWindow::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Rows are rebuilt in full after undo and redo, since a step may have touched any line.
void TForm_ParamOpen::Undo() {
    if (!edits_ || !edits_->Undo()) return;
    grid_.BuildRows(0);
    gridView_->RowsChanged();
    EditsChanged();
}

void TForm_ParamOpen::Redo() {
    if (!edits_ || !edits_->Redo()) return;
    grid_.BuildRows(0);
    gridView_->RowsChanged();
    EditsChanged();
}

// The set is written with the opened file's data and the history's opened state. Only a successful
// write marks the history saved, but the title and buttons refresh either way.
bool TForm_ParamOpen::SaveTo(const std::string& path) {
    if (!edits_) return false;
    const bool written = WriteParamSet(path, *file_, opened_, edits_->AtOpenedState(), messages_);
    if (written) edits_->Saved();
    EditsChanged();
    return written;
}

bool TForm_ParamOpen::Bt_SaveClick() {
    if (untitled_) return Bt_SaveAsClick();
    const bool saved = SaveTo(path_);
    gridView_->setFocus(Qt::OtherFocusReason);
    return saved;
}

// An empty path means the chooser was cancelled. Another window holding the chosen path refuses
// the save, unless it is this window's own path. path_ changes only after a successful write, and
// PathChanged is emitted only when the name really changed.
bool TForm_ParamOpen::Bt_SaveAsClick() {
    if (!edits_) return false;
    const std::string path = saveAsker_(untitled_ ? path_ + ".par" : path_);
    gridView_->setFocus(Qt::OtherFocusReason);
    if (path.empty()) return false;
    if (path != path_ && pathTaken_ && pathTaken_(path)) {
        messages_.QueueLine(filetext::OpenElsewhere);
        messages_.Show(TIconKind::Warning, parmsg::Caption, FileNameOf(path), btn::Ok);
        return false;
    }
    if (!WriteParamSet(path, *file_, opened_, edits_->AtOpenedState(), messages_)) return false;
    const std::string before = path_;
    path_ = path;
    untitled_ = false;
    edits_->Saved();
    EditsChanged();
    if (before != path_) emit PathChanged(QString::fromStdString(before), QString::fromStdString(path_));
    return true;
}

// After "No" the dropped edits are remembered, so later calls close without asking again. "Yes"
// closes only if the save succeeds.
bool TForm_ParamOpen::MayClose() {
    if (!edits_ || !edits_->Unsaved() || editsDropped_) return true;
    messages_.QueueLine(filetext::UnsavedEdits);
    messages_.QueueLine(filetext::SaveThem);
    const int answer = messages_.Show(TIconKind::Question, "Paraméter fájl", FileNameOf(path_),
                                      btn::Yes | btn::No | btn::Cancel);
    if (answer == btn::Yes) return Bt_SaveClick();
    if (answer == btn::No) {
        editsDropped_ = true;
        return true;
    }
    return false; // "Mégse", or the message closed
}

void TForm_ParamOpen::LineBusyChanged() {
    buttons_[kLoad]->setEnabled(MayLoad());
}

// Loading waits both while the line is busy and while the tables are being read anew.
bool TForm_ParamOpen::MayLoad() const {
    return !(commands_ && commands_->LineBusy()) && !ConverterSetReplaced();
}

bool TForm_ParamOpen::ConverterSetReplaced() const {
    return commands_ && commands_->TablesReading();
}

// Export and print need the commands, so they follow whether commands_ is set.
void TForm_ParamOpen::SetCommands(IMainCommands* commands) {
    commands_ = commands;
    buttons_[kExport]->setEnabled(commands_ != nullptr);
    buttons_[kPrint]->setEnabled(commands_ != nullptr);
    LineBusyChanged();
}

// The fills follow kLegendTexts' order, on the window's background colour.
void TForm_ParamOpen::DrawLegend() {
    const std::array<std::uint32_t, 5> fills{colours::White, colours::Red, colours::Aqua, colours::Green,
                                             colours::Orange};
    legendImage_->setPixmap(LegendSquares(fills, palette().color(QPalette::Window)));
}

void TForm_ParamOpen::FitWidths() { FitGridWindow(*this, *client_, *gridView_, kGridWidth); }

// Example: with clientHeight 400, the legend label tops are 300, 315, 330, 345 and 360, and the
// grid ends at 400 minus kGridBottomBand.
void TForm_ParamOpen::LayoutClient(int clientHeight) {
    // The widths are the texts' (FitWidths); only the heights follow the window.
    const int gridWidth = gridView_->width();
    const int clientWidth = client_->width();
    search_->setGeometry(0, TSearchField::kTop, gridWidth, TSearchField::kHeight);
    gridView_->setGeometry(0, TSearchField::kGridTop, gridWidth, clientHeight - kGridBottomBand - TSearchField::kGridTop);
    gridLine_->setGeometry(0, clientHeight - kGridBottomBand, gridWidth, 2);
    legendImage_->setGeometry(0, clientHeight - kGridBottomBand + 4, 16, 76);
    const int tops[5] = {clientHeight - 100, clientHeight - 85, clientHeight - 70, clientHeight - 55,
                         clientHeight - 40};
    PlaceLegendLabels(legendLabels_, tops, kLegendLabelLeft, clientWidth);
    statusBar_->setGeometry(0, clientHeight - TSetStatusBar::kHeight, clientWidth, TSetStatusBar::kHeight);
}

// The event always goes on to the base filter after the layout.
bool TForm_ParamOpen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) LayoutClient(client_->height());
    return QMdiSubWindow::eventFilter(watched, event);
}

// The busy state is checked again whenever the window is activated, minimised or restored.
void TForm_ParamOpen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::ActivationChange)
        LineBusyChanged();
    QMdiSubWindow::changeEvent(event);
}

void TForm_ParamOpen::FillStatusBar() {
    statusBar_->Fill(*file_);
    // During construction there is no widget yet, so fitting waits for the constructor's own
    // FitWidths.
    if (widget()) FitWidths(); // a longer type name widens the window (the constructor fits at its end)
}

std::string TForm_ParamOpen::PanelText(int panel) const { return statusBar_->PanelText(panel); }

// Returns null when no button has that name.
QPushButton* TForm_ParamOpen::Button(const char* name) const {
    for (QPushButton* button : buttons_)
        if (button->objectName() == QLatin1String(name)) return button;
    return nullptr;
}

// The expander is toggled first. Only a row that does not toggle opens the modify dialog, and only
// if its guards allow it.
void TForm_ParamOpen::MenuGridActivate(int row) {
    if (grid_.ToggleExpanded(static_cast<std::size_t>(row))) {
        gridView_->RowsChanged();
        return;
    }
    if (row >= 0 && grid_.Guards(static_cast<std::size_t>(row)).Modify) Bt_ModifyClick();
}

void TForm_ParamOpen::Bt_LoadClick() {
    // The working set is rebuilt by a readout and written by a transfer meanwhile.
    if (!MayLoad()) {
        ShowLineBusy(messages_);
        gridView_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // With no current row, -1 becomes a huge unsigned value, which fails the RowCount check below.
    const auto row = static_cast<std::size_t>(gridView_->CurrentRow());
    if (row < grid_.RowCount() && grid_.Row(row).IsMenuRow) {
        const std::size_t m = grid_.Row(row).MenuIndex;
        if (load_.LoadAllowed(m)) {
            select_.Configure(filetext::LoadCaption, filetext::LoadVerb, load_.SingleParameter(m));
            bool all = parameters_.SelectAllLoad();
            select_.Layout(true, all);
            const int code = asker_(select_);
            // The select-all choice is stored for the parameters window only when StoreSelectAll
            // says the code allows it.
            if (StoreSelectAll(code, all)) parameters_.SetSelectAllLoad(all);
            lastLoad_ = load_.Load(m, code, messages_);
            // The loaded values wait in the working set for a download.
            parameters_.BuildRows(0);
        }
    }
    gridView_->setFocus(Qt::OtherFocusReason);
}

// The choices come in a fixed order: the converter first when it is ready, then the other open
// files, then the disk last. For example, with a ready converter and two other files there are 4
// choices: 0 is the converter, 1 and 2 are others[0] and others[1], and 3 is the disk. With only
// the disk to offer, no question is asked.
void TForm_ParamOpen::Bt_CompareClick() {
    // The converter's working set, when there is one, the other open files, and
    // always a file from disk (the file's own, to see its unsaved edits).
    std::vector<QString> choices;
    std::vector<TForm_ParamOpen*> others;
    const bool converter = load_.ConnectedReady();
    if (converter) {
        std::string type;
        try {
            type = " (" + load_.Connected().TypeText() + ")";
        } catch (const TRangeError&) {
            // Ready means the identity names a type; should it not, the choice goes without.
        }
        choices.push_back(QString::fromStdString("a frekvenciaváltó paraméterkészlete" + type));
    }
    if (QMdiArea* area = mdiArea()) {
        for (QMdiSubWindow* window : area->subWindowList()) {
            auto* other = qobject_cast<TForm_ParamOpen*>(window);
            if (!other || other == this) continue;
            others.push_back(other);
            choices.push_back(QString::fromStdString(FileNameOf(other->path_)));
        }
    }
    choices.push_back(QString::fromUtf8(comparetext::FromDisk));
    const int chosen = choices.size() == 1 ? 0 : chooser_(choices);
    // A cancelled chooser returns an index outside the list, which ends the comparison.
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= choices.size()) {
        gridView_->setFocus(Qt::OtherFocusReason);
        return;
    }
    const auto index = static_cast<std::size_t>(chosen);

    const QString fileName = QString::fromStdString(FileNameOf(path_));
    const bool withConverter = converter && index == 0;
    const bool fromDisk = index + 1 == choices.size();
    // The converter's set is offered, but not compared while a readout replaces it.
    if (withConverter && ConverterSetReplaced()) {
        ShowLineBusy(messages_);
        gridView_->setFocus(Qt::OtherFocusReason);
        return;
    }
    TFrequencyConverter disk;
    QString otherName;
    if (fromDisk) {
        const std::string path = compareFileAsker_();
        // A file that cannot be read has said why.
        if (path.empty() || !ReadParamFile(path, disk, messages_)) {
            gridView_->setFocus(Qt::OtherFocusReason);
            return;
        }
        // The file's own copy on disk stands against its unsaved edits.
        otherName = QString::fromStdString(FileNameOf(path) + (path == path_ ? " (lemezen)" : ""));
    } else {
        otherName = withConverter ? QString::fromUtf8("Frekvenciaváltó") : choices[index];
    }
    // disk is local, so the dialog, whose compare callback holds this reference, must finish
    // inside this function, as the modal shower_ does.
    TFrequencyConverter& other = withConverter ? load_.Connected()
                                 : fromDisk    ? disk
                                               : others[index - (converter ? 1 : 0)]->FileModel();
    TForm_ParamCompare::TLoader loader;
    // Values go only into the converter's working set, and not while a transfer runs.
    if (withConverter && MayLoad()) {
        loader = [this](const std::vector<std::size_t>& lines) -> std::optional<TFileLoadSummary> {
            // The list is modal, but the line's events run under it.
            if (!MayLoad()) {
                ShowLineBusy(messages_);
                return std::nullopt;
            }
            lastLoad_ = load_.LoadLines(lines, messages_);
            parameters_.BuildRows(0);
            return lastLoad_;
        };
    }
    TForm_ParamCompare dialog(
        fileName, fileName, otherName,
        [this, &other, withConverter] {
            // Against the converter the rows pair as the load of the ticked ones will.
            return CompareSets(*file_, other,
                               withConverter ? TComparePairing::FileLoad : TComparePairing::MenuNumber);
        },
        loader, this);
    shower_(dialog);
    gridView_->setFocus(Qt::OtherFocusReason);
}

void TForm_ParamOpen::closeEvent(QCloseEvent* event) {
    if (!MayClose()) {
        event->ignore();
        return;
    }
    // Closed is emitted once the close is sure, before the base handler closes the window and
    // WA_DeleteOnClose deletes it.
    emit Closed(QString::fromStdString(path_));
    QMdiSubWindow::closeEvent(event);
}

} // namespace tvx
