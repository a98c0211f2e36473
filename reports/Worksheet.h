#pragma once
// A worksheet in the BIFF2 record format: collected in memory as a grid of cells,
// then written in one go (BOF, every number cell, every text cell, EOF).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvx {

inline constexpr std::uint16_t kBiffBof = 0x0009;
inline constexpr std::uint16_t kBiffLabel = 0x0004;
inline constexpr std::uint16_t kBiffNumber = 0x0003;
inline constexpr std::uint16_t kBiffEof = 0x000A;
// A LABEL record stores its length in one byte.
inline constexpr std::size_t kMaxLabelChars = 255;
// Row and column numbers are 16-bit in the records.
inline constexpr std::size_t kMaxSheetIndex = 0xFFFF;

struct TSheetCell {
    enum class TKind { Empty, Number, Text };
    TKind Kind = TKind::Empty;
    double Number = 0.0;
    std::string Text; // UTF-8
};

class TWorksheetGrid {
public:
    void Clear() { rows_.clear(); }
    // Throw std::out_of_range for a row or column above kMaxSheetIndex.
    void SetText(std::size_t row, std::size_t column, std::string utf8);
    void SetNumber(std::size_t row, std::size_t column, double value);
    const std::vector<std::vector<TSheetCell>>& Rows() const { return rows_; }

private:
    TSheetCell& At(std::size_t row, std::size_t column);
    std::vector<std::vector<TSheetCell>> rows_;
};

// The file's bytes: BOF, the number cells row by row (within a row column by
// column), the text cells in the same order as Windows-1250 labels cut to 255
// characters, EOF. All numbers little-endian.
std::string WorksheetBytes(const TWorksheetGrid& grid);

} // namespace tvx
