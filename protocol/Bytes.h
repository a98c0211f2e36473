#pragma once
// Byte and word helpers shared by every layer that touches the wire or the data files.
#include <cstdint>
#include <vector>

namespace tvx {

using TBytes = std::vector<std::uint8_t>;
using TWords = std::vector<std::uint16_t>;

inline std::uint16_t HighFirstWord(std::uint8_t hi, std::uint8_t lo) {
    return static_cast<std::uint16_t>((hi << 8) | lo);
}

} // namespace tvx
