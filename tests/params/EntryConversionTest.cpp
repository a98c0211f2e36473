// A value as the user writes it, converted for every value format family of the
// sample converter, with either decimal separator on the system.
#include "params/EntryConversion.h"
#include "protocol/ValueConversions.h"
#include "protocol/ValueFormat.h"
#include "tests/support/DecimalSeparatorScope.h"
#include "tests/support/SampleModel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tvx {
namespace {

using testing::LineOf;

// One table row. `line` picks the parameter and `text` is what the user types. For an Ok status,
// Check compares `result` if it is set, then `wordLine` if that is set, and otherwise `word`. An
// Ok row with none of the three makes `word.value()` throw.
struct TConversionCase {
    const char* line;                  // the sample's menu line whose parameter converts
    const char* text;
    TEntryStatus status = TEntryStatus::Ok;
    std::optional<std::uint16_t> word = std::nullopt;
    const char* wordLine = nullptr;    // menu references: the word is this line's index
    const char* result = nullptr;      // texts
};

// Each test of this fixture runs twice, once with "." and once with "," as the system separator
// (see the instantiation below). Rows such as "12.3" and "0,5" must convert the same way under
// both, so either character is accepted whatever the system uses.
class EntryConversion : public ::testing::TestWithParam<const char*> {
protected:
    // SetUp runs after both members are constructed, so the sample model is built with the
    // separator of this instance already in place. A build error stops the test before any case
    // runs.
    void SetUp() override { ASSERT_EQ(testing::BuildSampleModel(model_), ""); }

    // Resolves a menu number such as "2-1-3" to its line with LineOf, then to its parameter with
    // ParamIndexOf. It returns a reference into ParamTable, so a test can change Min or TypeWord
    // before converting.
    TParamEntry& Param(const char* line) { return model_.ParamTable[model_.ParamIndexOf(LineOf(model_, line), true)]; }

    // ASSERT_EQ in this void helper returns only from Check, not from the test. A row with a wrong
    // status skips its value checks, and the calling loop goes on with the next row.
    void Check(const TConversionCase& c) {
        SCOPED_TRACE(std::string(c.line) + " \"" + c.text + "\"");
        const TEntryValue v = ConvertEntry(model_, Param(c.line), c.text);
        ASSERT_EQ(v.Status, c.status);
        if (c.status != TEntryStatus::Ok) return;
        if (c.result) {
            EXPECT_TRUE(v.IsText);
            EXPECT_EQ(v.Text, c.result);
            return;
        }
        EXPECT_FALSE(v.IsText);
        // Menu references store the index of the target line. The expectation is resolved through
        // LineOf, so it follows the sample's layout rather than a fixed number. For example,
        // "2-1-3" expects LineOf(model_, "2-1-3").
        EXPECT_EQ(v.Word, c.wordLine ? static_cast<std::uint16_t>(LineOf(model_, c.wordLine)) : c.word.value());
    }

