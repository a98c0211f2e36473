/*
 * Reads, compares and checks the numbers typed for parameters, and builds what the modify dialog
 * shows for one edit. TDecimal holds a value as a digit string, a count of fraction digits
 * (scale_) and a sign, so typed numbers are compared and scaled without floating point.
 * EntryFormatOf turns a parameter's format into the entry rules that FitsNumberFormat and the
 * keystroke filters apply on every key. The menu code helpers split a 16-bit code into four
 * numbers and back, for the dialog's four lists. ModifyViewOf draws on all of these to fill the
 * dialog for an edit begun by the model.
 */
#include "params/ParamEntry.h"

#include "base/TextTrim.h"

#include "protocol/TextCodec.h"
#include "protocol/ValueConversions.h"
#include "protocol/ValueFormat.h"

#include <algorithm>
#include <bitset>

namespace tvx {

namespace {

// Integer and fraction digits with leading and trailing zeros dropped.
struct TMagnitude {
    // The digits before the separator with leading zeros dropped; fraction keeps the digits after
    // it with trailing zeros dropped, so 012.50 and 12.5 give the same pair.
    std::string whole;
    std::string fraction;
};

} // namespace

// ---------------------------------------------------------------- TDecimal

TDecimal TDecimal::FromScaled(std::int64_t scaled, int decimals) {
    TDecimal d;
    d.minus_ = scaled < 0;
    // The magnitude is taken as -(scaled + 1) + 1 so that the most negative int64 does not
    // overflow on negation.
    const std::uint64_t magnitude =
        d.minus_ ? static_cast<std::uint64_t>(-(scaled + 1)) + 1 : static_cast<std::uint64_t>(scaled);
    d.digits_ = std::to_string(magnitude);
    d.scale_ = std::max(decimals, 0);
    // Padding to at least scale_ digits keeps digits_.size() >= scale_, which Scaled and
    // operator<=> rely on: FromScaled(5, 2) gives "05" with scale 2, that is 0.05.
    if (d.digits_.size() < static_cast<std::size_t>(d.scale_))
        d.digits_.insert(0, static_cast<std::size_t>(d.scale_) - d.digits_.size(), '0');
    return d;
}

std::optional<TDecimal> TDecimal::Parse(std::string_view text) {
    // Both "." and "," are first made the system's separator, so "-12,5" and "-12.5" both give
    // minus, digits "125", scale 1.
    const std::string t = NormaliseDecimalSeparator(text);
    const std::string& separator = DecimalSeparator();
    TDecimal d;
    // Cleared so that a text without any digit ("", "-", ",") is refused below.
    d.digits_.clear();
    std::size_t i = 0;
    if (i < t.size() && t[i] == '-') {
        d.minus_ = true;
        ++i;
    }
    bool separatorSeen = false;
    while (i < t.size()) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            d.digits_ += c;
            if (separatorSeen) ++d.scale_;
            ++i;
        } else if (!separatorSeen && !separator.empty() && t.compare(i, separator.size(), separator) == 0) {
            separatorSeen = true;
            i += separator.size();
        } else {
            // Spaces, a second separator or any other character refuse the whole text.
            return std::nullopt;
        }
    }
    if (d.digits_.empty()) return std::nullopt;
    return d;
}

bool TDecimal::IsZero() const { return digits_.find_first_not_of('0') == std::string::npos; }

std::optional<std::int64_t> TDecimal::Scaled(int decimals) const {
    std::string kept = digits_;
    bool roundUp = false;
    // Example: 12.5 (digits "125", scale 1) at 2 decimals shifts by 1 to "1250"; at 0 decimals the
    // shift is -1, the dropped "5" rounds "12" up to 13.
    const int shift = std::max(decimals, 0) - scale_;
    if (shift >= 0) {
        kept.append(static_cast<std::size_t>(shift), '0');
    } else {
        // As digits_ holds at least scale_ digits and -shift is at most scale_, keep is never
        // negative and kept[keep] exists.
        const std::size_t keep = kept.size() - static_cast<std::size_t>(-shift);
        roundUp = kept[keep] >= '5'; // the first dropped digit decides: half goes away from zero
        kept.resize(keep);
    }
    const auto first = kept.find_first_not_of('0');
    kept = first == std::string::npos ? std::string() : kept.substr(first);
    // More than 15 digits is refused so the magnitude cannot overflow std::int64_t.
    if (kept.size() > 15) return std::nullopt;
    std::int64_t magnitude = 0;
    for (const char c : kept) magnitude = magnitude * 10 + (c - '0');
    if (roundUp) ++magnitude;
    // Rounding is applied to the magnitude before the sign, so -12.5 at 0 decimals gives -13.
    return minus_ ? -magnitude : magnitude;
}

