/*
 * The converter's parameter child window: a grid over the model's TParamGrid core_, a search
 * field, eight command buttons, macro radios and a colour legend. core_ decides rows, expansion,
 * button guards, defaults and macros; after each change the grid is told with RowsChanged and
 * UpdateGuards sets the four row-guarded buttons. Operations that cover a selection configure the
 * shared select dialog and run it through asker_; a modification runs the shared modify dialog on
 * an edit begun in the model. Transfers, opening, saving, export, print, logs and trends go to the
 * main window through commands_ or signals. ApplySettings and CurrentSettings keep position,
 * client height and visibility; closing only hides.
 */
#include "params/ui/Form_Parameters.h"

#include "params/ui/Form_ParamModify.h"
#include "params/ui/Form_ParamSelect.h"
#include "params/ui/MenuGrid.h"
#include "params/ui/SetStatusBar.h"
#include "params/ui/SearchField.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace tvx {

namespace {

// One command button: its object name, caption, top in the client and tooltip.
struct TButtonSpec {
    const char* name;
    const char* caption;
    int top;
    const char* hint;
};

// Top to bottom; the first four are guarded by the current row.
constexpr TButtonSpec kButtons[8] = {
    {"Bt_Modify", "  Módosítás ", 5, "A kiválasztott paraméter módosítása"},
    {"Bt_SetDefault", "  Alapbeállít. ", 35,
     "A kiválasztott paraméter értékének visszaállítása az alapbeállításra "},
    {"Bt_Readout", "   Kiolvasás  ", 65, "A kiválasztott paraméter értékének kiolvasása a frekvenciaváltóból"},
    {"Bt_Download", "    Letöltés    ", 95, "A kiválasztott paraméter értékének letöltése a frekvenciaváltóba"},
    {"Bt_Open", "  Megnyitás ", 135, "Mentett paraméterkészlet megnyitása "},
    {"Bt_Save", "    Mentés    ", 165, "A paraméterkészlet értékeinek elmentése "},
    {"Bt_Export", "  Exportálás  ", 195, "A paraméterkészlet exportálása "},
    {"Bt_Print", "  Nyomtatás ", 225, "A paraméterkészlet nyomtatása"},
};
// Indexes kButtons and buttons_ in the same order; both must be changed together.
enum { kModify, kSetDefault, kReadout, kDownload, kOpen, kSave, kExport, kPrint };

// A macro radio: its caption and the macro number passed to core_.ApplyMacro and kept in the
// radio's "tag" property. The numbers are not consecutive, so MacroRadio finds radios by number,
// not by position.
struct TMacroSpec {
    const char* caption;
    int macro;
};
constexpr TMacroSpec kMacros[7] = {{"minden", 0},   {"vez.alap.", 1}, {"szab.an.", 2}, {"szab.IFA", 3},
                                   {"mest/sz.", 4}, {"felh.1.", 7},   {"felh.2.", 8}};

// Paired in order with DrawLegend's squares: white, green, magenta.
constexpr const char* kLegendTexts[3] = {
    "A paraméter értéke nem egyezik meg az alapbeállítással",
    "A paraméter meg lett változtatva, de nem lett letöltve a frekvenciaváltóba",
    "A paraméter meg lett változtatva a frekvenciaváltóban, de nem lett kiolvasva",
};

// The drawn grid width, which FitWidths widens where the texts or columns need more.
constexpr int kGridWidth = 381;
constexpr int kLegendImageLeft = 6;
constexpr int kLegendLabelLeft = 30;

} // namespace

