/*
 * Builds the emulated converter's memory image from a parsed description. Texts are packed into
 * 16-bit words as CP1250 bytes, low byte first. BuildConverterImage starts from an empty image,
 * checks the line's fixed parameters, and fills the 17 table regions in a local array, in an order
 * where the text variables and the text-set count are known before the tables that use them. It
 * then lays the regions out back to back from the table area start and fills the directory, the
 * identification block, the RAM defaults and the extended area. A seeded splitmix64 generator
 * makes the two generated logs repeat exactly for the same seed.
 */
#include "sim/SimImage.h"

#include "protocol/TextCodec.h"
#include "protocol/ValueFormat.h"
#include "sim/SimValues.h"

#include <algorithm>

namespace tvx {
namespace {

// Days since 1970-01-01 of a civil date, and back.
long DaysFromCivil(long y, unsigned m, unsigned d) {
    // Counts years from March so the leap day falls last; e.g. 1970-01-01 becomes year 1969, era
    // 4, year of era 369, day of year 306, and 4*146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    // Rounds the era down for negative years, where plain division would round toward zero.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of year counted from March 1: (153*k+2)/5 gives the starting days 0, 31, 61, ... of the
    // months March onward.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

void CivilFromDays(long z, int& y, int& m, int& d) {
    // Moves the epoch to a March 1 of year 0, which lies 719468 days before 1970-01-01, so the era
    // arithmetic stays non-negative.
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Removes the leap days already inside the era before dividing by 365, giving the year of era
    // 0..399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long yy = static_cast<long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the next civil year, since the computed year begins in March.
    y = static_cast<int>(yy + (m <= 2));
}

// Writes words into the selector table, refusing two different words in one place.
struct TSelectorWriter {
    // `used` runs parallel to `words` and marks places already written, so an explicitly written
    // zero still counts as taken.
    TWords words;
    std::vector<bool> used;
    bool Put(std::size_t i, std::uint16_t w) {
        if (i >= words.size()) {
            words.resize(i + 1, 0);
            used.resize(i + 1, false);
        }
        // A place written before accepts only an equal word, so two groups may share a place only
        // when their words agree.
        if (used[i] && words[i] != w) return false;
        words[i] = w;
        used[i] = true;
        return true;
    }
};

// Yields exactly wordCount words, low byte first: longer text is cut and shorter text is
// zero-padded, with no terminator word; e.g. "AB" into 4 words gives 0x4241, 0, 0, 0.
TWords PackFixed(const std::string& utf8, std::size_t wordCount) {
    const std::string bytes = Utf8ToCp1250(utf8);
    TWords out(wordCount, 0);
    for (std::size_t i = 0; i < bytes.size() && i / 2 < wordCount; ++i) {
        const auto b = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[i]));
        out[i / 2] = static_cast<std::uint16_t>(out[i / 2] | (i % 2 ? b << 8 : b));
    }
    return out;
}

void GenerateLog(const std::map<std::uint16_t, TSimLogText>& codes, int entries, std::uint16_t hours,
                 std::uint16_t base, std::uint16_t statusAddress, TSimRandom& random, TWords& extended) {
    // Code 0 is left out of the random choice unless no other code exists, in which case every
    // entry uses code 0.
    std::vector<std::uint16_t> usable;
    for (const auto& [code, text] : codes)
        if (code != 0) usable.push_back(code);
    if (usable.empty()) usable.push_back(0);
    // The ring's start depends on the seed, so that some runs wrap past entry 255.
    const unsigned newest = (static_cast<unsigned>(entries) + random.Below(256)) % 256;
    // Minutes since 1970 of the newest entry, at 08:00 of a fixed day; older entries step back
    // from it.
    long minutes = DaysFromCivil(2026, 12, 12) * 1440 + 8 * 60; // the newest entry
    long h = hours;
    for (int n = 0; n < entries; ++n) {
        // Walks backward from the newest slot with wraparound; e.g. newest 4 and n 5 give slot
        // 255.
        const unsigned slot = (newest + 256 - static_cast<unsigned>(n)) % 256;
        int y = 0, mo = 0, d = 0;
        CivilFromDays(minutes / 1440, y, mo, d);
        const int hour = static_cast<int>((minutes % 1440) / 60);
        const int minute = static_cast<int>(minutes % 60);
        const int second = static_cast<int>(random.Below(60));
        // Each entry takes four words: code, operating hours, date word, time word.
        const std::size_t at = base + 4u * slot;
        extended[at] = usable[random.Below(static_cast<std::uint32_t>(usable.size()))];
        // Hours shrink with each older entry and are clamped at 0 rather than wrapping.
        extended[at + 1] = static_cast<std::uint16_t>(std::max(0L, h));
        extended[at + 2] = LogDateWord(y, mo, second);
        extended[at + 3] = LogTimeWord(d, hour, minute);
        // Entries are 30 to 2909 minutes apart; hours fall by whole hours of the step, e.g. a
        // 125-minute step lowers them by 2.
        const long step = 30 + random.Below(60 * 48);
        minutes -= step;
        h -= step / 60;
    }
    // High byte holds the newest slot, low byte the entry count; e.g. slot 4 with 10 entries gives
    // 0x040A.
    extended[statusAddress] = static_cast<std::uint16_t>((newest << 8) | static_cast<unsigned>(entries));
}

} // namespace

