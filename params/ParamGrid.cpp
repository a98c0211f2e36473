/*
 * Turns the model's menu table into the rows and cells of a parameter grid, and decides how each
 * cell is painted and which buttons a row allows. BuildRows walks the menu lines in order, keeps
 * the lines the macro filter shows, and skips the subtree of any closed heading. For each kept
 * line it pushes a row into rows_ and that row's texts into cells_; in the working view it can
 * also add a log link row. Every later call works on that map: toggling, revealing, guarding,
 * painting, value refreshes and reset to default. rows_ and cells_ stay index-parallel, because
 * every path that resizes or appends to one does the same to the other.
 */
#include "params/ParamGrid.h"

#include "base/TextTrim.h"

namespace tvx {

namespace {

// Takes bits 12 to 15 of the code, so a code of 0xC123 gives 0xC = 12, which is kEventLogMenu.
int MainMenuOf(std::uint32_t code) { return static_cast<int>((code >> 12) & 0xF); }

bool IsLogMenu(int mainMenu) { return mainMenu == kEventLogMenu || mainMenu == kErrorLogMenu; }

} // namespace

// Can throw TRangeError from the model for a line outside its tables; callers in a try block rely
// on this.
std::string LineTitle(const TFrequencyConverter& model, std::size_t m) {
    return Trim(model.MenuNumberText(m, true)) + "  " + model.MenuText(m, true);
}

// The working grid also clears the model's menu table, while the memory and file grids leave their
// already built model alone.
TParamGrid::TParamGrid(TFrequencyConverter& model, TGridView view) : model_(model), view_(view) {
    if (view_ == TGridView::Working)
        Reset();
    else
        ResetRows();
}

void TParamGrid::Reset() {
    model_.MenuTable.assign(1, TMenuEntry{});
    ResetRows();
}

// Row 0 becomes {0, 0, false}, a link-like placeholder, and its cells are defaults.
void TParamGrid::ResetRows() {
    rows_.assign(1, TParamGridRow{});
    cells_.assign(1, TParamRowCells{});
}

bool TParamGrid::IsExpanded(std::size_t m) const { return lines_.Open(m); }

int TParamGrid::MainMenu(std::size_t r) const { return r < rows_.size() ? MainMenuOf(rows_[r].Code) : 0; }

std::size_t TParamGrid::SkipDeeper(std::size_t m) const {
    const std::size_t n = model_.LineCount();
    const int depth = model_.MenuTable[m].DepthLevel();
    std::size_t last = m;
    while (last + 1 < n && model_.MenuTable[last + 1].DepthLevel() > depth) ++last;
    return last;
}

// The row's cells are reset first, so a Readable = false left by an earlier line in the same row
// does not carry over.
void TParamGrid::FillRow(std::size_t r, std::size_t m) {
    const TMenuEntry& entry = model_.MenuTable[m];
    TParamRowCells& cells = cells_[r];
    cells = TParamRowCells{};
    cells.Tall = entry.DepthLevel() == 0;
    try {
        // The texts are built in a local array and moved in only when every read succeeded, so a
        // line that throws halfway never shows partial texts. In the memory view ShownSlot is
        // Compare, so the star compares the stored memory's value with the default.
        std::array<std::string, kColumnCount> text;
        text[1] = model_.MenuNumberText(m, true);
        text[2] = model_.MenuText(m, true);
        text[3] = model_.ValueText(m, ShownSlot(), true);
        text[4] = model_.UnitText(m, true);
        // Texts are compared, not words: what the user would see as different.
        text[0] = text[3] == model_.ValueText(m, TValueSlot::Default, true) ? "" : "*";
        cells.Text = std::move(text);
    } catch (const TRangeError&) {
        // The line stays in the tree so that the branch keeps its shape.
        cells.Readable = false;
        // Only the menu number, built from the entry's code, and the unreadable marker are shown;
        // columns 0, 3 and 4 stay empty and Tall is kept.
        cells.Text[1] = TFrequencyConverter::MenuCodeText(entry.Code);
        cells.Text[2] = kUnreadableText;
    }
}

// Rows above startRow are kept. The row at startRow is rebuilt from its own menu line onwards, so
// a toggle only redoes the rows from the heading down.
void TParamGrid::BuildRows(std::size_t startRow) {
    // A link row names no menu line to continue from.
    if (startRow >= rows_.size() || (startRow != 0 && !rows_[startRow].IsMenuRow)) startRow = 0;
    const std::size_t first = startRow == 0 ? 0 : rows_[startRow].MenuIndex;
    // lines_ is brought in step with the model before any Shown or Open question is asked of it.
    lines_.Follow(model_);
    rows_.resize(startRow);
    cells_.resize(startRow);

    const std::size_t n = model_.LineCount();
    for (std::size_t m = first; m < n; ++m) {
        const TMenuEntry& entry = model_.MenuTable[m];
        // A filtered-out heading hides its whole subtree, so the loop jumps to the subtree's last
        // line; a filtered-out plain line is skipped alone.
        if (!lines_.Shown(m)) {
            if (entry.Has(TMenuFlag::Heading)) m = SkipDeeper(m);
            continue;
        }
        rows_.push_back({static_cast<std::uint16_t>(m), entry.Code, true});
        cells_.emplace_back();
        FillRow(rows_.size() - 1, m);

        // An open line continues the walk into its children, because last = m; a closed one jumps
        // past its subtree.
        const std::size_t last = IsExpanded(m) ? m : SkipDeeper(m);
        const TMenuEntry& lastEntry = model_.MenuTable[last];
        // The memory and file windows have no log windows to link to.
        if (view_ == TGridView::Working && IsLogMenu(MainMenuOf(lastEntry.Code)) && IsExpanded(last)) {
            rows_.push_back({0, lastEntry.Code, false});
            TParamRowCells link;
            link.Tall = true;
            cells_.push_back(link);
        }
        m = last;
    }
}

// False for link rows, rows past the end and menu indices outside the model, so callers can pass
// any row.
bool TParamGrid::IsHeadingRow(std::size_t r) const {
    if (r >= rows_.size() || !rows_[r].IsMenuRow) return false;
    const std::size_t m = rows_[r].MenuIndex;
    return m < model_.LineCount() && model_.MenuTable[m].Has(TMenuFlag::Heading);
}

// Only the heading's own row and the rows below it are rebuilt, through BuildRows(r).
bool TParamGrid::ToggleExpanded(std::size_t r) {
    if (!IsHeadingRow(r)) return false;
    lines_.Follow(model_);
    const std::size_t m = rows_[r].MenuIndex;
    lines_.SetOpen(m, !lines_.Open(m));
    BuildRows(r);
    return true;
}

// The check on m and the walk upward both run before anything is opened, so a failure leaves the
// open state unchanged.
std::optional<std::size_t> TParamGrid::RevealLine(std::size_t m) {
    const std::size_t n = model_.LineCount();
    lines_.Follow(model_);
    if (m >= n || !lines_.Shown(m)) return std::nullopt;
    // The headings above m: each nearer one is shallower than the last one found.
    std::vector<std::size_t> above;
    int depth = model_.MenuTable[m].DepthLevel();
    for (std::size_t k = m; k-- > 0 && depth > 0;) {
        const TMenuEntry& entry = model_.MenuTable[k];
        if (entry.DepthLevel() >= depth) continue;
        if (!lines_.Shown(k)) return std::nullopt;
        above.push_back(k);
        depth = entry.DepthLevel();
    }
    bool opened = false;
    for (std::size_t k : above) {
        if (IsExpanded(k)) continue;
        lines_.SetOpen(k, true);
        opened = true;
    }
    // Rows are rebuilt only when something was opened; otherwise the existing map already contains
    // m.
    if (opened) BuildRows(0);
    // A linear search, because one menu line maps to at most one menu row but its row index is not
    // stored.
    for (std::size_t r = 0; r < rows_.size(); ++r)
        if (rows_[r].IsMenuRow && rows_[r].MenuIndex == m) return r;
    return std::nullopt;
}

TButtonGuards TParamGrid::Guards(std::size_t r) const {
    TButtonGuards guards;
    if (r >= rows_.size()) return guards;
    const TParamGridRow& row = rows_[r];
    const int g = MainMenuOf(row.Code);
    const std::size_t m = row.MenuIndex;
    // A row needs to be a readable, transferable menu row with a nonzero line index before Modify,
    // SetDefault, Download or Readout can be enabled.
    const bool usable = row.IsMenuRow && m != 0 && m < model_.LineCount() && cells_[r].Readable &&
                        model_.MenuTable[m].Has(TMenuFlag::Transferable);
    if (usable) {
        guards.Modify = !model_.MenuTable[m].Has(TMenuFlag::Heading);
        // Log lines cannot be reset or downloaded, but they can still be read out.
        guards.SetDefault = !IsLogMenu(g);
        guards.Download = !IsLogMenu(g);
        guards.Readout = true;
    } else {
        // An unusable row of a log main menu, including a log link row whose code carries that
        // menu, still allows a readout.
        guards.Readout = IsLogMenu(g);
    }
    // Both start a job on the line (a transfer, or a log readout): one at a time.
    if (lineBusy_ && lineBusy_()) guards.Readout = guards.Download = false;
    return guards;
}

// Every row showing m is returned, even an unreadable one whose texts are left alone. A read that
// throws only clears the value text, and the row stays readable.
std::vector<std::size_t> TParamGrid::LineValueChanged(std::size_t m) {
    std::vector<std::size_t> changed;
    if (m >= model_.LineCount()) return changed;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (!rows_[r].IsMenuRow || rows_[r].MenuIndex != m) continue;
        changed.push_back(r);
        if (!cells_[r].Readable) continue;
        try {
            cells_[r].Text[3] = model_.ValueText(m, ShownSlot(), true);
        } catch (const TRangeError&) {
            cells_[r].Text[3].clear();
        }
    }
    return changed;
}

