#pragma once
// The emulated converter's memory as the PC reads it: the table area of 17 regions,
// the identification block, the 32 directory words of the configuration answer,
// the 1024-word RAM, and the extended area (three parameter memories and two logs).
#include "protocol/Bytes.h"
#include "sim/SimDescription.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tvx {

inline constexpr std::uint16_t kSimIdentityEnd = 0x7F80;
inline constexpr std::size_t kSimRamWords = 1024;
inline constexpr std::size_t kSimExtendedWords = 8192;
inline constexpr std::uint16_t kSimMemoryBase = 1024;
inline constexpr std::uint16_t kSimEventStatus = 5504;
inline constexpr std::uint16_t kSimErrorStatus = 5505;
inline constexpr std::uint16_t kSimEventLogBase = 6144;
inline constexpr std::uint16_t kSimErrorLogBase = 7168;
inline constexpr std::uint16_t kSimUserMacroWords = 42; // one user macro: 672 parameter bits

namespace region {
inline constexpr int Menu = 0, MenuTexts = 1, Units = 2, Params = 3, UserMacros = 4, TextVariables = 5,
                     Selectors = 6, EventTable = 7, EventTexts = 8, ErrorTable = 9, ErrorTexts = 10;
}

struct TSimRegion {
    std::uint16_t start = 0;
    std::uint16_t length = 0;
};

struct TConverterImage {
    std::array<std::uint16_t, 32> directory{};
    std::array<TSimRegion, 17> regions{};
    std::uint16_t tableAreaStart = 0;
    std::uint16_t tableAreaLength = 0;
    std::uint16_t identityStart = 0;
    TWords tableArea;   // word i = converter address tableAreaStart + i
    TWords identity;    // up to address 0x7F80; its last 16 words are the identification words
    TWords ram;         // 1024 words: parameters, user macros, text variables
    TWords extended;    // 8192 words addressed by the '@' request
    std::uint16_t paramCount = 0;       // parameter table entries (highest index + 1)
    std::uint16_t textVariableCount = 0;
    std::uint16_t textSetCount = 0;
    std::map<std::uint16_t, std::uint16_t> firstTextVariable; // text parameter -> its first text variable
    std::map<std::uint16_t, std::uint16_t> unitIndex;         // parameter -> unit text word index

    std::uint16_t UserMacroRamStart() const { return paramCount; }
    std::uint16_t TextVariableRamStart() const { return static_cast<std::uint16_t>(paramCount + 2 * kSimUserMacroWords); }
    std::uint16_t TypeWord(std::uint16_t param) const;
};

// Packs a UTF-8 text as the converter keeps it: Windows-1250, two characters a word,
// the first in the low byte, ended by the first word whose high byte is 0.
TWords PackConverterText(const std::string& utf8);

// Raw log entry words for a time stamp.
std::uint16_t LogDateWord(int year, int month, int second);
std::uint16_t LogTimeWord(int day, int hour, int minute);

// Builds every word. `seed` decides the generated log history. Returns false with
// a message when the description does not fit (RAM overflow, colliding selector
// layout, table area running into the identification block, missing fixed parameters).
// The parameter indices the converter line's fixed rules name (identity `line`);
// a description of that line must define every one of them.
std::vector<std::uint16_t> FixedParameterIndices(unsigned converterLine);

bool BuildConverterImage(const TSimDescription& d, std::uint64_t seed, TConverterImage& image, std::string& error);

// A small, portable pseudo-random generator, so that a seed gives the same run everywhere.
class TSimRandom {
public:
    explicit TSimRandom(std::uint64_t seed) : m_state(seed + 0x9E3779B97F4A7C15ull) {}
    std::uint64_t Next();
    // 0 .. bound-1
    std::uint32_t Below(std::uint32_t bound);
    // true with the given probability
    bool Chance(double probability);

private:
    std::uint64_t m_state;
};

} // namespace tvx
