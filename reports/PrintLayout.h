#pragma once
// The page arithmetic of a printed parameter set: from the printer's device values
// and the margins, the frame and the columns of the table, and which row goes to
// which page at which height. Plain C++: the desktop dialog and the companion draw
// the pages this lays out (reports/print/PageRenderer.h), so both print the same.
//
// Lengths are whole device pixels, each rounded to the nearest integer where it is
// computed; coordinates are those of a printer canvas, whose origin is the top
// left corner of the printable area.
#include "base/Settings.h"
#include "model/FrequencyConverter.h"
#include "reports/ExportJob.h"
#include "reports/RowChoice.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tvx {

// What a printer tells about its page, in device pixels.
struct TPrintDevice {
    int PhysicalWidth = 0;   // the sheet
    int PhysicalHeight = 0;
    int PrintableWidth = 0;  // the area the printer can reach
    int PrintableHeight = 0;
    int OffsetLeft = 0;      // of the printable area from the sheet's left and top edge
    int OffsetTop = 0;
    int DpiX = 0;            // pixels per inch
    int DpiY = 0;
};

// Margins of the table from the edges of the sheet, whole millimetres.
struct TPrintMargins {
    int Left = 20;
    int Top = 20;
    int Right = 20;
    int Bottom = 20;
};
TPrintMargins MarginsOf(const TPrintSettings& settings);

inline constexpr int kMaxMargin = 50;
// Whether a margin box may hold `text`: a number from 0 to 50, a fraction with
// "." or "," included (the box takes it while it is typed). An empty text is for
// the caller to decide.
bool IsMarginText(std::string_view text);
// The millimetres a margin box stands for: its whole number, else 0 (empty, a
// fraction, anything else).
int MarginOfText(std::string_view text);

inline constexpr int kPrintColumns = 5;
// Room kept under the bottom margin for the page number, millimetres.
inline constexpr int kPageFootMm = 7;

// The frame the rows are printed into and the sizes every page uses.
struct TPageFrame {
    double Px = 0; // pixels per millimetre, horizontally
    double Py = 0; // and vertically
    // Menu number, menu text, value, default value, unit.
    std::array<int, kPrintColumns> Columns{};
    int TableWidth = 0; // T, the sum of the columns
    // The frame lies inside the printable area: L, R and U are at least 0, B at
    // least the page foot's 7 mm.
    int L = 0; // left edge of the frame
    int R = 0; // gap right of the frame to the printable area's right edge
    int U = 0; // top edge of the frame
    int B = 0; // gap below the frame, the page number's 7 mm included
    int W = 0; // frame width
    int H = 0; // frame height
    int X = 0; // table offset from L: the table is centred, so it is negative when the frame is narrower
    int PenWidth = 0;        // 0.176 mm
    int HeaderHeight = 0;    // 6 mm, like a main menu row
    int RowHeight = 0;       // 4.5 mm
    int MainTextTop = 0;     // 1 mm: text line below the top of a 6 mm row (and the header row)
    int TextTop = 0;         // 0.5 mm: text line below the top of the other rows
    int TextIndent = 0;      // 1 mm: text right of its cell's left edge
    int FootLineBelow = 0;   // 3 mm: the foot line below the frame
    int FootTextBelow = 0;   // 4 mm: the page number's text line below the frame
};

TPageFrame ComputePageFrame(const TPrintDevice& device, const TPrintMargins& margins);

// Widens the columns to the widths their texts need (device pixels, the text's
// indent on both sides included) as far as the frame has room beside the table:
// the menu text first, then the value, default, unit and menu number. The table
// stays centred. A text that still does not fit is cut at its cell's edge when
// drawn, never printed over the next column.
void WidenColumns(TPageFrame& frame, const std::array<int, kPrintColumns>& needed);

enum class TPrintRowKind {
    MainHeading, // a heading of depth 0: 6 mm, silver, bold 11 pt
    Heading,     // a heading of depth 1 to 3: 4.5 mm, light grey
    Param,       // a parameter: 4.5 mm, white
};

struct TPrintRow {
    std::size_t Line = 0; // menu line of the model
    TPrintRowKind Kind = TPrintRowKind::Param;
    int Top = 0;          // on the canvas: U + the row cursor
    int Height = 0;
    TParamRowTexts Cells; // menu number, menu text, value, default value, unit
};

struct TPrintPage {
    int Number = 0; // 1 for the first page: the foot reads "1. oldal"
    std::vector<TPrintRow> Rows;
};

// "3. oldal"
std::string PageFootText(int pageNumber);

struct TPrintRun {
    std::vector<TPrintPage> Pages;
    bool Cancelled = false;
    // The set was replaced while the run let events through: it stopped before the
    // first line of the new one, and the page it was filling was not handed over.
    bool SetChanged = false;
};

// Lays out the rows of `model` chosen by `choices` (SelectAll, MenuPoints;
// Selection 1 and 2 only set the progress maximum to 0) into pages of `frame`.
// Every run has a first page, with its foot and header row, even when no row is
// chosen. A new page starts before a row when H < Y + the height of the row
// printed last (of the header row at the top of a page).
//
// `progress` gets the range, each line's position and label, and ProcessEvents
// before every row; when `cancel` is set then, the run stops before the next line
// and keeps the rows laid out so far. `pageDone` gets each page once it is
// complete, so a printer can draw it while the rest is laid out. Every line is read
// from the set the run began with: when the set changes between two lines
// (TParamRowChoice::SameSet, or the progress says it is being replaced) the run
// stops with SetChanged.
TPrintRun LayOutPrint(const TFrequencyConverter& model, const TPageFrame& frame,
                      const TPrintSettings& choices, const bool& cancel, IExportProgress* progress = nullptr,
                      const std::function<void(const TPrintPage&)>& pageDone = {});

} // namespace tvx
