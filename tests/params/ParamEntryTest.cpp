// The modify dialog's decisions without its window: exact decimals, the entry of
// each value format, the keystroke filter, the menu-number lists, and the dialog's
// edge cases from opening to OK on the sample converter's model.
#include "params/EntryConversion.h"
#include "params/ParamEntry.h"
#include "tests/support/DecimalSeparatorScope.h"
#include "tests/support/SampleModel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace tvx {
namespace {

using testing::LineOf;

// ---------------------------------------------------------------- TDecimal

TEST(Decimal, WhatCountsAsANumberAndHowItRounds) {
    // Each case gives a text and whether TDecimal::Parse takes it. For a number it also gives the
    // digits counted after the separator and the value in hundredths from Scaled(2), left empty
    // where Scaled gives no value. Non-numbers rely on the defaults and list only their text.
    // Rounding is half away from zero on the exact decimal: 1.005 is 100.5 hundredths and becomes
    // 101, -1.005 becomes -101, and 0.004 is 0.4 hundredths and becomes 0.
    const struct {
        const char* text;
        bool number;
        int fractionDigits = 0;
        std::optional<std::int64_t> hundredths = std::nullopt;
    } cases[] = {
        {"12", true, 0, 1200},
        {"12.", true, 0, 1200}, // typed on the way to 12.5
        {".5", true, 1, 50},
        {"1,25", true, 2, 125},
        {"-0", true, 0, 0},
        {"1.005", true, 3, 101},   // half away from zero, exactly: no binary 100.4999
        {"-1.005", true, 3, -101},
        {"0.004", true, 3, 0},
        {"99999999999999999", true, 0, std::nullopt}, // no word is that large
        {"", false},
        {"-", false},
        {".", false},
        {"+1", false},
        {"1e3", false},
        {" 1", false},
        {"1.2.3", false},
        {"1.2,3", false},
        {"N", false},
    };
    // Every case runs under both system separators with the same expectations, so Parse takes a
    // point or a comma whatever the system uses. It still refuses a text that mixes them, such as
    // "1.2,3".
    for (const char* separator : {".", ","}) {
        testsupport::TDecimalSeparatorScope scope(separator);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " with separator " + separator);
            const auto d = TDecimal::Parse(c.text);
            ASSERT_EQ(d.has_value(), c.number);
            // Only a parsed value has digits and a scaled value to check; a refusal ends the case
            // after the has_value check.
            if (!d) continue;
            EXPECT_EQ(d->FractionDigits(), c.fractionDigits);
            // Scaled(2) counts in hundredths: "12" and "12." both give 1200, and ".5" gives 50.
            EXPECT_EQ(d->Scaled(2), c.hundredths);
        }
    }
}

// Equality and order go by numeric value, not by the text. Leading and trailing zeros, the
// separator used and the sign of zero make no difference. A parsed value equals the one FromScaled
// builds from an integer and a count of decimals, so 32767 with 2 decimals is 327.67.
TEST(Decimal, ComparesByValue) {
    testsupport::TDecimalSeparatorScope scope(",");
    const auto d = [](const char* text) { return *TDecimal::Parse(text); };
    EXPECT_EQ(d("-0"), TDecimal());
    EXPECT_EQ(d("1.50"), d("1,5"));
    EXPECT_EQ(d("327.67"), TDecimal::FromScaled(32767, 2));
    EXPECT_EQ(d("007"), d("7"));
    EXPECT_GT(d("100.1"), d("100,0"));
    // Fewer decimals do not make a value smaller: 327.7 is above 327.67.
    EXPECT_GT(d("327.7"), TDecimal::FromScaled(32767, 2));
    EXPECT_LT(d("-2"), d("-1.5"));
    EXPECT_LT(d("-0.1"), TDecimal());
    EXPECT_LT(d("9.99"), d("10"));
    EXPECT_EQ(TDecimal::FromScaled(-5, 2), d("-0.05"));
}

// ---------------------------------------------------------------- formats

