/*
 * TMenuGrid paints the rows of a TParamGrid in a vertically scrolling area, and takes every cell's
 * colours, text and marks from the core's CellLook. tops_ holds the cumulative row tops at scroll
 * 0. RowsChanged rebuilds it, and hit tests, scrolling and partial repaints all read it, so
 * RowsChanged must run after the core's rows change and before any geometry is asked for. widths_
 * start at kColumnWidths and only ever grow as MeasureRow meets longer texts; WidthNeeded then
 * lets the owner resize through WidthFor. Mouse and key input moves current_ through
 * SetCurrentRow.
 */
#include "params/ui/MenuGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace tvx {

namespace {

constexpr int kGap = 1; // between columns and between rows
constexpr std::array<int, kColumnCount> kColumnWidths{15, 90, 140, 70, 60}; // as drawn; texts may widen them
constexpr int kRowHeight = 16;     // lines of depth 1-3
constexpr int kTallRowHeight = 24; // main menus and log link rows
constexpr int kLinkRowWidth = 380; // a log link row is filled from x 0 to here
constexpr int kLinkTextSpan = 370; // and its text centred over this width
constexpr int kTextX = 3;
constexpr int kTallTextY = 3;      // text of a tall row, below its top edge

// With the one-pixel gap, each row adds 17 or 25 pixels to tops_.
int RowHeight(const TParamRowCells& cells) { return cells.Tall ? kTallRowHeight : kRowHeight; }

} // namespace

