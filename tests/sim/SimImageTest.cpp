/*
 * Tests how a parsed description is laid out as converter memory: the table area and its
 * directory, RAM, the identification block and the extended memory holding logs and stored
 * memories. A single image, built from the sample with seed 1, is made once and shared by every
 * fixture test. Helpers T and Region turn a region's absolute start into an offset within
 * tableArea, which begins at tableAreaStart. The final tests build their own images to check that
 * the seed affects only the log history, and that descriptions which cannot fit are refused.
 */
#include "sim/SimImage.h"
#include "SimTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace tvx {
namespace {

using simtest::ReadConverterText;
using simtest::ReadFixedText;
using simtest::Sample;

struct TBuiltImage {
    TConverterImage image;
    bool built = false;
    std::string error;
};

const TBuiltImage& Built() {
    // The static is initialised on first use and kept for the whole run, so the sample is built
    // once. A failure is stored in the struct rather than thrown, so SetUp can report it.
    static const TBuiltImage built = [] {
        TBuiltImage out;
        out.built = BuildConverterImage(Sample(), 1, out.image, out.error);
        return out;
    }();
    return built;
}

const TConverterImage& SampleImage() { return Built().image; }

// Every case reads the sample's image; without one they stop here instead of
// indexing an empty image.
class SimImage : public ::testing::Test {
protected:
    // ASSERT in SetUp stops the test body, so no case reads a half-built image.
    void SetUp() override { ASSERT_TRUE(Built().built) << Built().error; }
};

// Word i of region k, as the PC addresses it: Start(k) - TableAreaStart + i.
std::uint16_t T(const TConverterImage& im, int k, std::size_t i) {
    // at() throws instead of reading past the table area when a start or index is wrong.
    return im.tableArea.at(im.regions[static_cast<std::size_t>(k)].start - im.tableAreaStart + i);
}

TWords Region(const TConverterImage& im, int k) {
    const auto& r = im.regions[static_cast<std::size_t>(k)];
    const auto first = im.tableArea.begin() + (r.start - im.tableAreaStart);
    return TWords(first, first + r.length);
}

// Directory words 0..16 hold the 17 region lengths and word 28 holds the table area's start. Each
// region must begin where the previous one ends. The lengths must add up to tableAreaLength and
// finish no later than word 30, where the identification block begins and runs to 0x7F80.
TEST_F(SimImage, DirectoryDescribesContiguousRegions) {
    const auto& im = SampleImage();
    // The PC derives every start from TableAreaStart and the 17 lengths.
    std::size_t start = im.directory[28];
    for (std::size_t k = 0; k < 17; ++k) {
        EXPECT_EQ(im.regions[k].start, start) << "region " << k;
        EXPECT_EQ(im.regions[k].length, im.directory[k]) << "region " << k;
        EXPECT_GT(im.directory[k], 0u) << "region " << k;
        start += im.directory[k];
    }
    EXPECT_EQ(start - im.directory[28], im.tableAreaLength);
    EXPECT_EQ(im.tableArea.size(), im.tableAreaLength);
    EXPECT_LE(start, im.directory[30]) << "tables must end before the identification block";
    EXPECT_EQ(im.identity.size(), 0x7F80u - im.directory[30]);
    EXPECT_EQ(im.directory[23], 1u);
    EXPECT_EQ(im.directory[24], 0x0100u);
    EXPECT_EQ(im.directory[26], 0x0400u);
}

TEST_F(SimImage, MenuTableEndsAndPointsIntoTheParameterTable) {
    const auto& im = SampleImage();
    // Menu entries are three words each: code, parameter word and text index. One extra entry
    // holds the 0xF000 end marker, which is why the count is one more than the menu lines.
    const std::size_t entries = im.directory[0] / 3u;
    ASSERT_EQ(entries, Sample().menu.size() + 1);
    EXPECT_EQ(T(im, region::Menu, 3 * (entries - 1)), 0xF000);
    const std::size_t paramEntries = im.directory[3] / 4u;
    std::set<std::uint16_t> inMenu;
    for (std::size_t i = 0; i + 1 < entries; ++i) {
        const std::uint16_t code = T(im, region::Menu, 3 * i);
        const std::uint16_t paramWord = T(im, region::Menu, 3 * i + 1);
        const std::uint16_t textIndex = T(im, region::Menu, 3 * i + 2);
        EXPECT_NE(code, 0xF000) << "line " << i;
        // The low 10 bits of the parameter word name the parameter, with 0 meaning none, and the
        // upper 6 bits carry the macros.
        const std::uint16_t p = paramWord & 0x03FF;
        EXPECT_LT(p, paramEntries) << "line " << i;
        if (p != 0) {
            inMenu.insert(p);
            const auto& d = Sample().params.at(p);
            // Word 3 of a four-word parameter entry is the type word. Bit 15 is the run lock.
            // Selectors (format 32 and up) keep 0x1000 | group in the low 13 bits, and other
            // formats keep the format in bits 7..12.
            const std::uint16_t type = T(im, region::Params, 4u * p + 3u);
            if (d.format >= 32) {
                EXPECT_EQ(type & 0x1FFF, 0x1000 | d.group) << "parameter " << p;
            } else {
                EXPECT_EQ((type >> 7) & 0x3F, d.format) << "parameter " << p;
            }
            EXPECT_EQ((type & 0x8000) != 0, d.runLock) << "parameter " << p;
        }
        EXPECT_EQ(ReadConverterText(Region(im, region::MenuTexts), textIndex), Sample().menu[i].text);
        EXPECT_EQ(paramWord >> 10, Sample().menu[i].macros);
    }
    // The fixed parameters of the second converter line and the branches of the access rules exist.
    for (const int p : {16, 17, 111, 114, 116, 117, 118, 166, 335, 357, 560, 561, 562, 565, 566, 571, 574, 576,
                                  581, 605, 607, 609})
        EXPECT_TRUE(inMenu.count(static_cast<std::uint16_t>(p))) << "parameter " << p;
    // The codes must include the second-level lines exercised by the parser test and a main line
    // for every first level from 1 to 13.
    std::set<std::uint16_t> codes;
    for (std::size_t i = 0; i + 1 < entries; ++i) codes.insert(T(im, region::Menu, 3 * i));
    for (const int c : {0x6000, 0xB900, 0xBA00, 0xBA80, 0xBB00, 0xBB80, 0xBD80, 0xC000, 0xD000})
        EXPECT_TRUE(codes.count(static_cast<std::uint16_t>(c))) << std::hex << c;
    for (std::uint16_t main = 1; main <= 13; ++main) EXPECT_TRUE(codes.count(static_cast<std::uint16_t>(main << 12))) << main;
}

TEST_F(SimImage, CoversEveryValueFormatWithUnitsAndLimits) {
    const auto& im = SampleImage();
    std::set<unsigned> formats;
    // Entry 0 is skipped, and entries whose type word is zero are not declared parameters. Every
    // selector format is counted as 32, so the set lists one selector class.
    for (std::size_t p = 1; p < im.directory[3] / 4u; ++p) {
        const std::uint16_t type = T(im, region::Params, 4 * p + 3);
        if (type == 0) continue;
        const unsigned format = (type >> 7) & 0x3F;
        formats.insert(format >= 32 ? 32 : format);
        const auto& d = Sample().params.at(static_cast<std::uint16_t>(p));
        if (format < 32 && !d.unit.empty()) {
            // The unit text, cut to 4 characters as the PC does.
            EXPECT_EQ(ReadConverterText(Region(im, region::Units), type & 0x7F), d.unit) << "parameter " << p;
        }
        if (format == 13 || format == 21) {
            // Max names the first text variable; its default is the text.
            const std::uint16_t first = T(im, region::Params, 4 * p + 2);
            // Format 13 texts take 2 words and format 21 texts take 4 words, at two characters per
            // word.
            const std::size_t n = format == 13 ? 2 : 4;
            const TWords tv = Region(im, region::TextVariables);
            ASSERT_LE(first + n, tv.size());
            EXPECT_EQ(ReadFixedText(tv.data() + first, n), d.textDefault) << "parameter " << p;
        }
    }
    EXPECT_EQ(formats, (std::set<unsigned>{0, 1, 2, 6, 8, 9, 10, 11, 13, 16, 17, 18, 21, 24, 25, 26, 32}));
}

// RAM is 1024 words: one working value for each parameter entry, then the two user macro bitmaps,
// then the text variables. User macro 2 starts 42 words in, so each bitmap has 42 words for 672
// parameter bits.
TEST_F(SimImage, RamHoldsParametersThenUserMacrosThenTextVariables) {
    const auto& im = SampleImage();
    const std::size_t params = im.directory[3] / 4u;
    const std::size_t macros = im.directory[4];
    const std::size_t textVars = im.directory[5];
    ASSERT_EQ(im.ram.size(), 1024u);
    ASSERT_LE(params + macros + textVars, 1024u);
    EXPECT_EQ(macros, 84u);
    const TWords macroRegion = Region(im, region::UserMacros);
    const TWords tvRegion = Region(im, region::TextVariables);
    for (std::size_t i = 0; i < macros; ++i) EXPECT_EQ(im.ram[params + i], macroRegion[i]) << i;
    for (std::size_t i = 0; i < textVars; ++i) EXPECT_EQ(im.ram[params + macros + i], tvRegion[i]) << i;
    // User macro 1 names parameter 22: word 1, bit 6; user macro 2 names 250: word 42 + 15, bit 10.
    EXPECT_TRUE(im.ram[params + 22 / 16] & (1u << (22 % 16)));
    EXPECT_TRUE(im.ram[params + 42 + 250 / 16] & (1u << (250 % 16)));
    // Working values differ from the defaults where the description says so.
    EXPECT_EQ(im.ram[22], 350);
    EXPECT_EQ(T(im, region::Params, 4 * 22), 250);
}

TEST_F(SimImage, IdentificationWordsAreTheLastSixteen) {
    const auto& im = SampleImage();
    // Words 8..11 and 12..15 each hold eight characters of text. The other checked words must
    // equal the sample's identity values.
    const std::uint16_t* w = im.identity.data() + im.identity.size() - 16;
    EXPECT_EQ(w[0], 8471);
    EXPECT_EQ(w[1], 3127);
    EXPECT_EQ(w[2], 2503);
    EXPECT_EQ(w[3], 2);
    EXPECT_EQ(w[4], 750);
    EXPECT_EQ(w[5], 10542);
    EXPECT_EQ(w[6], 400);
    EXPECT_EQ(ReadFixedText(w + 8, 4), "ZYM-T075");
    EXPECT_EQ(ReadFixedText(w + 12, 4), "HU-EMC-B");
    EXPECT_EQ(im.identity[0], 0x0203);
}

TEST_F(SimImage, SelectorTableReadsBackWithTheTextSetCount) {
    const auto& im = SampleImage();
    // Each selector group has a 4-word, 64-bit availability mask. Option texts come after the
    // masks, one block of 4*sets words per option number, with group g's 8-character text at
    // offset 4*g + 4 inside the block.
    const TWords sel = Region(im, region::Selectors);
    // Text sets: the available options of parameter 581 between its limits.
    const std::uint16_t type581 = T(im, region::Params, 4 * 581 + 3);
    ASSERT_TRUE(type581 & 0x1000);
    const std::uint16_t g581 = type581 & 0x0FFF;
    unsigned sets = 0;
    // Words 1 and 2 of parameter 581's entry bound the options counted. Only options set in its
    // group's mask count as text sets.
    for (unsigned o = T(im, region::Params, 4 * 581 + 1); o <= T(im, region::Params, 4 * 581 + 2); ++o)
        if (sel.at(4 * g581 + o / 16) & (1u << (o % 16))) ++sets;
    EXPECT_EQ(sets, 12u);
    EXPECT_EQ(im.textSetCount, sets);
    for (const auto& [g, group] : Sample().selectors) {
        for (unsigned o = 0; o < 64; ++o) {
            const bool available = sel.at(4u * g + o / 16) & (1u << (o % 16));
            const bool expected = o < group.options.size() && !group.unavailable.count(o);
            EXPECT_EQ(available, expected) << "group " << g << " option " << o;
            if (o >= group.options.size()) continue;
            // For example, with 12 sets, option 2 of group 1 starts at 4*12*2 + 4 + 4 = 104.
            const std::size_t at = 4u * sets * o + 4u * g + 4u;
            ASSERT_LE(at + 4, sel.size());
            EXPECT_EQ(ReadFixedText(sel.data() + at, 4), group.options[o]) << "group " << g << " option " << o;
        }
    }
}

TEST_F(SimImage, EventAndErrorTablesPointAtTheirTexts) {
    const auto& im = SampleImage();
    const TWords eventTexts = Region(im, region::EventTexts);
    const TWords errorTexts = Region(im, region::ErrorTexts);
    for (const auto& [code, e] : Sample().events)
        EXPECT_EQ(ReadConverterText(eventTexts, T(im, region::EventTable, code)), e.text) << code;
    for (const auto& [code, e] : Sample().errors) {
        // An error word keeps its flags in the top 5 bits and the index of its text in the low 11
        // bits. An event word is just the text index.
        const std::uint16_t word = T(im, region::ErrorTable, code);
        EXPECT_EQ(word & 0xF800, e.flags) << code;
        EXPECT_EQ(ReadConverterText(errorTexts, word & 0x07FF), e.text) << code;
    }
    // Event code 0 is not in the description and must point at an empty text.
    EXPECT_EQ(ReadConverterText(eventTexts, T(im, region::EventTable, 0)), "");
}

TEST_F(SimImage, LogsAndMemoriesLieWhereThePcReadsThem) {
    const auto& im = SampleImage();
    struct Log {
        std::uint16_t status, base;
        unsigned entries;
        const std::map<std::uint16_t, TSimLogText>* codes;
    } logs[] = {{5504, 6144, 40, &Sample().events}, {5505, 7168, 12, &Sample().errors}};
    for (const auto& log : logs) {
        // The low byte of a log's status word is the entry count, and the high byte is the newest
        // entry. The walk goes backwards with (e+255)%256, which wraps from 0 to 255. Each entry
        // takes four words at base + 4*e.
        const std::uint16_t status = im.extended[log.status];
        EXPECT_EQ(status & 0xFF, log.entries);
        unsigned e = status >> 8;
        for (unsigned n = 0; n < log.entries; ++n, e = (e + 255) % 256) {
            const std::uint16_t* w = im.extended.data() + log.base + 4 * e;
            EXPECT_TRUE(log.codes->count(w[0])) << "entry " << e;
            // Word 2 keeps the month in bits 6..9 and the second in bits 0..5. Word 3 keeps the
            // day in bits 11..15, the hour in bits 6..10 and the minute in bits 0..5.
            const unsigned month = (w[2] >> 6) & 0x0F, second = w[2] & 0x3F;
            const unsigned day = w[3] >> 11, hour = (w[3] >> 6) & 0x1F, minute = w[3] & 0x3F;
            EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour < 24 && minute < 60 && second < 60)
                << "entry " << e;
            EXPECT_LE(w[1], 1234u);
        }
    }
    // Memory 1: defaults with changes; memory 2: working values with a change; memory 3: defaults.
    EXPECT_EQ(im.extended[1024 + 20], 600);
    EXPECT_EQ(im.extended[1024 + 22], 250);
    EXPECT_EQ(im.extended[2048 + 22], 400);
    EXPECT_EQ(im.extended[2048 + 101], im.ram[101]);
    EXPECT_EQ(im.extended[3072 + 22], 250);
    const std::size_t tv = im.TextVariableRamStart();
    EXPECT_EQ(im.extended[3072 + tv], im.ram[tv]);
}