// Unlike FillRow and LineValueChanged, this reads the Value slot and uses the model's
// EqualsDefault for the star. A read that throws turns the row unreadable, as FillRow does.
void TParamGrid::UpdateValueCells(std::size_t r) {
    if (r >= rows_.size() || !rows_[r].IsMenuRow) return;
    const std::size_t m = rows_[r].MenuIndex;
    if (m >= model_.LineCount()) return;
    try {
        cells_[r].Text[3] = model_.ValueText(m, TValueSlot::Value, true);
        cells_[r].Text[0] = model_.EqualsDefault(m, true) ? "" : "*";
    } catch (const TRangeError&) {
        cells_[r].Readable = false;
        cells_[r].Text[2] = kUnreadableText;
        cells_[r].Text[0].clear();
        cells_[r].Text[3].clear();
    }
}

TCellLook TParamGrid::CellLook(std::size_t r, int c, std::size_t selectedRow) {
    TCellLook look;
    // A default TCellLook has Paint false, so nothing is drawn before the first readout or for a
    // cell out of range.
    if (model_.MenuCount == 0 || r >= rows_.size() || c < 0 || c >= kColumnCount) return look;
    const TParamGridRow& row = rows_[r];
    const bool selected = r == selectedRow;
    look.Paint = true;

    if (!row.IsMenuRow) {
        look.LinkRow = true;
        look.Text = MainMenuOf(row.Code) == kEventLogMenu ? kEventLogLinkText : kErrorLogLinkText;
        look.Background = selected ? colours::Grey : colours::White;
        look.TextColour = selected ? colours::White : colours::Black;
        return look;
    }

    const std::size_t m = row.MenuIndex;
    if (m >= model_.LineCount()) return TCellLook{};
    const TMenuEntry& entry = model_.MenuTable[m];
    const bool heading = entry.Has(TMenuFlag::Heading);
    const bool transferable = entry.Has(TMenuFlag::Transferable);
    const int depth = entry.DepthLevel();
    // Column 0 never shows its text; its "*" is painted as the Star mark further down.
    look.Text = c == 0 ? std::string() : cells_[r].Text[static_cast<std::size_t>(c)];

    if (depth > 0) {
        look.TextColour = transferable ? colours::Black : colours::Grey;
        if (heading) {
            look.Background = colours::LightGrey;
            look.TextColour = colours::Black;
            if (c > 1) look.JoinLeft = true; // the heading reads as one band
        }
        if (selected) {
            look.Background = colours::Grey;
            look.TextColour = colours::White;
            look.JoinRight = true;
        }
        if (c == 0) {
            if (view_ == TGridView::Working)
                MarkWorkingCell(look, entry, selected);
            else if (view_ == TGridView::Memory)
                MarkMemoryCell(look, m, selected);
            else
                MarkFileCell(look, m, selected);
        }
        // A non-heading line directly below a deeper row gets a separator, marking where a deeper
        // branch above it ends.
        if (!heading && r > 0 && rows_[r - 1].IsMenuRow) {
            const std::size_t above = rows_[r - 1].MenuIndex;
            if (above < model_.LineCount() && model_.MenuTable[above].DepthLevel() > depth) look.SeparatorAbove = true;
        }
    } else {
        // Depth-0 lines are main menu bands: silver, joined to the right, and skipping the
        // per-view marks of column 0.
        look.Background = selected ? colours::Grey : colours::Silver;
        look.TextColour = selected ? colours::White : colours::Black;
        look.JoinRight = true;
        look.MainMenu = true;
    }

    if (c == 0) {
        look.MarkColour = selected ? colours::White : colours::Grey;
        if (heading)
            look.Box = IsExpanded(m) ? TExpandBox::Minus : TExpandBox::Plus;
        else if (!transferable && view_ == TGridView::Working)
            look.Cross = true;
        // In the memory and file windows only a value that can be taken over carries the star.
        look.Star = cells_[r].Text[0] == "*" && (view_ == TGridView::Working || LoadableSameType(entry));
    }
    return look;
}