std::uint64_t TSimRandom::Next() {
    // splitmix64
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint32_t TSimRandom::Below(std::uint32_t bound) {
    // A bound of 0 returns 0 without advancing the state.
    return bound == 0 ? 0 : static_cast<std::uint32_t>(Next() % bound);
}

bool TSimRandom::Chance(double probability) {
    if (probability <= 0) return false;
    // Uses the top 53 bits scaled by 2^-53, a value in [0, 1); a probability of 1 or more is
    // therefore always met.
    return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0) < probability;
}

std::uint16_t TConverterImage::TypeWord(std::uint16_t param) const {
    // Reads the fourth word of the entry; indices past the table, which may have been cut shorter
    // than the parameter count, give 0.
    const std::size_t at = regions[region::Params].start - tableAreaStart + 4u * param + 3u;
    return param < regions[region::Params].length / 4u ? tableArea[at] : 0;
}

// The result always ends in a zero byte: odd lengths leave it in the last high byte, even lengths
// add a zero word; "ABC" gives 0x4241, 0x0043 and "AB" gives 0x4241, 0x0000.
TWords PackConverterText(const std::string& utf8) {
    const std::string bytes = Utf8ToCp1250(utf8);
    TWords out;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const auto lo = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[i]));
        const auto hi = i + 1 < bytes.size() ? static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[i + 1])) : 0;
        out.push_back(static_cast<std::uint16_t>(lo | (hi << 8)));
    }
    if (bytes.size() % 2 == 0) out.push_back(0);
    return out;
}

std::uint16_t LogDateWord(int year, int month, int second) {
    // Bits 15-10 year since 2000, 9-6 month, 5-0 second; e.g. 2026, 12, 30 gives 26<<10 | 12<<6 |
    // 30 = 0x6B1E.
    return static_cast<std::uint16_t>(((year - 2000) & 0x3F) << 10 | (month & 0x0F) << 6 | (second & 0x3F));
}

std::uint16_t LogTimeWord(int day, int hour, int minute) {
    // Bits 15-11 day, 10-6 hour, 5-0 minute.
    return static_cast<std::uint16_t>((day & 0x1F) << 11 | (hour & 0x1F) << 6 | (minute & 0x3F));
}

std::vector<std::uint16_t> FixedParameterIndices(unsigned converterLine) {
    if (converterLine == 1) return {16, 17, 350, 351, 354, 355, 370, 393, 395, 397, 433};
    return {16, 17, 111, 114, 116, 117, 118, 166, 335, 357, 560, 561, 562, 565, 566, 571, 574, 576, 581, 605, 607, 609};
}

