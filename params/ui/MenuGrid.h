#pragma once
// The owner-drawn grid of the parameters window and the memory window: rows of 16
// or 24 pixels, five columns with one-pixel gaps, painted cell by cell from
// TParamGrid::CellLook.
#include "params/ParamGrid.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QPixmap>

#include <array>
#include <initializer_list>
#include <span>

namespace tvx {

// A colour given as 0x00BBGGRR.
QColor ToQColor(std::uint32_t bgr);
// The star mark of a value that differs from its default, from the cell's top left.
void DrawStar(QPainter& painter, int x, int y, const QColor& colour);
// The legend beside a grid: a 16 x 16 square per line outlined in silver, overlapping by
// one pixel, filled with `fills` from the top; the first carries the star mark.
QPixmap LegendSquares(std::span<const std::uint32_t> fills, const QColor& background);
inline QPixmap LegendSquares(std::initializer_list<std::uint32_t> fills, const QColor& background) {
    return LegendSquares(std::span<const std::uint32_t>(fills.begin(), fills.size()), background);
}

class TMenuGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kExpandBoxLeft = 1;  // a press with x above this ...
    static constexpr int kExpandBoxRight = 13; // ... and at most this hits the expand box

    explicit TMenuGrid(TParamGrid& core, QWidget* parent = nullptr);

    // The rows changed: recompute heights and the scroll range, keep the current row
    // within the rows and repaint.
    void RowsChanged();

    // Row `row` alone looks different: only its stripe is drawn again.
    void RowChanged(int row);

    int CurrentRow() const { return current_; }
    void SetCurrentRow(int row);

    // Geometry in viewport coordinates at the current scroll position.
    QRect CellRect(int row, int column) const;
    int RowAt(int y) const; // -1 below the last row
    int ColumnLeft(int column) const;
    // The grid's width for the width it was drawn with, its columns widened to the
    // longest text seen in them (they never narrow while the window lives).
    int WidthFor(int drawnWidth) const;
    // The lines' font: Courier New at 13 pixels, or the monospace font the desktop
    // puts in its place; the columns widen to its texts.
    const QFont& TextFont() const { return font_; }
    void SetTextFont(const QFont& font);

    // Paints every cell of the rows between `fromY` and `height` into `painter` as
    // at scroll position `scrollY` (tests and pictures paint all from 0); the same
    // code as the screen.
    void PaintRows(QPainter& painter, int scrollY, int height, int fromY = 0);

signals:
    void CurrentRowChanged(int row);
    // Double click or Enter on a row.
    void RowActivated(int row);
    // A left press in the expand box of the current row.
    void ExpandBoxPressed(int row);
    // A text needs a wider column than the grid has: see WidthFor.
    void WidthNeeded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PaintCell(QPainter& painter, int row, int column, const QRect& cell);
    int RowTop(int row) const;
    bool MeasureRow(std::size_t row); // true when a column had to widen
    void EnsureVisible(int row);
    void UpdateScrollRange();

    TParamGrid& core_;
    QFont font_;
    QFont mainMenuFont_;
    std::array<int, kColumnCount> widths_;
    std::vector<int> tops_; // top of each row at scroll 0; one more entry: the end
    int current_ = 0;
};

} // namespace tvx
