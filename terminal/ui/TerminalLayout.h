#pragma once
// Where everything sits in the two sizes of the terminal window, in client pixels.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>

namespace tvx {

struct TGlyphRect {
    int left, top, right, bottom;  // right and bottom exclusive, may pass the cell's edge
};

struct TTerminalLayout {
    QSize client;
    QRect background;
    QRect ledError;
    QRect ledRun;
    int rowLeft;
    int rowTop;
    int rowStep;
    int graphicRowLeft;
    QSize cell;
    int cellLeft;
    int cellTop;
    int cellStep;  // horizontal; rows of cells follow rowStep
    QRect sizeSwitch;
    int keySize;
    std::array<QPoint, 11> keys;
    std::array<TGlyphRect, 8> glyphs;
    int fontPixels;
    // Our own picture: the green display window behind the text rows.
    QRect display;

    QPoint RowPos(int row, bool graphic) const {
        return {graphic && row < 3 ? graphicRowLeft : rowLeft, rowTop + rowStep * row};
    }
    QRect CellRect(int row, int column) const {
        return {QPoint(cellLeft + cellStep * column, cellTop + rowStep * row), cell};
    }
    QRect KeyRect(int key) const { return {keys[static_cast<std::size_t>(key)], QSize(keySize, keySize)}; }
};

// The text rows are sized in pixels, as the layout is: 16 and 11 points at 96 dpi.
inline const TTerminalLayout kBigLayout{
    {320, 500}, {5, 15, 310, 480}, {45, 175, 15, 16}, {260, 175, 15, 16},
    56, 36, 20, 225,
    {12, 18}, 56, 37, 13,
    {285, 1, 24, 13},
    60,
    {{{130, 175}, {60, 245}, {130, 245}, {200, 245}, {130, 315}, {25, 345},
      {235, 345}, {25, 415}, {95, 415}, {165, 415}, {235, 415}}},
    {{{5, 0, 12, 11}, {5, 8, 12, 19}, {5, 0, 12, 19}, {0, 0, 7, 11},
      {0, 8, 7, 19}, {0, 0, 7, 19}, {0, 0, 12, 8}, {0, 11, 12, 19}}},
    21,
    {44, 28, 232, 100},
};

inline const TTerminalLayout kSmallLayout{
    {220, 345}, {5, 15, 210, 325}, {32, 123, 10, 10}, {178, 123, 10, 10},
    38, 26, 15, 155,
    {8, 13}, 38, 27, 9,
    {186, 1, 24, 13},
    40,
    {{{90, 125}, {45, 170}, {90, 170}, {135, 170}, {90, 215}, {20, 240},
      {160, 240}, {20, 285}, {67, 285}, {113, 285}, {160, 285}}},
    {{{4, 0, 9, 7}, {4, 7, 9, 14}, {4, 0, 9, 14}, {0, 0, 5, 7},
      {0, 7, 5, 14}, {0, 0, 5, 14}, {0, 0, 9, 6}, {0, 8, 9, 14}}},
    15,
    {30, 20, 160, 74},
};

inline const TTerminalLayout& LayoutOf(bool big) { return big ? kBigLayout : kSmallLayout; }

} // namespace tvx
