#pragma once
// The emulated converter as a person writes it down: identity, menu tree,
// parameters, selector options, event and error texts, macros, memories and logs.
// The text format is described in sim/README.md; the parser keeps UTF-8 texts,
// the image builder (SimImage.h) turns them into the converter's words.
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tvx {

struct TSimIdentity {
    std::string typeName;          // up to 8 characters
    std::uint16_t power100 = 0;    // rated power in 10 W units
    std::uint16_t voltage = 0;
    std::uint16_t version = 0;     // 8471 is shown as 8.47.1
    std::uint16_t build = 0;
    std::uint16_t serial = 0;
    std::uint16_t dateWord = 0;    // (year-2000)*100 + month
    std::string option;            // up to 8 characters
    std::uint16_t line = 2;
    std::vector<std::uint16_t> board; // leading words of the identification block
};

struct TSimLayout {
    std::uint16_t tableAreaStart = 0x1000;
    std::uint16_t identityStart = 0x7F60;
    std::uint16_t ramStart = 0x0400;
    std::uint16_t statusAddress = 0x0100;
    bool reportReasons = true; // directory word 23
    // When set, the parameter table region holds only this many entries, fewer than
    // the menu names: tables that do not fit together, as a faulty converter's.
    std::uint16_t paramTableEntries = 0;
};

struct TSimParam {
    std::uint16_t index = 0;
    unsigned format = 0;          // 0..31 numbers and texts, 32 selectors
    std::string unit;
    std::uint16_t defaultValue = 0;
    std::uint16_t min = 0;
    std::uint16_t max = 0;
    std::uint16_t group = 0;      // selector group
    bool runLock = false;         // TypeWord bit 15
    int level = 0;                // password level needed to change it (0-3)
    std::string textDefault;      // formats 13 and 21
    std::string live;             // value the emulation keeps up to date
    int sourceLine = 0;
};

struct TSimMenuLine {
    std::uint16_t code = 0;
    std::uint16_t param = 0;      // 0: heading
    std::uint16_t macros = 0;     // bit m-1 for built-in macro m (1..6)
    std::string text;
    int sourceLine = 0;
};

struct TSimSelectorGroup {
    std::vector<std::string> options;
    std::set<unsigned> unavailable;
};

struct TSimLogText {
    std::string text;
    std::uint16_t flags = 0;      // error table bits above bit 10
};

struct TSimMemorySpec {
    bool fromCurrent = false;     // a copy of the working values instead of the defaults
    std::vector<std::pair<std::uint16_t, std::uint16_t>> values;
};

struct TSimRegionSpec {
    std::vector<std::string> texts;
    std::uint16_t generatedWords = 0;
};

struct TSimDescription {
    TSimIdentity identity;
    TSimLayout layout;
    std::array<std::uint16_t, 4> passwords{}; // index = level 1..3
    std::vector<TSimMenuLine> menu;
    std::map<std::uint16_t, TSimParam> params;
    std::map<std::uint16_t, TSimSelectorGroup> selectors;
    std::map<std::uint16_t, TSimLogText> events;
    std::map<std::uint16_t, TSimLogText> errors;
    std::array<std::set<std::uint16_t>, 2> userMacros;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> initialValues;
    std::array<TSimMemorySpec, 3> memories;
    std::map<int, TSimRegionSpec> regions; // 11..16
    int eventLogEntries = 0;
    int errorLogEntries = 0;
    std::uint16_t operatingHours = 0;
};

// Parses a description. On failure returns false and `error` names the line.
bool ParseSimDescription(std::string_view text, TSimDescription& out, std::string& error);
bool LoadSimDescription(const std::string& path, TSimDescription& out, std::string& error);

// Menu code from the text "main-sub-group-item" (trailing levels may be left out).
bool ParseMenuCode(std::string_view text, std::uint16_t& code);

// Integer arithmetic used by the repeat blocks: + - * / % ( ) and named variables.
bool EvaluateSimExpression(std::string_view text, const std::map<std::string, long>& vars, long& value);

} // namespace tvx
