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
    // Lines wrap at the window's edge: a message is read whole, however narrow the window.
    memo_->setLineWrapMode(QTextEdit::WidgetWidth);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
    settings_ = settings;
    // A size other than the default's (as shown: both go through the least size) is the user's.
    const TEntriesSettings defaults;
    const auto shown = [](int width, int height) { return QSize(std::max(width, kMinWidth), std::max(height, kMinHeight)); };
    if (!sizing_)
        sizing_ = new TUserSizing(*this, shown(settings.Width, settings.Height) != shown(defaults.Width, defaults.Height));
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
    s.Width = UserSized() ? clamp16(widget()->width()) : settings_.Width;
    s.Height = UserSized() ? clamp16(widget()->height()) : settings_.Height;
    s.Visible = isVisible();
    return s;
}

bool TForm_Entries::UserSized() const { return sizing_ && sizing_->Sized(); }

void TForm_Entries::FollowArea(int extraWidth, int extraHeight, int rightEdge) {
    if (UserSized() || isMaximized() || isMinimized() || isHidden()) return;
    const QMargins margins = contentsMargins();
    const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    const int baseWidth = std::max<int>(settings_.Width, kMinWidth);
    const int baseHeight = std::max<int>(settings_.Height, kMinHeight);
    const int room = std::max(0, rightEdge - x() - frame.width() - baseWidth);
    const QSize client(baseWidth + std::min(std::max(0, extraWidth), room), baseHeight + std::max(0, extraHeight));
    if (client != widget()->size()) resize(client + frame);
}

void TForm_Entries::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
    emit Hidden();
}

} // namespace tvx
