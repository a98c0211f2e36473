/*
 * Converts between Cp1250 bytes and UTF-8 text, and counts or cuts UTF-8 by characters. Bytes
 * below 0x80 stand for themselves; a higher byte is looked up in kHighHalf at index byte − 0x80,
 * and AppendUtf8 encodes the code point found. The reverse direction decodes each character with
 * DecodeUtf8 and searches the table linearly, writing '?' for malformed input or for a character
 * the table lacks. Utf8Length and Utf8Left step with the same decoder, so each malformed byte
 * counts as one character.
 */
#include "TextCodec.h"

#include <array>
#include <cstdint>

namespace tvx {
namespace {

// Entry i gives the code point for byte 0x80 + i; the 128 entries cover the upper half of the byte
// range.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// The encoded length follows the code point's size. For example, 0x100 needs two bytes:
// 0xC0|(0x100>>6) = 0xC4, then 0x80|0x00 = 0x80.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one character at `pos`; returns its length in bytes (at least 1) and
// sets `ok` false for a malformed sequence, which then counts as a single byte.
std::size_t DecodeUtf8(std::string_view s, std::size_t pos, char32_t& c, bool& ok) {
    // The caller keeps pos below s.size(); every caller's loop condition does.
    const auto b0 = static_cast<unsigned char>(s[pos]);
    ok = true;
    if (b0 < 0x80) {
        c = b0;
        return 1;
    }
    std::size_t len = 0;
    char32_t min = 0;
    // The lead byte fixes the sequence length and its payload bits; a continuation byte or a byte
    // 0xF8 and above as a lead is malformed.
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        c = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        c = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        c = b0 & 0x07;
        min = 0x10000;
    } else {
        ok = false;
        return 1;
    }
    // A sequence cut short by the end of the string counts as one malformed byte.
    if (pos + len > s.size()) {
        ok = false;
        return 1;
    }
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) {
            ok = false;
            return 1;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // Overlong forms are rejected: 0xC0 0x80 decodes to 0, which is below the two-byte minimum
    // 0x80. Values above 0x10FFFF are rejected too.
    if (c < min || c > 0x10FFFF) {
        ok = false;
        return 1;
    }
    return len;
}

} // namespace

std::string Cp1250CharToUtf8(unsigned char byte) {
    std::string out;
    // Same mapping as Cp1250ToUtf8, for a single byte.
    AppendUtf8(out, byte < 0x80 ? char32_t{byte} : char32_t{kHighHalf[byte - 0x80]});
    return out;
}

std::string Cp1250ToUtf8(std::string_view bytes) {
    std::string out;
    // Only a starting size; text with three-byte characters grows past it.
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        AppendUtf8(out, b < 0x80 ? char32_t{b} : char32_t{kHighHalf[b - 0x80]});
    }
    return out;
}

std::string Utf8ToCp1250(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t c = 0;
        bool ok = true;
        // DecodeUtf8 always returns at least 1, so the loop always advances.
        pos += DecodeUtf8(utf8, pos, c, ok);
        if (!ok) {
            // After a bad lead byte, each following continuation byte is decoded on its own and is
            // also malformed, so each of them becomes '?' as well.
            out += '?';
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            char mapped = '?';
            // The first matching index wins; a code point missing from the table becomes '?'.
            for (std::size_t i = 0; i < kHighHalf.size(); ++i) {
                if (kHighHalf[i] == c) {
                    mapped = static_cast<char>(0x80 + i);
                    break;
                }
            }
            out += mapped;
        }
    }
    return out;
}

std::size_t Utf8Length(std::string_view utf8) {
    std::size_t count = 0;
    // One count per decoder step, so a malformed byte counts as one character.
    for (std::size_t pos = 0; pos < utf8.size(); ++count) {
        char32_t c = 0;
        bool ok = true;
        pos += DecodeUtf8(utf8, pos, c, ok);
    }
    return count;
}

std::string Utf8Left(std::string_view utf8, std::size_t count) {
    std::size_t pos = 0;
    // The cut falls only on decoder steps, so a valid multibyte character is never split. Asking
    // for more characters than exist returns the whole string; count 0 returns an empty one.
    for (std::size_t n = 0; n < count && pos < utf8.size(); ++n) {
        char32_t c = 0;
        bool ok = true;
        pos += DecodeUtf8(utf8, pos, c, ok);
    }
    return std::string(utf8.substr(0, pos));
}

} // namespace tvx