    // Declared before model_, so the separator is set before the model exists and is restored only
    // after the model is destroyed.
    testsupport::TDecimalSeparatorScope separator_{GetParam()};
    TFrequencyConverter model_;
};

TEST_P(EntryConversion, Numbers) {
    using S = TEntryStatus;
    const TConversionCase cases[] = {
        // format 0, unsigned, no decimals; its field takes a minus, no word holds it
        {"11-1-1", "123", S::Ok, 123},
        {"11-1-1", "12.", S::Ok, 12}, // a separator without digits adds no decimal
        {"11-1-1", "1.5", S::BadNumber},
        {"11-1-1", "1,0", S::BadNumber},
        {"11-1-1", "65535", S::Ok, 65535},
        {"11-1-1", "65536", S::OutOfRange},
        {"11-1-1", "-5", S::OutOfRange},
        {"11-1-1", "-0", S::Ok, 0},
        {"11-1-1", "N", S::BadNumber},
        {"11-1-1", "abc", S::BadNumber},
        {"11-1-1", "", S::BadNumber},
        {"11-1-1", "-", S::BadNumber},
        // formats 1 and 2: as many decimals as the format shows, not one more
        {"2-1-3", "12.3", S::Ok, 123},
        {"2-1-3", "0,5", S::Ok, 5},
        {"2-1-3", "12.34", S::BadNumber},
        {"2-1-3", "12.30", S::BadNumber}, // written with two decimals, whatever its value
        {"9-1-2", "1.01", S::Ok, 101},
        {"9-1-2", "3,14", S::Ok, 314},
        {"9-1-2", "1.005", S::BadNumber},
        // formats 8-10: N is zero, no minus
        {"4-2-3", "N", S::Ok, 0},
        {"4-2-3", "n", S::Ok, 0},
        {"4-2-3", "12", S::Ok, 12},
        {"4-2-3", "1.5", S::BadNumber},
        {"2-2-3", "2.5", S::Ok, 25},
        {"2-2-3", "-2.5", S::BadNumber},
        {"3-2-2", "0,5", S::Ok, 50},
        {"3-2-2", "0,505", S::BadNumber},
        // format 11: hundredths up to 327.67, then tenths past 29491
        {"1-2-2", "327.67", S::Ok, 32767},
        {"1-2-2", "327,7", S::Ok, 3277 + 29491},
        {"1-2-2", "327,68", S::BadNumber}, // above the threshold only tenths
        {"1-2-2", "327.675", S::BadNumber},
        {"1-2-2", "400.2", S::Ok, 4002 + 29491},
        {"1-2-2", "400.25", S::BadNumber},
        {"1-2-2", "3604.4", S::Ok, 65535},
        {"1-2-2", "3604.5", S::OutOfRange},
        {"1-2-2", "-1", S::BadNumber},
        {"1-2-2", "N", S::Ok, 0}, // what the field shows for zero
        // formats 16-18, signed
        {"1-1-8", "-40", S::Ok, 0xFFD8},
        {"1-1-8", "-32768", S::Ok, 0x8000},
        {"1-1-8", "32768", S::OutOfRange},
        {"1-1-8", "-4.5", S::BadNumber},
        {"7-1-1", "-0.1", S::Ok, 0xFFFF},
        {"7-1-1", "-0.05", S::BadNumber},
        {"7-1-1", "-3276.8", S::Ok, 0x8000},
        {"7-1-5", "-1,25", S::Ok, static_cast<std::uint16_t>(-125)},
        // formats 24-26: N is zero; a minus only where the minimum is negative
        // (NegativesOfFormats24To26 below)
        {"7-3-2", "N", S::Ok, 0},
        {"7-3-2", "5", S::Ok, 5},
        {"5-1-1-2", "1.5", S::Ok, 15},
        {"5-1-1-2", "1.55", S::BadNumber},
        {"3-2-3", "n", S::Ok, 0},
        {"3-2-3", "0.5", S::Ok, 50},
    };
    // The SCOPED_TRACE inside Check names the line and text of any failing row.
    for (const auto& c : cases) Check(c);
}

TEST_P(EntryConversion, MenuReferencesTextsAndSelectors) {
    using S = TEntryStatus;
    // Surrounding spaces are trimmed for menu references (" 5-1-1-2 ") and for selector texts ("
    // Reset "), but kept in free texts (" ZYM "). Selector texts must match exactly: "start" finds
    // no option and gives the same 0xFFFF as an empty entry. Text lengths count characters, so
    // "ÁÉÍÓ" fits the four-character format although it takes eight UTF-8 bytes.
    const TConversionCase cases[] = {
        {"11-22-1", "2-1-3", S::Ok, std::nullopt, "2-1-3"},
        {"11-22-1", " 5-1-1-2 ", S::Ok, std::nullopt, "5-1-1-2"},
        {"11-22-1", "12", S::Ok, std::nullopt, "12"},
        {"11-22-1", "2-5", S::NotOffered}, // no line has it: not the first heading
        {"11-22-1", "0", S::NotOffered},
        {"11-22-1", "16", S::BadNumber},
        {"11-22-1", "2-32", S::BadNumber},
        {"11-22-1", "2-1-3-8", S::BadNumber},
        {"11-22-1", "2-1-3-1-1", S::BadNumber},
        {"11-22-1", "2--1", S::BadNumber},
        {"11-22-1", "2-", S::BadNumber},
        {"11-22-1", "", S::BadNumber},
        {"11-22-1", "x", S::BadNumber},
        // texts: refused, never cut, when longer than the format holds
        {"6-2-2", "ABCD", S::Ok, std::nullopt, nullptr, "ABCD"},
        {"6-2-2", "ABCDE", S::TextTooLong},
        {"6-2-2", "ÁÉÍÓ", S::Ok, std::nullopt, nullptr, "ÁÉÍÓ"}, // characters, not bytes
        {"6-2-2", "ÁÉÍÓÚ", S::TextTooLong},
        {"6-2-2", "", S::Ok, std::nullopt, nullptr, ""},
        {"6-2-1", "Hosszú n", S::Ok, std::nullopt, nullptr, "Hosszú n"},
        {"6-2-1", "Hosszú név", S::TextTooLong},
        {"6-2-1", " ZYM ", S::Ok, std::nullopt, nullptr, " ZYM "},
        // ... and, rather than stored as '?', when Windows-1250 lacks a character
        {"6-2-1", "ŐŰőű€?", S::Ok, std::nullopt, nullptr, "ŐŰőű€?"},
        {"6-2-2", "ЖЖ", S::TextNotShown},
        {"6-2-1", "Año", S::TextNotShown},
        {"6-2-1", "A\xFF", S::TextNotShown}, // no UTF-8
        {"6-2-2", "ЖЖЖЖЖ", S::TextTooLong},
        {"5-1-1-1", "Start", S::Ok, 1},
        {"5-1-1-1", "  Reset ", S::Ok, 3},
        {"5-1-1-1", "Tartalék", S::NotOffered}, // options 13 and 14, neither available
        {"5-1-1-1", "start", S::Ok, 0xFFFF},
        {"5-1-1-1", "", S::Ok, 0xFFFF}, // no choice: Min - 1
    };
    for (const auto& c : cases) Check(c);
}

// Formats 24-26 take a minus where the parameter's minimum is negative (3-2-3:
// -50.00..50.00, format 26; 7-3-2: -100..100, format 24), and not where it is not
// (5-1-1-2: 0..10.0, format 25). Through ApplyEntry, as the dialog and `set` go,
// so the limits are checked too.
TEST_P(EntryConversion, NegativesOfFormats24To26) {
    using M = TEntryMessage;
    // Casts an int to a 16-bit word, so negative limits and values become two's complement. For
    // example, w(-2500) is 65536 - 2500 = 63036.
    const auto w = [](int value) { return static_cast<std::uint16_t>(value); };
    // `min`, when set, replaces the parameter's Min before the entry is applied. An empty `stored`
    // means the value must still be the 5 preset below.
    const struct {
        const char* line;
        std::optional<int> min; // put into the parameter instead of the sample's
        const char* text;
        M message;
        std::optional<std::uint16_t> stored = std::nullopt; // unchanged when empty
    } cases[] = {
        {"3-2-3", {}, "-25", M::None, w(-2500)},
        {"3-2-3", {}, "-25.5", M::None, w(-2550)},
        {"3-2-3", {}, "-50", M::None, w(-5000)},
        {"3-2-3", {}, "-50.01", M::OutsideLimits},
        {"3-2-3", {}, "-60", M::OutsideLimits},
        {"3-2-3", {}, "-0.005", M::BadValue}, // more decimals than the format shows
        {"3-2-3", {}, "-", M::BadValue},
        {"3-2-3", {}, "-0", M::None, 0},
        {"3-2-3", {}, "N", M::None, 0},
        {"7-3-2", {}, "-100", M::None, w(-100)},
        {"7-3-2", {}, "-101", M::OutsideLimits},
        {"7-3-2", {}, "-40000", M::OutsideLimits}, // no word holds it
        {"7-3-2", {}, "-1.5", M::BadValue},
        {"5-1-1-2", {}, "-1.5", M::BadValue},
        {"5-1-1-2", {}, "-0", M::BadValue},
        {"5-1-1-2", {}, "N", M::None, 0},
        {"5-1-1-2", -100, "-1.5", M::None, w(-15)},
        {"7-3-2", 0, "-5", M::BadValue},
        {"3-2-3", 0, "-25", M::BadValue},
    };
    // The model is rebuilt for every row, so a Min changed or a value stored by an earlier row
    // cannot carry over.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " \"" + c.text + "\"");
        ASSERT_EQ(testing::BuildSampleModel(model_), "");
        const std::size_t line = LineOf(model_, c.line);
        TParamEntry& p = Param(c.line);
        if (c.min) p.Min = w(*c.min);
        // Presetting 5 lets an untouched value be told apart from a stored 0, as "-0" and "N"
        // store.
        p.Value = 5;
        // ApplyEntry converts, checks the limits and stores the word, so checking p.Value in the
        // model shows whether the entry got through. A conversion refusal comes back as BadValue.
        // A number no word holds ("-40000") comes back as OutsideLimits, the same as a number past
        // the limits.
        TParamEdit edit = model_.BeginEdit(line, TValueSlot::Value);
        EXPECT_EQ(ApplyEntry(model_, edit, c.text), c.message);
        EXPECT_EQ(p.Value, c.stored.value_or(5));
    }
}

