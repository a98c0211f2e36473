/*
 * An MDI window that lists one event or error log, either the converter's or one opened from a
 * file. For a converter, ReadLog asks the host to start a readout with every button off. The host
 * then hands the words to TakeReadout and calls ReadoutClosed, which turns the buttons back on.
 * DecodeLog copies the store into shown_, so Save and Export always use exactly what the grid
 * lists. A file's window reads into its own model, which Model() then prefers. The client has the
 * grid on the left, a button column on the right and the status bar along the bottom, and it is
 * laid out again on every resize.
 */
#include "logs/ui/Form_Log.h"

#include "base/ui/FitText.h"

#include "line/LineBusy.h"
#include "logs/ui/LogGrid.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>

#include <algorithm>

namespace tvx {

namespace {

struct TButtonSpec {
    const char* name;
    const char* caption;
    int top;     // in a converter's window
    int fileTop; // in a file's window; -1: hidden there
};

// Each row's position must match the enum below, since buttons_ is indexed by both. A fileTop of
// -1 marks Read and Save, which a file's window hides; the others move up to close the gap.
constexpr TButtonSpec kButtons[5] = {
    {"Bt_Read", "   Kiolvasás  ", 5, -1},
    {"Bt_Open", "  Megnyitás ", 45, 5},
    {"Bt_Save", "    Mentés    ", 75, -1},
    {"Bt_Export", "  Exportálás  ", 105, 35},
    {"Bt_Print", "  Nyomtatás ", 135, 65},
};
enum { kRead, kOpen, kSave, kExport, kPrint };
constexpr int kButtonLineTop = 37;
constexpr int kGap = 4;

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

} // namespace

// Overwrite confirmation stays on. The "log" suffix is added when the typed name has none.
void ConfigureLogFileDialog(QFileDialog& dialog, bool save) {
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters({QString::fromUtf8("Napló fájlok (*.log)"), QString::fromUtf8("Minden fájl (*)")});
    dialog.selectNameFilter(dialog.nameFilters().front());
    dialog.setDefaultSuffix(QString::fromUtf8(kLogFileExtension));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
}

// The error tag gives Errors; every other tag, the file tag included, starts as Events. A file
// window's kind is set again from the file's kind word in OpenLog. Only a file window gets
// fileModel_, which is what Model() checks.
TForm_Log::TForm_Log(int tag, const TFrequencyConverter& converter, TRawLog& store, IMessageDialog& messages,
                     ILogWindowHost& host, QMdiArea* area)
    : tag_(tag), kind_(tag == kErrorTag ? TLogKind::Errors : TLogKind::Events), converter_(converter),
      store_(store), messages_(messages), host_(host) {
    setObjectName(tag == kFileTag ? "Form_LogFile" : tag == kErrorTag ? "Form_ErrorLog" : "Form_EventLog");
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose, true);
    if (tag_ == kFileTag) fileModel_ = std::make_unique<TFrequencyConverter>();