TParamEntry WithType(std::uint16_t typeWord) {
    // An entry with only its type word set; every other field keeps its default, so the format
    // alone decides the result unless a test also sets the minimum.
    TParamEntry p;
    p.TypeWord = typeWord;
    return p;
}

// Puts the format number at bit 7 and up of the type word, leaving the low seven bits zero: format
// 13 gives 13 << 7 = 1664.
std::uint16_t FormatWord(unsigned format) { return static_cast<std::uint16_t>(format << 7); }

// Each row is a type word and the entry its format gives: the kind, the decimals, whether a minus
// or an "N" may be typed, the threshold in hundredths and the length limit. Formats 3, 12 and 27
// have no entry. Format 13 is a text of 4 characters and format 21 a text of 8. Only format 11 has
// a threshold, 32767 hundredths or 327.67. Format 32 is given as 0x1000 with 8 in its low bits and
// still reads as a selector.
TEST(EntryFormat, EachValueFormatHasItsEntry) {
    const struct {
        std::uint16_t typeWord;
        TParamEntryKind kind;
        int decimals;
        bool minus;
        bool n;
        std::int64_t thresholdHundredths;
        int maxLength;
    } cases[] = {
        {FormatWord(0), TParamEntryKind::Number, 0, true, false, 0, 8},
        {FormatWord(1), TParamEntryKind::Number, 1, true, false, 0, 8},
        {FormatWord(2), TParamEntryKind::Number, 2, true, false, 0, 8},
        {FormatWord(6), TParamEntryKind::MenuReference, 0, false, false, 0, 8},
        {FormatWord(8), TParamEntryKind::Number, 0, false, true, 0, 8},
        {FormatWord(9), TParamEntryKind::Number, 1, false, true, 0, 8},
        {FormatWord(10), TParamEntryKind::Number, 2, false, true, 0, 8},
        {FormatWord(11), TParamEntryKind::Number, 2, false, false, 32767, 8},
        {FormatWord(13), TParamEntryKind::Text, 0, false, false, 0, 4},
        {FormatWord(16), TParamEntryKind::Number, 0, true, false, 0, 8},
        {FormatWord(17), TParamEntryKind::Number, 1, true, false, 0, 8},
        {FormatWord(18), TParamEntryKind::Number, 2, true, false, 0, 8},
        {FormatWord(21), TParamEntryKind::Text, 0, false, false, 0, 8},
        {FormatWord(24), TParamEntryKind::Number, 0, false, true, 0, 8},
        {FormatWord(25), TParamEntryKind::Number, 1, false, true, 0, 8},
        {FormatWord(26), TParamEntryKind::Number, 2, false, true, 0, 8},
        {0x1000 | 8, TParamEntryKind::Selector, 0, false, false, 0, 8}, // format 32, group 8
        {FormatWord(63), TParamEntryKind::Selector, 0, false, false, 0, 8},
        {FormatWord(3), TParamEntryKind::None, 0, false, false, 0, 8},
        {FormatWord(12), TParamEntryKind::None, 0, false, false, 0, 8},
        {FormatWord(27), TParamEntryKind::None, 0, false, false, 0, 8},
    };
    for (const auto& c : cases) {
        const TEntryFormat entry = EntryFormatOf(WithType(c.typeWord));
        // The trace shows the format number read from the type word, so a failing row is found by
        // its format.
        SCOPED_TRACE(entry.Format);
        EXPECT_EQ(entry.Kind, c.kind);
        EXPECT_EQ(entry.Decimals, c.decimals);
        EXPECT_EQ(entry.AllowMinus, c.minus);
        EXPECT_EQ(entry.AllowN, c.n);
        EXPECT_EQ(entry.Threshold, TDecimal::FromScaled(c.thresholdHundredths, 2));
        // IsText must agree with Kind in every row, true exactly for the text kind.
        EXPECT_EQ(entry.IsText, c.kind == TParamEntryKind::Text);
        EXPECT_EQ(entry.MaxLength, c.maxLength);
    }
}