TEST_P(EntryConversion, SelectorPositionsCountFromMin) {
    // With Min at 2, typed option texts still map to their own option numbers, while "#n" places
    // count from Min.
    TParamEntry& p = Param("5-1-1-1");
    p.Min = 2;
    Check({"5-1-1-1", "Irány", TEntryStatus::Ok, 2});
    Check({"5-1-1-1", "PID ki", TEntryStatus::Ok, 15});
    Check({"5-1-1-1", "Nincs", TEntryStatus::Ok, 1}); // option 0 lies below Min: Min - 1
    Check({"5-1-1-1", "#1", TEntryStatus::Ok, 2});    // the list starts at Min
}

TEST_P(EntryConversion, SharedOptionTextsAndPlacesInTheList) {
    // Options 13 and 14 are both "Tartalék"; the sample offers neither.
    const TParamEntry& p = Param("5-1-1-1");
    // Each selector group's entries start at 4 × SelectorGroup() in SelectorTable. As the rows use
    // it, bit n of this first word offers option n.
    std::uint16_t& availability = model_.SelectorTable[4 * p.SelectorGroup()];
    // The sample's own word is kept, so each row ORs its extra bits onto it rather than onto the
    // bits of the previous row.
    const std::uint16_t sample = availability;
    using S = TEntryStatus;
    const struct {
        const char* name;
        unsigned offered; // options made available besides the sample's
        TConversionCase conversion;
    } cases[] = {
        {"a text of one offered option names it", 1u << 14, {"5-1-1-1", "Tartalék", S::Ok, 14}},
        {"a text two offered options share is refused",
         (1u << 13) | (1u << 14),
         {"5-1-1-1", "Tartalék", S::SharedText}},
        {"#14 with both offered: the first of them", (1u << 13) | (1u << 14), {"5-1-1-1", "#14", S::Ok, 13}},
        {"#15 with both offered: the second", (1u << 13) | (1u << 14), {"5-1-1-1", " #15 ", S::Ok, 14}},
        {"#16: the last offered option", (1u << 13) | (1u << 14), {"5-1-1-1", "#16", S::Ok, 15}},
        {"#14 counts offered options only", 0, {"5-1-1-1", "#14", S::Ok, 15}},
        {"#1", 0, {"5-1-1-1", "#1", S::Ok, 0}},
        {"#0 is no place", 0, {"5-1-1-1", "#0", S::NotOffered}},
        {"past the last offered option", 0, {"5-1-1-1", "#15", S::NotOffered}},
        {"# and no number is a text no option has", 0, {"5-1-1-1", "#", S::Ok, 0xFFFF}},
        {"of two options sharing a text, the offered one", 1u << 13, {"5-1-1-1", "Tartalék", S::Ok, 13}},
    };
    // With only the sample's options, "#14" lands on option 15, so thirteen offered options come
    // before 15 and "#15" is past the end. Offering 13 and 14 as well shifts "#14" to 13, "#15" to
    // 14 and "#16" to 15.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        availability = static_cast<std::uint16_t>(sample | c.offered);
        Check(c.conversion);
    }
}

