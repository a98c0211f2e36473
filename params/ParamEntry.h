#pragma once
// What the parameter modify dialog decides, apart from drawing: how a value format
// is entered, which keystrokes stay in the field, what the dialog shows when it
// opens, and the four menu-number lists of a menu reference. The conversion of an
// entry into the parameter's word lives in params/EntryConversion.h.
//
// Everything here reads an edit of the model (TParamEdit, from BeginEdit) and never
// writes the model: only EntryConversion's CommitEntry / ApplyEntry do.
#include "model/FrequencyConverter.h"

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvx {

// A decimal number as the user typed it, kept exactly: comparisons and rounding
// work on the digits, so 1.005 rounds to 1.01 and 327.67 is exactly 327.67.
class TDecimal {
public:
    TDecimal() = default; // zero
    // scaled / 10^decimals, e.g. FromScaled(32767, 2) is 327.67.
    static TDecimal FromScaled(std::int64_t scaled, int decimals);

    // An optional minus sign, digits and at most one decimal separator, with at
    // least one digit ("12.", ".5" and "-0" are numbers; "+1", "1e3", " 1" are not).
    // Both "." and "," are read as the decimal separator, besides the system's own.
    static std::optional<TDecimal> Parse(std::string_view text);

    bool HasMinus() const { return minus_; }    // written with a minus sign ("-0" too)
    int FractionDigits() const { return scale_; } // digits after the separator as written
    bool IsZero() const;

    // The value times 10^decimals, rounded half away from zero; nothing when it has
    // more than 15 digits (no 16-bit word is that large).
    std::optional<std::int64_t> Scaled(int decimals) const;

    // By value: -0 equals 0, 1.50 equals 1.5.
    std::strong_ordering operator<=>(const TDecimal& other) const;
    bool operator==(const TDecimal& other) const { return (*this <=> other) == 0; }

private:
    bool minus_ = false;
    std::string digits_ = "0"; // integer and fraction digits, without the separator
    int scale_ = 0;            // how many of digits_ are fraction digits
};

// How the dialog enters a value format (bits 7-12 of the parameter's TypeWord).
enum class TParamEntryKind {
    None,          // a format the dialog offers no conversion for
    Number,        // formats 0-2, 8-11, 16-18, 24-26: the text field
    MenuReference, // format 6: four menu-number lists
    Text,          // formats 13 and 21: the text field
    Selector,      // formats 32-63: the option list
};

struct TEntryFormat {
    TParamEntryKind Kind = TParamEntryKind::None;
    unsigned Format = 0;
    int Decimals = 0;
    bool AllowMinus = false; // formats 24-26: only where the parameter's minimum is negative
    bool AllowN = false; // the entry may be "N", meaning zero
    bool IsText = false;
    // Format 11 stores entries above this with one decimal less; zero for the others.
    TDecimal Threshold;
    int MaxLength = 8; // characters in the text field
};

TEntryFormat EntryFormatOf(const TParamEntry& param);

// Whether a text fits a text format of `length` characters (4 or 8). Blanks at its
// end beyond the length are padding and fit; any other character past it does not
// (TooLong), and neither does a character Windows-1250 lacks (NotEncodable).
enum class TTextFit { Fits, TooLong, NotEncodable };
TTextFit TextFitsFormat(std::string_view utf8, std::size_t length);

// Whether a number is written as the format writes its values: a minus sign only
// where the entry takes one (AllowMinus), and no more decimals than it shows (format
// 11 above its threshold one fewer). The keystroke filter undoes a change that
// breaks this; an entry that breaks it is refused ("Hibás érték!").
bool FitsNumberFormat(const TEntryFormat& entry, const TDecimal& x);

// Whether a typed text is the unset zero's "N" ("n" too).
bool IsUnsetZeroText(std::string_view text);

// The number a limit label shows: a number, or "N" for zero. Zero for anything else.
TDecimal LimitValue(std::string_view labelText);

// ---- The keystroke filter: runs after every change of the field's text ----

struct TKeystroke {
    std::string Accepted; // the last accepted text from now on
    std::string Field;    // what the field shows from now on
    int Caret = 0;        // the caret, in characters
};

// `field` is the field's text after the change and `caret` the caret there;
// `lastAccepted` the text accepted before it. A bad change is undone: the field
// goes back to the last accepted text with the caret one position to the left, or
// becomes "N" (formats that allow it) or empty. Numbers only.
TKeystroke FilterKeystroke(const TEntryFormat& entry, const TDecimal& maxValue, std::string_view lastAccepted,
                           std::string_view field, int caret);

// A text field (formats 13 and 21) runs after every change too. A change that
// adds one character past the format's length (MaxLength, in characters) is undone
// as a key the field has no room for; a longer change (a paste) stays whole, so OK
// refuses it with a message (ConvertEntry) instead of the field cutting it unseen.
TKeystroke FilterTextKeystroke(const TEntryFormat& entry, std::string_view lastAccepted, std::string_view field,
                               int caret);

// ---- Menu-number lists of a menu reference (format 6) ----

struct TMenuNumberList {
    std::vector<int> Numbers; // offered numbers, rising; shown as decimal texts
    int Selected = -1;        // position in Numbers, -1: none
    bool Enabled = false;

    bool operator==(const TMenuNumberList&) const = default;
};
using TMenuNumberLists = std::array<TMenuNumberList, 4>; // main menu, submenu, group, item

// The lists for a menu code: each offers the numbers that the entries of the
// levels chosen above it use (and always 0). Without a code nothing is selected in
// the first list and the others are cleared.
TMenuNumberLists MenuNumberListsFor(const TFrequencyConverter& model, std::optional<std::uint16_t> code);

// The code of four chosen number texts; a missing or unreadable number counts as 0.
std::uint16_t AssembleMenuCode(const std::array<std::string, 4>& numberTexts);

// The code of the menu line with this index; nothing past the last line.
std::optional<std::uint16_t> CodeOfMenuIndex(const TFrequencyConverter& model, std::size_t menuIndex);

// ---- Selector options ----

// The options of a selector parameter the user may choose, in the order the
// dialog lists them: the available ones from Min to Max, as option numbers.
// `options` are the parameter's (TFrequencyConverter::SelectorOptions of its Min,
// Max and group).
std::vector<std::size_t> OfferedOptions(const TSelectorOptions& options, const TParamEntry& param);

// ---- What the dialog shows when it opens ----

inline constexpr const char* kNoLimitText = "-";

struct TModifyView {
    std::string Title; // "2-1-3  Alapjel"
    TEntryFormat Entry;
    bool UnitShown = false;
    std::string Unit;
    std::string Field; // the text field's text (numbers and texts)
    std::string DefaultText = kNoLimitText;
    std::string MinText = kNoLimitText;
    std::string MaxText = kNoLimitText;
    bool LimitsEnabled = false;
    TDecimal MaxValue; // numbers: the value the maximum label shows

    // Selectors: every option from Min to Max (trimmed) and the available ones,
    // which the user chooses from, with each one's position among Min..Max (texts
    // may repeat, positions do not); the selected one, -1 when the current option
    // is not available.
    std::vector<std::string> AllOptions;
    std::vector<std::string> Options;
    std::vector<int> OptionPositions;
    int SelectedOption = -1;

    // Menu references: the lists for the code of the line the value names.
    TMenuNumberLists MenuLists;
};

// From an edit of the model. Throws TRangeError when the model cannot read a text
// the dialog shows (the parameters window offers no edit on such a row).
TModifyView ModifyViewOf(const TFrequencyConverter& model, const TParamEdit& edit);

} // namespace tvx