TForm_Parameters::TForm_Parameters(TFrequencyConverter& model, TForm_ParamSelect& select, TForm_ParamModify& modify,
                                   IMainCommands* commands, QMdiArea* area)
    : model_(model), core_(model), select_(select), modify_(modify), commands_(commands) {
    setObjectName("Form_Parameters");
    setWindowTitle(QString::fromUtf8("Paraméterek"));
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // By default the select dialog is shown modally and its exec() result is the selection code.
    asker_ = [](TForm_ParamSelect& dialog) { return dialog.exec(); };
    // commands_ is read at each query, so a later SetCommands takes effect; without commands the
    // line never counts as busy.
    core_.SetLineBusyQuery([this] { return commands_ && commands_->LineBusy(); });
    modify_.SetCommands(commands_);

    client_ = new QWidget(this);
    client_->setObjectName("Client");
    client_->setFixedWidth(kClientWidth);
    client_->setMinimumHeight(kMinClientHeight);

    grid_ = new TMenuGrid(core_, client_);
    grid_->setEnabled(false); // until the first table readout
    connect(grid_, &TMenuGrid::CurrentRowChanged, this, &TForm_Parameters::MenuGridSelectCell);
    connect(grid_, &TMenuGrid::RowActivated, this, &TForm_Parameters::MenuGridActivate);
    // The grid is redrawn only when ToggleExpanded reports that the row changed.
    connect(grid_, &TMenuGrid::ExpandBoxPressed, this, [this](int row) {
        if (core_.ToggleExpanded(static_cast<std::size_t>(row))) {
            grid_->RowsChanged();
            UpdateGuards();
        }
    });
    // A line's value drawn over time: the trend window is the main window's, so the request goes there.
    // A scroll area reports its viewport's context menu itself, in viewport coordinates.
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const int row = grid_->RowAt(at.y());
        // RowAt may give -1 below the last row; only value rows (IsMenuRow) offer a trend,
        // headings and other rows get no menu.
        if (row < 0 || static_cast<std::size_t>(row) >= core_.Rows().size() || !core_.Rows()[row].IsMenuRow)
            return;
        grid_->SetCurrentRow(row);
        QMenu menu(grid_);
        QAction* trend = menu.addAction(QString::fromUtf8("Trend rajzolása"));
        trend->setObjectName("Menu_Trend");
        // TrendRowClick checks the row again before emitting.
        if (menu.exec(grid_->viewport()->mapToGlobal(at)) == trend) TrendRowClick(row);
    });
    search_ = new TSearchField(core_, *grid_, client_);
    // A row found by the search changes the current row, and the guarded buttons follow it.
    connect(search_, &TSearchField::Selected, this, [this] { UpdateGuards(); });

    // Every button starts disabled until EnableCommands. Tab focus only: a click leaves the focus
    // where it was, and each handler returns it to the grid.
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        auto* button = new QPushButton(QString::fromUtf8(kButtons[i].caption), client_);
        button->setObjectName(kButtons[i].name);
        button->setToolTip(QString::fromUtf8(kButtons[i].hint));
        button->setGeometry(390, kButtons[i].top, 91, 25);
        button->setEnabled(false);
        button->setFocusPolicy(Qt::TabFocus);
        buttons_[i] = button;
    }
    auto* buttonLine = new QFrame(client_);
    buttonLine->setObjectName("Bevel_Buttons");
    buttonLine->setFrameShape(QFrame::HLine);
    buttonLine->setFrameShadow(QFrame::Sunken);
    buttonLine->setGeometry(390, 127, 91, 2);

    connect(buttons_[kModify], &QPushButton::clicked, this, &TForm_Parameters::Bt_ModifyClick);
    connect(buttons_[kSetDefault], &QPushButton::clicked, this, &TForm_Parameters::Bt_SetDefaultClick);
    connect(buttons_[kReadout], &QPushButton::clicked, this, [this] { Bt_DownloadReadClick(false); });
    connect(buttons_[kDownload], &QPushButton::clicked, this, [this] { Bt_DownloadReadClick(true); });
    connect(buttons_[kOpen], &QPushButton::clicked, this, &TForm_Parameters::Bt_OpenClick);
    // Save, export and print belong to the main window; without commands a click only returns the
    // focus.
    connect(buttons_[kSave], &QPushButton::clicked, this, [this] {
        if (commands_) commands_->RunCommand(TMainCommand::SaveParamFile);
        grid_->setFocus();
    });
    connect(buttons_[kExport], &QPushButton::clicked, this, [this] {
        if (commands_) commands_->ShowExport(model_);
        grid_->setFocus();
    });
    connect(buttons_[kPrint], &QPushButton::clicked, this, [this] {
        if (commands_) commands_->ShowPrint(model_);
        grid_->setFocus();
    });

    macroGroup_ = new QGroupBox(QString::fromUtf8(" Makrók "), client_);
    macroGroup_->setObjectName("Group_Macros");
    macroGroup_->setGeometry(390, 255, 92, 128);
    // Radios are stacked 15 pixels apart from 17, so the seventh sits at 107, inside the group's
    // 128-pixel height.
    for (std::size_t i = 0; i < macroRadios_.size(); ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(kMacros[i].caption), macroGroup_);
        radio->setObjectName(QString("Radio_Macro%1").arg(kMacros[i].macro));
        radio->setProperty("tag", kMacros[i].macro);
        radio->setGeometry(8, 17 + static_cast<int>(i) * 15, 80, 15);
        radio->setEnabled(false);
        const int macro = kMacros[i].macro;
        connect(radio, &QRadioButton::clicked, this, [this, macro] { Radio_MacroClick(macro); });
        macroRadios_[i] = radio;
    }
    // "minden" (macro 0) is the one checked at start.
    macroRadios_[0]->setChecked(true);

    legendLine_ = new QFrame(client_);
    legendLine_->setObjectName("Bevel_Legend");
    legendLine_->setFrameShape(QFrame::HLine);
    legendLine_->setFrameShadow(QFrame::Sunken);
    legendImage_ = new QLabel(client_);
    legendImage_->setObjectName("Image_Changes");
    QFont small = font();
    small.setPixelSize(11);
    for (std::size_t i = 0; i < legendLabels_.size(); ++i) {
        legendLabels_[i] = new QLabel(QString::fromUtf8(kLegendTexts[i]), client_);
        legendLabels_[i]->setObjectName(QString("Label_Legend%1").arg(i + 1));
        legendLabels_[i]->setFont(small);
    }
    DrawLegend();

    setWidget(client_);
    // Client resizes are watched so eventFilter lays the children out again.
    client_->installEventFilter(this);
    // Drawn widths first; FitWidths widens them where a text needs it.
    grid_->resize(kGridWidth, grid_->height());
    search_->resize(kGridWidth, TSearchField::kHeight);
    // Laid out at the least height first; WidthNeeded is connected after the drawn widths are set,
    // so later column growth widens the window again.
    LayoutClient(kMinClientHeight);
    connect(grid_, &TMenuGrid::WidthNeeded, this, &TForm_Parameters::FitWidths);
    FitWidths();
    // Without an area the window is not placed in any MDI area here.
    if (area) area->addSubWindow(this);
}