TEST_P(EntryConversion, FormatsWithoutAnEntryConvertNothing) {
    TParamEntry& p = Param("11-1-1");
    // The format sits in TypeWord bits 7 to 12 (mask 0x1F80), as OfFormat also shows. Clearing
    // that field and writing 3 gives a format for which ConvertEntry reports NoConversion.
    p.TypeWord = static_cast<std::uint16_t>((p.TypeWord & ~0x1F80u) | (3u << 7));
    Check({"11-1-1", "5", TEntryStatus::NoConversion});
}

// Google Test names may hold only letters, digits and underscores, so "." and "," are named by
// words. Any parameter not starting with '.' is called Comma.
std::string SeparatorName(const ::testing::TestParamInfo<const char*>& param) {
    return param.param[0] == '.' ? "Point" : "Comma";
}
INSTANTIATE_TEST_SUITE_P(DecimalSeparator, EntryConversion, ::testing::Values(".", ","), SeparatorName);

// ---------------------------------------------------------------- between formats

TParamEntry OfFormat(unsigned format) {
    // Only the format field is set and every other TypeWord bit stays zero. The entry carries
    // nothing else, so ConvertNumberWord sees a pure format.
    TParamEntry p;
    p.TypeWord = static_cast<std::uint16_t>(format << 7);
    return p;
}