TEST_F(SimImage, LogHistoryFollowsTheSeed) {
    TConverterImage a, b, c;
    std::string error;
    ASSERT_TRUE(BuildConverterImage(Sample(), 7, a, error));
    ASSERT_TRUE(BuildConverterImage(Sample(), 7, b, error));
    ASSERT_TRUE(BuildConverterImage(Sample(), 8, c, error));
    // The same seed must rebuild the same history, and a different seed must change it. The table
    // area is the same for every seed.
    EXPECT_EQ(a.extended, b.extended);
    EXPECT_NE(a.extended, c.extended);
    EXPECT_EQ(a.tableArea, c.tableArea);
}

TEST_F(SimImage, RefusesDescriptionsThatDoNotFit) {
    struct Case {
        const char* name;
        std::function<void(TSimDescription&)> change;
        const char* expected;
    } cases[] = {
        {"missing fixed parameter", [](TSimDescription& d) { d.params.erase(609); }, "fixed parameter 609"},
        {"groups whose texts overlap",
         [](TSimDescription& d) { d.selectors[1] = d.selectors.at(0); }, "collides"},
        {"RAM overflow",
         [](TSimDescription& d) {
             TSimParam p;
             p.index = 1000;
             d.params[1000] = p;
         },
         "RAM words"},
        {"tables into the identification block", [](TSimDescription& d) { d.layout.identityStart = 0x1200; },
         "runs into the identification block"},
        {"status word inside the RAM", [](TSimDescription& d) { d.layout.statusAddress = 0x0410; }, "inside the RAM"},
        {"text sets counted from a number",
         [](TSimDescription& d) { d.params.at(581).format = 0; }, "must be a selector"},
    };
    // Each case changes a fresh copy of the sample, so one change cannot hide another's error.
    for (const auto& c : cases) {
        TSimDescription d = Sample();
        c.change(d);
        TConverterImage image;
        std::string error;
        EXPECT_FALSE(BuildConverterImage(d, 1, image, error)) << c.name;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
    }
}

TEST_F(SimImage, PacksTextsTwoCharactersAWord) {
    // The first character goes in the low byte. Text of even length gets an extra zero word as its
    // end, while odd length ends in the zero high byte of its last word. Non-ASCII characters take
    // one byte each.
    EXPECT_EQ(PackConverterText("Hz"), (TWords{'H' | 'z' << 8, 0}));
    EXPECT_EQ(PackConverterText("A"), (TWords{'A'}));
    EXPECT_EQ(PackConverterText(""), (TWords{0}));
    EXPECT_EQ(PackConverterText("°C"), (TWords{0xB0 | 'C' << 8, 0}));
    EXPECT_EQ(PackConverterText("ő"), (TWords{0xF5}));
    // 0x1585 splits as 5<<10 | 6<<6 | 5, and 0x7B0C is 15<<11 | 12<<6 | 12.
    EXPECT_EQ(LogDateWord(2005, 6, 5), 0x1585);
    EXPECT_EQ(LogTimeWord(15, 12, 12), 0x7B0C);
}

} // namespace
} // namespace tvx