void TForm_Parameters::FitWidths() { FitGridWindow(*this, *client_, *grid_, kGridWidth); }

TForm_Parameters::~TForm_Parameters() = default;

void TForm_Parameters::DrawLegend() {
    legendImage_->setPixmap(
        LegendSquares({colours::White, colours::Green, colours::Magenta}, palette().color(QPalette::Window)));
}

// Everything below the grid hangs from the bottom edge: for a client height of 400 the legend
// image sits at 348 and the label rows at 350, 365 and 380.
void TForm_Parameters::LayoutClient(int clientHeight) {
    // The widths are the texts' (FitWidths); only the heights follow the window.
    const int gridWidth = grid_->width();
    const int clientWidth = client_->width();
    search_->setGeometry(0, TSearchField::kTop, gridWidth, TSearchField::kHeight);
    grid_->setGeometry(0, TSearchField::kGridTop, gridWidth, clientHeight - kBottomBand - TSearchField::kGridTop);
    legendLine_->setGeometry(0, clientHeight - kBottomBand, clientWidth, 2);
    legendImage_->setGeometry(kLegendImageLeft, clientHeight - 52, 16, 46);
    const int tops[3] = {clientHeight - 50, clientHeight - 35, clientHeight - 20};
    PlaceLegendLabels(legendLabels_, tops, kLegendLabelLeft, clientWidth);
}