    client_ = new QWidget(this);
    client_->setObjectName("Client");
    grid_ = new TLogGrid(client_);
    const int gridWidth = grid_->OuterWidth();
    const int buttonLeft = gridWidth + kGap;
    // The fixed width is the grid, a gap, the button column and another gap.
    client_->setFixedWidth(buttonLeft + kButtonWidth + kGap);
    client_->setMinimumHeight(kMinClientHeight);

    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        auto* button = new QPushButton(QString::fromUtf8(kButtons[i].caption), client_);
        button->setObjectName(kButtons[i].name);
        button->setGeometry(buttonLeft, kButtons[i].top, kButtonWidth, kButtonHeight);
        button->setFocusPolicy(Qt::TabFocus);
        buttons_[i] = button;
    }
    // The log is not printed.
    buttons_[kPrint]->setEnabled(false);
    connect(buttons_[kExport], &QPushButton::clicked, this, [this] {
        // Exports shown_, not the store, so the export matches the grid even if the store has
        // changed since.
        host_.ExportLog(LogExport(tvx::DecodeLog(shown_), Model(), kind_));
    });
    buttonLine_ = new QFrame(client_);
    buttonLine_->setObjectName("Bevel_Buttons");
    buttonLine_->setFrameShape(QFrame::HLine);
    buttonLine_->setFrameShadow(QFrame::Sunken);
    buttonLine_->setGeometry(buttonLeft, kButtonLineTop, kButtonWidth, 2);
    connect(buttons_[kRead], &QPushButton::clicked, this, &TForm_Log::ReadLog);
    connect(buttons_[kOpen], &QPushButton::clicked, this, [this] { host_.OpenLogFileCommand(); });
    connect(buttons_[kSave], &QPushButton::clicked, this, &TForm_Log::SaveLogClick);

    statusBar_ = new QWidget(client_);
    statusBar_->setObjectName("StatusBar");
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        auto* panel = new QLabel(statusBar_);
        panel->setObjectName(QString("StatusPanel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (i < 3) panel->setAlignment(Qt::AlignCenter);
        panels_[i] = panel;
    }

    SetKind(kind_);
    // A file window gets its title only once a file is opened.
    if (tag_ != kFileTag) setWindowTitle(QString::fromUtf8(LogCaption(kind_)));
    FillStatusBar();

    setWidget(client_);
    client_->installEventFilter(this);
    if (area) area->addSubWindow(this);
    // Opens taller than its smallest height, so that a screenful of entries shows.
    client_->setMinimumHeight(kStartClientHeight);
    adjustSize();
    client_->setMinimumHeight(kMinClientHeight);
    // Lays out explicitly, since the resize event may have come before the filter's sizes were
    // final.
    LayoutClient(client_->height());
    // The buttons as wide as their captions in the desktop's font, the window with them.
    FitToText(client_);
    FitSubWindowWidth(*this);
}

TForm_Log::~TForm_Log() = default;

const TFrequencyConverter& TForm_Log::Model() const { return fileModel_ ? *fileModel_ : converter_; }

void TForm_Log::SetKind(TLogKind kind) {
    kind_ = kind;
    grid_->SetTitles(LogGridTitles(kind));
}

void TForm_Log::LayoutClient(int clientHeight) {
    // The grid follows the window's height; the status bar keeps the bottom band.
    grid_->setGeometry(0, 0, grid_->OuterWidth(), clientHeight - kStatusHeight);
    statusBar_->setGeometry(0, clientHeight - kStatusHeight, client_->width(), kStatusHeight);
    LayoutStatusBar();
}

// Only the client's resizes are acted on; every event still goes on to the base class.
bool TForm_Log::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) LayoutClient(client_->height());
    return QMdiSubWindow::eventFilter(watched, event);
}

QPushButton* TForm_Log::Button(const char* name) const {
    for (QPushButton* button : buttons_)
        if (button->objectName() == QLatin1String(name)) return button;
    return nullptr;
}

QString TForm_Log::PanelText(int panel) const {
    if (panel < 0 || panel >= static_cast<int>(panels_.size())) return {};
    return panels_[static_cast<std::size_t>(panel)]->text();
}

void TForm_Log::LineBusyChanged() {
    // readWanted_ keeps the state EnableButtons last set, so a line freed during a readout does
    // not turn Read back on early.
    buttons_[kRead]->setEnabled(readWanted_ && !host_.LineBusy());
}

void TForm_Log::EnableButtons(bool enabled) {
    readWanted_ = enabled;
    buttons_[kRead]->setEnabled(enabled && !host_.LineBusy());
    buttons_[kOpen]->setEnabled(enabled);
    buttons_[kSave]->setEnabled(enabled);
    buttons_[kExport]->setEnabled(enabled);
}

void TForm_Log::LayoutStatusBar() {
    // The panel widths are minimums: the desktop's font is wider than the one they
    // were measured in, and a cut converter type helps nobody. The last panel takes
    // what is left.
    int left = 0;
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        QLabel* panel = panels_[i];
        // A panel is as wide as its text plus 12 pixels of padding, but never narrower than its
        // measured minimum.
        int width = std::max(kStatusWidths[i], panel->fontMetrics().horizontalAdvance(panel->text()) + 12);
        // The last panel fills what remains, but not below its minimum, so it may run past the
        // bar's edge.
        if (i + 1 == panels_.size()) width = std::max(kStatusWidths[i], statusBar_->width() - left);
        panel->setGeometry(left, 0, width, kStatusHeight);
        // Panels are spaced 2 pixels apart.
        left += width + 2;
    }
}

