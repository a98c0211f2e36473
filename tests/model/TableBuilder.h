#pragma once
// Lays out a small converter's table area, RAM and directory words in the
// converter's own word layout, so model tests can start from raw words.
#include "model/FrequencyConverter.h"
#include "protocol/Bytes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::test {

// TypeWord of a number, menu-reference or text parameter.
constexpr std::uint16_t TypeOf(unsigned format, unsigned unit = 0) {
    return static_cast<std::uint16_t>((format << 7) | unit);
}
// TypeWord of a selector of the given group (bit 12 marks a selector).
constexpr std::uint16_t SelectorType(unsigned group) { return static_cast<std::uint16_t>(0x1000 | group); }

// Menu code from main menu, submenu, group and item numbers.
constexpr std::uint16_t Code(unsigned main, unsigned sub = 0, unsigned group = 0, unsigned item = 0) {
    return static_cast<std::uint16_t>((main << 12) | (sub << 7) | (group << 3) | item);
}

// Words of a converter text: two Windows-1250 characters a word, first in the low
// byte; the last word has a zero high byte (an extra zero word when needed).
TWords TextWords(std::string_view utf8);

struct TLayout {
    std::array<std::uint16_t, 32> Directory{};
    TWords Table;
    TWords Ram;
    TWords Identity;
};

class TTableBuilder {
public:
    TTableBuilder();

    std::uint16_t AddMenuText(std::string_view utf8);
    std::uint16_t AddUnit(std::string_view utf8);
    std::uint16_t AddEventText(std::string_view utf8);
    std::uint16_t AddErrorText(std::string_view utf8);
    // Returns the parameter index. Index 0 exists from the start (the "no parameter" slot).
    std::uint16_t AddParam(std::uint16_t value, std::uint16_t def, std::uint16_t min, std::uint16_t max,
                           std::uint16_t type);
    // Pads the parameter table with plain parameters until it holds `count`.
    void EnsureParams(std::size_t count);
    // A menu line; macros: bit m-1 for built-in macro m.
    void AddLine(std::uint16_t code, std::uint16_t param, std::string_view text, std::uint8_t macros = 0);
    // `count` text variables holding `value` (current) and `def` (default) texts; returns the first index.
    std::uint16_t AddTextVariables(std::size_t count, std::string_view value, std::string_view def);
    // A selector group with availability bits and one text per option (written to
    // every text set); returns the group number (its word offset / 4).
    std::uint16_t AddSelectorGroup(std::uint64_t available, const std::vector<std::string>& texts);
    // Sets a user macro bit (macro 7 or 8) for a parameter.
    void SetUserMacroBit(int macro, std::size_t param);

    TLayout Layout() const;
    // Sizes, fills and builds a model from Layout().
    static void Load(TFrequencyConverter& model, const TLayout& layout);
    TFrequencyConverter Make() const;

    // Fields the tests adjust directly.
    std::uint16_t TableAreaStart = 0x2000;
    std::uint16_t RamStart = 0x0400;
    std::uint16_t StatusAddress = 0x1234;
    std::uint16_t IdentityStart = 32640 - 20; // a 20-word identity block
    std::uint16_t RefusalReasonWord = 1;
    std::uint16_t TextSets = 1; // text sets laid out per selector option
    bool EndCode = true;
    std::array<std::uint16_t, 16> IdentificationWords{};
    std::array<std::uint16_t, 6> TailRegionLengths{{3, 2, 1, 1, 1, 2}};

    struct TParamRecord {
        std::uint16_t value, def, min, max, type;
    };
    struct TLineRecord {
        std::uint16_t code, paramWord, textIndex;
    };
    std::vector<TParamRecord> Params;
    std::vector<TLineRecord> Lines;
    TWords MenuTexts, UnitTexts, EventTexts, ErrorTexts, EventTable, ErrorTable;
    TWords TextDefaults, TextValues, Selector;
    TWords UserMacros = TWords(84, 0); // both user macros, 42 words each

private:
    static std::uint16_t Append(TWords& to, std::string_view utf8);
};

} // namespace tvx::test