bool TForm_Parameters::eventFilter(QObject* watched, QEvent* event) {
    // Every client resize lays it out again; the event still goes on to the base class.
    if (watched == client_ && event->type() == QEvent::Resize) LayoutClient(client_->height());
    return QMdiSubWindow::eventFilter(watched, event);
}

// Found by object name; nullptr when no button has it.
QPushButton* TForm_Parameters::Button(const char* name) const {
    for (QPushButton* button : buttons_)
        if (button->objectName() == QLatin1String(name)) return button;
    return nullptr;
}

// Found by the macro number in "tag"; nullptr for a number that has no radio, such as 5.
QRadioButton* TForm_Parameters::MacroRadio(int macro) const {
    for (QRadioButton* radio : macroRadios_)
        if (radio->property("tag").toInt() == macro) return radio;
    return nullptr;
}

void TForm_Parameters::BuildRows(int startRow) {
    // A negative start row is taken as 0.
    core_.BuildRows(static_cast<std::size_t>(std::max(startRow, 0)));
    grid_->RowsChanged();
    UpdateGuards();
}

// All buttons and radios take the state first; UpdateGuards then narrows the four row-guarded
// buttons, and returns at once while commands are disabled, so all stay off.
void TForm_Parameters::EnableCommands(bool enabled) {
    commandsEnabled_ = enabled;
    for (QPushButton* button : buttons_) button->setEnabled(enabled);
    for (QRadioButton* radio : macroRadios_) radio->setEnabled(enabled);
    UpdateGuards();
}

void TForm_Parameters::UpdateGuards() {
    if (!commandsEnabled_) return;
    const TButtonGuards guards = core_.Guards(static_cast<std::size_t>(grid_->CurrentRow()));
    buttons_[kModify]->setEnabled(guards.Modify);
    buttons_[kSetDefault]->setEnabled(guards.SetDefault);
    buttons_[kReadout]->setEnabled(guards.Readout);
    buttons_[kDownload]->setEnabled(guards.Download);
}

// The modify dialog gets the same commands, and the busy state is re-evaluated against them.
void TForm_Parameters::SetCommands(IMainCommands* commands) {
    commands_ = commands;
    modify_.SetCommands(commands_);
    LineBusyChanged();
}

void TForm_Parameters::LineBusyChanged() {
    modify_.LineBusyChanged();
    UpdateGuards();
}

void TForm_Parameters::TablesRebuilt() { modify_.ModelRebuilt(); }

void TForm_Parameters::LineChanged(std::size_t menuIndex) {
    // Only the rows core_ reports as showing that menu index are repainted.
    for (const std::size_t r : core_.LineValueChanged(menuIndex)) grid_->RowChanged(static_cast<int>(r));
}

void TForm_Parameters::MenuGridSelectCell(int) { UpdateGuards(); }

// Does nothing when there are no commands or the command is disabled.
void TForm_Parameters::RunIfEnabled(TMainCommand command) {
    if (commands_ && commands_->CommandEnabled(command)) commands_->RunCommand(command);
}

