#pragma once
// One cell of a semicolon-separated file (the exports, the trend's record).
#include <string>
#include <string_view>

namespace tvx {

// A cell that holds the separator, a quote or a line break goes in double quotes
// with its quotes doubled, so that a reader keeps it in one column; every other
// cell is written as it is.
std::string CsvCell(std::string_view text);

} // namespace tvx
