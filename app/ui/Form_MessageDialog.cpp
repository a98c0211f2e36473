#include "Form_MessageDialog.h"

#include "base/MessageBeep.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

namespace tvx {

namespace {

constexpr int kIconSize = 32;
constexpr int kTextLeft = 65;
constexpr int kTitleTop = 10;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 25;

QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QStyle::StandardPixmap IconPixmap(TIconKind icon) {
    switch (icon) {
    case TIconKind::Question: return QStyle::SP_MessageBoxQuestion;
    case TIconKind::Warning: return QStyle::SP_MessageBoxWarning;
    case TIconKind::Error: return QStyle::SP_MessageBoxCritical;
    case TIconKind::Information: break;
    }
    return QStyle::SP_MessageBoxInformation;
}

// The buttons keep their fixed width; a caption too long for it at the
// desktop's font ("Nem, egyet sem") gets a smaller font instead of being cut.
void FitCaption(QPushButton& button) {
    QFont f = button.font();
    while (button.sizeHint().width() > kButtonWidth && f.pointSizeF() > 6.0) {
        f.setPointSizeF(f.pointSizeF() - 0.5);
        button.setFont(f);
    }
}

} // namespace

void BeepFor(TIconKind icon) {
    // The toolkit offers the desktop's one alert sound; the kind is chosen here so
    // that a richer sound set needs a change in this one place only.
    switch (BeepKindFor(icon)) {
    case TBeepKind::Asterisk:
    case TBeepKind::Exclamation:
    case TBeepKind::Hand: QApplication::beep(); break;
    }
}

TForm_MessageDialog::TForm_MessageDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    setObjectName("Form_MessageDialog");
    setWindowTitle("Figyelem!");
    setModal(true);
}

int TForm_MessageDialog::Show(TIconKind icon, const std::string& caption, const std::string& title,
                              std::uint16_t flags) {
    // A second message from inside the modal loop is refused before it touches the
    // controls of the one on screen.
    return RunShowing(
        [&](std::vector<std::string> lines) { return ShowLines(icon, caption, title, lines, flags); });
}

int TForm_MessageDialog::ShowLines(TIconKind icon, const std::string& caption, const std::string& title,
                                   const std::vector<std::string>& lines, std::uint16_t flags) {
    ClearShowing();

    setWindowTitle(Q(caption));

    iconBox_ = new QLabel(this);
    iconBox_->setObjectName("Image_Icon");
    iconBox_->setGeometry(10, 10, kIconSize, kIconSize);
    iconBox_->setPixmap(style()->standardIcon(IconPixmap(icon), nullptr, this).pixmap(kIconSize, kIconSize));

    QFont bold = font();
    bold.setBold(true);
    titleLabel_ = new QLabel(Q(title), this);
    titleLabel_->setObjectName("Label_Title");
    titleLabel_->setFont(bold);
    const QFontMetrics boldMetrics(bold);
    const QFontMetrics metrics(font());
    const int titleWidth = boldMetrics.horizontalAdvance(titleLabel_->text());
    titleLabel_->setGeometry(kTextLeft, kTitleTop, titleWidth + 2, boldMetrics.height());

    std::vector<int> widths;
    for (const auto& line : lines) {
        auto* label = new QLabel(Q(line), this);
        label->setObjectName(QString("Label_Line%1").arg(lineLabels_.size()));
        widths.push_back(metrics.horizontalAdvance(label->text()));
        lineLabels_.push_back(label);
    }

    const TMessageLayout layout = ComputeMessageLayout(titleWidth, widths, flags);
    for (std::size_t i = 0; i < lineLabels_.size(); ++i)
        lineLabels_[i]->setGeometry(kTextLeft, layout.lineTops[i], widths[i] + 2, metrics.height());

    const auto buttonFlags = ButtonFlags(flags);
    for (std::size_t k = 0; k < buttonFlags.size(); ++k) {
        const int flag = buttonFlags[k];
        auto* button = new QPushButton(Q(ButtonCaption(buttonFlags[k])), this);
        button->setObjectName(QString("Button_%1").arg(flag));
        button->setGeometry(layout.buttonLefts[k], layout.buttonTop, kButtonWidth, kButtonHeight);
        FitCaption(*button);
        connect(button, &QPushButton::clicked, this, [this, flag] { done(flag); });
        buttons_.push_back(button);
    }
    if (!buttons_.empty()) {
        buttons_.front()->setDefault(true);
        buttons_.front()->setFocus();
    }

    setFixedSize(layout.clientWidth, layout.clientHeight);
    if (QWidget* owner = parentWidget()) {
        // The frame's size is known once the window system has shown the dialog;
        // until then the client area is centred.
        const QSize frame = frameGeometry().size() - geometry().size();
        const QSize outer(layout.clientWidth + std::max(0, frame.width()), layout.clientHeight + std::max(0, frame.height()));
        move(owner->window()->frameGeometry().center() - QRect(QPoint(0, 0), outer).center());
    }

    BeepFor(icon);
    const int result = exec();

    ClearShowing();
    return result;
}

void TForm_MessageDialog::reject() { done(kDialogClosed); }

void TForm_MessageDialog::ClearShowing() {
    for (auto* button : buttons_) delete button;
    for (auto* label : lineLabels_) delete label;
    buttons_.clear();
    lineLabels_.clear();
    delete titleLabel_;
    delete iconBox_;
    titleLabel_ = nullptr;
    iconBox_ = nullptr;
}

} // namespace tvx
