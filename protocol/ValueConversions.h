#pragma once
// Pure helpers shared by the model, the windows and every file format.
#include <cstdint>
#include <string>
#include <string_view>

namespace tvx {

// Masks of the file-word seal; the selector is chosen by each file format.
inline constexpr std::uint16_t kSealMask1 = 0x5E27;
inline constexpr std::uint16_t kSealMask2 = 0x91C6;

std::uint16_t SealFileWord(std::uint16_t value, std::uint16_t selector);
std::uint16_t UnsealFileWord(std::uint16_t sealed, std::uint16_t selector);

// The system's decimal separator. It starts as the C++ user locale's separator;
// the desktop program sets it from the desktop's locale, tests set it explicitly.
const std::string& DecimalSeparator();
void SetDecimalSeparator(std::string separator);

enum class TAlign { Left = 0, Right = 1, Centre = 2 };

// Pads with spaces to `width` characters, then cuts to the first `width` characters.
std::string Pad(std::string_view text, TAlign alignment, std::size_t width);

// 0 main menu, 1 submenu, 2 group, 3 item.
int MenuDepth(std::uint16_t code);

// Every '.' and then every ',' becomes the system's decimal separator.
std::string NormaliseDecimalSeparator(std::string_view text);

// A fixed-point number `scaled` / 10^decimals written with the system's separator,
// or with `separator`.
std::string FixedPointText(std::int64_t scaled, int decimals);
std::string FixedPointText(std::int64_t scaled, int decimals, std::string_view separator);

} // namespace tvx
