#pragma once
// Terminal memory files built by hand, byte by byte, for the tests of the reader,
// the windows and the companion. The header is scrambled here from the rule
// itself, not with the program's own functions, so that both can be checked
// against each other.
#include "terminal/TerminalState.h"

#include <cstdint>
#include <string>

namespace tvx::test {

inline constexpr char kPlainMemoryHeader[] = "{TAVRON Terminal Full Memory File}";

// Each character: rotate right by one bit, add its position (from 1), XOR 0x6D.
inline std::string ScrambledHeader(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned c = static_cast<unsigned char>(text[i]);
        const unsigned rotated = ((c >> 1) | ((c & 1u) << 7)) & 0xFFu;
        out.push_back(static_cast<char>(((rotated + i + 1) & 0xFFu) ^ 0x6Du));
    }
    return out;
}

// A length byte, a header and image bytes, each part as a test wants it.
inline std::string ForgedMemoryFile(std::size_t imageBytes, std::uint8_t fill,
                                    const std::string& header = ScrambledHeader(kPlainMemoryHeader)) {
    std::string bytes(1, static_cast<char>(header.size()));
    bytes += header;
    bytes.append(imageBytes, static_cast<char>(fill));
    return bytes;
}

// A recognisable image: no two neighbouring bytes equal, every value present.
inline TTerminalMemory PatternImage(unsigned seed) {
    TTerminalMemory image{};
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>((i * 7 + seed + (i >> 8)) & 0xFF);
    return image;
}

inline std::string ImageBytes(const TTerminalMemory& image) {
    return std::string(reinterpret_cast<const char*>(image.data()), image.size());
}

} // namespace tvx::test
