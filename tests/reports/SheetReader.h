#pragma once
// Reads a worksheet's records back, checking their framing, so tests can look at
// the cells instead of the bytes.
#include "protocol/TextCodec.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tvx::reporttest {

struct TSheetRecord {
    std::uint16_t number = 0;
    std::size_t row = 0;
    std::size_t column = 0;
    std::string text; // LABEL records, as UTF-8
};

inline std::uint16_t Word16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b.at(at)) | (static_cast<unsigned char>(b.at(at + 1)) << 8));
}

// Throws std::runtime_error when a record's length does not fit its kind or the file.
inline std::vector<TSheetRecord> ReadSheet(const std::string& bytes) {
    std::vector<TSheetRecord> records;
    std::size_t at = 0;
    while (at < bytes.size()) {
        TSheetRecord r;
        r.number = Word16(bytes, at);
        const std::size_t length = Word16(bytes, at + 2);
        const std::size_t data = at + 4;
        if (data + length > bytes.size()) throw std::runtime_error("record runs past the end");
        if (r.number == 0x0004) {
            if (length < 8) throw std::runtime_error("short LABEL");
            r.row = Word16(bytes, data);
            r.column = Word16(bytes, data + 2);
            const std::size_t n = static_cast<unsigned char>(bytes.at(data + 7));
            if (length != 8 + n) throw std::runtime_error("LABEL length differs from its text");
            r.text = Cp1250ToUtf8(bytes.substr(data + 8, n));
        } else if (r.number == 0x0003) {
            if (length != 15) throw std::runtime_error("NUMBER of a wrong length");
            r.row = Word16(bytes, data);
            r.column = Word16(bytes, data + 2);
        }
        records.push_back(r);
        at = data + length;
    }
    return records;
}

// The text cells by row and column (a grid as wide as each row's last text cell).
// The sheet must begin with BOF and end with EOF.
inline std::vector<std::vector<std::string>> SheetCells(const std::string& bytes) {
    const auto records = ReadSheet(bytes);
    if (records.empty() || records.front().number != 0x0009 || records.back().number != 0x000A)
        throw std::runtime_error("no BOF or EOF");
    std::vector<std::vector<std::string>> cells;
    for (const auto& r : records) {
        if (r.number != 0x0004) continue;
        if (cells.size() <= r.row) cells.resize(r.row + 1);
        if (cells[r.row].size() <= r.column) cells[r.row].resize(r.column + 1);
        cells[r.row][r.column] = r.text;
    }
    return cells;
}

} // namespace tvx::reporttest
