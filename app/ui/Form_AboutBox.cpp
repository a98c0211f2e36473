/*
 * Builds the about dialog with fixed pixel geometry. It holds a 64×64 picture drawn in code, the
 * product name, the version from the build's version macro, the supported software range and an OK
 * button that accepts. ShowModalCentred places the dialog over its owner's window before running
 * it modally.
 */
#include "Form_AboutBox.h"

#include "base/Version.h"

#include <QLabel>
#include <QPushButton>
#include <QPainter>
#include <QPixmap>

namespace tvx {

namespace {

// The program's picture: the family's name on a dark badge.
QPixmap ProgramPicture() {
    // Drawn antialiased on a transparent pixmap, so the rounded corners blend into the dialog's
    // background.
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1F, 0x3A, 0x68));
    // A 2-pixel margin on each side: 2 + 60 + 2 = 64.
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
    QFont f = painter.font();
    f.setBold(true);
    f.setPixelSize(22);
    painter.setFont(f);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 64, 64), Qt::AlignCenter, "ZyM");
    return pixmap;
}

} // namespace

TForm_AboutBox::TForm_AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("Form_AboutBox");
    setWindowTitle("Névjegy");
    setFixedSize(360, 170);

    auto* picture = new QLabel(this);
    picture->setObjectName("Image_Program");
    picture->setGeometry(15, 15, 64, 64);
    picture->setPixmap(ProgramPicture());

    QFont productFont = font();
    productFont.setBold(true);
    // 1.4 times the dialog's font, for example 9 pt becomes 12.6 pt.
    productFont.setPointSizeF(productFont.pointSizeF() * 1.4);
    auto* product = new QLabel("Tarvolinex ZyM", this);
    product->setObjectName("Label_Product");
    product->setFont(productFont);
    product->setGeometry(95, 15, 250, 28);

    // Joined as string literals, so TVX_VERSION has to expand to a string literal.
    auto* version = new QLabel("Verzió: V" TVX_VERSION, this);
    version->setObjectName("Label_Version");
    version->setGeometry(95, 48, 250, 18);

    auto* range = new QLabel("8.42-es, vagy újabb szoftver verzióval rendelkező frekvenciaváltókhoz.", this);
    range->setObjectName("Label_Range");
    range->setWordWrap(true);
    range->setGeometry(95, 70, 250, 50);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("Button_OK");
    ok->setGeometry(135, 132, 90, 25);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

int TForm_AboutBox::ShowModalCentred() {
    // Matches the centres: the owner window's frame centre minus the dialog's own centre. For
    // example, a frame centre at (500, 400) and this 360×170 dialog's centre at (179, 84) put its
    // top left at (321, 316). Without an owner the dialog is not moved.
    if (QWidget* owner = parentWidget()) move(owner->window()->frameGeometry().center() - rect().center());
    return exec();
}

} // namespace tvx
