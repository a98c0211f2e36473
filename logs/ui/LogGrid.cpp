/*
 * Draws a five-column log grid by hand inside a scroll area, keeps one selected row, and moves it
 * with the mouse and keys. SetTitles and SetRows replace the content. paintEvent hands the scroll
 * bar's value to PaintGrid, which paints the visible rows and then the fixed header over them. Row
 * geometry is always kRowHeight plus kLine per row, starting below the header and its line, so the
 * paint, click, scroll-range and selection code must all use the same arithmetic.
 */
#include "logs/ui/LogGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace tvx {

namespace {

const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kStripe(0xF0, 0xF0, 0xF0);
const QColor kSelected(0x80, 0x80, 0x80);
const QColor kGridLine(0xC0, 0xC0, 0xC0);
constexpr int kNumberColumn = 0;
constexpr int kHoursColumn = 3;
constexpr int kTextColumn = 4;
constexpr int kRightInset = 4;
constexpr int kLeftInset = 3;
constexpr int kHeaderTextTop = 3;
constexpr int kTextTitleShift = 10; // the text column's title sits left of centre

} // namespace

// ColumnLeft past the last column gives the five widths plus five lines, 431 + 5 = 436, and the
// frame on both sides and the vertical scroll bar are added to that.
int TLogGrid::OuterWidth() const {
    return ColumnLeft(static_cast<int>(kLogColumns)) + 2 * frameWidth() +
           style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

TLogGrid::TLogGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName("Grid_Log");
    font_ = font();
    // A fixed pixel size keeps the 16-pixel rows readable whatever the desktop's font size is.
    font_.setPixelSize(12);
    headerFont_ = font();
    headerFont_.setPointSize(kHeaderPoints);
    headerFont_.setBold(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setViewportMargins(0, 0, 0, 0);
    viewport()->setAutoFillBackground(true);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(palette);
    // One arrow step of the scroll bar moves exactly one row and its line.
    verticalScrollBar()->setSingleStep(kRowHeight + kLine);
    UpdateScrollRange();
}

void TLogGrid::SetTitles(const TLogRow& titles) {
    titles_ = titles;
    // Bold 11 points unless a title would not fit its column in the desktop's font:
    // then a little smaller rather than cut off.
    for (int points = kHeaderPoints; points >= kSmallestHeaderPoints; --points) {
        headerFont_.setPointSize(points);
        const QFontMetrics metrics(headerFont_);
        bool fits = true;
        for (std::size_t c = 0; c < kLogColumns; ++c)
            fits = fits && metrics.horizontalAdvance(QString::fromStdString(titles_[c])) + 4 <= kColumnWidths[c];
        if (fits) break;
    }
    viewport()->update();
}

void TLogGrid::SetRows(std::vector<TLogRow> rows) {
    rows_ = std::move(rows);
    // Selection is 1-based, and 0 means there are no rows; a new row set always selects the first
    // row and scrolls to the top.
    current_ = rows_.empty() ? 0 : 1;
    verticalScrollBar()->setValue(0);
    UpdateScrollRange();
    viewport()->update();
}

void TLogGrid::SetCurrentRow(int row) {
    if (rows_.empty()) return;
    // Example: row 5 gives top = 4 * 17 = 68. With a visible height of 75 and the bar at 0, 68 +
    // 16 = 84 > 75, so the bar moves to 9.
    current_ = std::clamp(row, 1, static_cast<int>(rows_.size()));
    // Keep the row below the fixed header and inside the viewport.
    const int top = (current_ - 1) * (kRowHeight + kLine);
    const int visible = std::max(0, viewport()->height() - kHeaderHeight - kLine);
    QScrollBar* bar = verticalScrollBar();
    if (top < bar->value()) bar->setValue(top);
    else if (top + kRowHeight > bar->value() + visible) bar->setValue(top + kRowHeight - visible);
    viewport()->update();
}

int TLogGrid::ColumnLeft(int column) const {
    int left = 0;
    // Each column before `column` adds its width and one line; a larger `column` stops at the last
    // column.
    for (int c = 0; c < column && c < static_cast<int>(kLogColumns); ++c)
        left += kColumnWidths[static_cast<std::size_t>(c)] + kLine;
    return left;
}

int TLogGrid::DataHeight() const { return static_cast<int>(rows_.size()) * (kRowHeight + kLine); }

void TLogGrid::UpdateScrollRange() {
    // The scroll range covers only the data rows, because the header stays fixed. Example: 10 rows
    // are 170 pixels high; in a 100-pixel viewport, 75 are visible and the range is 0 to 95.
    const int visible = std::max(0, viewport()->height() - kHeaderHeight - kLine);
    verticalScrollBar()->setPageStep(std::max(visible, kRowHeight));
    verticalScrollBar()->setRange(0, std::max(0, DataHeight() - visible));
}

void TLogGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

void TLogGrid::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    PaintGrid(painter, verticalScrollBar()->value(), viewport()->width(), viewport()->height());
}

void TLogGrid::PaintGrid(QPainter& painter, int scrollY, int width, int height) {
    painter.fillRect(QRect(0, 0, width, height), Qt::white);
    const int firstTop = kHeaderHeight + kLine;
    painter.save();
    // The clip keeps rows scrolled up from drawing over the header, which is painted last and
    // unclipped.
    painter.setClipRect(QRect(0, firstTop, width, std::max(0, height - firstTop)));
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        const int top = firstTop + r * (kRowHeight + kLine) - scrollY;
        // Rows above the visible area are skipped, and the loop stops at the first row below it.
        if (top + kRowHeight < firstTop) continue;
        if (top > height) break;
        // PaintRow takes the 1-based row number, which also decides the stripe and the selection.
        PaintRow(painter, r + 1, top);
    }
    painter.restore();
    PaintHeader(painter);
}

