/*
 * Builds a small converter image in memory from plain records, so model tests can start from raw
 * words. The Add methods collect parameter records, menu lines, texts, text variables and selector
 * groups; texts are stored as Windows-1250 bytes, two per word, with the first character in the
 * low byte. Layout packs the collected data into 17 table regions and writes each region's length
 * into the first 17 directory words. It also fills the RAM with parameter values, user macro words
 * and current text variable words, and puts the identification words at the end of the identity
 * block. Load hands all of this to a TFrequencyConverter and calls Build last.
 */
#include "tests/model/TableBuilder.h"

#include "protocol/TextCodec.h"

#include <stdexcept>

namespace tvx::test {
namespace {

// Reads eight characters and packs them into four words starting at `first`, two per word with the
// low byte first, so "ZM" becomes 'Z' | 'M' << 8.
void PutChars(std::array<std::uint16_t, 16>& words, std::size_t first, std::string_view eight) {
    for (std::size_t k = 0; k < 4; ++k) {
        const auto lo = static_cast<unsigned char>(eight[2 * k]);
        const auto hi = static_cast<unsigned char>(eight[2 * k + 1]);
        words[first + k] = static_cast<std::uint16_t>(lo | (hi << 8));
    }
}

} // namespace

// Pairs the converted bytes into words, giving an odd last byte a zero high byte. A zero word is
// added when the text is empty or its last word is full, so the text always ends in a word whose
// high byte is zero: "ABC" gives two words, while "AB" gives 'A' | 'B' << 8 followed by 0.
TWords TextWords(std::string_view utf8) {
    const std::string bytes = Utf8ToCp1250(utf8);
    TWords words;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(bytes[i]);
        const auto hi = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        words.push_back(static_cast<std::uint16_t>(lo | (hi << 8)));
    }
    if (words.empty() || (words.back() >> 8) != 0) words.push_back(0);
    return words;
}

TTableBuilder::TTableBuilder() {
    // Parameter 0 is the all-zero "no parameter" slot, so the first AddParam returns 1.
    Params.push_back({0, 0, 0, 0, 0});
    IdentificationWords[0] = 8460;
    IdentificationWords[1] = 3;
    IdentificationWords[2] = 503;
    // SelectorsWithSeveralTextSets overwrites word 3 to choose which parameter counts the text
    // sets.
    IdentificationWords[3] = 1;
    IdentificationWords[4] = 750;
    IdentificationWords[5] = 4321;
    IdentificationWords[6] = 400;
    PutChars(IdentificationWords, 8, "ZM40-075");
    PutChars(IdentificationWords, 12, "OPT-B2\0\0");
}

// Returns the word offset where the text begins in `to`; menu lines store this offset as their
// textIndex.
std::uint16_t TTableBuilder::Append(TWords& to, std::string_view utf8) {
    const auto at = static_cast<std::uint16_t>(to.size());
    const TWords words = TextWords(utf8);
    to.insert(to.end(), words.begin(), words.end());
    return at;
}

std::uint16_t TTableBuilder::AddMenuText(std::string_view utf8) { return Append(MenuTexts, utf8); }
std::uint16_t TTableBuilder::AddUnit(std::string_view utf8) { return Append(UnitTexts, utf8); }
std::uint16_t TTableBuilder::AddEventText(std::string_view utf8) { return Append(EventTexts, utf8); }
std::uint16_t TTableBuilder::AddErrorText(std::string_view utf8) { return Append(ErrorTexts, utf8); }

std::uint16_t TTableBuilder::AddParam(std::uint16_t value, std::uint16_t def, std::uint16_t min, std::uint16_t max,
                                      std::uint16_t type) {
    Params.push_back({value, def, min, max, type});
    return static_cast<std::uint16_t>(Params.size() - 1);
}

// Padding parameters have value and default 5, range 0..100 and format 0; once the table holds
// `count` entries, the next AddParam returns index `count`.
void TTableBuilder::EnsureParams(std::size_t count) {
    while (Params.size() < count) Params.push_back({5, 5, 0, 100, TypeOf(0)});
}

void TTableBuilder::AddLine(std::uint16_t code, std::uint16_t param, std::string_view text, std::uint8_t macros) {
    // The parameter index takes the low 10 bits and the macro bits start at bit 10, so an index of
    // 1024 or more would run into the macro bits.
    Lines.push_back({code, static_cast<std::uint16_t>(param | (macros << 10)), AddMenuText(text)});
}

std::uint16_t TTableBuilder::AddTextVariables(std::size_t count, std::string_view value, std::string_view def) {
    const auto first = static_cast<std::uint16_t>(TextDefaults.size());
    std::string v = Utf8ToCp1250(value);
    std::string d = Utf8ToCp1250(def);
    // Both texts are cut or zero-padded to exactly 2 * count bytes, so a longer text is truncated
    // and a shorter one is filled with zero bytes.
    v.resize(2 * count, '\0');
    d.resize(2 * count, '\0');
    for (std::size_t k = 0; k < count; ++k) {
        TextValues.push_back(static_cast<std::uint16_t>(static_cast<unsigned char>(v[2 * k]) |
                                                        (static_cast<unsigned char>(v[2 * k + 1]) << 8)));
        TextDefaults.push_back(static_cast<std::uint16_t>(static_cast<unsigned char>(d[2 * k]) |
                                                          (static_cast<unsigned char>(d[2 * k + 1]) << 8)));
    }
    return first;
}

