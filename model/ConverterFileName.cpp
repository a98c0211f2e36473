#include "model/ConverterFileName.h"

#include <ctime>

namespace tvx {

// Example: " a/b c " gives "a_b_c". The leading space adds nothing while the piece is empty, each
// other run adds one '_', and the trailing one is removed.
std::string FileNamePiece(const std::string& text) {
    std::string piece;
    for (const char ch : text) {
        const bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                           ch == '.' || ch == '-';
        if (plain) piece += ch;
        else if (!piece.empty() && piece.back() != '_') piece += '_';
    }
    while (!piece.empty() && piece.back() == '_') piece.pop_back();
    return piece;
}

std::string ConverterFileStem(const std::string& type, const std::string& serial, std::int64_t ms) {
    // Milliseconds are cut to whole seconds, and the local time comes from POSIX localtime_r.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string stem;
    for (const std::string& piece : {FileNamePiece(type), FileNamePiece(serial)})
        if (!piece.empty()) stem += piece + "_";
    return stem + stamp;
}

} // namespace tvx