// Bytes from low to high are red, green and blue, so 0x00FF0000 gives pure blue.
QColor ToQColor(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

// All four strokes cross at (x+7, y+7): a vertical, a horizontal and two diagonals inside a
// 16-pixel cell.
void DrawStar(QPainter& painter, int x, int y, const QColor& colour) {
    painter.setPen(colour);
    painter.drawLine(x + 7, y + 4, x + 7, y + 11);
    painter.drawLine(x + 4, y + 7, x + 11, y + 7);
    painter.drawLine(x + 5, y + 5, x + 10, y + 10);
    painter.drawLine(x + 5, y + 9, x + 10, y + 4);
}

QPixmap LegendSquares(std::span<const std::uint32_t> fills, const QColor& background) {
    const int count = static_cast<int>(fills.size());
    // Squares step by 15 so each outline shares its bottom row with the next one's top; three
    // fills give an image 46 pixels tall. Empty fills still give a 16 x 16 image with the star.
    QImage image(16, 16 + 15 * std::max(count - 1, 0), QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    for (int i = 0; i < count; ++i) {
        const int top = i * 15;
        painter.fillRect(QRect(0, top, 16, 16), ToQColor(fills[static_cast<std::size_t>(i)]));
        // drawRect of 15 x 15 with a one-pixel pen covers all 16 pixels of the square's edge.
        painter.setPen(ToQColor(colours::Silver));
        painter.drawRect(QRect(0, top, 15, 15));
    }
    DrawStar(painter, 0, 0, ToQColor(colours::Grey));
    painter.end();
    return QPixmap::fromImage(image);
}

TMenuGrid::TMenuGrid(TParamGrid& core, QWidget* parent)
    : QAbstractScrollArea(parent), core_(core), widths_(kColumnWidths) {
    setObjectName("MenuGrid");
    font_ = QFont("Courier New");
    // Where Courier New is missing, another monospace font, not the desktop's proportional one.
    font_.setStyleHint(QFont::TypeWriter);
    font_.setPixelSize(13);
    mainMenuFont_ = QFont("Courier New", 11, QFont::Bold);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(true);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(palette);
    verticalScrollBar()->setSingleStep(kRowHeight + kGap);
    // Builds tops_ before the first paint or hit test can read it.
    RowsChanged();
}

// Sums the widths and gaps of the earlier columns; at default widths column 2 starts at 15+1+90+1
// = 107. A column past kColumnCount yields the full width.
int TMenuGrid::ColumnLeft(int column) const {
    int left = 0;
    for (int c = 0; c < column && c < kColumnCount; ++c) left += widths_[static_cast<std::size_t>(c)] + kGap;
    return left;
}

// Re-measures every row, but widths never shrink, so a smaller font leaves the columns as wide as
// before.
void TMenuGrid::SetTextFont(const QFont& font) {
    font_ = font;
    RowsChanged();
}

// Adds the total widening of all columns; if column 2 grew from 140 to 160, WidthFor(380) is 400.
int TMenuGrid::WidthFor(int drawnWidth) const {
    int grown = 0;
    for (std::size_t c = 0; c < widths_.size(); ++c) grown += widths_[c] - kColumnWidths[c];
    return drawnWidth + grown;
}

bool TMenuGrid::MeasureRow(std::size_t row) {
    const TParamRowCells& cells = core_.Cells(row);
    // Column 0 is never measured here; the loop below starts at column 1.
    if (cells.Tall) return false; // main menus and link rows span the columns
    const QFontMetrics metrics(font_);
    bool grew = false;
    for (std::size_t c = 1; c < widths_.size(); ++c) {
        const std::string& text = cells.Text[c];
        if (text.empty()) continue;
        // Text advance plus kTextX of margin on each side.
        const int need = metrics.horizontalAdvance(QString::fromStdString(text)) + 2 * kTextX;
        if (need > widths_[c]) {
            widths_[c] = need;
            grew = true;
        }
    }
    return grew;
}

void TMenuGrid::RowsChanged() {
    const std::size_t count = core_.RowCount();
    // count+1 entries, so tops_[count] is the total height; a tall row then a short one gives 0,
    // 25, 42.
    tops_.assign(count + 1, 0);
    bool grew = false;
    for (std::size_t r = 0; r < count; ++r) {
        tops_[r + 1] = tops_[r] + RowHeight(core_.Cells(r)) + kGap;
        // MeasureRow is called before the || so every row is measured even after one has already
        // widened a column.
        grew = MeasureRow(r) || grew;
    }
    // Keeps current_ on the last row when rows were removed, and at 0 when none are left.
    if (current_ >= static_cast<int>(count)) current_ = count == 0 ? 0 : static_cast<int>(count) - 1;
    UpdateScrollRange();
    viewport()->update();
    if (grew) emit WidthNeeded();
}

void TMenuGrid::UpdateScrollRange() {
    const int total = tops_.empty() ? 0 : tops_.back();
    verticalScrollBar()->setPageStep(viewport()->height());
    // The maximum is 0 when every row fits in the viewport.
    verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
}

void TMenuGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The page step and the range both depend on the viewport height, so they are redone on every
    // resize.
    UpdateScrollRange();
}

int TMenuGrid::RowTop(int row) const {
    // The end entry at index count is allowed and gives the bottom of the last row.
    if (row < 0 || static_cast<std::size_t>(row) >= tops_.size()) return 0;
    return tops_[static_cast<std::size_t>(row)] - verticalScrollBar()->value();
}

QRect TMenuGrid::CellRect(int row, int column) const {
    if (row < 0 || static_cast<std::size_t>(row) >= core_.RowCount()) return {};
    return QRect(ColumnLeft(column), RowTop(row), widths_[static_cast<std::size_t>(column)],
                 RowHeight(core_.Cells(static_cast<std::size_t>(row))));
}

// upper_bound finds the first top past y, and the row is the entry before it. With tops 0, 25, 42,
// y 30 gives row 1, and y 42 or more gives the end entry, hence -1. A gap pixel belongs to the row
// above it.
int TMenuGrid::RowAt(int y) const {
    const int absolute = y + verticalScrollBar()->value();
    if (absolute < 0 || tops_.size() < 2) return -1;
    const auto it = std::upper_bound(tops_.begin(), tops_.end(), absolute);
    const int row = static_cast<int>(it - tops_.begin()) - 1;
    return row < static_cast<int>(core_.RowCount()) ? row : -1;
}

void TMenuGrid::SetCurrentRow(int row) {
    const int count = static_cast<int>(core_.RowCount());
    if (count == 0) return;
    // Clamping lets Up on row 0 or PageDown near the end land on the first or last row. The
    // repaint happens regardless; the signal fires only on a real change.
    row = std::clamp(row, 0, count - 1);
    const bool changed = row != current_;
    current_ = row;
    EnsureVisible(row);
    viewport()->update();
    if (changed) emit CurrentRowChanged(row);
}

// Scrolls by the least amount: a row above the view is aligned to its top edge, a row below to its
// bottom edge, counting its gap pixel.
void TMenuGrid::EnsureVisible(int row) {
    if (row < 0 || static_cast<std::size_t>(row) + 1 >= tops_.size()) return;
    const int top = tops_[static_cast<std::size_t>(row)];
    const int bottom = tops_[static_cast<std::size_t>(row) + 1];
    QScrollBar* bar = verticalScrollBar();
    if (top < bar->value()) bar->setValue(top);
    else if (bottom > bar->value() + viewport()->height()) bar->setValue(bottom - viewport()->height());
}

void TMenuGrid::RowChanged(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= core_.RowCount()) return;
    // A widened column shifts every column to its right, so the whole viewport is repainted
    // instead of one stripe.
    if (MeasureRow(static_cast<std::size_t>(row))) {
        viewport()->update();
        emit WidthNeeded();
        return;
    }
    // A cell may paint into the row above (the upper fill of a line both modified
    // and changed at the converter, a separator) and one pixel past its edges.
    const int top = RowTop(row) - kRowHeight / 2;
    // For a 16-pixel row at viewport y 100 this repaints y 92 up to but not including 117.
    const int bottom = RowTop(row) + RowHeight(core_.Cells(static_cast<std::size_t>(row))) + 1;
    viewport()->update(QRect(0, top, viewport()->width(), bottom - top));
}