void TLogGrid::PaintHeader(QPainter& painter) {
    painter.save();
    painter.setFont(headerFont_);
    const QFontMetrics metrics(headerFont_);
    for (int c = 0; c < static_cast<int>(kLogColumns); ++c) {
        const int left = ColumnLeft(c);
        const int w = kColumnWidths[static_cast<std::size_t>(c)];
        painter.fillRect(QRect(left, 0, w, kHeaderHeight), kSilver);
        painter.setPen(Qt::white);
        painter.drawLine(left, 0, left + w - 1, 0);
        painter.drawLine(left, kHeaderHeight - 2, left + w - 1, kHeaderHeight - 2);
        painter.setPen(kSilver);
        painter.drawLine(left, kHeaderHeight - 1, left + w - 1, kHeaderHeight - 1);
        const QString title = QString::fromStdString(titles_[static_cast<std::size_t>(c)]);
        int x = left + (w - metrics.horizontalAdvance(title)) / 2;
        // Centering is measured first, so the shift moves the text column's title left of its
        // centred spot.
        if (c == kTextColumn) x -= kTextTitleShift;
        painter.setPen(Qt::black);
        painter.setClipRect(QRect(left, 0, w, kHeaderHeight));
        painter.drawText(QPoint(x, kHeaderTextTop + metrics.ascent()), title);
        painter.setClipping(false);
    }
    // The line below the header and between the header's cells.
    painter.setPen(kGridLine);
    painter.drawLine(0, kHeaderHeight, ColumnLeft(static_cast<int>(kLogColumns)) - 1, kHeaderHeight);
    painter.restore();
}

void TLogGrid::PaintRow(QPainter& painter, int row, int top) {
    const bool selected = row == current_;
    // Odd rows are white and even rows striped; the selected row is grey with white text.
    const QColor ground = selected ? kSelected : (row % 2 == 1 ? QColor(Qt::white) : kStripe);
    painter.setFont(font_);
    const QFontMetrics metrics(font_);
    const TLogRow& cells = rows_[static_cast<std::size_t>(row - 1)];
    for (int c = 0; c < static_cast<int>(kLogColumns); ++c) {
        const int left = ColumnLeft(c);
        const int w = kColumnWidths[static_cast<std::size_t>(c)];
        const QRect cell(left, top, w, kRowHeight);
        painter.fillRect(cell, ground);
        const QString text = QString::fromStdString(cells[static_cast<std::size_t>(c)]);
        const int advance = metrics.horizontalAdvance(text);
        int x = left + (w - advance) / 2;
        // Number and hours columns are right-aligned with an inset of 4, the text column is
        // left-aligned at 3, and the others are centred.
        if (c == kNumberColumn || c == kHoursColumn) x = left + w - kRightInset - advance;
        else if (c == kTextColumn) x = left + kLeftInset;
        painter.setPen(selected ? QColor(Qt::white) : QColor(Qt::black));
        painter.save();
        painter.setClipRect(cell);
        // The text is centred vertically in the 16-pixel row by the font's height, and the
        // baseline comes from its ascent.
        painter.drawText(QPoint(x, top + (kRowHeight - metrics.height()) / 2 + metrics.ascent()), text);
        painter.restore();
        // The line to the right of the cell and below it.
        painter.setPen(kGridLine);
        painter.drawLine(left + w, top, left + w, top + kRowHeight);
        painter.drawLine(left, top + kRowHeight, left + w, top + kRowHeight);
    }
}

void TLogGrid::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    const int y = event->position().toPoint().y();
    // A click on the header or its bottom pixel selects nothing, but the grid still takes focus.
    if (y <= kHeaderHeight) return;
    // Example: y = 50 with the bar at 0 gives (50 - 25) / 17 + 1 = 2, so the second row is
    // selected.
    const int row = (y - kHeaderHeight - kLine + verticalScrollBar()->value()) / (kRowHeight + kLine) + 1;
    // Clicks below the last row are ignored.
    if (row >= 1 && row <= static_cast<int>(rows_.size())) SetCurrentRow(row);
}

void TLogGrid::keyPressEvent(QKeyEvent* event) {
    if (rows_.empty()) return QAbstractScrollArea::keyPressEvent(event);
    // The page is the number of whole rows under the header, and at least 1; with a 100-pixel
    // viewport it is (100 - 24) / 17 = 4.
    const int page = std::max(1, (viewport()->height() - kHeaderHeight) / (kRowHeight + kLine));
    switch (event->key()) {
    case Qt::Key_Up: SetCurrentRow(current_ - 1); break;
    case Qt::Key_Down: SetCurrentRow(current_ + 1); break;
    case Qt::Key_PageUp: SetCurrentRow(current_ - page); break;
    case Qt::Key_PageDown: SetCurrentRow(current_ + page); break;
    case Qt::Key_Home: SetCurrentRow(1); break;
    case Qt::Key_End: SetCurrentRow(static_cast<int>(rows_.size())); break;
    // Other keys go to the scroll area and are not accepted here; SetCurrentRow clamps each move
    // to the rows that exist.
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

} // namespace tvx
