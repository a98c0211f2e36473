#include "model/ui/Form_Entries.h"

#include <QCloseEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>

namespace tvx {

namespace {

QColor ToQColor(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

} // namespace

TForm_Entries::TForm_Entries(QMdiArea* area, QWidget* parent) : QMdiSubWindow(parent) {
    setObjectName("Form_Entries");
    setWindowTitle(QString::fromUtf8("Üzenetek"));
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    // The window lives for the whole run: closing hides it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* client = new QWidget(this);
    client->setObjectName("Client");
    client->setMinimumSize(kMinWidth, kMinHeight);

    // Takes the focus in the memo's place, so the read-only text shows no caret.
    focusSink_ = new QLineEdit(client);
    focusSink_->setObjectName("Edit_FocusSink");
    focusSink_->setGeometry(0, 0, 1, 1);
    focusSink_->setFrame(false);

    memo_ = new QTextEdit(client);
    memo_->setObjectName("Memo_Entries");
    memo_->setReadOnly(true);
    memo_->setAcceptRichText(false);
    memo_->setLineWrapMode(QTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    memo_->installEventFilter(this);
    memo_->viewport()->installEventFilter(this);
    memo_->raise();

    setWidget(client);
    client->installEventFilter(this);
    if (area) area->addSubWindow(this);
}

bool TForm_Entries::eventFilter(QObject* watched, QEvent* event) {
    if (watched == memo_ && event->type() == QEvent::FocusIn) {
        focusSink_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (watched == widget() && event->type() == QEvent::Resize) memo_->setGeometry(widget()->rect());
    return QMdiSubWindow::eventFilter(watched, event);
}

void TForm_Entries::AppendLine(const TJournalLine& line) {
    // Inserted as plain runs with their own format: text from the line never becomes markup.
    QTextCursor cursor(memo_->document());
    cursor.movePosition(QTextCursor::End);
    if (lineCount_++ > 0) cursor.insertBlock();
    for (const auto& segment : line) {
        QTextCharFormat format;
        format.setForeground(ToQColor(segment.colour));
        format.setFontWeight(segment.bold ? QFont::Bold : QFont::Normal);
        format.setFontUnderline(segment.underline);
        cursor.insertText(QString::fromStdString(segment.text), format);
    }
    memo_->verticalScrollBar()->setValue(memo_->verticalScrollBar()->maximum());
}

void TForm_Entries::ApplySettings(const TEntriesSettings& settings) {
    // The settings hold the client size: add the frame and title bar, measured
    // from the laid-out window (also before it has ever been shown).
    ensurePolished();
    if (layout()) layout()->activate();
    const QSize frame = size() - widget()->size();
    resize(std::max<int>(settings.Width, kMinWidth) + frame.width(),
           std::max<int>(settings.Height, kMinHeight) + frame.height());
    if (layout()) layout()->activate();
    move(settings.Left, settings.Top);
    setVisible(settings.Visible);
}

TEntriesSettings TForm_Entries::CurrentSettings() const {
    TEntriesSettings s;
    auto clamp16 = [](int v) {
        return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
    };
    s.Left = clamp16(x());
    s.Top = clamp16(y());
    s.Width = clamp16(widget()->width());
    s.Height = clamp16(widget()->height());
    s.Visible = isVisible();
    return s;
}

void TForm_Entries::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
    emit Hidden();
}

} // namespace tvx
