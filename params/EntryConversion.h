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
    BadNumber,    // the text is no number (menu number) of the format: "Hibás érték!"
    OutOfRange,   // a number that no word of the format can hold: "Határértéken kívüli érték!"
    NoConversion, // the format has no entry; nothing to store
};

struct TEntryValue {
    TEntryStatus Status = TEntryStatus::BadNumber;
    bool IsText = false;    // formats 13 and 21: Text is the value, Word is unused
    std::uint16_t Word = 0;
    std::string Text;       // UTF-8
};

// Converts `text` into the value of `param` (a parameter of `model`, usually the
// edit buffer's EditParam), by the parameter's value format:
//
//   numbers (0-2, 8-11, 16-18, 24-26)
//       "12.5", "12,5": "." and "," are both the decimal separator, whatever the
//       system's is. The word is round(x * 10^decimals), half away from zero;
//       format 11 stores x <= 327.67 as round(x * 100) and larger x as
//       round(x * 10) + 29491. Formats that show zero as "N" (8-11, 24-26) read
//       "N" or "n" as 0. A number outside the 16-bit range of the format (signed
//       for 16-18 and 24-26) is OutOfRange; the parameter's own limits are
//       checked later, by CommitEdit.
//   menu reference (6)
//       a menu number such as "3-6" or "2-1-3" (1 to 4 numbers, surrounding
//       spaces ignored); the word is the index of the menu line with that code,
//       0 when no line has it.
//   texts (13, 21)
//       the text, cut to 4 (13) or 8 (21) characters.
//   selectors (32-63)
//       an option's text, compared trimmed; the word is Min plus the option's
//       position among all options Min..Max, or Min - 1 when no option has the
//       text, which CommitEdit refuses as outside the limits. Of options that
//       share a text the first available one is taken, else the first one; an
//       unavailable option converts too, and CommitEdit refuses it.
//   anything else
//       NoConversion.
//
// Reads the model's menu table and refreshes its selector option cache; throws
// TRangeError when the model cannot read the parameter's options.
TEntryValue ConvertEntry(TFrequencyConverter& model, const TParamEntry& param, std::string_view text);

// The value of a menu reference chosen as a code (the modify dialog's four lists).
TEntryValue MenuReferenceEntry(const TFrequencyConverter& model, std::uint16_t code);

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
enum class TEntryMessage { None, BadValue, OutsideLimits, NotSelectable };

// "" / "Hibás érték!" / "Határértéken kívüli érték!" / "Nem választható érték!"
const char* EntryMessageText(TEntryMessage message);

// Writes `value` into the edit buffer (EditParam.Value or EditText) and runs
// CommitEdit, which stores it and marks the line Modified when it differs from the
// current value. A value that did not convert reaches neither the buffer nor the
// model. A model that can no longer read the edited line (tables read again
// meanwhile) gives BadValue.
TEntryMessage CommitEntry(TFrequencyConverter& model, const TEntryValue& value);

// ConvertEntry for the edit buffer's parameter, then CommitEntry. Call BeginEdit
// (menu line, which 0) first.
TEntryMessage ApplyEntry(TFrequencyConverter& model, std::string_view text);

} // namespace tvx
