/*
 * Builds the transfer window's fixed layout and carries out what the transfer asks through the
 * view interface: Open resets it for a new run, AppendLog and SetProgress fill it, ShowOk swaps
 * the buttons and CloseWindow ends it. Cancel, OK, Escape and the close box never close the window
 * themselves; they call the attached transfer. Only when no transfer is attached does OK close the
 * window directly. The closing_ flag is set by CloseWindow and cleared by Open, so RunModal skips
 * exec when the transfer has already finished before the window is shown.
 */
#include "line/ui/Form_ParamDlRo.h"

#include "base/ui/FitText.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

namespace tvx {

namespace {

// Colours arrive with red in the low byte, green in the next and blue in the third; for example
// 0xFF0000 gives blue (0, 0, 255) and 0x0000FF gives red.
QColor FromBgr(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((bgr >> 16) & 0xFF));
}

} // namespace

TForm_ParamDlRo::TForm_ParamDlRo(QWidget* parent) : QDialog(parent) {
    setObjectName("Form_ParamDlRo");
    setWindowTitle(QString::fromUtf8(transfertext::DownloadCaption));
    setFixedSize(321, 250);

    auto* group = new QGroupBox(QString::fromUtf8(" Folyamat "), this);
    group->setGeometry(10, 6, 301, 46);
    progress_ = new QProgressBar(group);
    progress_->setObjectName("ProgressBar");
    progress_->setGeometry(10, 18, 281, 16);
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);

    log_ = new QTextEdit(this);
    log_->setObjectName("RichEdit_Log");
    log_->setGeometry(10, 60, 301, 126);
    log_->setReadOnly(true);
    // Lines wrap at the log's edge: a long parameter name is read whole, not scrolled to.
    log_->setLineWrapMode(QTextEdit::WidgetWidth);
    log_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The panel lies over the middle of the log (y 105 to 141, inside the log's 60 to 186) and
    // starts hidden; SetCommErrorPanel raises it above the log when it is shown.
    panel_ = new QLabel(QString::fromUtf8(transfertext::ConnectionLost), this);
    panel_->setObjectName("Panel_CommError");
    panel_->setGeometry(10, 105, 301, 36);
    panel_->setAlignment(Qt::AlignCenter);
    panel_->setFrameShape(QFrame::Panel);
    panel_->setAutoFillBackground(true);
    panel_->hide();

    // Cancel and OK share one rectangle, so only one of them is ever visible; ShowOk swaps them
    // and Open swaps them back.
    cancel_ = new QPushButton(QString::fromUtf8("Mégse"), this);
    cancel_->setObjectName("Bt_Cancel");
    cancel_->setGeometry(118, 200, 85, 25);
    ok_ = new QPushButton(QString::fromUtf8("OK"), this);
    ok_->setObjectName("Bt_OK");
    ok_->setGeometry(118, 200, 85, 25);
    ok_->hide();
    connect(cancel_, &QPushButton::clicked, this, &TForm_ParamDlRo::Bt_CancelClick);
    connect(ok_, &QPushButton::clicked, this, &TForm_ParamDlRo::Bt_OKClick);
    FitToText(this);
}

void TForm_ParamDlRo::RunModal() {
    // The transfer may have closed the window already while it was being opened.
    if (closing_) return;
    exec();
}

// Open resets the contents but does not show the window; RunModal does that. Clearing closing_
// here lets the next RunModal call exec again.
void TForm_ParamDlRo::Open(const std::string& caption) {
    closing_ = false;
    setWindowTitle(QString::fromUtf8(caption.c_str()));
    log_->clear();
    progress_->setValue(0);
    panel_->hide();
    ok_->hide();
    cancel_->show();
    cancel_->setDefault(true);
}

// Carriage returns and one trailing newline are dropped so the block holds only the text;
// "Error\r\n" becomes "Error". The view is then scrolled to the newest line.
void TForm_ParamDlRo::AppendLog(const std::string& text, std::uint32_t colour) {
    QTextCursor cursor = log_->textCursor();
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(FromBgr(colour));
    QString line = QString::fromUtf8(text.c_str());
    line.remove(QLatin1Char('\r'));
    if (line.endsWith(QLatin1Char('\n'))) line.chop(1);
    // A new block for every line after the first, so each carries its own colour.
    if (!log_->document()->isEmpty()) cursor.insertBlock();
    cursor.insertText(line, format);
    log_->setTextCursor(cursor);
    log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
}

// A maximum of 0 is raised to 1 so the range is never empty, and the position is clamped to that
// maximum: (5, 0) shows a full bar, at 1 of 1.
void TForm_ParamDlRo::SetProgress(std::uint32_t position, std::uint32_t maximum) {
    progress_->setRange(0, static_cast<int>(std::max<std::uint32_t>(maximum, 1)));
    progress_->setValue(static_cast<int>(std::min(position, std::max<std::uint32_t>(maximum, 1))));
}

void TForm_ParamDlRo::ShowOk() {
    cancel_->hide();
    ok_->show();
    ok_->setDefault(true);
    ok_->setFocus(Qt::OtherFocusReason);
}

void TForm_ParamDlRo::SetCommErrorPanel(bool visible) {
    panel_->setVisible(visible);
    if (visible) panel_->raise();
}

// accept is called only when the window is showing. If it is not showing yet, closing_ makes the
// pending RunModal return without exec.
void TForm_ParamDlRo::CloseWindow() {
    closing_ = true;
    if (isVisible()) accept();
}

void TForm_ParamDlRo::Bt_CancelClick() {
    if (transfer_) transfer_->Cancel();
}

void TForm_ParamDlRo::Bt_OKClick() {
    if (transfer_)
        transfer_->Close();
    else
        CloseWindow();
}

// Escape and the close box go through whichever button is showing, so the transfer decides whether
// the window closes.
void TForm_ParamDlRo::reject() {
    if (ok_->isVisible())
        Bt_OKClick();
    else
        Bt_CancelClick();
}

} // namespace tvx
