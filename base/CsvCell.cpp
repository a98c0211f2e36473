/*
 * Quotes a cell only when it needs it, doubling each quote: the text a;"b comes out as "a;""b".
 */
#include "base/CsvCell.h"

namespace tvx {

std::string CsvCell(std::string_view text) {
    if (text.find_first_of(";\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (const char ch : text) {
        if (ch == '"') quoted += '"';
        quoted += ch;
    }
    return quoted + '"';
}

} // namespace tvx
