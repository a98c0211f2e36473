/*
 * Paints the terminal window's parts as separate child widgets: the body with its display bezel,
 * key plate and lamp captions, the two lamps, the graphic cells, the keys and the size switch. All
 * positions come from a TTerminalLayout. Sizes scale by key size over 60, so the big layout (60 px
 * keys) draws at 1.0 and the small one (40 px) at about 0.67. Cells and keys read TTerminalState
 * on every paint, so whoever changes the state must call update() on them; a lamp keeps its own
 * lit flag, set through SetLit. Keys and the switch report the mouse only through the callbacks
 * given to their constructors.
 */
#include "terminal/ui/TerminalPictures.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <utility>

namespace tvx {

// The low byte is red, the next green and the third blue; the top byte is ignored. For example,
// 0x00FF0000 gives red 0, green 0, blue 255.
QColor ColourOf(std::uint32_t colourRef) {
    return QColor(static_cast<int>(colourRef & 0xFF), static_cast<int>((colourRef >> 8) & 0xFF),
                  static_cast<int>((colourRef >> 16) & 0xFF));
}

// ---------------------------------------------------------------- background

TBackgroundPicture::TBackgroundPicture(const TTerminalLayout& layout, QWidget* parent)
    : QWidget(parent), layout_(layout) {
    // The widget sits at layout.background in its parent's coordinates, so every other layout
    // rectangle must be moved by -pos() before it is painted here.
    setGeometry(layout.background);
    // Presses fall through to whatever lies beneath the body instead of stopping at it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBackgroundPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The big layout gives 1.0 and the small one 40/60. A 16 px corner radius therefore becomes
    // about 10.7 px in the small size.
    const double scale = layout_.keySize / 60.0;
    // The half-pixel inset keeps the 1 px antialiased outline inside the widget.
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = 16 * scale;

    QLinearGradient shell(body.topLeft(), body.bottomLeft());
    shell.setColorAt(0, QColor(0x5a, 0x61, 0x6b));
    shell.setColorAt(1, QColor(0x30, 0x35, 0x3b));
    p.setPen(QPen(QColor(0x1e, 0x21, 0x25), 1));
    p.setBrush(shell);
    p.drawRoundedRect(body, radius, radius);

    // The display window: a dark bezel around the green glass.
    const QRectF glass = QRectF(layout_.display).translated(-pos());
    const double bezel = 5 * scale;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x15, 0x17, 0x1a));
    // The bezel is painted first and grown by 5*scale on every side, so the glass drawn next
    // covers all but a dark rim.
    p.drawRoundedRect(glass.adjusted(-bezel, -bezel, bezel, bezel), 4 * scale, 4 * scale);
    p.setBrush(ColourOf(0x008000));
    p.drawRect(glass);

    // The key field: a slightly darker plate behind the eleven keys.
    const QRectF keyField(QPointF(12 * scale, (layout_.keys[0].y() - pos().y()) - 12 * scale),
                          QPointF(width() - 12 * scale, height() - 8 * scale));
    // An alpha of 150 lets the shell gradient show through the plate.
    p.setBrush(QColor(0x26, 0x2a, 0x2f, 150));
    p.drawRoundedRect(keyField, 10 * scale, 10 * scale);

    // Captions under the lamps.
    QFont caption("Liberation Sans");
    // The caption size is picked from the key size: 10 px for the big layout and 8 px for the
    // small one.
    caption.setPixelSize(layout_.keySize >= 60 ? 10 : 8);
    caption.setBold(true);
    p.setFont(caption);
    p.setPen(QColor(0xd0, 0xd4, 0xd8));
    for (const auto& [lamp, text] :
         {std::pair{layout_.ledError, "HIBA"}, std::pair{layout_.ledRun, "ÜZEM"}}) {
        const QRect r = lamp.translated(-pos());
        // The box is 61 px wide, starting 30 px left of the lamp's centre. Its top is 3 px below
        // the lamp's last pixel row and it is pixelSize+4 px high.
        const QRect captionRect(r.center().x() - 30, r.bottom() + 3, 61, caption.pixelSize() + 4);
        p.drawText(captionRect, Qt::AlignHCenter | Qt::AlignTop, QString::fromUtf8(text));
    }
}