std::strong_ordering TDecimal::operator<=>(const TDecimal& other) const {
    const auto magnitudeOf = [](const TDecimal& d) {
        const std::size_t split = d.digits_.size() - static_cast<std::size_t>(d.scale_);
        TMagnitude m{d.digits_.substr(0, split), d.digits_.substr(split)};
        const auto first = m.whole.find_first_not_of('0');
        m.whole = first == std::string::npos ? std::string() : m.whole.substr(first);
        const auto last = m.fraction.find_last_not_of('0');
        m.fraction = last == std::string::npos ? std::string() : m.fraction.substr(0, last + 1);
        return m;
    };
    const auto compareMagnitude = [](const TMagnitude& a, const TMagnitude& b) {
        if (a.whole.size() != b.whole.size()) return a.whole.size() <=> b.whole.size();
        if (const auto c = a.whole.compare(b.whole); c != 0) return c <=> 0;
        // Fractions compare as texts: "5" < "51" < "6".
        return a.fraction.compare(b.fraction) <=> 0;
    };
    // A minus on a zero ("-0") counts as non-negative, so -0 and 0 compare equal.
    const bool negative = minus_ && !IsZero();
    const bool otherNegative = other.minus_ && !other.IsZero();
    if (negative != otherNegative) return negative ? std::strong_ordering::less : std::strong_ordering::greater;
    const auto byMagnitude = compareMagnitude(magnitudeOf(*this), magnitudeOf(other));
    // For two negatives the larger magnitude is the smaller number, hence the reversed order.
    return negative ? 0 <=> byMagnitude : byMagnitude;
}

// ---------------------------------------------------------------- formats

TEntryFormat EntryFormatOf(const TParamEntry& param) {
    TEntryFormat entry;
    const unsigned format = param.Format();
    entry.Format = format;
    if (valueformat::IsSelector(format)) {
        entry.Kind = TParamEntryKind::Selector;
    } else if (valueformat::IsNumber(format)) {
        entry.Kind = TParamEntryKind::Number;
        entry.Decimals = valueformat::Decimals(format);
        // "N" is not typed in format 11, though its zero is written so.
        entry.AllowN = valueformat::ZeroIsN(format) && !valueformat::HasTwoRanges(format);
        // A minus in an unsigned format without "N" is taken, and refused as out
        // of range. The signed formats with "N" take one only where the minimum is
        // negative: without it half their range would be out of reach.
        entry.AllowMinus = !valueformat::ZeroIsN(format) ||
                           (valueformat::IsSigned(format) && static_cast<std::int16_t>(param.Min) < 0);
        // Only the two-range format gets a threshold; a zero threshold means none to
        // FitsNumberFormat.
        if (valueformat::HasTwoRanges(format))
            entry.Threshold =
                TDecimal::FromScaled(valueformat::kLowerRangeTop.Scaled, valueformat::kLowerRangeTop.Decimals);
    } else if (valueformat::IsMenuLine(format)) {
        entry.Kind = TParamEntryKind::MenuReference;
    } else if (valueformat::IsText(format)) {
        entry.Kind = TParamEntryKind::Text;
        entry.IsText = true;
        entry.MaxLength = static_cast<int>(valueformat::TextLength(format));
    }
    return entry;
}

TTextFit TextFitsFormat(std::string_view utf8, std::size_t length) {
    // The length first: a text both too long and foreign is told its length.
    const std::string kept = Utf8Left(utf8, length);
    const std::string_view rest = utf8.substr(kept.size());
    if (rest.find_first_not_of(' ') != std::string_view::npos) return TTextFit::TooLong;
    // Utf8ToCp1250 writes '?' for what the code page lacks: the round trip shows it.
    if (Cp1250ToUtf8(Utf8ToCp1250(utf8)) != utf8) return TTextFit::NotEncodable;
    return TTextFit::Fits;
}

bool FitsNumberFormat(const TEntryFormat& entry, const TDecimal& x) {
    if (x.HasMinus() && !entry.AllowMinus) return false;
    // In the two-range format a value above the threshold is held to the upper range's decimals
    // rather than entry.Decimals.
    const bool aboveThreshold = !entry.Threshold.IsZero() && x > entry.Threshold;
    return x.FractionDigits() <= (aboveThreshold ? valueformat::kUpperRangeDecimals : entry.Decimals);
}

bool IsUnsetZeroText(std::string_view text) {
    // A lower-case "n" is taken as well as the form the format writes.
    return text == valueformat::kUnsetZeroText || text == "n";
}

TDecimal LimitValue(std::string_view labelText) {
    const std::string text = Trim(labelText);
    // A limit shown as the unset zero counts as 0; a text that does not parse gives the default
    // TDecimal too.
    if (text == valueformat::kUnsetZeroText) return TDecimal();
    return TDecimal::Parse(text).value_or(TDecimal());
}

// ---------------------------------------------------------------- keystrokes

