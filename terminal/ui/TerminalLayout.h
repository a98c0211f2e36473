#pragma once
// Where everything sits in the two sizes of the terminal window, in client pixels.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>

namespace tvx {

struct TGlyphRect {
    int left, top, right, bottom; // right and bottom exclusive, may pass the cell's edge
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
    int cellStep; // horizontal; rows of cells follow rowStep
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
// clang-format off
inline const TTerminalLayout kBigLayout{
    .client = {320, 500},
    .background = {5, 15, 310, 480},
    .ledError = {45, 175, 15, 16},
    .ledRun = {260, 175, 15, 16},
    .rowLeft = 56, .rowTop = 36, .rowStep = 20, .graphicRowLeft = 225,
    .cell = {12, 18}, .cellLeft = 56, .cellTop = 37, .cellStep = 13,
    .sizeSwitch = {285, 1, 24, 13},
    .keySize = 60,
    .keys = {{{130, 175}, {60, 245}, {130, 245}, {200, 245}, {130, 315}, {25, 345},
              {235, 345}, {25, 415}, {95, 415}, {165, 415}, {235, 415}}},
    .glyphs = {{{5, 0, 12, 11}, {5, 8, 12, 19}, {5, 0, 12, 19}, {0, 0, 7, 11},
                {0, 8, 7, 19}, {0, 0, 7, 19}, {0, 0, 12, 8}, {0, 11, 12, 19}}},
    .fontPixels = 21,
    .display = {44, 28, 232, 100},
};

inline const TTerminalLayout kSmallLayout{
    .client = {220, 345},
    .background = {5, 15, 210, 325},
    .ledError = {32, 123, 10, 10},
    .ledRun = {178, 123, 10, 10},
    .rowLeft = 38, .rowTop = 26, .rowStep = 15, .graphicRowLeft = 155,
    .cell = {8, 13}, .cellLeft = 38, .cellTop = 27, .cellStep = 9,
    .sizeSwitch = {186, 1, 24, 13},
    .keySize = 40,
    .keys = {{{90, 125}, {45, 170}, {90, 170}, {135, 170}, {90, 215}, {20, 240},
              {160, 240}, {20, 285}, {67, 285}, {113, 285}, {160, 285}}},
    .glyphs = {{{4, 0, 9, 7}, {4, 7, 9, 14}, {4, 0, 9, 14}, {0, 0, 5, 7},
                {0, 7, 5, 14}, {0, 0, 5, 14}, {0, 0, 9, 6}, {0, 8, 9, 14}}},
    .fontPixels = 15,
    .display = {30, 20, 160, 74},
};
// clang-format on

inline const TTerminalLayout& LayoutOf(bool big) {
    return big ? kBigLayout : kSmallLayout;
}

} // namespace tvx