// Rows past the end are ignored; a heading opens or closes; a non-value row under the event or
// error log menu opens that log; a value row is modified only when its Modify guard allows.
void TForm_Parameters::MenuGridActivate(int row) {
    const auto r = static_cast<std::size_t>(row);
    if (r >= core_.RowCount()) return;
    if (core_.IsHeadingRow(r)) {
        core_.ToggleExpanded(r);
        grid_->RowsChanged();
        UpdateGuards();
        return;
    }
    const TParamGridRow& gridRow = core_.Row(r);
    if (!gridRow.IsMenuRow) {
        const int menu = core_.MainMenu(r);
        if (menu == kEventLogMenu) RunIfEnabled(TMainCommand::ShowEventLog);
        else if (menu == kErrorLogMenu) RunIfEnabled(TMainCommand::ShowErrorLog);
        return;
    }
    if (core_.Guards(r).Modify) Bt_ModifyClick();
}

void TForm_Parameters::Bt_ModifyClick() {
    const int row = grid_->CurrentRow();
    const auto r = static_cast<std::size_t>(row);
    if (row >= 0 && core_.Guards(r).Modify) {
        bool started = true;
        // Without an edit the dialog is not shown, but the focus still returns to the grid.
        try {
            modify_.SetEdit(model_.BeginEdit(core_.Row(r).MenuIndex, TValueSlot::Value));
        } catch (const TRangeError&) {
            started = false; // guarded rows are readable; a table read meanwhile may not be
        }
        if (started) {
            if (commands_) commands_->SetSendHoldoff(kDialogHoldoffFrames);
            modify_.SetCommands(commands_);
            const int result = modify_.exec();
            // Only an applied or downloaded value repaints the row's value cells; any other result
            // leaves the grid as it was.
            if (result == TForm_ParamModify::kApplied || result == TForm_ParamModify::kDownloaded) {
                core_.UpdateValueCells(r);
                grid_->viewport()->update();
                UpdateGuards();
            }
        }
    }
    grid_->setFocus(Qt::OtherFocusReason);
}

// single is the current row's Modify guard. The code from the dialog, Cancel's included, goes to
// core_.SetDefault, which decides what it covers.
void TForm_Parameters::Bt_SetDefaultClick() {
    const std::size_t row = static_cast<std::size_t>(grid_->CurrentRow());
    const bool single = core_.Guards(row).Modify;
    select_.Configure("Alapérték beállítása", "", single);
    // No narrowing group for defaults.
    select_.Layout(false, false);
    if (commands_) commands_->SetSendHoldoff(kDialogHoldoffFrames);
    const int code = asker_(select_);
    core_.SetDefault(row, code, single);
    grid_->RowsChanged();
    UpdateGuards();
    grid_->setFocus(Qt::OtherFocusReason);
}

// On the event or error log menu the readout and download buttons open that log instead.
void TForm_Parameters::Bt_DownloadReadClick(bool download) {
    const std::size_t row = static_cast<std::size_t>(grid_->CurrentRow());
    const int menu = core_.MainMenu(row);
    if (menu == kEventLogMenu) {
        RunIfEnabled(TMainCommand::ShowEventLog);
        return;
    }
    if (menu == kErrorLogMenu) {
        RunIfEnabled(TMainCommand::ShowErrorLog);
        return;
    }
    if (row >= core_.RowCount() || !core_.Row(row).IsMenuRow) return;
    const TButtonGuards guards = core_.Guards(row);
    if (!(download ? guards.Download : guards.Readout)) return;
    // The "all" preset is remembered separately for download and readout in settings_, which
    // CurrentSettings returns.
    bool& selectAll = download ? settings_.SelectAllDownload : settings_.SelectAllReadout;
    const bool single = guards.Modify;
    select_.Configure(download ? "Paraméterek letöltése" : "Paraméterek kiolvasása", download ? "letöltése" : "kiolvasása",
                      single);
    select_.Layout(true, selectAll);
    if (commands_) commands_->SetSendHoldoff(kDialogHoldoffFrames);
    const int code = asker_(select_);
    const auto selection = SelectionCodeOf(code);
    // A transfer starts only when StoreSelectAll accepts the code, the code maps to a selection,
    // and there are commands to run it.
    if (StoreSelectAll(code, selectAll) && selection && commands_) {
        commands_->StartTransfer(*selection, download, core_.Row(row).MenuIndex);
        grid_->RowsChanged();
        UpdateGuards();
    }
    grid_->setFocus(Qt::OtherFocusReason);
}

