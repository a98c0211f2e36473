#pragma once
// One parameter value as the user writes it, turned into what the converter
// stores: the raw 16-bit word, or the text of a text parameter. The modify dialog
// and the command-line companion's `set` both go through here, so a value typed in
// either means the same.
#include "model/FrequencyConverter.h"
#include "params/ParamEntry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tvx {

enum class TEntryStatus {
    Ok,           // Word (or Text) holds the value to store
    BadNumber,    // no number (menu number) of the format, or not written as the
                  // format writes it: "Hibás érték!"
    OutOfRange,   // a number that no word of the format can hold: "Határértéken kívüli érték!"
    NotOffered,   // an option the converter does not offer, a menu number no line
                  // has: "Nem választható érték!"
    SharedText,   // a text several offered options share: the option must be named by
                  // its place in the list ("#2")
    NoConversion, // the format has no entry; nothing to store
    TextTooLong,  // a text longer than its format holds (counted in characters)
    TextNotShown, // a text with a character the converter's code page (Windows-1250) lacks
};

struct TEntryValue {
    TEntryStatus Status = TEntryStatus::BadNumber;
    bool IsText = false;    // formats 13 and 21: Text is the value, Word is unused
    std::uint16_t Word = 0;
    std::string Text;       // UTF-8
};

// Converts `text` into the value of `param` (a parameter of `model`, usually an
// edit's EditParam), by the parameter's value format:
//
//   numbers (0-2, 8-11, 16-18, 24-26)
//       "12.5", "12,5": "." and "," are both the decimal separator, whatever the
//       system's is. A number must be written as the format writes it
//       (FitsNumberFormat: no more decimals than the format shows, format 11 above
//       327.67 one fewer; no minus sign in formats 8-11, nor in 24-26 unless the
//       parameter's minimum is negative), else BadNumber, as the dialog's keystroke filter undoes such a key. The
//       word is x * 10^decimals; format 11 stores x <= 327.67 as x * 100 and
//       larger x as x * 10 + 29491. Formats that show zero as "N" (8-11, 24-26)
//       read "N" or "n" as 0. A number outside the 16-bit range of the format
//       (signed for 16-18 and 24-26) is OutOfRange; the parameter's own limits are
//       checked later, by CommitEdit.
//   menu reference (6)
//       a menu number such as "3-6" or "2-1-3" (1 to 4 numbers, surrounding
//       spaces ignored); the word is the index of the menu line with that code,
//       NotOffered when no line has it.
//   texts (13, 21)
//       the text as written, never cut nor changed: longer than 4 (13) or 8 (21)
//       characters is TextTooLong, a character Windows-1250 lacks TextNotShown.
//   selectors (32-63)
//       an option's text, compared trimmed, or "#N": the N-th offered option
//       (counted from 1, in the dialog's order, OfferedOptions). The word is the
//       option's number (Min plus its position among Min..Max). A text of exactly
//       one offered option names it, whatever unavailable options share it; a
//       text that several offered options share is SharedText; a text only
//       unavailable options have, or an N past the offered ones, is NotOffered. A
//       text no option has gives Min - 1, which CommitEdit refuses as outside the
//       limits.
//   anything else
//       NoConversion.
//
// Reads the model's menu table and selector options; throws TRangeError when the
// model cannot read the parameter's options.
TEntryValue ConvertEntry(const TFrequencyConverter& model, const TParamEntry& param, std::string_view text);

// The value of a menu reference chosen as a code (the modify dialog's four lists):
// the index of the line with that code, NotOffered when no line has it.
TEntryValue MenuReferenceEntry(const TFrequencyConverter& model, std::uint16_t code);

// The value of the selector option at `position` among Min..Max (the modify
// dialog keeps each listed option's position, as texts may repeat). No position
// (nothing chosen) gives Min - 1, which CommitEdit refuses as outside the limits.
TEntryValue SelectorOptionEntry(const TParamEntry& param, std::optional<int> position);

// ---- A number word of one format as a word of another (a parameter file's
// value for a converter whose parameter has another format) ----

// The number a word of a number format stands for: 125 is 12.5 in format 1,
// 0xFFFB is -5 in format 16, 32768 is 327.7 in format 11; the zero written "N"
// is 0. Nothing for a format that is no number.
std::optional<TDecimal> NumberOfWord(const TEntryFormat& entry, std::uint16_t word);

enum class TWordConversion {
    Ok,            // Word stands for the same number in the target format
    OutOfRange,    // no word of the target format holds the number (too large, or negative for an unsigned
                   // format)
    LosesDecimals, // the number has more decimals than the target format keeps
    NotNumbers,    // either format is no number format
};

struct TConvertedWord {
    TWordConversion Status = TWordConversion::NotNumbers;
    std::uint16_t Word = 0;
};

// `word`, a value of `from`'s number format, as the word of `to`'s number format
// with exactly the same value (12.5: 125 in format 1, 1250 in format 2); never
// rounded. Equal formats give the word as it is. The limits of `to` are not
// checked here: CommitEdit does that.
TConvertedWord ConvertNumberWord(const TParamEntry& from, std::uint16_t word, const TParamEntry& to);

// What the user is told about an entry that was not stored.
enum class TEntryMessage {
    None,
    BadValue,
    OutsideLimits,
    NotSelectable,
    SharedOption,
    TextTooLong,
    TextNotShown,
};

// "" / "Hibás érték!" / "Határértéken kívüli érték!" / "Nem választható érték!" /
// the request to name a shared option by its place ("#N"), which only a typed
// text can need / "A szöveg túl hosszú!" / "A szöveg olyan karaktert tartalmaz,
// amelyet a frekvenciaváltó nem tud megjeleníteni."
const char* EntryMessageText(TEntryMessage message);

// The same, with the length of `param`'s text format told for TextTooLong:
// "A szöveg túl hosszú: legfeljebb 8 karakter." What the dialog and `set` show.
std::string EntryMessageText(TEntryMessage message, const TParamEntry& param);

// Writes `value` into `edit` (EditParam.Value or EditText) and commits it into
// `model` (CommitEdit), which stores it and marks the line Modified when it differs
// from the current value. A value that did not convert reaches neither the edit nor
// the model. NoConversion commits the edit as BeginEdit left it (the dialog's OK on
// a format it offers no entry for). A model that can no longer read the edited line
// (tables read again meanwhile) gives BadValue.
TEntryMessage CommitEntry(TFrequencyConverter& model, TParamEdit& edit, const TEntryValue& value);

// ConvertEntry for the edit's parameter, then CommitEntry; a typed text for a
// format with no entry is refused (BadValue). `edit` comes from the model's
// BeginEdit (menu line, which 0).
TEntryMessage ApplyEntry(TFrequencyConverter& model, TParamEdit& edit, std::string_view text);

} // namespace tvx