// In formats 24 to 26 the minimum decides whether a minus may be typed, read as a signed 16-bit
// word. 0xFFFF (-1) and 0x8000 (-32768) are negative and allow it, while 0, 1 and 0x7FFF (32767)
// do not. "N" stays allowed whatever the minimum.
TEST(EntryFormat, Formats24To26TakeAMinusOnlyWithANegativeMinimum) {
    for (const unsigned format : {24u, 25u, 26u}) {
        SCOPED_TRACE(format);
        TParamEntry p = WithType(FormatWord(format));
        for (const auto& [min, minus] : {std::pair{0xFFFFu, true}, {0x8000u, true}, {0u, false}, {1u, false},
                                         {0x7FFFu, false}}) {
            // The same entry is reused with only its minimum changed, so each result comes from
            // Min alone.
            p.Min = static_cast<std::uint16_t>(min);
            const TEntryFormat entry = EntryFormatOf(p);
            EXPECT_EQ(entry.AllowMinus, minus) << min;
            EXPECT_TRUE(entry.AllowN);
        }
    }
    // The other formats that show zero as "N" are unsigned: never a minus.
    TParamEntry p = WithType(FormatWord(9));
    // As a signed minimum 0xFFFF is negative, yet format 9 still refuses a minus.
    p.Min = 0xFFFF;
    EXPECT_FALSE(EntryFormatOf(p).AllowMinus);
}

// ---------------------------------------------------------------- keystrokes