void TForm_Parameters::Bt_OpenClick() {
    RunIfEnabled(TMainCommand::OpenParamFile);
    grid_->setFocus(Qt::OtherFocusReason);
}

// The rows are rebuilt for the macro and the cursor returns to the first row.
void TForm_Parameters::Radio_MacroClick(int macro) {
    core_.ApplyMacro(macro);
    grid_->RowsChanged();
    grid_->SetCurrentRow(0);
    UpdateGuards();
}

// sizing_ is made once, on the first call; it counts the window as user-sized from the start when
// the stored height differs from the default's after both are raised to the least height.
void TForm_Parameters::ApplySettings(const TParametersSettings& settings) {
    settings_ = settings;
    // A height other than the default's (as shown, through the least height) is the user's.
    if (!sizing_)
        sizing_ = new TUserSizing(*this, std::max<int>(settings.Height, kMinClientHeight) !=
                                             std::max<int>(TParametersSettings{}.Height, kMinClientHeight));
    // The settings hold the client height; the width is fixed.
    ensurePolished();
    if (layout()) layout()->activate();
    // The frame and title bar are the window's margins around its client. (The
    // window less its client would count, beside the fixed-width client, whatever
    // width the window happened to have.)
    const QMargins margins = contentsMargins();
    const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    // The settings hold the client height; one below kMinClientHeight is raised to it.
    const int clientHeight = std::max<int>(settings.Height, kMinClientHeight);
    const int clientWidth = client_->width();
    resize(clientWidth + frame.width(), clientHeight + frame.height());
    // A hidden child window does not lay itself out: size the client directly too.
    widget()->resize(clientWidth, clientHeight);
    // The least height includes the frame; the width is fixed by equal minimum and maximum.
    setMinimumHeight(kMinClientHeight + frame.height());
    setMinimumWidth(clientWidth + frame.width());
    setMaximumWidth(clientWidth + frame.width());
    if (layout()) layout()->activate();
    move(settings.Left, settings.Top);
    // A hidden window emits Hidden just as a closed one does.
    if (!settings.Visible) {
        hide();
        emit Hidden();
    } else {
        show();
    }
}

TParametersSettings TForm_Parameters::CurrentSettings() const {
    TParametersSettings s = settings_;
    // Positions and height are stored in 16 bits: x of 40000 is saved as 32767.
    auto clamp16 = [](int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); };
    s.Left = clamp16(x());
    s.Top = clamp16(y());
    // The height is saved only after the user has resized; otherwise the stored value is kept
    // unchanged.
    s.Height = UserSized() ? clamp16(widget()->height()) : settings_.Height;
    s.Visible = isVisible();
    return s;
}

bool TForm_Parameters::UserSized() const { return sizing_ && sizing_->Sized(); }

// Grows the default height by extraHeight, a negative value counting as 0: a stored 400 (at least
// the least height) with 60 extra gives a client of 460. A user-sized, maximized, minimized or
// hidden window is left alone.
void TForm_Parameters::FollowArea(int extraHeight) {
    if (UserSized() || isMaximized() || isMinimized() || isHidden()) return;
    const QMargins margins = contentsMargins();
    const int frameHeight = margins.top() + margins.bottom();
    const int clientHeight = std::max<int>(settings_.Height, kMinClientHeight) + std::max(0, extraHeight);
    if (clientHeight != widget()->height()) resize(width(), clientHeight + frameHeight);
}

void TForm_Parameters::TrendRowClick(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= core_.Rows().size() || !core_.Rows()[row].IsMenuRow)
        return;
    emit TrendRequested(core_.Rows()[row].MenuIndex);
}

// The window is kept and only hidden, so its state and the model's grid survive.
void TForm_Parameters::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
    emit Hidden();
}

} // namespace tvx