void TMenuGrid::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    // Only the rows the update touches: a changed row costs one row, not a page.
    const QRect area = event->rect();
    painter.setClipRect(area);
    // The repaint range is widened by half a short row at each end, so rows that spill into the
    // area are drawn again; the clip keeps their paint inside it.
    PaintRows(painter, verticalScrollBar()->value(), area.bottom() + kRowHeight / 2, area.top() - kRowHeight / 2);
}

// Scans from row 0 and skips rows that end above fromY. Tops increase down the list, so the loop
// stops at the first row starting below `height`.
void TMenuGrid::PaintRows(QPainter& painter, int scrollY, int height, int fromY) {
    for (std::size_t r = 0; r < core_.RowCount(); ++r) {
        const int top = tops_[r] - scrollY;
        const int rowHeight = RowHeight(core_.Cells(r));
        if (top + rowHeight < fromY) continue;
        if (top > height) break;
        for (int c = 0; c < kColumnCount; ++c) {
            const QRect cell(ColumnLeft(c), top, widths_[static_cast<std::size_t>(c)], rowHeight);
            PaintCell(painter, static_cast<int>(r), c, cell);
        }
    }
}

void TMenuGrid::PaintCell(QPainter& painter, int row, int column, const QRect& cell) {
    // The current row is passed because the look depends on the selection; a negative current_ is
    // treated as 0.
    const TCellLook look =
        core_.CellLook(static_cast<std::size_t>(row), column, static_cast<std::size_t>(std::max(current_, 0)));
    if (!look.Paint) return;
    painter.save();
    if (look.LinkRow) {
        // The whole row is drawn once, with the first cell.
        if (column == 0) {
            painter.fillRect(QRect(0, cell.top(), WidthFor(kLinkRowWidth) + 1, cell.height()), ToQColor(look.Background));
            painter.setFont(font_);
            painter.setPen(ToQColor(look.TextColour));
            const QString text = QString::fromStdString(look.Text);
            const int width = painter.fontMetrics().horizontalAdvance(text);
            // The text is centred over the widened span: a 100-pixel text at default widths starts
            // at x 135.
            painter.drawText(QPoint((WidthFor(kLinkTextSpan) - width) / 2, cell.top() + kTallTextY + painter.fontMetrics().ascent()), text);
        }
        painter.restore();
        return;
    }

    const int inset = look.MainMenu ? 1 : 0;
    // Main menu cells leave one pixel unfilled at top and bottom. JoinLeft and JoinRight also fill
    // the gap pixel so a cell merges with its neighbour.
    const QRect filled = cell.adjusted(look.JoinLeft ? -kGap : 0, inset, look.JoinRight ? kGap : 0, -inset);
    painter.fillRect(filled, ToQColor(look.Background));
    if (look.HasUpperFill) {
        // The bottom 8 pixels keep the colour of the converter-side change.
        const QRect upper(filled.left(), filled.top(), filled.width(), std::max(0, filled.height() - 8));
        painter.fillRect(upper, ToQColor(look.UpperFill));
    }
    if (!look.Text.empty()) {
        const QFont& font = look.MainMenu ? mainMenuFont_ : font_;
        painter.setFont(font);
        painter.setPen(ToQColor(look.TextColour));
        // The clip keeps a long text inside its own cell.
        painter.setClipRect(filled);
        const int textY = look.MainMenu ? kTallTextY : 0;
        painter.drawText(QPoint(cell.left() + kTextX, cell.top() + textY + painter.fontMetrics().ascent()),
                         QString::fromStdString(look.Text));
        painter.setClipping(false);
    }
    if (look.SeparatorAbove) {
        painter.setPen(ToQColor(colours::Silver));
        // The line reaches one pixel past each side to cover the gaps between columns.
        painter.drawLine(cell.left() - 1, cell.top(), cell.right() + 1, cell.top());
    }
    const int x = cell.left();
    const int y = cell.top();
    if (look.Box != TExpandBox::None) {
        const int left = x + 3;
        // A 9 x 9 white box with a grey outline, centred vertically (top at y+3 in a short row).
        // It always has the minus stroke, and Plus adds the vertical one. At x 3 to 11 it lies
        // inside the kExpandBoxLeft to kExpandBoxRight hit range of column 0.
        const int top = y + (cell.height() - 10) / 2;
        painter.fillRect(QRect(left, top, 9, 9), Qt::white);
        painter.setPen(ToQColor(colours::Grey));
        painter.drawRect(QRect(left, top, 8, 8));
        painter.setPen(Qt::black);
        painter.drawLine(left + 2, top + 4, left + 6, top + 4);
        if (look.Box == TExpandBox::Plus) painter.drawLine(left + 4, top + 2, left + 4, top + 6);
    }
    if (look.Cross) {
        painter.setPen(ToQColor(look.MarkColour));
        painter.drawLine(x + 3, y + 4, x + 12, y + 13);
        painter.drawLine(x + 3, y + 12, x + 12, y + 3);
    }
    if (look.Star) DrawStar(painter, x, y, ToQColor(look.MarkColour));
    painter.restore();
}