// ---------------------------------------------------------------- lamps

TLampPicture::TLampPicture(QColor litColour, QWidget* parent) : QWidget(parent), litColour_(litColour) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TLampPicture::SetLit(bool lit) {
    // Only a real change schedules a repaint.
    if (lit_ == lit) return;
    lit_ = lit;
    update();
}

QColor TLampPicture::ShownColour() const {
    // An unlit lamp takes the window's palette colour rather than a dimmed lit colour.
    return lit_ ? litColour_ : palette().color(QPalette::Window);
}

void TLampPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x10, 0x10, 0x10), 1));
    p.setBrush(ShownColour());
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

// ---------------------------------------------------------------- graphic cells

TGraphicCell::TGraphicCell(const TTerminalState& state, const TTerminalLayout& layout, int row, int column,
                           QWidget* parent)
    : QWidget(parent), state_(state), layout_(layout), row_(row), column_(column) {
    setGeometry(layout.CellRect(row, column));
    // The whole rectangle is filled first, so Qt need not clear the background before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TGraphicCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ColourOf(0x008000));
    const std::uint8_t code = state_.CellCode(row_, column_);
    // Codes 0–7 index the eight glyph rectangles. Any other code, such as 8, leaves the cell
    // plain.
    if (code > 7) return;
    const TGlyphRect& g = layout_.glyphs[code];
    // The glyph table may reach a pixel past the cell; the cell clips it.
    p.fillRect(QRect(QPoint(g.left, g.top), QPoint(g.right - 1, g.bottom - 1)) & rect(), ColourOf(0xC0C0C0));
}

// ---------------------------------------------------------------- keys

namespace {

// Arrow keys are drawn as filled triangles and every other key as its text.
enum class TKeyGlyph { Up, Left, Right, Down, Text };

struct TKeyFace {
    TKeyGlyph glyph;
    const char* text;
};

// Keys 0-10: Up, Left, D, Right, Down, Escape, Enter, K, I, A, S.
constexpr TKeyFace kKeyFaces[kTerminalKeyCount] = {
    {TKeyGlyph::Up, ""},    {TKeyGlyph::Left, ""},    {TKeyGlyph::Text, "D"},     {TKeyGlyph::Right, ""},
    {TKeyGlyph::Down, ""},  {TKeyGlyph::Text, "Esc"}, {TKeyGlyph::Text, "Enter"}, {TKeyGlyph::Text, "K"},
    {TKeyGlyph::Text, "I"}, {TKeyGlyph::Text, "A"},   {TKeyGlyph::Text, "S"},
};

// The tip lies h = size/2 from the centre in the arrow's direction, and the base lies 0.7h on the
// other side, 2h wide. At scale 1 (size 20) an up arrow's tip is 10 px above the centre and its
// base 7 px below. Text yields an empty polygon.
QPolygonF Arrow(TKeyGlyph glyph, QPointF centre, double size) {
    const double h = size / 2;
    switch (glyph) {
    case TKeyGlyph::Up:
        return QPolygonF(
            {centre + QPointF(0, -h), centre + QPointF(h, h * 0.7), centre + QPointF(-h, h * 0.7)});
    case TKeyGlyph::Down:
        return QPolygonF(
            {centre + QPointF(0, h), centre + QPointF(h, -h * 0.7), centre + QPointF(-h, -h * 0.7)});
    case TKeyGlyph::Left:
        return QPolygonF(
            {centre + QPointF(-h, 0), centre + QPointF(h * 0.7, -h), centre + QPointF(h * 0.7, h)});
    case TKeyGlyph::Right:
        return QPolygonF(
            {centre + QPointF(h, 0), centre + QPointF(-h * 0.7, -h), centre + QPointF(-h * 0.7, h)});
    case TKeyGlyph::Text:
        break;
    }
    return {};
}

} // namespace

