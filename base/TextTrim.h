#pragma once
// Trimming, the same everywhere: the converter's texts (space padded to their
// width), what the user types, and the lines of the settings, description and
// data files. Blanks are the ASCII ones only and never depend on the locale, so a
// byte of a UTF-8 character (0x85 in "Å", 0xA0 in "à") or of an 8-bit text is
// never taken for one. NUL is not a blank: the converter's NUL padding is dropped
// where its words are decoded, and a NUL left in a text is data.
#include <string>
#include <string_view>

namespace tvx {

// Space, tab, line feed, vertical tab, form feed, carriage return.
inline constexpr std::string_view kBlankChars = " \t\n\v\f\r";

constexpr bool IsBlank(char c) {
    return kBlankChars.find(c) != std::string_view::npos;
}

// Views into `text`, for parsers that keep pointing into their input.
std::string_view TrimView(std::string_view text);
std::string_view TrimLeftView(std::string_view text);
std::string_view TrimRightView(std::string_view text);

inline std::string Trim(std::string_view text) {
    return std::string(TrimView(text));
}
inline std::string TrimLeft(std::string_view text) {
    return std::string(TrimLeftView(text));
}
inline std::string TrimRight(std::string_view text) {
    return std::string(TrimRightView(text));
}

} // namespace tvx
