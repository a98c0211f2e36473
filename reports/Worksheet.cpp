/*
 * Collects a worksheet in memory and writes it out as BIFF2 records. At grows the grid on demand,
 * and SetText and SetNumber set a cell's kind and content. WorksheetBytes walks the grid twice,
 * writing number records first and label records second, and frames every record as its number, a
 * 16-bit data length and the data. TWorksheetWriter fills the grid from the export state: the
 * header goes into row 0 at Begin and each WriteRow adds one grid row. It hands the finished bytes
 * to its sink only at End.
 */
#include "reports/Worksheet.h"
#include "reports/ExportWriters.h"

#include "protocol/TextCodec.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace tvx {

// The range check comes before any growth, so a rejected index leaves the grid unchanged. Rows
// stay ragged: At(2, 5) on an empty grid gives three rows, where rows 0 and 1 have no cells and
// row 2 has six.
TSheetCell& TWorksheetGrid::At(std::size_t row, std::size_t column) {
    if (row > kMaxSheetIndex || column > kMaxSheetIndex) throw std::out_of_range("worksheet cell outside 16-bit range");
    if (rows_.size() <= row) rows_.resize(row + 1);
    auto& cells = rows_[row];
    if (cells.size() <= column) cells.resize(column + 1);
    return cells[column];
}

void TWorksheetGrid::SetText(std::size_t row, std::size_t column, std::string utf8) {
    TSheetCell& cell = At(row, column);
    // Number keeps its old value; only Kind decides which record the cell becomes.
    cell.Kind = TSheetCell::TKind::Text;
    cell.Text = std::move(utf8);
}

void TWorksheetGrid::SetNumber(std::size_t row, std::size_t column, double value) {
    TSheetCell& cell = At(row, column);
    cell.Kind = TSheetCell::TKind::Number;
    cell.Number = value;
    // Clears any text the cell held before, so a text cell turned number keeps no stale string.
    cell.Text.clear();
}

namespace {

// Writes the low byte first. Only the low 16 bits reach the output; At keeps row and column within
// kMaxSheetIndex.
void Put16(std::string& out, std::size_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// An empty data string still gives a four-byte record: the EOF record is 0A 00 00 00.
void Record(std::string& out, std::uint16_t number, const std::string& data) {
    Put16(out, number);
    Put16(out, data.size());
    out += data;
}

// Row, column and the three attribute bytes (all 0) that open a cell record.
std::string CellHead(std::size_t row, std::size_t column) {
    std::string data;
    Put16(data, row);
    Put16(data, column);
    data.append(3, '\0');
    return data;
}

} // namespace

std::string WorksheetBytes(const TWorksheetGrid& grid) {
    std::string out;
    std::string bof;
    Put16(bof, 2);      // version
    Put16(bof, 0x0010); // a worksheet
    Record(out, kBiffBof, bof);

    const auto& rows = grid.Rows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (rows[r][c].Kind != TSheetCell::TKind::Number) continue;
            std::string data = CellHead(r, c);
            // The double's 64-bit pattern, written low byte first, follows the 7-byte cell head,
            // so each number record carries 15 data bytes.
            const auto bits = std::bit_cast<std::uint64_t>(rows[r][c].Number);
            for (int k = 0; k < 8; ++k) data += static_cast<char>((bits >> (8 * k)) & 0xFF);
            Record(out, kBiffNumber, data);
        }
    }
    // A second full pass, so every label record comes after every number record, whatever their
    // positions.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (rows[r][c].Kind != TSheetCell::TKind::Text) continue;
            // One byte per character in Windows-1250, so the cut counts characters.
            std::string text = Utf8ToCp1250(rows[r][c].Text);
            // The cut is applied after conversion, so a 300-character text keeps its first 255
            // converted bytes.
            if (text.size() > kMaxLabelChars) text.resize(kMaxLabelChars);
            std::string data = CellHead(r, c);
            // Fits in one byte because the text is at most kMaxLabelChars long.
            data += static_cast<char>(text.size());
            data += text;
            Record(out, kBiffLabel, data);
        }
    }
    Record(out, kBiffEof, {});
    return out;
}

namespace {

// Every cell the layout names becomes a text cell, an empty text included.
class TWorksheetWriter : public IExportWriter {
public:
    explicit TWorksheetWriter(IByteSink& sink) : sink_(sink) {}

    void Begin(const TExportState& s) override {
        grid_.Clear();
        // A parameter set with six columns gets six header cells; a log or a five-column set gets
        // five.
        const std::size_t count = s.Kind == TDocumentKind::ParamSet && s.Columns == 6 ? 6 : 5;
        for (std::size_t k = 0; k < count; ++k) grid_.SetText(0, k, s.Header[k]);
        row_ = 1;
    }

    void WriteRow(const TExportState& s, std::uint16_t) override {
        const auto& c = s.Cells;
        if (s.Kind == TDocumentKind::Log) {
            // Log rows copy five cells. A parameter row copies the first three cells, then either
            // cells 3 to 5 or one value column (c[3] when ValueColumn is set, else c[4]) followed
            // by c[5].
            for (std::size_t k = 0; k < 5; ++k) grid_.SetText(row_, k, Trim(c[k]));
        } else {
            for (std::size_t k = 0; k < 3; ++k) grid_.SetText(row_, k, Trim(c[k]));
            if (s.Columns == 6) {
                for (std::size_t k = 3; k < 6; ++k) grid_.SetText(row_, k, Trim(c[k]));
            } else {
                grid_.SetText(row_, 3, Trim(s.ValueColumn ? c[3] : c[4]));
                grid_.SetText(row_, 4, Trim(c[5]));
            }
        }
        ++row_;
    }

    // The whole file reaches the sink in one write; nothing is written before End.
    void End(const TExportState&) override { sink_.Write(WorksheetBytes(grid_)); }

private:
    IByteSink& sink_;
    TWorksheetGrid grid_;
    // The next grid row to fill; row 0 holds the header, so Begin resets it to 1.
    std::size_t row_ = 1;
};

} // namespace

std::unique_ptr<IExportWriter> MakeWorksheetWriter(IByteSink& sink) { return std::make_unique<TWorksheetWriter>(sink); }

} // namespace tvx