// The constructor sets no geometry; the caller places the key.
TKeyPicture::TKeyPicture(const TTerminalState& state, int key, std::function<void(bool)> onPress,
                         QWidget* parent)
    : QWidget(parent), state_(state), key_(key), onPress_(std::move(onPress)) {}

void TKeyPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The face follows the terminal state, not mouseHeld_, so a key shows as down however it was
    // pressed.
    const bool pressed = state_.KeyDown(key_);
    const double s = width() / 60.0;
    const double travel = pressed ? 2 * s : 0;
    const QRectF face =
        QRectF(rect()).adjusted(4 * s + travel, 4 * s + travel, -6 * s + travel, -6 * s + travel);
    const double radius = 8 * s;

    // Only a raised key casts a shadow; a pressed one sits where its shadow was.
    if (!pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 110));
        p.drawRoundedRect(face.translated(2 * s, 2.5 * s), radius, radius);
    }
    QLinearGradient cap(face.topLeft(), face.bottomLeft());
    cap.setColorAt(0, pressed ? QColor(0xa4, 0xa8, 0xae) : QColor(0xf2, 0xf3, 0xf5));
    cap.setColorAt(1, pressed ? QColor(0xc4, 0xc8, 0xcc) : QColor(0xb6, 0xba, 0xc0));
    p.setPen(QPen(QColor(0x22, 0x25, 0x29), 1));
    p.setBrush(cap);
    p.drawRoundedRect(face, radius, radius);

    const QColor ink(0x20, 0x24, 0x2a);
    // key_ indexes kKeyFaces directly, so it must lie between 0 and kTerminalKeyCount-1.
    const TKeyFace& look = kKeyFaces[key_];
    if (look.glyph != TKeyGlyph::Text) {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(Arrow(look.glyph, face.center(), 20 * s));
        return;
    }
    QFont font("Liberation Sans");
    font.setBold(true);
    const QString text = QString::fromUtf8(look.text);
    // The pixel size depends on text length: one letter 22*s, three letters 15*s, anything else
    // 12*s, rounded to nearest. On a 40 px key, 22*0.667+0.5 = 15.2 gives 15 px.
    font.setPixelSize(static_cast<int>((text.size() == 1 ? 22 : text.size() == 3 ? 15 : 12) * s + 0.5));
    p.setFont(font);
    p.setPen(ink);
    p.drawText(face, Qt::AlignCenter, text);
}

void TKeyPicture::mousePressEvent(QMouseEvent* event) {
    // mouseHeld_ pairs each left press with exactly one onPress_(false): a second press while held
    // and a release with no press before it are both ignored.
    if (event->button() != Qt::LeftButton || mouseHeld_) return;
    mouseHeld_ = true;
    onPress_(true);
}

void TKeyPicture::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !mouseHeld_) return;
    mouseHeld_ = false;
    onPress_(false);
}

// ---------------------------------------------------------------- size switch

TSizeSwitchPicture::TSizeSwitchPicture(bool toBig, std::function<void()> onClick, QWidget* parent)
    : QWidget(parent), toBig_(toBig), onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(toBig ? QString::fromUtf8("Nagy méret") : QString::fromUtf8("Kis méret"));
}

void TSizeSwitchPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, QColor(0xe4, 0xe6, 0xe8));
    // Raised edge: light top-left, dark bottom-right.
    p.setPen(Qt::white);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(QColor(0x60, 0x64, 0x68));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    // A small and a large frame; the one the switch leads to is filled.
    const QRect small(4, 5, 5, 4);
    const QRect large(12, 2, 8, 8);
    p.setPen(QColor(0x20, 0x24, 0x2a));
    p.setBrush(Qt::NoBrush);
    p.drawRect(small);
    p.drawRect(large);
    // The fill starts one pixel inside, so the frame's top and left outline lines stay visible.
    p.fillRect((toBig_ ? large : small).adjusted(1, 1, 0, 0), QColor(0x20, 0x24, 0x2a));
}

void TSizeSwitchPicture::mouseReleaseEvent(QMouseEvent* event) {
    // A click counts only if the button comes up inside the switch, so dragging off after pressing
    // cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onClick_();
}

} // namespace tvx