// The marks are applied in order. Changed in the converter gives a magenta background. Changed and
// modified keeps that magenta and adds a green upper fill. Modified alone gives a green
// background.
void TParamGrid::MarkWorkingCell(TCellLook& look, const TMenuEntry& entry, bool selected) const {
    const bool changed = entry.Has(TMenuFlag::ChangedInConverter);
    const bool modified = entry.Has(TMenuFlag::Modified);
    // When selected, each colour is ANDed with Grey to darken it: Magenta 0xFF00FF becomes
    // 0x800080 and Green 0x00FF00 becomes 0x008000. Unselected, the 0xFFFFFF mask leaves the
    // colour unchanged.
    const std::uint32_t mask = selected ? colours::Grey : 0xFFFFFFu;
    if (changed) look.Background = colours::Magenta & mask;
    if (modified && changed) {
        look.HasUpperFill = true;
        look.UpperFill = colours::Green & mask;
    } else if (modified) {
        look.Background = colours::Green & mask;
    }
}

void TParamGrid::MarkMemoryCell(TCellLook& look, std::size_t m, bool selected) {
    const std::uint32_t mask = selected ? colours::Grey : 0xFFFFFFu;
    // A line that cannot be taken over is marked red and never compared.
    if (!LoadableSameType(model_.MenuTable[m])) {
        look.Background = colours::Red & mask;
        return;
    }
    // Compared when painted: the working value changes with loads, modifications
    // and transfers while the memory window is open.
    bool differs = false;
    try {
        differs = !model_.EqualsCompare(m, true);
    } catch (const TRangeError&) {
        // An unreadable line has no value to compare.
    }
    if (differs) look.Background = colours::Yellow & mask;
}

