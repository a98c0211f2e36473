/*
 * Trims the blanks of kBlankChars from the ends of a text, returning views into the same
 * characters, never copies.
 */
#include "base/TextTrim.h"

namespace tvx {

std::string_view TrimLeftView(std::string_view text) {
    const auto first = text.find_first_not_of(kBlankChars);
    // An empty or all-blank text gives a default empty view, not an empty view pointing into
    // `text`.
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

std::string_view TrimRightView(std::string_view text) {
    const auto last = text.find_last_not_of(kBlankChars);
    return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

std::string_view TrimView(std::string_view text) {
    return TrimRightView(TrimLeftView(text));
}

} // namespace tvx
