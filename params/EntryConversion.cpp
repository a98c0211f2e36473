/*
 * Turns the text a user types for a parameter into the word or text the converter stores, then
 * commits it to the model and reports the outcome as a message. ConvertEntry chooses by the entry
 * kind from EntryFormatOf: numbers are parsed and scaled to the format's decimals, menu references
 * are read as dash-separated codes and looked up among the menu lines, texts are checked for
 * length and encoding, and selectors are matched by option text or by a "#N" place. CommitEntry
 * maps a failed status to a message, or stores the value in the edit and calls CommitEdit.
 * ApplyEntry runs both in that order.
 */
#include "params/EntryConversion.h"

#include "base/TextTrim.h"

#include "params/ParamEntry.h"
#include "protocol/TextCodec.h"
#include "protocol/ValueFormat.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tvx {

namespace {

// Only the status is set; the word and text keep their defaults, so a caller must check Status
// before using either.
TEntryValue Failed(TEntryStatus status) {
    TEntryValue value;
    value.Status = status;
    return value;
}

TEntryValue Word(std::uint16_t word) {
    TEntryValue value;
    value.Status = TEntryStatus::Ok;
    value.Word = word;
    return value;
}

// The word of a number, rounded half away from zero to the format's decimals.
TEntryValue NumberWord(const TEntryFormat& entry, const TDecimal& x) {
    // A zero threshold means there is none. Above a nonzero threshold, the upper range's decimals
    // replace the format's own.
    const bool aboveThreshold = !entry.Threshold.IsZero() && x > entry.Threshold;
    const int decimals = aboveThreshold ? valueformat::kUpperRangeDecimals : entry.Decimals;
    const auto scaled = x.Scaled(decimals);
    // An empty result means the number cannot be scaled to those decimals. It is reported like a
    // word the format cannot hold.
    if (!scaled) return Failed(TEntryStatus::OutOfRange);
    const auto word = valueformat::WordOfNumber(entry.Format, {*scaled, decimals});
    if (!word) return Failed(TEntryStatus::OutOfRange);
    return Word(*word);
}

TEntryValue NumberValue(const TEntryFormat& entry, std::string_view text) {
    // A zero the dialog shows as "N" must read back (format 11 included, though
    // "N" cannot be typed there).
    if (valueformat::ZeroIsN(entry.Format) && IsUnsetZeroText(text)) return Word(0);
    const auto x = TDecimal::Parse(text);
    // Text that does not parse, or does not fit the format, is a bad number rather than an
    // out-of-range one.
    if (!x || !FitsNumberFormat(entry, *x)) return Failed(TEntryStatus::BadNumber);
    return NumberWord(entry, *x);
}

// "2-1-3": one to four numbers within their level's range.
std::optional<std::uint16_t> MenuCodeOfText(std::string_view text) {
    // The limits need 4, 5, 4 and 3 bits, placed at bits 12, 7, 3 and 0. For example, "2-1-3"
    // gives 2<<12 | 1<<7 | 3<<3 = 8192 + 128 + 24 = 8344.
    static constexpr std::array<int, 4> kMax{15, 31, 15, 7};
    static constexpr std::array<int, 4> kShifts{12, 7, 3, 0};
    const std::string t = Trim(text);
    unsigned code = 0;
    std::size_t level = 0;
    std::size_t start = 0;
    while (true) {
        // A fifth part is refused.
        if (level >= 4) return std::nullopt;
        const std::size_t dash = t.find('-', start);
        const std::string part = t.substr(start, dash == std::string::npos ? std::string::npos : dash - start);
        // Only the whole text is trimmed, so "2 - 1" fails on its blanks, and "2--1" or a trailing
        // dash fails on an empty part. Because every part is checked to be one or two digits, stoi
        // only ever sees digits.
        if (part.empty() || part.size() > 2 ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        const int number = std::stoi(part);
        if (number > kMax[level]) return std::nullopt;
        code |= static_cast<unsigned>(number) << kShifts[level];
        ++level;
        if (dash == std::string::npos) break;
        start = dash + 1;
    }
    return static_cast<std::uint16_t>(code);
}

// "#3": a place in the list of offered options, counted from 1.
std::optional<std::size_t> PlaceOfText(std::string_view text) {
    // A '#' followed by one to three digits is accepted. "#0" parses to 0 and is refused by the
    // caller's range check.
    if (text.size() < 2 || text.size() > 4 || text[0] != '#') return std::nullopt;
    std::size_t place = 0;
    for (const char c : text.substr(1)) {
        if (c < '0' || c > '9') return std::nullopt;
        place = place * 10 + static_cast<std::size_t>(c - '0');
    }
    return place;
}

TEntryValue SelectorValue(const TFrequencyConverter& model, const TParamEntry& param, std::string_view text) {
    const std::string wanted = Trim(text);
    // An option's index is the word stored for it, so an index taken from the offered list is
    // returned as the word.
    const auto options = model.SelectorOptions(param.Min, param.Max, param.SelectorGroup());
    const std::vector<std::size_t> offered = OfferedOptions(options, param);
    // A place is tried before any text match. For example, "#2" with offered options {3, 5, 8}
    // gives word 5.
    if (const auto place = PlaceOfText(wanted)) {
        if (*place < 1 || *place > offered.size()) return Failed(TEntryStatus::NotOffered);
        return Word(static_cast<std::uint16_t>(offered[*place - 1]));
    }
    // Options may share a text ("Tartalék"): only the offered ones count, and two
    // offered ones with the same text cannot be told apart by it.
    std::optional<std::size_t> match;
    for (const std::size_t i : offered) {
        if (Trim(options[i].Text) != wanted) continue;
        // A second offered match means the text alone cannot choose, so the user is asked for a
        // "#N" place.
        if (match) return Failed(TEntryStatus::SharedText);
        match = i;
    }
    if (match) return Word(static_cast<std::uint16_t>(*match));
    // The text may name an option in Min..Max that is not offered; that is reported as not
    // selectable. The Min <= Max test keeps the loop from running over an empty range.
    for (std::size_t i = param.Min; param.Min <= param.Max && i <= param.Max; ++i)
        if (Trim(options[i].Text) == wanted) return Failed(TEntryStatus::NotOffered);
    // No option carries the text. With no position, the word is one below param.Min, held in 16
    // bits.
    return SelectorOptionEntry(param, std::nullopt);
}

} // namespace

std::optional<TDecimal> NumberOfWord(const TEntryFormat& entry, std::uint16_t word) {
    // Only number entries have a number.
    if (entry.Kind != TParamEntryKind::Number) return std::nullopt;
    const valueformat::TFixedPoint number = valueformat::NumberOfWord(entry.Format, word);
    return TDecimal::FromScaled(number.Scaled, number.Decimals);
}

TConvertedWord ConvertNumberWord(const TParamEntry& from, std::uint16_t word, const TParamEntry& to) {
    const TEntryFormat source = EntryFormatOf(from);
    const TEntryFormat target = EntryFormatOf(to);
    if (source.Kind != TParamEntryKind::Number || target.Kind != TParamEntryKind::Number)
        return {TWordConversion::NotNumbers, 0};
    // With the same format the word means the same number, so no rounding check is needed.
    if (source.Format == target.Format) return {TWordConversion::Ok, word};
    // The source kind was checked to be Number, so value() holds a number here.
    const TDecimal x = NumberOfWord(source, word).value();
    const TEntryValue converted = NumberWord(target, x);
    if (converted.Status != TEntryStatus::Ok) return {TWordConversion::OutOfRange, 0};
    // Rounding to fewer decimals would store another number: 12.55 is no 12.6.
    if (NumberOfWord(target, converted.Word) != x) return {TWordConversion::LosesDecimals, 0};
    return {TWordConversion::Ok, converted.Word};
}

TEntryValue MenuReferenceEntry(const TFrequencyConverter& model, std::uint16_t code) {
    // MenuIndexOfCode answers 0, the first heading, for a code no line has.
    const std::size_t n = model.LineCount();
    // The first line with the code wins, and only lines below LineCount are searched.
    for (std::size_t i = 0; i < n; ++i)
        if (model.MenuTable[i].Code == code) return Word(static_cast<std::uint16_t>(i));
    return Failed(TEntryStatus::NotOffered);
}

TEntryValue SelectorOptionEntry(const TParamEntry& param, std::optional<int> position) {
    // The position counts from param.Min; an empty position stands for -1.
    return Word(static_cast<std::uint16_t>(param.Min + position.value_or(-1)));
}

TEntryValue ConvertEntry(const TFrequencyConverter& model, const TParamEntry& param, std::string_view text) {
    const TEntryFormat entry = EntryFormatOf(param);
    switch (entry.Kind) {
    case TParamEntryKind::Number:
        return NumberValue(entry, text);
    case TParamEntryKind::MenuReference: {
        const auto code = MenuCodeOfText(text);
        if (!code) return Failed(TEntryStatus::BadNumber);
        return MenuReferenceEntry(model, *code);
    }
    case TParamEntryKind::Text: {
        // Refused rather than cut or turned into '?': the converter would hold
        // another text than the one the user sees.
        const auto length = static_cast<std::size_t>(entry.MaxLength);
        // The whole text is checked before anything is stored, so a text that fails leaves the
        // edit as it was.
        switch (TextFitsFormat(text, length)) {
        case TTextFit::TooLong: return Failed(TEntryStatus::TextTooLong);
        case TTextFit::NotEncodable: return Failed(TEntryStatus::TextNotShown);
        case TTextFit::Fits: break;
        }
        TEntryValue value;
        value.Status = TEntryStatus::Ok;
        value.IsText = true;
        // Only padding blanks past the length are left out.
        value.Text = Utf8Left(text, length);
        return value;
    }
    case TParamEntryKind::Selector:
        return SelectorValue(model, param, text);
    case TParamEntryKind::None:
        break;
    }
    return Failed(TEntryStatus::NoConversion);
}

// None, and any value outside the enum, give an empty string.
const char* EntryMessageText(TEntryMessage message) {
    switch (message) {
    case TEntryMessage::None: return "";
    case TEntryMessage::BadValue: return "Hibás érték!";
    case TEntryMessage::OutsideLimits: return "Határértéken kívüli érték!";
    case TEntryMessage::NotSelectable: return "Nem választható érték!";
    case TEntryMessage::SharedOption:
        return "Ezzel a szöveggel több érték is választható: adja meg a választott érték sorszámát (#N)!";
    case TEntryMessage::TextTooLong: return "A szöveg túl hosszú!";
    case TEntryMessage::TextNotShown:
        return "A szöveg olyan karaktert tartalmaz, amelyet a frekvenciaváltó nem tud megjeleníteni.";
    }
    return "";
}

std::string EntryMessageText(TEntryMessage message, const TParamEntry& param) {
    // Only the too-long message names the limit, taken from the parameter's format.
    if (message != TEntryMessage::TextTooLong) return EntryMessageText(message);
    return "A szöveg túl hosszú: legfeljebb " + std::to_string(EntryFormatOf(param).MaxLength) + " karakter.";
}

TEntryMessage CommitEntry(TFrequencyConverter& model, TParamEdit& edit, const TEntryValue& value) {
    // Every failed status returns here, before the edit or the model is touched.
    switch (value.Status) {
    case TEntryStatus::BadNumber: return TEntryMessage::BadValue;
    case TEntryStatus::OutOfRange: return TEntryMessage::OutsideLimits;
    case TEntryStatus::NotOffered: return TEntryMessage::NotSelectable;
    case TEntryStatus::SharedText: return TEntryMessage::SharedOption;
    case TEntryStatus::TextTooLong: return TEntryMessage::TextTooLong;
    case TEntryStatus::TextNotShown: return TEntryMessage::TextNotShown;
    case TEntryStatus::Ok:
        if (value.IsText)
            edit.EditText = value.Text;
        else
            edit.EditParam.Value = value.Word;
        break;
    case TEntryStatus::NoConversion:
        break; // the edit keeps the value BeginEdit put there: nothing changes
    }
    TCommitResult result = TCommitResult::Stored;
    // A TRangeError from the model becomes a bad value, not a thrown error.
    try {
        result = model.CommitEdit(edit);
    } catch (const TRangeError&) {
        return TEntryMessage::BadValue;
    }
    switch (result) {
    case TCommitResult::Stored:
        return TEntryMessage::None;
    case TCommitResult::OutsideLimits:
        return TEntryMessage::OutsideLimits;
    case TCommitResult::NotAvailable:
        return TEntryMessage::NotSelectable;
    }
    // Reached only for a result outside the enum.
    return TEntryMessage::BadValue;
}

TEntryMessage ApplyEntry(TFrequencyConverter& model, TParamEdit& edit, std::string_view text) {
    TEntryValue value;
    try {
        // A TRangeError raised while converting becomes a bad value, and the edit is left
        // untouched.
        value = ConvertEntry(model, edit.EditParam, text);
    } catch (const TRangeError&) {
        return TEntryMessage::BadValue;
    }
    // Nothing typed can be stored in such a format; CommitEntry would keep the
    // value as it is, and a caller would send that as if the text had been taken.
    if (value.Status == TEntryStatus::NoConversion) return TEntryMessage::BadValue;
    return CommitEntry(model, edit, value);
}

} // namespace tvx