void TMenuGrid::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    // Any button selects the row and focuses the grid; a press below the last row does nothing
    // more.
    const int row = RowAt(event->position().toPoint().y());
    if (row < 0) return;
    SetCurrentRow(row);
    const int x = event->position().toPoint().x();
    // x is in viewport coordinates, so only the first 13 pixels of column 0 count, and the row is
    // already current when the signal fires.
    if (event->button() == Qt::LeftButton && x > kExpandBoxLeft && x <= kExpandBoxRight) emit ExpandBoxPressed(row);
}

void TMenuGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const int row = RowAt(event->position().toPoint().y());
    if (row < 0 || event->button() != Qt::LeftButton) return;
    // The row is made current first, so handlers of RowActivated see it as the current row.
    SetCurrentRow(row);
    emit RowActivated(row);
}

void TMenuGrid::keyPressEvent(QKeyEvent* event) {
    const int count = static_cast<int>(core_.RowCount());
    if (count == 0) return;
    // A page counts short rows: a 340-pixel viewport moves 20 rows, which is more than a screen
    // when tall rows are shown.
    const int page = std::max(1, viewport()->height() / (kRowHeight + kGap));
    switch (event->key()) {
    case Qt::Key_Up: SetCurrentRow(current_ - 1); break;
    case Qt::Key_Down: SetCurrentRow(current_ + 1); break;
    case Qt::Key_PageUp: SetCurrentRow(current_ - page); break;
    case Qt::Key_PageDown: SetCurrentRow(current_ + page); break;
    case Qt::Key_Home: SetCurrentRow(0); break;
    case Qt::Key_End: SetCurrentRow(count - 1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: emit RowActivated(current_); break;
    // Other keys go to the base class and are not accepted here; handled keys are accepted below.
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

} // namespace tvx
