#pragma once
// The row map of the parameters window and everything the window decides without
// drawing: which menu lines become rows, the texts of their cells, how each cell
// looks, which buttons may be used on a row, and the changes made from the window
// (expand/collapse, reset to default, macro filter, marks of converter changes).
// Each grid keeps its own macro filter and open headings. The memory window lists
// the same tree over a stored memory's values (TGridView::Memory): its own marks
// and no log link rows. A
// parameter file's window lists a file's own model (TGridView::File): its values,
// the marks of what may be loaded into a converter, and no log link rows.
//
// The model's tables come from the converter and are not trusted: the model throws
// TRangeError on an index outside its arrays. A row whose texts cannot be read is
// kept in the tree with its menu number and the text kUnreadableText, and no
// command can be started on it; an operation over many lines skips such a line and
// counts it, so a single bad line never takes the window down.
#include "params/ParamSetEdits.h"
#include "model/FrequencyConverter.h"
#include "model/LineView.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tvx {

// One grid row: the menu line it shows, a copy of that line's code (its top four
// bits are the main menu), and whether it shows a menu line or is the link row to
// a log window.
struct TParamGridRow {
    std::uint16_t MenuIndex = 0;
    std::uint32_t Code = 0;
    bool IsMenuRow = false;

    bool operator==(const TParamGridRow&) const = default;
};

inline constexpr int kColumnCount = 5;
inline constexpr int kEventLogMenu = 12;
inline constexpr int kErrorLogMenu = 13;

inline constexpr const char* kEventLogLinkText = "Eseménynapló megtekintése";
inline constexpr const char* kErrorLogLinkText = "Hibanapló megtekintése";
inline constexpr const char* kUnreadableText = "(olvashatatlan)";

// Colours as 0x00BBGGRR.
namespace colours {
inline constexpr std::uint32_t Black = 0x000000;
inline constexpr std::uint32_t White = 0xFFFFFF;
inline constexpr std::uint32_t Grey = 0x808080;
inline constexpr std::uint32_t LightGrey = 0xE0E0E0;
inline constexpr std::uint32_t Silver = 0xC0C0C0;
inline constexpr std::uint32_t Green = 0x00FF00;
inline constexpr std::uint32_t Magenta = 0xFF00FF;
inline constexpr std::uint32_t Yellow = 0x00FFFF;
inline constexpr std::uint32_t Red = 0x0000FF;
inline constexpr std::uint32_t Aqua = 0xFFFF00;
inline constexpr std::uint32_t Orange = 0x0080FF;
} // namespace colours

// Which values a grid lists: the working set (the parameters window), the
// model's CompareValue, a stored memory's values (the memory window), or the
// values of a parameter file's own model (the parameter file window).
enum class TGridView { Working, Memory, File };

// A menu line whose value may be taken over from a memory of the same converter.
inline bool LoadableSameType(const TMenuEntry& entry) {
    return entry.Has(TMenuFlag::LoadAnyType) || entry.HasAccess(TAccessFlag::LoadSameType);
}

// The title of a message about menu line m: the trimmed menu number, two spaces
// and the line's text. Throws TRangeError for a line outside the tables.
std::string LineTitle(const TFrequencyConverter& model, std::size_t m);

// The cells of one row as the grid shows them; column 0 holds "*" or nothing.
struct TParamRowCells {
    std::array<std::string, kColumnCount> Text;
    bool Tall = false; // main menus and log link rows are drawn taller than lines
    bool Readable = true;
};

// Which command buttons a row allows.
struct TButtonGuards {
    bool Modify = false;
    bool SetDefault = false;
    bool Readout = false;
    bool Download = false;

    bool operator==(const TButtonGuards&) const = default;
};

enum class TExpandBox { None, Plus, Minus };

// How one cell is painted; where and how large is the window's to say.
struct TCellLook {
    bool Paint = false;         // nothing is painted before the first readout
    bool LinkRow = false;       // the whole row is one centred text
    std::string Text;
    std::uint32_t Background = colours::White;
    std::uint32_t TextColour = colours::Black;
    bool HasUpperFill = false;  // Modified and changed in the converter: the cell's upper
    std::uint32_t UpperFill = 0; // part gets this colour, its lower strip keeps Background
    bool JoinLeft = false;      // filled over the gap to the cell on its left
    bool JoinRight = false;     // and to the one on its right
    bool MainMenu = false;      // a main menu's band: bold, a little inset from the rows around
    bool SeparatorAbove = false; // a silver line across the top edge, over the gaps at both ends
    TExpandBox Box = TExpandBox::None;
    bool Cross = false;
    bool Star = false;
    std::uint32_t MarkColour = colours::Grey; // of the cross and the star
};