TEST(KeystrokeFilter, AcceptsKeepsTheTypedTextAndUndoesBadKeystrokes) {
    // Under a comma system the accepted "1.5" of the first case shows that a point is kept, not
    // rewritten.
    testsupport::TDecimalSeparatorScope scope(",");
    const TEntryFormat oneDecimal = EntryFormatOf(WithType(FormatWord(1)));
    const TEntryFormat withN = EntryFormatOf(WithType(FormatWord(9)));
    const TEntryFormat withN26 = EntryFormatOf(WithType(FormatWord(26)));
    // Format 26 with a minimum of -5000, stored as a 16-bit two's complement word, so a minus is
    // allowed here. In withN26 the minimum stays 0 and no minus is allowed.
    TParamEntry minus50 = WithType(FormatWord(26));
    minus50.Min = static_cast<std::uint16_t>(-5000);
    const TEntryFormat negative26 = EntryFormatOf(minus50);
    // The maximum of 100 passed to every case; the values typed here stay below it.
    const TDecimal hundred = TDecimal::FromScaled(100, 0);
    const struct {
        const char* name;
        // A reference to one of the entries above, which outlive the cases array.
        const TEntryFormat& entry;
        const char* last;
        const char* field;
        int caret;
        TKeystroke expected;
    } cases[] = {
        {"a good entry stays as typed, point and all", oneDecimal, "1", "1.5", 3, {"1.5", "1.5", 3}},
        {"emptied field", oneDecimal, "1", "", 0, {"", "", 0}},
        {"lone minus", oneDecimal, "", "-", 1, {"-", "-", 1}},
        {"a second decimal: back, caret one left", oneDecimal, "12,3", "12,34", 5, {"12,3", "12,3", 4}},
        {"a digit typed in the middle", oneDecimal, "12,3", "192,3", 2, {"12,3", "12,3", 1}},
        {"caret never before the start", oneDecimal, "5", "x5", 0, {"5", "5", 0}},
        {"nothing accepted before: empty", oneDecimal, "", "x", 1, {"", "", 0}},
        {"n where N is allowed", withN, "1,5", "n", 1, {"N", "N", 1}},
        {"n where it is not", oneDecimal, "1,5", "n", 1, {"1,5", "1,5", 0}},
        {"N followed by a digit", withN, "N", "N5", 2, {"N", "N", 1}},
        {"format 26, negative minimum: lone minus", negative26, "", "-", 1, {"-", "-", 1}},
        {"format 26, negative minimum: a negative number", negative26, "-2,5", "-2,50", 5, {"-2,50", "-2,50", 5}},
        {"format 26, negative minimum: still N", negative26, "1", "n", 1, {"N", "N", 1}},
        {"format 26, minimum 0: no minus", withN26, "2,5", "-2,5", 1, {"2,5", "2,5", 0}},
        {"format 26, minimum 0: no lone minus either", withN26, "", "-", 1, {"", "", 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TKeystroke k = FilterKeystroke(c.entry, hundred, c.last, c.field, c.caret);
        EXPECT_EQ(k.Accepted, c.expected.Accepted);
        EXPECT_EQ(k.Field, c.expected.Field);
        EXPECT_EQ(k.Caret, c.expected.Caret);
    }
}

// FilterTextKeystroke counts characters, not bytes, against the format's length, which is 4 for
// format 13. A single key that would pass the length is undone with the caret one left, from 3 to
// 2. A paste that is too long, or a character the converter lacks, stays in the field so that OK
// can refuse it with a message. Shortening an over-long text is taken as it is.
TEST(KeystrokeFilter, ATextStopsAtItsLengthButAPasteStaysWhole) {
    const TEntryFormat four = EntryFormatOf(WithType(FormatWord(13)));
    const struct {
        const char* name;
        const char* last;
        const char* field;
        int caret;
        TKeystroke expected;
    } cases[] = {
        {"a key within the length", "ABC", "ABCD", 4, {"ABCD", "ABCD", 4}},
        {"a key past the length: undone", "ABCD", "ABXCD", 3, {"ABCD", "ABCD", 2}},
        {"characters, not bytes", "ÁÉÍ", "ÁÉÍÓ", 4, {"ÁÉÍÓ", "ÁÉÍÓ", 4}},
        {"a key past the length, in characters", "ÁÉÍÓ", "ÁÉÍÓÚ", 5, {"ÁÉÍÓ", "ÁÉÍÓ", 4}},
        {"a paste too long stays for OK to refuse", "AB", "ABCDEFGH", 8, {"ABCDEFGH", "ABCDEFGH", 8}},
        {"a character the converter lacks stays for OK to refuse", "AB", "ABЖ", 3, {"ABЖ", "ABЖ", 3}},
        {"shortening a text too long", "ABCDEFGH", "ABCDEFG", 7, {"ABCDEFG", "ABCDEFG", 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TKeystroke k = FilterTextKeystroke(four, c.last, c.field, c.caret);
        EXPECT_EQ(k.Accepted, c.expected.Accepted);
        EXPECT_EQ(k.Field, c.expected.Field);
        EXPECT_EQ(k.Caret, c.expected.Caret);
    }
}

// ---------------------------------------------------------------- menu lists

std::uint16_t Code(int main, int sub = 0, int group = 0, int item = 0) {
    // Packs a menu number into a 16-bit code: the main menu from bit 12, the submenu from bit 7,
    // the group from bit 3 and the item in the low three bits. Code(5, 1, 1, 2) is 0x5000 | 0x80 |
    // 0x8 | 2 = 0x508A.
    return static_cast<std::uint16_t>((main << 12) | (sub << 7) | (group << 3) | item);
}

// MenuNumberListsFor gives four lists for a code, one per level, each with its numbers, the index
// of the selected one and whether it is enabled. The lists go only as deep as the tree allows: a
// group with no items leaves the item list empty and disabled, and main menu 12, with one submenu,
// has no lower lists at all. A number the tree lacks selects the first of its list. An unknown
// main menu, or no code, selects nothing and keeps only the main list of 14.
TEST(MenuNumberLists, FollowTheTreeLevelByLevel) {
    TFrequencyConverter model;
    ASSERT_EQ(testing::BuildSampleModel(model), "");
    const struct {
        const char* name;
        std::optional<std::uint16_t> code;
        std::array<int, 4> selected;    // the selected number, -1 none
        std::array<std::size_t, 4> counts;
        std::array<bool, 4> enabled;
    } cases[] = {
        {"a parameter: its group has no items", Code(2, 1, 3), {2, 1, 3, -1}, {14, 4, 4, 0}, {1, 1, 1, 0}},
        {"an item", Code(5, 1, 1, 2), {5, 1, 1, 2}, {14, 3, 9, 4}, {1, 1, 1, 1}},
        {"a main menu with one submenu", Code(12), {12, -1, -1, -1}, {14, 0, 0, 0}, {1, 0, 0, 0}},
        {"a main menu heading", Code(1), {1, 0, -1, -1}, {14, 4, 0, 0}, {1, 1, 0, 0}},
        {"no such submenu: the first", Code(2, 5), {2, 0, -1, -1}, {14, 4, 0, 0}, {1, 1, 0, 0}},
        {"no such group: the first", Code(2, 1, 7), {2, 1, 0, -1}, {14, 4, 4, 0}, {1, 1, 1, 0}},
        {"no such item: the first", Code(5, 1, 1, 7), {5, 1, 1, 0}, {14, 3, 9, 4}, {1, 1, 1, 1}},
        {"no such main menu", Code(14), {-1, -1, -1, -1}, {14, 0, 0, 0}, {1, 0, 0, 0}},
        {"no line at all", std::nullopt, {-1, -1, -1, -1}, {14, 0, 0, 0}, {1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TMenuNumberLists lists = MenuNumberListsFor(model, c.code);
        for (std::size_t k = 0; k < 4; ++k) {
            SCOPED_TRACE(k + 1);
            const TMenuNumberList& list = lists[k];
            EXPECT_EQ(list.Numbers.size(), c.counts[k]);
            // Selected is an index into Numbers, so the number it points at is compared, and -1
            // stays -1 for no selection.
            EXPECT_EQ(list.Selected < 0 ? -1 : list.Numbers[static_cast<std::size_t>(list.Selected)], c.selected[k]);
            EXPECT_EQ(list.Enabled, c.enabled[k]);
        }
    }
    // 0 is always offered; the others are the ones the lines use, rising.
    EXPECT_EQ(MenuNumberListsFor(model, Code(11, 22))[1].Numbers, (std::vector<int>{0, 1, 2, 18, 20, 21, 22, 23, 27}));
    EXPECT_EQ(MenuNumberListsFor(model, Code(11, 22))[0].Numbers.front(), 0);
}

// AssembleMenuCode packs four typed numbers back into a code the way Code does. An empty field
// counts as 0, and so does text that is not a number. The item 99, which does not fit the three
// bits Code gives an item, also counts as 0, and all four fields empty give 0.
TEST(MenuNumberLists, CodeOfTheChosenNumbers) {
    EXPECT_EQ(AssembleMenuCode({"5", "1", "1", "2"}), Code(5, 1, 1, 2));
    EXPECT_EQ(AssembleMenuCode({"11", "22", "", ""}), Code(11, 22));
    EXPECT_EQ(AssembleMenuCode({"2", "x", "3", "99"}), Code(2, 0, 3, 0)) << "unreadable numbers count as 0";
    EXPECT_EQ(AssembleMenuCode({"", "", "", ""}), 0);
}

// ---------------------------------------------------------------- from opening to OK

struct TEdgeCase {
    const char* name = "";
    const char* line = "";             // the sample's menu line whose parameter is edited
    std::optional<std::uint16_t> max = std::nullopt; // raw maximum put into the parameter
    std::uint16_t value = 0;           // working value before the edit
    const char* valueLine = nullptr;   // menu references: the value is this line's index
    const char* separator = ",";
    const char* typed = "";            // numbers and texts: typed into the emptied field key by key;
                                       // the others: the option's text or menu number chosen
    bool pasted = false;               // texts: pasted at once instead
    bool confirmShown = false;         // numbers: the field as the dialog opens, confirmed
    const char* field = nullptr;       // numbers: the field afterwards
    // What ApplyEntry must return when the entry is confirmed.
    TEntryMessage message = TEntryMessage::None;
    std::optional<std::uint16_t> stored = std::nullopt; // the value after OK; unchanged when empty
    // Menu references: the value after OK must be this line's index.
    const char* storedLine = nullptr;
    // Texts: the text read back from the model after OK.
    const char* storedText = nullptr;
    // Whether the line carries the Modified flag after OK.
    bool modified = false;
    std::optional<int> selected = std::nullopt;                     // selectors: selected at opening
    std::optional<std::array<bool, 4>> listsEnabled = std::nullopt; // menu references: at opening
};

// Each case builds a fresh sample model under its own separator and sets up one parameter. It then
// opens the modify view, feeds the entry the way the window would, and checks what OK returns, the
// stored value, any text and the line's Modified flag. Numbers pass through FilterKeystroke one
// key at a time, so a refused key leaves the field short: "12.34" ends as "12.3" and is stored as
// 123 tenths.
TEST(ModifyEdgeCases, FromOpeningToOk) {
    // In format 11 a value above 327.67 is stored as tenths plus 29491, so 327.7 gives 3277 +
    // 29491 = 32768 and 400.2 gives 4002 + 29491. In format 17, -5.5 is -55 tenths, the 16-bit
    // word 0xFFC9. In format 26, -25 is -2500 hundredths. With a maximum of 1000 tenths, the last
    // 1 of "100.1" is refused and "100." stores 1000.
    const TEdgeCase cases[] = {
        {.name = "format 1, maximum 100.0: 12.34 is refused at its last digit", .line = "2-1-3", .max = 1000,
         .value = 350, .typed = "12.34", .field = "12.3", .stored = 123, .modified = true},
        {.name = "format 1, maximum 100.0: 100.1 is refused", .line = "2-1-3", .max = 1000, .value = 350,
         .typed = "100.1", .field = "100.", .stored = 1000, .modified = true},
        {.name = "format 1: a lone minus stays while typing but is no number", .line = "2-1-3", .value = 350,
         .typed = "-", .field = "-", .message = TEntryMessage::BadValue},
        {.name = "format 17: a negative value", .line = "7-1-1", .typed = "-5.5", .field = "-5.5",
         .stored = 0xFFC9, .modified = true},
        {.name = "format 9: a lone minus is refused", .line = "2-2-3", .value = 15, .typed = "-", .field = "",
         .message = TEntryMessage::BadValue},
        {.name = "format 11: 327.67 in hundredths", .line = "1-2-2", .typed = "327.67", .field = "327.67",
         .stored = 32767, .modified = true},
        {.name = "format 11: 327.7 in tenths past the offset", .line = "1-2-2", .typed = "327.7",
         .field = "327.7", .stored = 32768, .modified = true},
        {.name = "format 11: 400.25 is refused at its last digit", .line = "1-2-2", .typed = "400.25",
         .field = "400.2", .stored = 4002 + 29491, .modified = true},
        {.name = "format 9: a lower-case n becomes N, stored as 0", .line = "2-2-3", .value = 15, .typed = "n",
         .field = "N", .stored = 0, .modified = true},
        {.name = "format 25: a minus sign is refused, 1.5 is stored as 15", .line = "5-1-1-2", .typed = "-1.5",
         .field = "1.5", .stored = 15, .modified = true},
        {.name = "format 26, minimum -50.00: -25 is stored", .line = "3-2-3", .typed = "-25", .field = "-25",
         .stored = static_cast<std::uint16_t>(-2500), .modified = true},
        {.name = "format 26, minimum -50.00: -60 is outside the limits", .line = "3-2-3", .value = 100,
         .typed = "-60", .field = "-60", .message = TEntryMessage::OutsideLimits},
        {.name = "format 24, minimum -100: the value shown is confirmed as shown", .line = "7-3-2",
         .value = static_cast<std::uint16_t>(-40), .confirmShown = true, .stored = static_cast<std::uint16_t>(-40)},
        {.name = "the current value again: accepted, not marked", .line = "2-1-3", .value = 350, .typed = "35",
         .field = "35", .stored = 350},
        {.name = "a value below the minimum", .line = "2-2-1", .value = 100, .typed = "0", .field = "0",
         .message = TEntryMessage::OutsideLimits},
        {.name = "selector with its current option unavailable: nothing selected, no choice is outside the limits",
         .line = "5-1-1-1", .value = 13, .typed = "", .message = TEntryMessage::OutsideLimits, .selected = -1},
        {.name = "selector: an unavailable option named is refused", .line = "5-1-1-1", .value = 1,
         .typed = "Tartalék", .message = TEntryMessage::NotSelectable, .selected = 1},
        {.name = "selector: an available option", .line = "5-1-1-1", .value = 1, .typed = "Reset", .stored = 3,
         .modified = true, .selected = 1},
        {.name = "menu reference whose main menu has one submenu: only the first list", .line = "11-22-1",
         .valueLine = "12", .typed = "12", .storedLine = "12", .listsEnabled = std::array<bool, 4>{1, 0, 0, 0}},
        {.name = "menu reference to another line", .line = "11-22-1", .valueLine = "1-1-1", .typed = "2-1-3",
         .storedLine = "2-1-3", .modified = true, .listsEnabled = std::array<bool, 4>{1, 1, 1, 0}},
        {.name = "format 13: typing stops at 4 characters", .line = "6-2-2", .typed = "ÁRBOC", .field = "ÁRBO",
         .storedText = "ÁRBO", .modified = true},
        {.name = "format 13: a paste of 5 characters is refused, not cut", .line = "6-2-2", .typed = "ÁRBOC",
         .pasted = true, .field = "ÁRBOC", .message = TEntryMessage::TextTooLong, .storedText = "A1"},
        {.name = "format 21: a character Windows-1250 lacks is refused", .line = "6-2-1", .typed = "ZYM-Ж",
         .field = "ZYM-Ж", .message = TEntryMessage::TextNotShown, .storedText = "ZYM-01"},
        {.name = "decimal comma system: 1.5 typed with a point", .line = "2-1-3", .value = 350, .separator = ",",
         .typed = "1.5", .field = "1.5", .stored = 15, .modified = true},
        {.name = "decimal point system: 1,5 typed with a comma", .line = "2-1-3", .value = 350, .separator = ".",
         .typed = "1,5", .field = "1,5", .stored = 15, .modified = true},
        {.name = "decimal comma system, format 2", .line = "9-1-2", .separator = ",", .typed = "2,25",
         .field = "2,25", .stored = 225, .modified = true},
        {.name = "decimal point system, format 11 above the threshold with a comma", .line = "1-2-2",
         .separator = ".", .typed = "400,2", .field = "400,2", .stored = 4002 + 29491, .modified = true},
    };
    for (const TEdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The separator scope is made before the model, so it is in force while the model is built
        // and while values are shown and read.
        testsupport::TDecimalSeparatorScope scope(c.separator);
        TFrequencyConverter model;
        ASSERT_EQ(testing::BuildSampleModel(model), "");
        const std::size_t line = LineOf(model, c.line);
        // The parameter is edited in place through p, so the stored value can be read back from it
        // after OK.
        TParamEntry& p = model.ParamTable[model.ParamIndexOf(line, true)];
        // Only cases that name a maximum change it; the others keep the sample's.
        if (c.max) p.Max = *c.max;
        // A menu reference holds a line index as its value, so the case names the line and its
        // index is looked up.
        p.Value = c.valueLine ? static_cast<std::uint16_t>(LineOf(model, c.valueLine)) : c.value;
        // Kept so that a case with no stored value can check that nothing changed.
        const std::uint16_t before = p.Value;

        TParamEdit edit = model.BeginEdit(line, TValueSlot::Value);
        // The view is taken once, as the dialog opens; its field, entry format, maximum, selected
        // option and menu lists are the ones at opening.
        const TModifyView view = ModifyViewOf(model, edit);
        // Selectors and menu references get the chosen option text or menu number as it is. The
        // branches below replace it for a confirmed shown value, for numbers and for texts.
        std::string entry = c.typed;
        if (c.confirmShown) {
            // The text shown at opening is confirmed unchanged, as if OK were pressed without
            // typing.
            entry = view.Field;
        } else if (view.Entry.Kind == TParamEntryKind::Number) {
            std::string last;
            std::string field;
            // Each key is appended at the end with the caret after it, and the next key continues
            // from the field the filter returned, so a refused key is gone before the next one
            // comes.
            for (const char key : std::string(c.typed)) {
                field += key;
                const TKeystroke k =
                    FilterKeystroke(view.Entry, view.MaxValue, last, field, static_cast<int>(field.size()));
                last = k.Accepted;
                field = k.Field;
            }
            ASSERT_NE(c.field, nullptr);
            EXPECT_EQ(field, c.field);
            entry = field;
        } else if (view.Entry.Kind == TParamEntryKind::Text) {
            // Key by key, a character being one to four bytes; a paste at once.
            const std::string typed = c.typed;
            std::string last;
            std::string field;
            // i advances by one whole character, or by the whole text for a paste, so each filter
            // call sees one keystroke's worth of change.
            for (std::size_t i = 0; i < typed.size();) {
                std::size_t n = 1;
                if (!c.pasted) {
                    while (i + n < typed.size() && (static_cast<unsigned char>(typed[i + n]) & 0xC0) == 0x80) ++n;
                } else {
                    n = typed.size();
                }
                field += typed.substr(i, n);
                i += n;
                const TKeystroke k = FilterTextKeystroke(view.Entry, last, field, 0);
                last = k.Accepted;
                field = k.Field;
            }
            ASSERT_NE(c.field, nullptr);
            EXPECT_EQ(field, c.field);
            entry = field;
        }
        if (c.selected) {
            // -1 means no option is selected as the dialog opens.
            EXPECT_EQ(view.SelectedOption, *c.selected);
        }
        if (c.listsEnabled) {
            for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(view.MenuLists[k].Enabled, (*c.listsEnabled)[k]) << k + 1;
        }

        // ApplyEntry stands for OK: it returns the message, which is None when the entry is taken.
        EXPECT_EQ(ApplyEntry(model, edit, entry), c.message);
        // A menu reference expects the index of its stored line. Other cases expect the given
        // value, or the value before the edit when the case names none.
        const std::uint16_t expected =
            c.storedLine ? static_cast<std::uint16_t>(LineOf(model, c.storedLine)) : c.stored.value_or(before);
        EXPECT_EQ(p.Value, expected);
        if (c.storedText) {
            // A text is read back through the model, not from p.Value.
            EXPECT_EQ(model.TextVariableText(model.ParamIndexOf(line, true), TValueSlot::Value, false), c.storedText);
        }
        // Only an accepted change sets the flag. A refused entry, or one equal to the current
        // value, leaves it clear.
        EXPECT_EQ(model.MenuTable[line].Has(TMenuFlag::Modified), c.modified);
    }
}

// What fits a text format: characters, not bytes, and only what Windows-1250 has.
TEST(TextFitsFormat, CountsCharactersAndKnowsTheCodePage) {
    struct TCase {
        const char* text;
        std::size_t length;
        TTextFit fit;
    };
    // Trailing spaces past the length still fit ("AB  " in 2), but any other character past it
    // does not ("AB X"). When a text is both too long and has a character outside the code page,
    // TooLong is reported. A byte that is not valid UTF-8, such as 0xff, gives NotEncodable.
    const TCase cases[] = {
        {"", 4, TTextFit::Fits},
        {"ABCD", 4, TTextFit::Fits},
        {"ABCDE", 4, TTextFit::TooLong},
        {"ABCDEFGH", 8, TTextFit::Fits},
        {"ABCDEFGHI", 8, TTextFit::TooLong},
        {"őűŐŰ", 4, TTextFit::Fits},
        {"€ß§Ł", 4, TTextFit::Fits},
        {"AB  ", 2, TTextFit::Fits},
        {"AB X", 2, TTextFit::TooLong},
        {"Ω", 8, TTextFit::NotEncodable},
        {"ABCDEFGHΩ", 8, TTextFit::TooLong}, // the length is told first
        {"A\xff", 8, TTextFit::NotEncodable}, // no UTF-8
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TextFitsFormat(c.text, c.length), c.fit) << c.text << " in " << c.length;
    }
}

} // namespace
} // namespace tvx