bool BuildConverterImage(const TSimDescription& d, std::uint64_t seed, TConverterImage& image, std::string& error) {
    // Each call starts from an empty image; after a failed return the image is left partly built.
    image = TConverterImage{};
    std::array<TWords, 17> r;

    // Parameter indices of the converter line's fixed rules must exist in the menu.
    for (const auto p : FixedParameterIndices(d.identity.line)) {
        // Both lists contain the text-set parameter (370 or 581), so this check also lets the
        // later d.params.at lookup find it.
        if (!d.params.count(p)) {
            error = "fixed parameter " + std::to_string(p) + " is missing from the menu";
            return false;
        }
    }
    // The count is the highest index plus one, so gaps in the numbering take table and RAM space;
    // an empty parameter map gives 1.
    const std::uint16_t paramCount = d.params.empty() ? 1 : static_cast<std::uint16_t>(d.params.rbegin()->first + 1);
    image.paramCount = paramCount;

    // Region 0 and 1: menu lines and their texts.
    for (const auto& line : d.menu) {
        r[region::Menu].push_back(line.code);
        // The parameter index fills the low 10 bits, the built-in macro mask sits above; the third
        // word is the text's word offset in the menu text region.
        r[region::Menu].push_back(static_cast<std::uint16_t>(line.param | (line.macros << 10)));
        r[region::Menu].push_back(static_cast<std::uint16_t>(r[region::MenuTexts].size()));
        const TWords text = PackConverterText(line.text);
        r[region::MenuTexts].insert(r[region::MenuTexts].end(), text.begin(), text.end());
    }
    // A line with code 0xF000 ends the menu.
    r[region::Menu].insert(r[region::Menu].end(), {0xF000, 0, 0});

    // Region 2: unit texts; index 0 is the empty text.
    std::map<std::string, std::uint16_t> units;
    // Word 0 is the empty text; each distinct unit is stored once and referred to by its word
    // offset.
    r[region::Units].push_back(0);
    for (const auto& [index, p] : d.params) {
        if (p.unit.empty() || units.count(p.unit)) continue;
        units[p.unit] = static_cast<std::uint16_t>(r[region::Units].size());
        const TWords text = PackConverterText(p.unit);
        r[region::Units].insert(r[region::Units].end(), text.begin(), text.end());
    }
    if (r[region::Units].size() > 128) {
        error = "unit texts take more than 128 words";
        return false;
    }

    // Region 5: text variables, two or four per text parameter.
    for (const auto& [index, p] : d.params) {
        if (!valueformat::IsText(p.format)) continue;
        // Records the word offset of the parameter's text variables; the parameter table stores it
        // in place of a maximum.
        image.firstTextVariable[index] = static_cast<std::uint16_t>(r[region::TextVariables].size());
        const TWords words = PackFixed(p.textDefault, valueformat::TextWords(p.format));
        r[region::TextVariables].insert(r[region::TextVariables].end(), words.begin(), words.end());
    }
    image.textVariableCount = static_cast<std::uint16_t>(r[region::TextVariables].size());

    // Region 3: the parameter table; unused indices stay zero.
    r[region::Params].assign(4u * paramCount, 0);
    for (const auto& [index, p] : d.params) {
        std::uint16_t type = 0;
        std::uint16_t max = p.max;
        if (valueformat::IsSelector(p.format)) {
            type = valueformat::SelectorTypeWord(p.group);
        } else {
            const std::uint16_t unit = p.unit.empty() ? 0 : units[p.unit];
            image.unitIndex[index] = unit;
            type = valueformat::TypeWordOf(p.format, unit);
            // For text parameters default and minimum are stored as 0 and the maximum holds the
            // text-variable offset.
            if (valueformat::IsText(p.format)) max = image.firstTextVariable[index];
        }
        if (p.runLock) type = static_cast<std::uint16_t>(type | 0x8000);
        const std::size_t at = 4u * index;
        r[region::Params][at] = valueformat::IsText(p.format) ? 0 : p.defaultValue;
        r[region::Params][at + 1] = valueformat::IsText(p.format) ? 0 : p.min;
        r[region::Params][at + 2] = max;
        r[region::Params][at + 3] = type;
    }

    // Region 4: the two user macros, a bit per parameter.
    r[region::UserMacros].assign(2u * kSimUserMacroWords, 0);
    for (std::size_t m = 0; m < 2; ++m)
        for (const auto p : d.userMacros[m])
            r[region::UserMacros][m * kSimUserMacroWords + p / 16u] |= static_cast<std::uint16_t>(1u << (p % 16u));

    // Region 6: selectors. Group g owns availability words 4g..4g+3; option i of
    // group g has its text at 4 * TextSetCount * i + 4g + 4.
    const std::uint16_t setParam = d.identity.line == 1 ? 370 : 581;
    {
        const auto& p = d.params.at(setParam);
        if (!valueformat::IsSelector(p.format)) {
            error = "parameter " + std::to_string(setParam) + " must be a selector (it counts the text sets)";
            return false;
        }
        const auto& g = d.selectors.at(p.group);
        // The text-set count is the number of options of the parameter's group that lie in its
        // min..max range, exist and are available.
        for (unsigned o = p.min; o <= p.max; ++o)
            if (o < g.options.size() && !g.unavailable.count(o)) ++image.textSetCount;
        if (image.textSetCount == 0) {
            error = "parameter " + std::to_string(setParam) + " has no available option";
            return false;
        }
    }
    TSelectorWriter sel;
    for (const auto& [g, group] : d.selectors) {
        // Four availability words give 64 options per group; options past 63 get no availability
        // bit.
        for (unsigned w = 0; w < 4; ++w) {
            std::uint16_t bits = 0;
            for (unsigned b = 0; b < 16; ++b) {
                const unsigned o = w * 16 + b;
                if (o < group.options.size() && !group.unavailable.count(o)) bits = static_cast<std::uint16_t>(bits | 1u << b);
            }
            if (!sel.Put(4u * g + w, bits)) {
                error = "selector group " + std::to_string(g) + " collides with option texts of another group";
                return false;
            }
        }
    }
    for (const auto& [g, group] : d.selectors) {
        for (std::size_t i = 0; i < group.options.size(); ++i) {
            const TWords text = PackFixed(group.options[i], 4);
            for (unsigned j = 0; j < 4; ++j) {
                // With 2 text sets, option 3 of group 1 lands at 24+4+4 = 32..35; option 0 of
                // group 0 lands at 4..7, the availability words of group 1, and fails unless the
                // words are equal.
                if (!sel.Put(4u * image.textSetCount * i + 4u * g + 4u + j, text[j])) {
                    error = "option " + std::to_string(i) + " of selector group " + std::to_string(g) +
                            " collides with another group's words (text set count " +
                            std::to_string(image.textSetCount) + ")";
                    return false;
                }
            }
        }
    }
    // Places neither groups nor texts wrote stay zero.
    r[region::Selectors] = sel.words;

    // Regions 7-10: event and error tables with their texts; an unknown code points at an empty text.
    auto logTables = [&](const std::map<std::uint16_t, TSimLogText>& codes, TWords& table, TWords& texts,
                         bool withFlags) {
        // Offset 0 is the empty text, so codes absent from the map keep table value 0 and point at
        // it.
        texts.push_back(0);
        table.assign(codes.empty() ? 1 : codes.rbegin()->first + 1u, 0);
        for (const auto& [code, entry] : codes) {
            const auto offset = static_cast<std::uint16_t>(texts.size());
            // Flags share the table word above bit 10, so with flags the text offset must fit in
            // 11 bits.
            if (withFlags && offset > 0x07FF) return false;
            table[code] = withFlags ? static_cast<std::uint16_t>(offset | entry.flags) : offset;
            const TWords text = PackConverterText(entry.text);
            texts.insert(texts.end(), text.begin(), text.end());
        }
        return true;
    };
    // Without flags the lambda has no limit to check, so this call cannot fail.
    logTables(d.events, r[region::EventTable], r[region::EventTexts], false);
    if (!logTables(d.errors, r[region::ErrorTable], r[region::ErrorTexts], true)) {
        error = "error texts pass the 2048-word offset limit";
        return false;
    }

    // Regions 11-16: display, variable and status tables, which the PC only copies.
    for (int k = 11; k <= 16; ++k) {
        const auto it = d.regions.find(k);
        if (it == d.regions.end()) {
            // An undeclared region holds a single zero word.
            r[static_cast<std::size_t>(k)].push_back(0);
            continue;
        }
        for (const auto& t : it->second.texts) {
            const TWords text = PackConverterText(t);
            r[static_cast<std::size_t>(k)].insert(r[static_cast<std::size_t>(k)].end(), text.begin(), text.end());
        }
        for (unsigned i = 0; i < it->second.generatedWords; ++i)
            r[static_cast<std::size_t>(k)].push_back(static_cast<std::uint16_t>((k << 12) | (i * 7u & 0x0FFF)));
    }

    // A declared parameter table shorter than the menu needs cuts the region.
    if (d.layout.paramTableEntries != 0 && d.layout.paramTableEntries < paramCount)
        r[region::Params].resize(4u * d.layout.paramTableEntries);

    // Lay the regions out one after another.
    const auto& layout = d.layout;
    image.tableAreaStart = layout.tableAreaStart;
    image.identityStart = layout.identityStart;
    std::size_t at = layout.tableAreaStart;
    for (std::size_t k = 0; k < 17; ++k) {
        // A region's length must fit its 16-bit directory word.
        if (r[k].size() > 0xFFFF) {
            error = "region " + std::to_string(k) + " is too long";
            return false;
        }
        // The first 17 directory words are the region lengths; the absolute starts are kept only
        // in image.regions.
        image.regions[k] = {static_cast<std::uint16_t>(at), static_cast<std::uint16_t>(r[k].size())};
        image.directory[k] = static_cast<std::uint16_t>(r[k].size());
        at += r[k].size();
        image.tableArea.insert(image.tableArea.end(), r[k].begin(), r[k].end());
    }
    // The identification block must hold at least 17 words, so at least one board word precedes
    // the 16 identification words.
    if (at > layout.identityStart || layout.identityStart >= kSimIdentityEnd - 16) {
        error = "the table area (ending at " + std::to_string(at) + ") runs into the identification block";
        return false;
    }
    image.tableAreaLength = static_cast<std::uint16_t>(image.tableArea.size());
    image.directory[23] = layout.reportReasons ? 1 : 0;
    image.directory[24] = layout.statusAddress;
    image.directory[26] = layout.ramStart;
    image.directory[28] = layout.tableAreaStart;
    image.directory[30] = layout.identityStart;

    // Identification block: leading board words, then the 16 identification words.
    const auto& id = d.identity;
    image.identity.assign(kSimIdentityEnd - layout.identityStart, 0);
    // Board words beyond the space before the identification words are dropped; word 7 of the
    // identification words stays zero.
    const std::size_t lead = image.identity.size() - 16;
    for (std::size_t i = 0; i < id.board.size() && i < lead; ++i) image.identity[i] = id.board[i];
    std::uint16_t* w = image.identity.data() + lead;
    w[0] = id.version;
    w[1] = id.build;
    w[2] = id.dateWord;
    w[3] = id.line;
    w[4] = id.power100;
    w[5] = id.serial;
    w[6] = id.voltage;
    const TWords type = PackFixed(id.typeName, 4);
    const TWords option = PackFixed(id.option, 4);
    std::copy(type.begin(), type.end(), w + 8);
    std::copy(option.begin(), option.end(), w + 12);

    // RAM: parameter values, user macros, text variables.
    const std::size_t ramUsed = paramCount + 2u * kSimUserMacroWords + image.textVariableCount;
    if (ramUsed > kSimRamWords) {
        error = "parameters, user macros and text variables need " + std::to_string(ramUsed) + " RAM words (1024 at most)";
        return false;
    }
    if (layout.statusAddress >= layout.ramStart && layout.statusAddress < layout.ramStart + kSimRamWords) {
        error = "the status word lies inside the RAM";
        return false;
    }
    if (layout.ramStart + kSimRamWords > 0x10000) {
        error = "the RAM runs past address 0xFFFF";
        return false;
    }
    TWords defaults(kSimRamWords, 0);
    // Defaults are indexed by parameter index, which fits because paramCount is counted in
    // ramUsed.
    for (const auto& [index, p] : d.params) defaults[index] = p.defaultValue;
    std::copy(r[region::UserMacros].begin(), r[region::UserMacros].end(), defaults.begin() + image.UserMacroRamStart());
    std::copy(r[region::TextVariables].begin(), r[region::TextVariables].end(),
              defaults.begin() + image.TextVariableRamStart());
    image.ram = defaults;
    // Initial values change only the working RAM; memories built from defaults do not see them,
    // those marked fromCurrent do.
    for (const auto& [p, v] : d.initialValues) image.ram[p] = v;

    // Extended area: three parameter memories, two logs.
    image.extended.assign(kSimExtendedWords, 0);
    for (std::size_t m = 0; m < 3; ++m) {
        // Memory m is a full RAM copy placed at kSimMemoryBase*(m+1) in the extended area.
        TWords memory = d.memories[m].fromCurrent ? image.ram : defaults;
        for (const auto& [p, v] : d.memories[m].values) memory[p] = v;
        std::copy(memory.begin(), memory.end(), image.extended.begin() + static_cast<long>(kSimMemoryBase * (m + 1)));
    }
    // One generator serves both logs, event log first, so changing either log's entry count alters
    // the error log's contents.
    TSimRandom random(seed);
    GenerateLog(d.events, d.eventLogEntries, d.operatingHours, kSimEventLogBase, kSimEventStatus, random, image.extended);
    GenerateLog(d.errors, d.errorLogEntries, d.operatingHours, kSimErrorLogBase, kSimErrorStatus, random, image.extended);
    return true;
}

} // namespace tvx