// The model's text calls throw TRangeError when there is no usable identification. All three
// panels then show "-" instead.
void TForm_Log::FillStatusBar() {
    const TFrequencyConverter& model = Model();
    try {
        panels_[0]->setText(Utf8("Frekvenciaváltó: " + model.TypeText()));
        panels_[1]->setText(Utf8(model.ManufacturerNumberText()));
        panels_[2]->setText(Utf8(model.SoftwareVersionText(true)));
    } catch (const TRangeError&) {
        // No identification yet (or a file whose block is too short).
        panels_[0]->setText(QString::fromUtf8("Frekvenciaváltó: -"));
        panels_[1]->setText("-");
        panels_[2]->setText("-");
    }
    LayoutStatusBar();
}

void TForm_Log::ReadLog() {
    if (tag_ == kFileTag) return;
    if (host_.LineBusy()) {
        ShowLineBusy(messages_);
        return;
    }
    for (QPushButton* button : buttons_) button->setEnabled(false);
    // When the host refuses the readout, the buttons come back at once. Otherwise they stay off
    // until ReadoutClosed.
    if (!host_.StartLogReadout(kind_)) EnableButtons(true);
}

void TForm_Log::TakeReadout(const TWords& words) {
    // A readout that is too short leaves the store, the grid and shown_ as they were.
    if (!tvx::TakeReadout(store_, words, kind_)) return;
    DecodeLog();
    grid_->setEnabled(true);
}

void TForm_Log::ReadoutClosed() {
    EnableButtons(true);
    // Brings this window to the front once the readout has ended.
    if (QMdiArea* area = mdiArea()) area->setActiveSubWindow(this);
    raise();
}

void TForm_Log::DecodeLog() {
    // The snapshot keeps the listed log apart from the shared store, which a later readout may
    // overwrite.
    shown_ = store_;
    grid_->SetRows(LogRows(tvx::DecodeLog(shown_), Model(), kind_));
    FillStatusBar();
}

std::optional<QString> TForm_Log::AskSaveName() {
    // When saveName_ is set, it replaces the dialog entirely, and no folder is remembered.
    if (saveName_) return saveName_();
    QFileDialog dialog(this);
    ConfigureLogFileDialog(dialog, true);
    if (const auto folder = folders_ ? folders_->StartFolder(folderkind::Log) : std::string();
        !folder.empty())
        dialog.setDirectory(QString::fromStdString(folder));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // The chosen file's path is remembered as the next start folder for log dialogs.
    if (folders_) folders_->Remember(folderkind::Log, dialog.selectedFiles().front().toStdString());
    return dialog.selectedFiles().front();
}

void TForm_Log::SaveLogClick() {
    if (tag_ == kFileTag) return;
    const auto path = AskSaveName();
    if (!path) return;
    // The log this window lists: the shared store may hold the other kind's log by now.
    SaveLog(path->toStdString(), converter_, shown_, kind_, messages_);
}

bool TForm_Log::OpenLog(const std::string& path) {
    if (tag_ != kFileTag) return false;
    // Only a file window opens files. On failure, tvx::OpenLog has already shown the message and
    // left the model and store unchanged.
    if (!tvx::OpenLog(path, *fileModel_, store_, messages_)) return false;
    path_ = path;
    // Kind word 2 makes an event log; any other value makes an error log.
    SetKind(LogKindOf(store_.Kind));
    setWindowTitle(QString::fromUtf8(LogCaption(kind_)) + " - " + Utf8(LogFileNameOf(path)));
    buttons_[kRead]->hide();
    buttons_[kSave]->hide();
    buttonLine_->hide();
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (kButtons[i].fileTop >= 0) buttons_[i]->move(buttons_[i]->x(), kButtons[i].fileTop);
    DecodeLog();
    return true;
}

void TForm_Log::closeEvent(QCloseEvent* event) {
    // The host hears about the close before the base class handles it; WA_DeleteOnClose then
    // deletes the window.
    host_.LogWindowClosing(*this);
    QMdiSubWindow::closeEvent(event);
}

} // namespace tvx
