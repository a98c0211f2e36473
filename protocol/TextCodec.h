#pragma once
// Text travels as UTF-8 inside the program. The converter's texts and the export
// files use the Central European 8-bit set (Windows-1250); these convert at the edges.
// Widths always count characters (code points), never bytes.
#include <cstddef>
#include <string>
#include <string_view>

namespace tvx {

// Every byte maps to one character; the five unassigned bytes map to the
// control characters of the same value so that a round trip never loses a byte.
std::string Cp1250ToUtf8(std::string_view bytes);
std::string Cp1250CharToUtf8(unsigned char byte);

// Characters outside the 8-bit set become '?'. Malformed UTF-8 bytes become '?' too.
std::string Utf8ToCp1250(std::string_view utf8);

// Number of characters in a UTF-8 text (a malformed byte counts as one character).
std::size_t Utf8Length(std::string_view utf8);

// The first `count` characters of a UTF-8 text.
std::string Utf8Left(std::string_view utf8, std::size_t count);

} // namespace tvx
