#pragma once
// The trend's record as a semicolon-separated file, for a spreadsheet.
#include "trend/TrendRecord.h"

#include <string>
#include <string_view>

namespace tvx {

namespace trendmsg {
inline constexpr const char* CannotCreate = "A fájlt nem lehet létrehozni.";
inline constexpr const char* WriteFailed = "A fájl írása nem sikerült.";
} // namespace trendmsg

struct TTrendCsvResult {
    bool Ok = false;
    std::string Error;  // the user's message line: trendmsg::CannotCreate or WriteFailed
    std::string Detail; // why, in the system's words (for the journal or standard error)
};

// The file's text before encoding: a header line "ms;Idő;" and one title per
// series ("1-1-1 Kimenő frekv. [Hz]"), then one line per row: the milliseconds
// since the first row, the date and clock time of the row (yyyy.mm.dd hh:mm:ss.zzz,
// local time) and
// each series' value written with `decimalSeparator`; a cell is empty where the
// row holds no value of its series, and every value cell of a gap row is. Lines
// end in CR LF; cells are quoted by CsvCell.
std::string TrendCsvText(const TTrendRecord& record, std::string_view decimalSeparator);

// Writes TrendCsvText in Windows-1250, like every export file, through the
// replace-by-rename writer: a failed write leaves the previous file as it was.
TTrendCsvResult WriteTrendCsv(const TTrendRecord& record, const std::string& path,
                              std::string_view decimalSeparator);

} // namespace tvx