// Outcome of an operation over many lines.
struct TLinesDone {
    std::size_t Changed = 0;    // lines the operation acted on
    std::size_t Unreadable = 0; // lines skipped because the model could not read them
};

class TParamGrid {
public:
    // The parameters window's grid starts before any readout and resets the model
    // (Reset); a memory grid comes later over a built model and only resets its rows.
    explicit TParamGrid(TFrequencyConverter& model, TGridView view = TGridView::Working);

    TFrequencyConverter& Model() { return model_; }
    const TFrequencyConverter& Model() const { return model_; }
    TGridView View() const { return view_; }

    // Back to the state before any readout: the model's menu table becomes one
    // empty line, the row map one row {0, 0, 0}.
    void Reset();
    // The row map alone back to one row {0, 0, 0}; the model stays.
    void ResetRows();

    // Rebuilds the rows from `startRow` downwards; rows above it stay. A start row
    // that is no menu row (or past the end) rebuilds everything from row 0.
    void BuildRows(std::size_t startRow);

    std::size_t RowCount() const { return rows_.size(); }
    const std::vector<TParamGridRow>& Rows() const { return rows_; }
    const TParamGridRow& Row(std::size_t r) const { return rows_.at(r); }
    const TParamRowCells& Cells(std::size_t r) const { return cells_.at(r); }
    // The main menu number of a row (top four bits of its code).
    int MainMenu(std::size_t r) const;

    // Whether the row shows a heading (only headings expand and collapse).
    bool IsHeadingRow(std::size_t r) const;
    // Opens or closes the heading in row r (in this grid only) and rebuilds from r;
    // false (and no change) when the row is not a heading.
    bool ToggleExpanded(std::size_t r);
    // Whether this grid shows the children of heading line m.
    bool IsExpanded(std::size_t m) const;
    // Gives menu line m a row: opens every closed branch above it and rebuilds the
    // rows when one was opened. Returns the row, or nothing (and no change) when the
    // line or a heading above it is filtered out, or there is no such line.
    std::optional<std::size_t> RevealLine(std::size_t m);

    TButtonGuards Guards(std::size_t r) const;
    // Asked whether a readout or a transfer owns the line: Readout and Download are
    // off meanwhile. Without it the line counts as free.
    void SetLineBusyQuery(std::function<bool()> lineBusy) { lineBusy_ = std::move(lineBusy); }
    // A file's grid: asked for menu line m's mark above its load mark, a green upper
    // part for an edit since the file was opened, an orange one for a line to review.
    void SetFileMarkQuery(std::function<TFileLineMark(std::size_t)> mark) { fileMark_ = std::move(mark); }

    // The value of menu line m changed in the model (a parameter read from the
    // converter) or its marks did: the value text of its rows anew. Returns those
    // rows, for a window to redraw them alone.
    std::vector<std::size_t> LineValueChanged(std::size_t m);
    // How cell (r, c) is painted when `selectedRow` is the grid's current row.
    TCellLook CellLook(std::size_t r, int c, std::size_t selectedRow);

    // Reset to default from the selection dialog's `code` for row r; `single` tells
    // that the row is a single parameter (its modify button was enabled). Rebuilds
    // the rows where the tree's texts may have changed.
    TLinesDone SetDefault(std::size_t r, int code, bool single);

    // The macro filter (TFrequencyConverter::MacroLines) in this grid, and a rebuild from row 0.
    void ApplyMacro(int macro);

    // Column 0 and column 3 of row r after its value changed in the model.
    void UpdateValueCells(std::size_t r);

private:
    void FillRow(std::size_t r, std::size_t m);
    std::size_t SkipDeeper(std::size_t m) const; // last line of m's subtree
    void MarkWorkingCell(TCellLook& look, const TMenuEntry& entry, bool selected) const;
    void MarkMemoryCell(TCellLook& look, std::size_t m, bool selected);
    void MarkFileCell(TCellLook& look, std::size_t m, bool selected) const;

    TFrequencyConverter& model_;
    TGridView view_;
    // A stored memory's values sit in the compare words.
    TValueSlot ShownSlot() const { return view_ == TGridView::Memory ? TValueSlot::Compare : TValueSlot::Value; }
    // Which lines this grid shows and which headings it has open.
    TLineView lines_;
    std::vector<TParamGridRow> rows_;
    std::vector<TParamRowCells> cells_;
    std::function<bool()> lineBusy_;
    std::function<TFileLineMark(std::size_t)> fileMark_;
};

} // namespace tvx
