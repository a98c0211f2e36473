/*
 * Shows the terminal state in a fixed-size MDI subwindow with two prebuilt panels, small and big,
 * of which only one is shown at a time. Each ITerminalView notice from TTerminalState updates the
 * widgets of both panels, so switching size needs no repaint of state. Keyboard keys reach the
 * state through TTerminalClient's shortcut table, and mouse clicks through the key pictures. Both
 * paths end in PressKey and ReleaseKey. Losing focus, hiding and destruction release every held
 * key. The memory commands get a file name from fileNameSource_ or a file dialog and pass it to
 * the memory file object.
 */
#include "terminal/ui/Form_Terminal.h"

#include "base/Reports.h"
#include "terminal/TerminalMemoryFile.h"
#include "terminal/ui/TerminalLayout.h"
#include "terminal/ui/TerminalPictures.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>

#include <algorithm>
#include <limits>

#include <utility>

namespace tvx {

// The window's client area: holds both panels and takes the keyboard.
class TTerminalClient : public QWidget {
public:
    // StrongFocus lets the client take keyboard focus by click and by tab, which its key handlers
    // depend on.
    explicit TTerminalClient(TForm_Terminal& form) : QWidget(&form), form_(form) {
        setObjectName("Client");
        setFocusPolicy(Qt::StrongFocus);
    }
    // The hint is the current panel's client size, and the minimum hint equals it, so a layout
    // cannot shrink the client.
    QSize sizeHint() const override { return TForm_Terminal::ClientSizeOf(form_.IsBig()); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const int key = TForm_Terminal::KeyOfShortcut(event->key());
        // Keys with no terminal mapping go on to QWidget, so other shortcuts keep working.
        if (key < 0) return QWidget::keyPressEvent(event);
        // Auto-repeat would only set the bit again; the key is held already.
        if (!event->isAutoRepeat()) form_.PressKey(key);
        event->accept();
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        const int key = TForm_Terminal::KeyOfShortcut(event->key());
        if (key < 0) return QWidget::keyReleaseEvent(event);
        // Auto-repeat sends releases between repeated presses. Ignoring them keeps the key held
        // until the real release.
        if (!event->isAutoRepeat()) form_.ReleaseKey(key);
        event->accept();
    }
    void focusOutEvent(QFocusEvent* event) override {
        // A release that happens while focus is elsewhere never arrives here. Releasing every held
        // key on focus loss keeps keys from sticking.
        form_.ReleaseHeldKeys();
        QWidget::focusOutEvent(event);
    }

private:
    TForm_Terminal& form_;
};

namespace {

// A bold fixed-pitch font at the layout's pixel size. The TypeWriter hint lets Qt fall back to
// another monospace face when the named one is absent.
QFont RowFont(const TTerminalLayout& layout) {
    // A metric twin of the terminal font of the original layout.
    QFont font("Liberation Mono");
    font.setStyleHint(QFont::TypeWriter);
    font.setBold(true);
    font.setPixelSize(layout.fontPixels);
    return font;
}

// Positions are stored as 16-bit settings, and values out of range are clamped: 40000 becomes
// 32767, -40000 becomes -32768.
std::int16_t ToSetting(int value) {
    return static_cast<std::int16_t>(std::clamp<int>(value, std::numeric_limits<std::int16_t>::min(),
                                                     std::numeric_limits<std::int16_t>::max()));
}

} // namespace

// Opening needs an existing file. Saving accepts any name, adds the mem suffix when none is typed,
// and asks before overwriting.
void ConfigureMemoryFileDialog(QFileDialog& dialog, bool save) {
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters({QString::fromUtf8("Terminál memória fájlok (*.mem)"), QString::fromUtf8("Minden fájl (*)")});
    dialog.selectNameFilter(dialog.nameFilters().front());
    dialog.setDefaultSuffix(QStringLiteral("mem"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
}

TForm_Terminal::TForm_Terminal(TTerminalState& state, const TTerminalSettings& settings, QMdiArea* area)
    : state_(state) {
    setObjectName("Form_Terminal");
    setWindowTitle(QString::fromUtf8("Terminál"));
    // Fixed border, only a close box.
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The window moves directly, without a rubber-band outline.
    setOption(QMdiSubWindow::RubberBandMove, false);

    client_ = new TTerminalClient(*this);
    setWidget(client_);
    // Both panels are built up front; SetSize only swaps which one is shown.
    for (int size = 0; size < 2; ++size)
        BuildPanel(size);

    state_.SetView(this);
    // The state is drawn as it is: its owner has shown the start screen (through the
    // line engine, which also sets the display mode), and a reset here would lose
    // a graphic mode already detected.
    for (int r = 0; r < kTerminalRows; ++r)
        RowChanged(r);
    DisplayModeChanged();
    LampsChanged();

    // Without an area the window is not placed in an MDI area, and its visibility setting is not
    // applied.
    if (area) area->addSubWindow(this);
    // SetSize emits SizeChosen here in the constructor. Connections made after construction do not
    // see this first emission.
    SetSize(settings.Size);
    move(settings.Left, settings.Top);
    if (area) setVisible(settings.Visible);
}

TForm_Terminal::~TForm_Terminal() {
    // The keyboard goes with the window: no key stays held. The client is deleted
    // while this window is whole, so that the focus it loses on the way reaches no
    // half-destroyed window.
    ReleaseHeldKeys();
    state_.SetView(nullptr);
    // Deleting the client removes it from this window's children, so the subwindow base does not
    // delete it a second time.
    delete std::exchange(client_, nullptr);
}

QSize TForm_Terminal::ClientSizeOf(bool big) {
    return LayoutOf(big).client;
}

QWidget* TForm_Terminal::Client() const {
    return client_;
}

// Index 0 is the small panel and 1 the big one, matching the size loop in the constructor.
QWidget* TForm_Terminal::Panel(bool big) const {
    return panels_[big ? 1 : 0];
}

void TForm_Terminal::StoreSettings(TTerminalSettings& settings) const {
    settings.Size = IsBig();
    settings.Left = ToSetting(Position().x());
    settings.Top = ToSetting(Position().y());
    settings.Visible = ShownSetting();
}

void TForm_Terminal::BuildPanel(int size) {
    const bool big = size == 1;
    const TTerminalLayout& layout = LayoutOf(big);
    auto* panel = new QWidget(client_);
    panel->setObjectName(big ? "Panel_Big" : "Panel_Small");
    // Each panel covers the whole client from its top-left corner. The two overlap, and SetSize
    // hides the one not in use.
    panel->setGeometry(QRect(QPoint(0, 0), layout.client));
    panel->setAutoFillBackground(true);
    panels_[size] = panel;

    auto* background = new TBackgroundPicture(layout, panel);
    background->setObjectName("Background");

    errorLamps_[size] = new TLampPicture(ColourOf(colour::Red), panel);
    errorLamps_[size]->setObjectName("LED_Error");
    errorLamps_[size]->setGeometry(layout.ledError);
    runLamps_[size] = new TLampPicture(ColourOf(colour::Green), panel);
    runLamps_[size]->setObjectName("LED_Run");
    runLamps_[size]->setGeometry(layout.ledRun);

    for (int r = 0; r < kGraphicRows; ++r) {
        for (int c = 0; c < kGraphicColumns; ++c) {
            // Each cell gets the state and its own row and column. Cells start hidden, and
            // DisplayModeChanged shows them in graphic mode.
            auto* cell = new TGraphicCell(state_, layout, r, c, panel);
            cell->setObjectName(QString("Cell_%1_%2").arg(r).arg(c));
            cell->hide();
            // Cells are stored row by row at index r*13+c, so row 2, column 4 is index 30.
            cells_[size][static_cast<std::size_t>(r * kGraphicColumns + c)] = cell;
        }
    }

    const QFont font = RowFont(layout);
    const QFontMetrics metrics(font);
    for (int r = 0; r < kTerminalRows; ++r) {
        auto* row = new QLabel(panel);
        row->setObjectName(QString("Row%1").arg(r));
        row->setTextFormat(Qt::PlainText);
        row->setFont(font);
        row->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        row->setContentsMargins(0, 0, 0, 0);
        row->setMargin(0);
        QPalette palette = row->palette();
        palette.setColor(QPalette::WindowText, ColourOf(colour::Silver));
        row->setPalette(palette);
        // Transparent: the rows stand closer than the font is high.
        row->setAutoFillBackground(false);
        row->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The width fits sixteen 'W's plus one pixel, so a full row never clips in this font.
        row->setGeometry(
            QRect(layout.RowPos(r, false),
                  QSize(metrics.horizontalAdvance(QString(kTerminalColumns, 'W')) + 1, metrics.height())));
        rows_[size][static_cast<std::size_t>(r)] = row;
    }

    for (int k = 0; k < kTerminalKeyCount; ++k) {
        auto* key = new TKeyPicture(
            state_, k, [this, k](bool down) { down ? PressKey(k) : ReleaseKey(k); }, panel);
        key->setObjectName(QString("Key%1").arg(k));
        key->setGeometry(layout.KeyRect(k));
        keys_[size][static_cast<std::size_t>(k)] = key;
    }

    auto* sizeSwitch = new TSizeSwitchPicture(
        !big, [this, big] { big ? SmallSizeClick() : BigSizeClick(); }, panel);
    sizeSwitch->setObjectName("SizeSwitch");
    sizeSwitch->setGeometry(layout.sizeSwitch);
}

void TForm_Terminal::SetSize(bool big) {
    big_ = big;
    QWidget* shown = Panel(big);
    QWidget* other = Panel(!big);
    shown->move(0, 0);
    shown->show();
    other->hide();
    const QSize size = ClientSizeOf(big);
    client_->setFixedSize(size);
    // The frame follows the client; the user cannot resize it.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setFixedSize(sizeHint());
    // Emitted on every call, including from the constructor and when the size has not changed.
    emit SizeChosen(big);
}

void TForm_Terminal::BigSizeClick() {
    SetSize(true);
}

void TForm_Terminal::SmallSizeClick() {
    SetSize(false);
}

std::optional<QString> TForm_Terminal::AskMemoryFileName(bool save) {
    std::optional<QString> chosen;
    // When fileNameSource_ is set it replaces the dialog, and its answer is remembered like a
    // dialog's.
    if (fileNameSource_) {
        chosen = fileNameSource_(save);
    } else {
        QFileDialog dialog(window());
        ConfigureMemoryFileDialog(dialog, save);
        // The dialog opens in the remembered memory-file folder when one is known, and otherwise
        // in the dialog's default folder.
        if (const auto folder = folders_ ? folders_->StartFolder(folderkind::Memory) : std::string();
            !folder.empty())
            dialog.setDirectory(QString::fromStdString(folder));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        chosen = dialog.selectedFiles().front();
    }
    // Only a non-empty name is remembered. A cancelled dialog has already returned above.
    if (chosen && !chosen->isEmpty() && folders_)
        folders_->Remember(folderkind::Memory, chosen->toStdString());
    return chosen;
}

void TForm_Terminal::MemoryLoadClick() {
    // Without a memory file object the command does nothing.
    if (!memoryFile_) return;
    // An empty name would stand for the default file; a dialog never gives one.
    if (const auto path = AskMemoryFileName(false); path && !path->isEmpty())
        memoryFile_->LoadMemoryFile(path->toStdString());
}

void TForm_Terminal::MemorySaveClick() {
    if (!memoryFile_) return;
    if (const auto path = AskMemoryFileName(true); path && !path->isEmpty())
        memoryFile_->SaveMemoryFile(path->toStdString());
}

void TForm_Terminal::MemoryClearClick() {
    // Clearing also turns the save command off, through MemorySaveEnabled.
    state_.ClearMemory();
}

void TForm_Terminal::closeEvent(QCloseEvent* event) {
    // The window lives for the whole run: closing only hides it.
    event->ignore();
    hide();
    emit ClosedByUser();
}

void TForm_Terminal::hideEvent(QHideEvent* event) {
    ReleaseHeldKeys();
    QMdiSubWindow::hideEvent(event);
}

// Return and Enter both map to key 6. The numbers follow the order of kTerminalKeys.
int TForm_Terminal::KeyOfShortcut(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Up:
        return 0;
    case Qt::Key_Left:
        return 1;
    case Qt::Key_D:
        return 2;
    case Qt::Key_Right:
        return 3;
    case Qt::Key_Down:
        return 4;
    case Qt::Key_Escape:
        return 5;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 6;
    case Qt::Key_K:
        return 7;
    case Qt::Key_I:
        return 8;
    case Qt::Key_A:
        return 9;
    case Qt::Key_S:
        return 10;
    default:
        return -1;
    }
}

void TForm_Terminal::PressKey(int key) {
    state_.PressKey(key);
}

void TForm_Terminal::ReleaseKey(int key) {
    // A release without a press (the press went to another window) sends nothing.
    if (state_.KeyDown(key)) state_.ReleaseKey(key);
}

void TForm_Terminal::ReleaseHeldKeys() {
    // Each release goes through the state, so its bit stays set until the next frame and the
    // converter sees every held key let go.
    for (int k = 0; k < kTerminalKeyCount; ++k)
        if (state_.KeyDown(k)) state_.ReleaseKey(k);
}

void TForm_Terminal::RowChanged(int row) {
    if (row < 0 || row >= kTerminalRows) return;
    // Both panels get the text, so the hidden panel is up to date when the size switches.
    const QString text = QString::fromStdString(state_.Row(row));
    for (auto& rows : rows_)
        rows[static_cast<std::size_t>(row)]->setText(text);
}

void TForm_Terminal::CellChanged(int row, int column) {
    if (row < 0 || row >= kGraphicRows || column < 0 || column >= kGraphicColumns) return;
    // Both panels' cells are repainted; the cell codes themselves live in the state.
    for (auto& cells : cells_)
        cells[static_cast<std::size_t>(row * kGraphicColumns + column)]->update();
}

void TForm_Terminal::LampsChanged() {
    for (int size = 0; size < 2; ++size) {
        errorLamps_[size]->SetLit(state_.ErrorLamp());
        runLamps_[size]->SetLit(state_.RunLamp());
    }
}

void TForm_Terminal::DisplayModeChanged() {
    const bool graphic = state_.DisplayMode() == TDisplayMode::Graphic;
    for (int size = 0; size < 2; ++size) {
        const TTerminalLayout& layout = LayoutOf(size == 1);
        for (int r = 0; r < kGraphicRows; ++r)
            rows_[size][static_cast<std::size_t>(r)]->move(layout.RowPos(r, graphic));
        for (TGraphicCell* cell : cells_[size]) {
            cell->setVisible(graphic);
            cell->update();
        }
    }
}

void TForm_Terminal::KeyChanged(int key) {
    if (key < 0 || key >= kTerminalKeyCount) return;
    // Both panels' pictures of the key are repainted.
    for (auto& keys : keys_)
        keys[static_cast<std::size_t>(key)]->update();
}

void TForm_Terminal::MemorySaveEnabled(bool enabled) {
    // Forwarded as a signal so a menu can enable or disable its memory save command.
    emit MemorySaveEnabledChanged(enabled);
}

} // namespace tvx