TEST(ConvertNumberWord, KeepsTheValueOrRefuses) {
    using S = TWordConversion;
    const auto w = [](int value) { return static_cast<std::uint16_t>(value); };
    struct TCase {
        unsigned from;
        std::uint16_t word;
        unsigned to;
        S status;
        std::uint16_t result = 0;
    };
    // Worked values. 12.5 in format 1 is 1250 hundredths, and 12.00 becomes 12, but 12.55 has no
    // one-decimal word. 655 becomes 65500, but 656 would need 65600. From format 11, word 32768 is
    // 3277 tenths, so 327.7 gives 32770 hundredths. Word 32771 is 3280 tenths, giving 328, while
    // 32772 is 328.1 and would lose its tenth.
    const TCase cases[] = {
        {1, 125, 2, S::Ok, 1250},
        {2, 1200, 0, S::Ok, 12},
        {2, 1255, 1, S::LosesDecimals},
        {0, 655, 2, S::Ok, 65500},
        {0, 656, 2, S::OutOfRange},
        {17, w(-55), 18, S::Ok, w(-550)},
        {17, w(-55), 1, S::OutOfRange}, // negative into unsigned
        {1, 32767, 17, S::Ok, 32767},
        {1, 32768, 17, S::OutOfRange},
        {8, 40000, 24, S::OutOfRange},
        {9, 0, 1, S::Ok, 0}, // "N" is zero
        // format 11: hundredths up to 327.67, tenths above, offset by 29491
        {2, 32767, 11, S::Ok, 32767},
        {1, 3277, 11, S::Ok, 32768},
        {1, 36044, 11, S::Ok, 65535},
        {1, 36045, 11, S::OutOfRange},
        {2, 40005, 11, S::LosesDecimals}, // 400.05 has no tenths word
        {11, 32768, 2, S::Ok, 32770},
        {11, 32771, 0, S::Ok, 328},
        {11, 32772, 0, S::LosesDecimals},
        {1, 65535, 1, S::Ok, 65535},
        {0, 1, 6, S::NotNumbers},
        {13, 1, 0, S::NotNumbers},
        {3, 1, 3, S::NotNumbers},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.word << " from format " << c.from << " into " << c.to);
        // OfFormat builds both entries, so only the two formats decide the result.
        const TConvertedWord r = ConvertNumberWord(OfFormat(c.from), c.word, OfFormat(c.to));
        EXPECT_EQ(r.Status, c.status);
        if (c.status == S::Ok) {
            EXPECT_EQ(r.Word, c.result);
        }
    }
    TParamEntry selector = OfFormat(1);
    selector.TypeWord |= 0x1000;
    EXPECT_EQ(ConvertNumberWord(OfFormat(1), 1, selector).Status, S::NotNumbers);
}

