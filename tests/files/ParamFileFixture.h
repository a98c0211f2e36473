#pragma once
// A small converter model written by hand, and helpers to look into a written
// parameter file word by word.
#include "files/ParamFile.h"
#include "model/FrequencyConverter.h"
#include "protocol/TextCodec.h"
#include "protocol/ValueConversions.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tvx::test {

// Converter text words: two Windows-1250 characters a word, the first in the low
// byte, ended by a word with a zero high byte.
inline TWords TextWords(const std::string& utf8) {
    const std::string bytes = Utf8ToCp1250(utf8);
    TWords words;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(bytes[i]);
        const auto hi = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0u;
        words.push_back(static_cast<std::uint16_t>(lo | (hi << 8)));
    }
    if (bytes.size() % 2 == 0) words.push_back(0);
    return words;
}

inline void AppendText(TWords& table, const std::string& utf8, std::uint16_t& index) {
    index = static_cast<std::uint16_t>(table.size());
    const TWords w = TextWords(utf8);
    table.insert(table.end(), w.begin(), w.end());
}

inline std::uint16_t TypeWord(unsigned format, unsigned unit) { return static_cast<std::uint16_t>((format << 7) | unit); }

// Seven menu lines over five parameters: two headings, a number with a unit, a text
// parameter, a line in menu 6 (loadable only into the same type) and one in 11-18
// (neither transferable nor loadable).
inline TFrequencyConverter SmallModel() {
    TFrequencyConverter m;
    TWords id = {9, 9, 9, 9}; // the identification words are the last 16
    for (const int w : {8470, 12, 2503, 2, 750, 10542, 400, 0}) id.push_back(static_cast<std::uint16_t>(w));
    for (const char* chars : {"ZYM-T075", "HU-EMC-B"})
        for (int k = 0; k < 8; k += 2)
            id.push_back(static_cast<std::uint16_t>(chars[k] | (chars[k + 1] << 8)));
    m.Identity.Store(id);

    struct Line {
        std::uint16_t code;
        std::uint16_t param;
        const char* text;
    };
    const Line lines[] = {
        {0x1000, 0, "Alapok"}, {0x1080, 1, "Frekvencia"}, {0x1088, 5, "Határ"}, {0x1100, 2, "Név"},
        {0x6000, 0, "Védelem"}, {0x6080, 3, "Hőfok"}, {0xB900, 4 | 0x0400, "Zárolt"},
    };
    for (const Line& l : lines) {
        TMenuEntry e;
        e.Code = l.code;
        e.ParamWord = l.param;
        AppendText(m.MenuTexts, l.text, e.TextIndex);
        m.MenuTable.push_back(e);
    }
    m.MenuCount = m.MenuTable.size();

    m.UnitTexts = {0};
    std::uint16_t hz = 0, celsius = 0;
    AppendText(m.UnitTexts, "Hz", hz);
    AppendText(m.UnitTexts, "°C", celsius);

    m.ParamTable.resize(6);
    const auto set = [&](std::size_t i, std::uint16_t value, std::uint16_t def, std::uint16_t min, std::uint16_t max,
                         std::uint16_t type) {
        TParamEntry& p = m.ParamTable[i];
        p.Value = value;
        p.DefaultValue = def;
        p.Min = min;
        p.Max = max;
        p.TypeWord = type;
    };
    set(1, 523, 500, 0, 1000, TypeWord(1, hz));
    set(2, 0, 0, 0, 0, TypeWord(21, 0)); // text variables 0-3
    set(3, 40, 40, 0, 100, TypeWord(0, celsius));
    set(4, 1, 0, 0, 1, TypeWord(0, 0));
    set(5, 7, 7, 0, 9, TypeWord(0, 0));
    m.ParamCount = m.ParamTable.size();

    m.TextVariables.resize(4);
    const char value[] = "ABCD1234";
    const char def[] = "GYARI\0\0\0";
    for (std::size_t k = 0; k < 4; ++k) {
        m.TextVariables[k].Value = static_cast<std::uint16_t>(value[2 * k] | (value[2 * k + 1] << 8));
        m.TextVariables[k].DefaultValue = static_cast<std::uint16_t>(def[2 * k] | (def[2 * k + 1] << 8));
    }
    m.SelectorTable = {0x000F, 0, 0, 0, 0x4241, 0x4443};
    return m;
}

inline TBytes FileBytes(const TFrequencyConverter& m) {
    TParamFileImage image;
    if (!BuildParamFileImage(m, image)) return {};
    return ParamFileBytes(image);
}

inline std::uint16_t WordAt(const TBytes& b, std::size_t word) {
    return static_cast<std::uint16_t>(b.at(2 * word) | (b.at(2 * word + 1) << 8));
}
inline void SetWordAt(TBytes& b, std::size_t word, std::uint16_t w) {
    b.at(2 * word) = static_cast<std::uint8_t>(w & 0xFF);
    b.at(2 * word + 1) = static_cast<std::uint8_t>(w >> 8);
}
inline void AddToWordAt(TBytes& b, std::size_t word, int delta) {
    SetWordAt(b, word, static_cast<std::uint16_t>(WordAt(b, word) + delta));
}

// Where each section lies, found by walking the counts of a file (not by the writer).
struct TSectionSpan {
    std::size_t leading; // word index of the count
    std::size_t check;   // word index of the section's check word
};
inline std::vector<TSectionSpan> Sections(const TBytes& b) {
    const std::size_t wordsEach[7] = {1, 3, 1, 5, 1, 2, 1};
    std::vector<TSectionSpan> spans;
    std::size_t at = 16;
    for (int s = 0; s < 7; ++s) {
        std::size_t count = WordAt(b, at);
        if (s == 0) count = UnsealFileWord(static_cast<std::uint16_t>(count), 1);
        spans.push_back({at, at + 1 + count * wordsEach[s]});
        at = at + 2 + count * wordsEach[s];
    }
    return spans;
}

inline void WriteBytes(const std::string& path, const TBytes& b) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
inline TBytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace tvx::test