std::uint16_t TTableBuilder::AddSelectorGroup(std::uint64_t available, const std::vector<std::string>& texts) {
    while (Selector.size() % 4 != 0) Selector.push_back(0);
    const auto group = static_cast<std::uint16_t>(Selector.size() / 4);
    // Writes the 64 availability bits as four words, lowest bits first; for example, bit 40 lands
    // in word 2 as bit 8.
    for (int k = 0; k < 4; ++k) Selector.push_back(static_cast<std::uint16_t>(available >> (16 * k)));
    // Options are laid out option-major: each option holds TextSets texts of four words (eight
    // bytes) each. A group with no texts gets only its availability words.
    for (std::size_t option = 0; option < texts.size(); ++option) {
        for (std::uint16_t set = 0; set < TextSets; ++set) {
            // Later text sets carry a marker so a wrong stride shows up as a wrong text.
            std::string bytes = set == 0 ? Utf8ToCp1250(texts[option]) : "set" + std::to_string(set);
            bytes.resize(8, '\0');
            for (std::size_t j = 0; j < 4; ++j)
                Selector.push_back(static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * j]) |
                                                              (static_cast<unsigned char>(bytes[2 * j + 1]) << 8)));
        }
    }
    return group;
}

void TTableBuilder::SetUserMacroBit(int macro, std::size_t param) {
    // Macro 7 uses words 0..41 and macro 8 uses words 42..83; bit param % 16 of word param / 16 is
    // set, so macro 8 with param 20 sets word 43, bit 4. at() throws for any other macro number or
    // for a param of 672 or more.
    UserMacros.at(static_cast<std::size_t>(macro - 7) * 42 + param / 16) |= static_cast<std::uint16_t>(1u << (param % 16));
}

TLayout TTableBuilder::Layout() const {
    TLayout out;
    std::array<TWords, 17> regions;
    // Three words per line; the end code adds a closing line of three words.
    for (const auto& l : Lines) regions[0].insert(regions[0].end(), {l.code, l.paramWord, l.textIndex});
    if (EndCode) regions[0].insert(regions[0].end(), {kMenuEndCode, 0, 0});
    regions[1] = MenuTexts;
    regions[2] = UnitTexts;
    // Four table words per parameter; the current value does not go here but into the RAM.
    for (const auto& p : Params) regions[3].insert(regions[3].end(), {p.def, p.min, p.max, p.type});
    regions[4].assign(UserMacros.size(), 0); // only the length matters; contents live in RAM
    regions[5] = TextDefaults;
    regions[6] = Selector;
    regions[7] = EventTable;
    regions[8] = EventTexts;
    regions[9] = ErrorTable;
    regions[10] = ErrorTexts;
    // Each tail region is filled with its own marker word, 0xE000 + k.
    for (std::size_t k = 0; k < 6; ++k) regions[11 + k].assign(TailRegionLengths[k], static_cast<std::uint16_t>(0xE000 + k));

    for (std::size_t k = 0; k < 17; ++k) {
        out.Directory[k] = static_cast<std::uint16_t>(regions[k].size());
        out.Table.insert(out.Table.end(), regions[k].begin(), regions[k].end());
    }
    // Directory words 17..31 get 0xA500 + k markers first, and then the slots the tests control
    // are overwritten with builder fields.
    for (std::size_t k = 17; k < 32; ++k) out.Directory[k] = static_cast<std::uint16_t>(0xA500 + k);
    out.Directory[23] = RefusalReasonWord;
    out.Directory[24] = StatusAddress;
    out.Directory[26] = RamStart;
    out.Directory[28] = TableAreaStart;
    out.Directory[30] = IdentityStart;

    out.Ram.assign(kRamLength, 0);
    std::size_t r = 0;
    // Fills the RAM in order: parameter values, then user macro words, then current text variable
    // words. A std::length_error is thrown once the RAM's kRamLength words run out.
    const auto put = [&](std::uint16_t w) {
        if (r >= out.Ram.size()) throw std::length_error("test layout does not fit the RAM");
        out.Ram[r++] = w;
    };
    for (const auto& p : Params) put(p.value);
    for (const auto w : UserMacros) put(w);
    for (const auto w : TextValues) put(w);

    // The block spans IdentityStart up to word 32640 and is filled with 0x5A5A; its last 16 words
    // hold the identification words. With the default start, 32640 - 20, the block is 20 words
    // long and words 4..19 carry the identification words.
    out.Identity.assign(32640u - IdentityStart, 0x5A5A);
    if (out.Identity.size() >= 16)
        for (std::size_t k = 0; k < 16; ++k) out.Identity[out.Identity.size() - 16 + k] = IdentificationWords[k];
    return out;
}

// Directory, identity, table and RAM are all set before Build is called.
void TTableBuilder::Load(TFrequencyConverter& model, const TLayout& layout) {
    model.SetDirectory(layout.Directory);
    model.Identity.Store(layout.Identity);
    model.TableImage = layout.Table;
    model.RamImage = layout.Ram;
    model.Build();
}

// Each call builds a separate model from the builder's current records, so tests can take a fresh
// copy for each case.
TFrequencyConverter TTableBuilder::Make() const {
    TFrequencyConverter model;
    Load(model, Layout());
    return model;
}

} // namespace tvx::test