// Against the value texts the grids show: a word converts exactly when some word of
// the other format shows the same number, and then into that word.
TEST(ConvertNumberWord, TakesTheWordThatShowsTheSameNumber) {
    // Fixes the point for the texts WordText produces and TDecimal::Parse reads back, whatever the
    // machine's setting.
    testsupport::TDecimalSeparatorScope point{"."};
    const unsigned formats[] = {0, 1, 2, 8, 9, 10, 11, 16, 17, 18, 24, 25, 26};
    // "N" counts as zero, and every other text is parsed and scaled to hundredths. A text that
    // fails to parse or scale makes value() throw, which fails the test.
    const auto hundredths = [](std::uint16_t word, unsigned format) {
        const std::string text = valueformat::WordText(format, word, false);
        return text == "N" ? 0 : TDecimal::Parse(text).value().Scaled(2).value();
    };
    // Maps each format and number to a word, built from all 65536 words of each of the 13 formats.
    // emplace keeps the first, lowest word if a number were shown twice.
    std::map<unsigned, std::map<std::int64_t, std::uint16_t>> wordOf; // format, number: word
    for (const unsigned f : formats)
        for (unsigned word = 0; word <= 0xFFFF; ++word)
            wordOf[f].emplace(hundredths(static_cast<std::uint16_t>(word), f),
                              static_cast<std::uint16_t>(word));
    // The fixed words sit on the edges of the format-11 offset (29490, 29491), the
    // hundredths-to-tenths threshold, and the sign bit (32767 to 32769). Every 61st word adds 1075
    // more, spread over the range.
    std::vector<std::uint16_t> words = {0, 1, 9, 10, 99, 100, 29490, 29491, 32767, 32768, 32769, 65535};
    for (unsigned word = 0; word <= 0xFFFF; word += 61)
        words.push_back(static_cast<std::uint16_t>(word));

    for (const unsigned from : formats) {
        for (const unsigned to : formats) {
            for (const std::uint16_t word : words) {
                const std::int64_t number = hundredths(word, from);
                const auto expected = wordOf[to].find(number);
                const TConvertedWord r = ConvertNumberWord(OfFormat(from), word, OfFormat(to));
                // No word of the target format shows the number, so any non-Ok status is accepted.
                if (expected == wordOf[to].end()) {
                    EXPECT_NE(r.Status, TWordConversion::Ok) << word << " from " << from << " into " << to;
                } else {
                    EXPECT_EQ(r.Status, TWordConversion::Ok) << word << " from " << from << " into " << to;
                    EXPECT_EQ(r.Word, expected->second) << word << " from " << from << " into " << to;
                }
            }
        }
    }
}

// ---------------------------------------------------------------- applying