TKeystroke FilterKeystroke(const TEntryFormat& entry, const TDecimal& maxValue, std::string_view lastAccepted,
                           std::string_view field, int caret) {
    const std::string t = NormaliseDecimalSeparator(field);
    // An empty field, or a lone minus where one is allowed, is let stand as the start of typing.
    if (t.empty() || (t == "-" && entry.AllowMinus)) return {t, std::string(field), caret};

    bool bad = true;
    // Only the upper limit is checked per key; the lower one is left to CommitEdit, as digits
    // typed later can still lift the value above it.
    if (const auto x = TDecimal::Parse(t)) bad = !FitsNumberFormat(entry, *x) || *x > maxValue;
    if (!bad) return {std::string(field), std::string(field), caret};
    // In a format that shows zero as "N", a typed "N" or "n" is replaced with the format's form
    // and the caret put after it.
    if (entry.AllowN && IsUnsetZeroText(field)) {
        const std::string n(valueformat::kUnsetZeroText);
        return {n, n, 1};
    }
    // Anything else falls back to the last accepted text, the caret one place back for the refused
    // key: with 1 decimal, "12.34" returns to "12.3".
    if (!lastAccepted.empty()) return {std::string(lastAccepted), std::string(lastAccepted), std::max(caret - 1, 0)};
    return {"", "", 0};
}

TKeystroke FilterTextKeystroke(const TEntryFormat& entry, std::string_view lastAccepted, std::string_view field,
                               int caret) {
    const std::size_t length = Utf8Length(field);
    // Only one character past the limit, typed onto the last accepted text, is undone; a longer
    // paste is left to TextFitsFormat when the entry is converted.
    const bool oneKeyTooMany =
        length > static_cast<std::size_t>(entry.MaxLength) && length == Utf8Length(lastAccepted) + 1;
    if (oneKeyTooMany) return {std::string(lastAccepted), std::string(lastAccepted), std::max(caret - 1, 0)};
    return {std::string(field), std::string(field), caret};
}

// ---------------------------------------------------------------- menu lists

namespace {

using TCodeParts = std::array<int, 4>;

TCodeParts PartsOf(std::uint16_t code) {
    // The fields are 4, 5, 4 and 3 bits from the top: code 0x3200 gives {3, 4, 0, 0}.
    return {code >> 12, (code >> 7) & 0x1F, (code >> 3) & 0x0F, code & 0x07};
}

// The numbers at `level` of the lines that agree with `parts` on every level above;
// 0 is always among them.
TMenuNumberList Collect(const TFrequencyConverter& model, int level, const TCodeParts& parts) {
    // 32 bits cover the widest field (5 bits); the numbers come out ascending as the bitset is
    // read in order.
    std::bitset<32> seen;
    seen.set(0);
    const std::size_t n = model.LineCount();
    for (std::size_t i = 0; i < n; ++i) {
        const TCodeParts line = PartsOf(model.MenuTable[i].Code);
        // At level 0 no part is compared, so every line's first number is collected.
        if (std::equal(line.begin(), line.begin() + level, parts.begin()))
            seen.set(static_cast<std::size_t>(line[static_cast<std::size_t>(level)]));
    }
    TMenuNumberList list;
    for (std::size_t k = 0; k < seen.size(); ++k)
        if (seen.test(k)) list.Numbers.push_back(static_cast<int>(k));
    list.Enabled = true;
    return list;
}

void Select(TMenuNumberList& list, int number) {
    const auto it = std::find(list.Numbers.begin(), list.Numbers.end(), number);
    // Selected is -1 when the number is not in the list.
    list.Selected = it == list.Numbers.end() ? -1 : static_cast<int>(it - list.Numbers.begin());
}

void ClearFrom(TMenuNumberLists& lists, std::size_t first) {
    for (std::size_t k = first; k < lists.size(); ++k) lists[k] = TMenuNumberList{};
}

} // namespace

TMenuNumberLists MenuNumberListsFor(const TFrequencyConverter& model, std::optional<std::uint16_t> code) {
    TMenuNumberLists lists;
    const TCodeParts parts = PartsOf(code.value_or(0));
    lists[0] = Collect(model, 0, parts);
    if (code) Select(lists[0], parts[0]);
    // Without a selected first number no deeper list is built.
    if (lists[0].Selected < 0) return lists;

    for (std::size_t level = 1; level < 4; ++level) {
        TMenuNumberList& list = lists[level];
        list = Collect(model, static_cast<int>(level), parts);
        Select(list, parts[level]);
        // A level with nothing to choose is not offered, nor the levels below it.
        if (list.Numbers.size() == 1) {
            ClearFrom(lists, level);
            return lists;
        }
        // A code whose number this level lacks selects the first entry and offers no deeper
        // levels.
        if (list.Selected < 0) {
            list.Selected = 0;
            ClearFrom(lists, level + 1);
            return lists;
        }
    }
    return lists;
}