void TParamGrid::MarkFileCell(TCellLook& look, std::size_t m, bool selected) const {
    const TMenuEntry& entry = model_.MenuTable[m];
    const std::uint32_t mask = selected ? colours::Grey : 0xFFFFFFu;
    // The load marks stay in the lower strip under an edit's mark.
    if (const TFileLineMark mark = fileMark_ ? fileMark_(m) : TFileLineMark::None; mark != TFileLineMark::None) {
        look.HasUpperFill = true;
        look.UpperFill = (mark == TFileLineMark::Edited ? colours::Green : colours::Orange) & mask;
    }
    // LoadAnyType lines keep the background set so far. Otherwise the background is aqua when the
    // line may be loaded from the same converter type, and red when it may not.
    if (entry.Has(TMenuFlag::LoadAnyType)) return;
    look.Background = (entry.HasAccess(TAccessFlag::LoadSameType) ? colours::Aqua : colours::Red) & mask;
}

// Out-of-range rows, link rows, and codes other than 11, 12, 15 and 16 return zero counts with no
// change.
TLinesDone TParamGrid::SetDefault(std::size_t r, int code, bool single) {
    TLinesDone done;
    if (r >= rows_.size() || !rows_[r].IsMenuRow) return done;
    const std::size_t m = rows_[r].MenuIndex;
    const std::size_t n = model_.LineCount();
    if (m >= n) return done;

    // Counts a line as Changed only when ResetToDefault reports true. A TRangeError counts it as
    // Unreadable, and the loop moves on to the next line.
    auto reset = [&](std::size_t k) {
        try {
            if (model_.ResetToDefault(k)) ++done.Changed;
        } catch (const TRangeError&) {
            ++done.Unreadable;
        }
    };

    if (code == 11 || code == 12) {
        if (single) {
            reset(m);
            // Only this row's value and star cells are refreshed, and only when the value actually
            // changed.
            if (done.Changed != 0) UpdateValueCells(r);
        } else if (model_.MenuTable[m].Has(TMenuFlag::Heading)) {
            const int depth = model_.MenuTable[m].DepthLevel();
            for (std::size_t k = m + 1; k < n && model_.MenuTable[k].DepthLevel() > depth; ++k) reset(k);
            BuildRows(r);
        }
    } else if (code == 15 || code == 16) {
        for (std::size_t k = 0; k < n; ++k) reset(k);
        BuildRows(0);
    }
    return done;
}

// The grid is rebuilt from row 0 even when the filter throws, so the rows always match whatever
// filter state lines_ holds.
void TParamGrid::ApplyMacro(int macro) {
    try {
        lines_.ApplyMacroFilter(model_, macro);
    } catch (const TRangeError&) {
        // A user macro shorter than its bit set: show what the filter managed.
    }
    BuildRows(0);
}

} // namespace tvx