TEST(ApplyEntry, MessagesAndWhatReachesTheModel) {
    TFrequencyConverter model;
    ASSERT_EQ(testing::BuildSampleModel(model), "");
    const std::size_t line = LineOf(model, "2-1-3");
    TParamEntry& p = model.ParamTable[model.ParamIndexOf(line, true)];
    // Kept to show that the refusals below leave the model's value as it was.
    const std::uint16_t before = p.Value;

    TParamEdit edit = model.BeginEdit(line, TValueSlot::Value);
    EXPECT_EQ(ApplyEntry(model, edit, "abc"), TEntryMessage::BadValue);
    EXPECT_EQ(edit.EditParam.Value, before) << "a bad number does not reach the edit";
    // On this one-decimal line, 700 is the word 7000, which fits 16 bits but lies past the limits.
    // 99999 would be 999990, which fits no word, and it still reports OutsideLimits.
    EXPECT_EQ(ApplyEntry(model, edit, "700"), TEntryMessage::OutsideLimits);
    EXPECT_EQ(ApplyEntry(model, edit, "99999"), TEntryMessage::OutsideLimits) << "no word holds it";
    EXPECT_EQ(p.Value, before);
    EXPECT_FALSE(model.MenuTable[line].Has(TMenuFlag::Modified));

    // Refusals of ConvertEntry reach neither the edit nor the model either.
    const std::size_t reference = LineOf(model, "11-22-1");
    TParamEntry& r = model.ParamTable[model.ParamIndexOf(reference, true)];
    const std::uint16_t referenceBefore = r.Value;
    TParamEdit referenceEdit = model.BeginEdit(reference, TValueSlot::Value);
    // ConvertEntry's NotOffered, for a line that does not exist and for an option that is not
    // available, reaches the user as NotSelectable.
    EXPECT_EQ(ApplyEntry(model, referenceEdit, "2-5"), TEntryMessage::NotSelectable);
    EXPECT_EQ(referenceEdit.EditParam.Value, referenceBefore);
    EXPECT_EQ(r.Value, referenceBefore);
    const std::size_t selector = LineOf(model, "5-1-1-1");
    TParamEdit selectorEdit = model.BeginEdit(selector, TValueSlot::Value);
    const std::uint16_t selectorBefore = selectorEdit.EditParam.Value;
    EXPECT_EQ(ApplyEntry(model, selectorEdit, "Tartalék"), TEntryMessage::NotSelectable);
    EXPECT_EQ(selectorEdit.EditParam.Value, selectorBefore);
    // A format with no entry: a typed text is refused, though CommitEntry of
    // NoConversion (the dialog's OK, nothing typed) keeps the value.
    p.TypeWord = static_cast<std::uint16_t>((p.TypeWord & ~0x1F80u) | (3u << 7));
    // A new edit is opened so that it sees format 3. The earlier edit was begun under the sample's
    // format.
    edit = model.BeginEdit(line, TValueSlot::Value);
    EXPECT_EQ(ApplyEntry(model, edit, "5"), TEntryMessage::BadValue);
    TEntryValue unchanged;
    unchanged.Status = TEntryStatus::NoConversion;
    // CommitEntry with NoConversion keeps the value and reports no message. Neither the value nor
    // the line's Modified flag changes.
    EXPECT_EQ(CommitEntry(model, edit, unchanged), TEntryMessage::None);
    EXPECT_EQ(p.Value, before);
    for (const std::size_t changed : {line, reference, selector})
        EXPECT_FALSE(model.MenuTable[changed].Has(TMenuFlag::Modified)) << changed;

    // The tables were read again while the dialog was open, and the line is gone.
    model.MenuTable.resize(line);
    model.MenuCount = line;
    EXPECT_EQ(ApplyEntry(model, edit, "12"), TEntryMessage::BadValue);

    EXPECT_STREQ(EntryMessageText(TEntryMessage::None), "");
    EXPECT_STREQ(EntryMessageText(TEntryMessage::BadValue), "Hibás érték!");
    EXPECT_STREQ(EntryMessageText(TEntryMessage::OutsideLimits), "Határértéken kívüli érték!");
    EXPECT_STREQ(EntryMessageText(TEntryMessage::NotSelectable), "Nem választható érték!");
    // Only checked for naming "#N", the place form the selector rows accept.
    EXPECT_NE(std::string(EntryMessageText(TEntryMessage::SharedOption)).find("#N"), std::string::npos);
}

// Given the edit's parameter, EntryMessageText fills in the length the format holds: 4 characters
// for 6-2-2 and 8 for 6-2-1, matching the limits the conversion rows enforce.
TEST(ApplyEntry, ARefusedTextLeavesTheConvertersTextAndSaysWhy) {
    TFrequencyConverter model;
    ASSERT_EQ(testing::BuildSampleModel(model), "");
    const struct {
        const char* line;
        const char* text;
        TEntryMessage message;
        const char* told;
    } cases[] = {
        {"6-2-2", "ABCDE", TEntryMessage::TextTooLong, "A szöveg túl hosszú: legfeljebb 4 karakter."},
        {"6-2-1", "ABCDEFGHIJ", TEntryMessage::TextTooLong, "A szöveg túl hosszú: legfeljebb 8 karakter."},
        {"6-2-1", "ЖЖ", TEntryMessage::TextNotShown,
         "A szöveg olyan karaktert tartalmaz, amelyet a frekvenciaváltó nem tud megjeleníteni."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " " + c.text);
        const std::size_t line = LineOf(model, c.line);
        const std::uint16_t param = model.ParamIndexOf(line, true);
        const std::string before = model.TextVariableText(param, TValueSlot::Value, false);
        TParamEdit edit = model.BeginEdit(line, TValueSlot::Value);
        EXPECT_EQ(ApplyEntry(model, edit, c.text), c.message);
        EXPECT_EQ(EntryMessageText(c.message, edit.EditParam), c.told);
        // The refused text reaches neither the edit's text nor the converter's text, and the line
        // is not marked Modified.
        EXPECT_EQ(edit.EditText, before);
        EXPECT_EQ(model.TextVariableText(param, TValueSlot::Value, false), before);
        EXPECT_FALSE(model.MenuTable[line].Has(TMenuFlag::Modified));
    }
}

} // namespace
} // namespace tvx