std::uint16_t AssembleMenuCode(const std::array<std::string, 4>& numberTexts) {
    static constexpr std::array<int, 4> kShifts{12, 7, 3, 0};
    static constexpr std::array<int, 4> kMasks{0x0F, 0x1F, 0x0F, 0x07};
    unsigned code = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const std::string text = Trim(numberTexts[k]);
        int number = 0;
        const bool digits = !text.empty() && text.size() <= 2 &&
                            std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digits) number = std::stoi(text);
        // A number too wide for its field, such as 40 in the third, counts as 0; {"3", "6", "",
        // ""} gives 0x3300.
        if (number > kMasks[k]) number = 0;
        code |= static_cast<unsigned>(number) << kShifts[k];
    }
    return static_cast<std::uint16_t>(code);
}

std::optional<std::uint16_t> CodeOfMenuIndex(const TFrequencyConverter& model, std::size_t menuIndex) {
    // An index past the table gives no code, so MenuNumberListsFor offers only the first list.
    if (menuIndex >= model.LineCount()) return std::nullopt;
    return model.MenuTable[menuIndex].Code;
}

// ---------------------------------------------------------------- selector options

std::vector<std::size_t> OfferedOptions(const TSelectorOptions& options, const TParamEntry& param) {
    std::vector<std::size_t> offered;
    // Indices are into the whole options table, not counted from Min; Min > Max offers nothing,
    // and the loop stops at the table's end.
    for (std::size_t i = param.Min; param.Min <= param.Max && i <= param.Max && i < options.size(); ++i)
        if (options[i].Available) offered.push_back(i);
    return offered;
}

// ---------------------------------------------------------------- the view

TModifyView ModifyViewOf(const TFrequencyConverter& model, const TParamEdit& edit) {
    TModifyView view;
    const TParamEntry& p = edit.EditParam;
    const std::uint16_t paramIndex = edit.EditMenuEntry.ParamIndex();
    // The menu number and the line's text, two spaces apart.
    view.Title = Trim(TFrequencyConverter::MenuCodeText(edit.EditMenuEntry.Code)) + "  " +
                 model.MenuText(edit.EditMenuEntry.TextIndex, false);
    view.Entry = EntryFormatOf(p);
    const unsigned format = view.Entry.Format;

    switch (view.Entry.Kind) {
    case TParamEntryKind::Number:
        view.UnitShown = true;
        view.Unit = model.UnitText(paramIndex, false);
        view.Field = valueformat::WordText(format, p.Value, false);
        view.DefaultText = valueformat::WordText(format, p.DefaultValue, false);
        view.MinText = valueformat::WordText(format, p.Min, false);
        view.MaxText = valueformat::WordText(format, p.Max, false);
        view.LimitsEnabled = true;
        // MaxValue is read back from the shown maximum, so the keystroke filter compares against
        // what the user sees.
        view.MaxValue = LimitValue(view.MaxText);
        break;
    case TParamEntryKind::MenuReference:
        // The default word is shown as a menu code, not as the index of a line.
        view.DefaultText = Trim(TFrequencyConverter::MenuCodeText(p.DefaultValue));
        // The value word is a line index, turned into that line's code to preselect the four
        // lists.
        view.MenuLists = MenuNumberListsFor(model, CodeOfMenuIndex(model, p.Value));
        break;
    case TParamEntryKind::Text:
        view.DefaultText = model.TextVariableText(paramIndex, TValueSlot::Default, false);
        // The field starts from the edit's text, not from the parameter's word.
        view.Field = edit.EditText;
        break;
    case TParamEntryKind::Selector: {
        const TSelectorOptions options = model.SelectorOptions(p.Min, p.Max, p.SelectorGroup());
        for (const std::size_t i : OfferedOptions(options, p)) {
            view.Options.push_back(Trim(options[i].Text));
            // Positions count from Min, the form SelectorOptionEntry takes; they are kept apart
            // since texts may repeat.
            view.OptionPositions.push_back(static_cast<int>(i - p.Min));
            if (i == std::size_t{p.Value}) view.SelectedOption = static_cast<int>(view.Options.size()) - 1;
        }
        for (std::size_t i = p.Min; p.Min <= p.Max && i <= p.Max; ++i)
            view.AllOptions.push_back(Trim(options[i].Text));
        const int defaultPosition = int{p.DefaultValue} - int{p.Min};
        // A default outside Min..Max is shown as an empty text.
        view.DefaultText = defaultPosition >= 0 && defaultPosition < static_cast<int>(view.AllOptions.size())
                               ? view.AllOptions[static_cast<std::size_t>(defaultPosition)]
                               : std::string();
        break;
    }
    case TParamEntryKind::None:
        break;
    }
    return view;
}

} // namespace tvx
