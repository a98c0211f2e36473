#pragma once
// The program's picture of one converter, built from the converter's own tables.
//
// The tables arrive over a serial line and are not trusted. Every operation checks
// each index against its array before touching it; an index outside its array stops
// the operation by throwing TRangeError, so nothing is ever read or written outside
// an array. Callers that walk many rows (grids, exports) catch TRangeError and show
// the row as unreadable. Where an operation would fill several fields, it checks
// first or works on a copy, so a refused call leaves the model as it was.
//
// The model holds the converter's data and answers questions about it; the state of
// an operation on it (a value being edited, a walk over the differing lines) belongs
// to that operation and is handed in (TParamEdit, TNonDefaultSearch).
//
// Texts are returned as UTF-8; the converter's characters are Windows-1250 bytes
// and are converted where bytes become text.
#include "protocol/Bytes.h"
#include "protocol/ValueFormat.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tvx {

class TRangeError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// Bits of TMenuEntry::Flags.
struct TMenuFlag {
    static constexpr std::uint8_t Heading = 0x02;            // the line has no parameter
    static constexpr std::uint8_t Depth = 0x0C;              // level of the menu code, 0-3
    static constexpr std::uint8_t Modified = 0x10;           // changed here, still to be written
    static constexpr std::uint8_t ChangedInConverter = 0x20; // changed at the converter
    static constexpr std::uint8_t Transferable = 0x40;       // may be written to / read from the converter
    static constexpr std::uint8_t LoadAnyType = 0x80;        // may be loaded from another converter type
    static constexpr int DepthShift = 2;
};

// Bits of TMenuEntry::Access.
struct TAccessFlag {
    static constexpr std::uint8_t LoadSameType = 0x01;        // may be loaded when the type matches
    static constexpr std::uint8_t Resettable = 0x02;          // may be reset to its default
    static constexpr std::uint8_t SingleOnly = 0x04;          // never written in a batch download
    static constexpr std::uint8_t RereadAfterTransfer = 0x10; // a transfer makes a readout due
};

// The six access bits in the order the access rules name them.
struct TAccessBits {
    bool Transferable = false;
    bool LoadAnyType = false;
    bool LoadSameType = false;
    bool Resettable = false;
    bool SingleOnly = false;
    bool RereadAfterTransfer = false;
};

inline constexpr std::uint16_t kMenuEndCode = 0xF000;
inline constexpr std::size_t kRamLength = 1024;
inline constexpr std::uint32_t kIdentityEnd = 32640; // the identity block runs up to 0x7F80
inline constexpr std::size_t kRegionCount = 17;
inline constexpr std::size_t kDirectoryWordCount = 32;
inline constexpr std::size_t kSelectorOptionCount = 64;
inline constexpr std::size_t kUserMacroWords = 42; // 672 parameters per user macro
inline constexpr std::size_t kIdentificationWords = 16;

// Regions of the table area, in converter order.
enum TRegionIndex : std::size_t {
    RegMenuTable = 0,
    RegMenuTexts = 1,
    RegUnitTexts = 2,
    RegParamTable = 3,
    RegUserMacros = 4,
    RegTextVariables = 5,
    RegSelectorTable = 6,
    RegEventTable = 7,
    RegEventTexts = 8,
    RegErrorTable = 9,
    RegErrorTexts = 10,
};

struct TMenuEntry {
    std::uint8_t Flags = 0;
    std::uint8_t Access = 0;
    std::uint16_t Code = 0;      // 4 bits main menu, 5 submenu, 4 group, 3 item
    std::uint16_t ParamWord = 0; // bits 0-9 parameter index (0: heading), bits 10-15 built-in macros 1-6
    std::uint16_t TextIndex = 0; // where the line's text begins in MenuTexts

    std::uint16_t ParamIndex() const { return ParamWord & 0x3FF; }
    int DepthLevel() const { return (Flags & TMenuFlag::Depth) >> TMenuFlag::DepthShift; }
    bool Has(std::uint8_t flag) const { return (Flags & flag) != 0; }
    bool HasAccess(std::uint8_t flag) const { return (Access & flag) != 0; }
};

struct TParamEntry {
    std::uint16_t Value = 0;
    std::uint16_t CompareValue = 0;
    std::uint16_t DefaultValue = 0;
    std::uint16_t Min = 0;
    std::uint16_t Max = 0; // text formats: index of the first text variable
    std::uint16_t TypeWord = 0;
    std::uint16_t MenuIndex = 0; // 0 when no line shows the parameter

    unsigned Format() const { return valueformat::FormatOfType(TypeWord); }
    bool IsSelector() const { return valueformat::IsSelector(Format()); }
    bool IsTextFormat() const { return valueformat::IsText(Format()); }
    std::uint16_t UnitIndex() const { return TypeWord & 0x7F; }
    std::uint16_t SelectorGroup() const { return valueformat::SelectorGroupOfType(TypeWord); }
    bool LockedWhileRunning() const { return (TypeWord & 0x8000) != 0; }
};

struct TTextVariable {
    std::uint16_t Value = 0;
    std::uint16_t CompareValue = 0;
    std::uint16_t DefaultValue = 0;
};

// Which of the three words a parameter and a text variable hold a value reads.
enum class TValueSlot { Value, Compare, Default };

// The word of `slot` in a parameter or text variable (both keep the three words).
template <class TEntry> std::uint16_t SlotWord(const TEntry& e, TValueSlot slot) {
    switch (slot) {
    case TValueSlot::Compare: return e.CompareValue;
    case TValueSlot::Default: return e.DefaultValue;
    case TValueSlot::Value: break;
    }
    return e.Value;
}

struct TSelectorOption {
    std::uint8_t Available = 0;
    std::string Text;
};
using TSelectorOptions = std::array<TSelectorOption, kSelectorOptionCount>;

struct TRegion {
    std::uint32_t Start = 0; // converter word address
    std::uint32_t Length = 0;
};

// The identification block; its last 16 words identify the converter.
class TKArray {
public:
    bool Loaded = false;
    TWords Words;

    std::size_t Length() const { return Words.size(); }
    // Identification word k (0-15): word Length-16+k. Throws TRangeError when the
    // block is shorter than 16 words or k is above 15.
    std::uint16_t Word(std::size_t k) const;
    void Store(const TWords& words);
};

// One value change on its way into a model: TFrequencyConverter::BeginEdit copies a
// menu line and its parameter here, the caller puts the new value into
// EditParam.Value (or EditText for the text formats), and CommitEdit checks it and
// stores it into the model.
struct TParamEdit {
    std::uint16_t EditMenuIndex = 0;
    TMenuEntry EditMenuEntry;
    TParamEntry EditParam; // Value holds the value being edited
    std::string EditText;  // formats 13 and 21
};

// What CommitEdit did, as its result codes 0, 4 and 8.
enum class TCommitResult {
    Stored = 0,        // stored, or the value was already the parameter's
    OutsideLimits = 4, // outside Min..Max
    NotAvailable = 8,  // a selector option the converter does not offer
};

// Where a walk over the lines whose value differs from the default stands. Each
// export or print keeps its own, so one walk never starts where another stopped.
struct TNonDefaultSearch {
    std::size_t SearchPos = 0; // the line found last; 0 before the first step
    std::string SearchText;    // its menu number text; kept once the walk has passed the end
};

// "type, Gyártási szám: number" of an identification block, whether or not it is
// a model's: the name a message gives a converter ("-" for a block too short).
std::string ConverterName(const TWords& identityWords);

class TFrequencyConverter {
public:
    TFrequencyConverter();

    // ---- Table directory, from the 32 data words of the configuration answer ----
    // Throws TRangeError, leaving the model unchanged, when there are not 32 words,
    // the identity block would start past its end address, or the regions run past
    // the 16-bit word address space.
    void SetDirectory(std::span<const std::uint16_t> dataWords);

    TWords DirectoryWords;
    std::uint16_t StatusAddress = 0;
    std::uint16_t RamStart = 0;
    std::uint16_t TableAreaStart = 0;
    std::uint16_t IdentityStart = 0;
    std::uint32_t IdentityLength = 0;
    std::array<TRegion, kRegionCount> Regions{};
    std::uint32_t TableAreaLength = 0;
    // Data word 23: non-zero when display frames carry the reason of a refused write.
    std::uint16_t RefusalReasonWord = 0;

    // ---- Images and decoded tables ----
    TWords TableImage; // word i holds converter address TableAreaStart + i
    TWords RamImage;   // RamLength words from RamStart
    static constexpr std::size_t RamLength = kRamLength;
    std::vector<TMenuEntry> MenuTable;
    TWords MenuTexts;
    TWords UnitTexts;
    std::vector<TParamEntry> ParamTable;
    TWords UserMacros;
    std::vector<TTextVariable> TextVariables;
    TWords SelectorTable;
    TWords EventTable;
    TWords EventTexts;
    TWords ErrorTable;
    TWords ErrorTexts;
    TKArray Identity;

    std::size_t MenuCount = 0;
    std::size_t ParamCount = 0;
    std::uint16_t TextSetCount = 0;

    // Turns TableImage and RamImage into the records. On TRangeError (a table that
    // points outside itself, an image too short) the model is left as it was.
    void Build();
    // A menu line as its three table words make it, before the access rules.
    static TMenuEntry MenuLine(std::uint16_t code, std::uint16_t paramWord, std::uint16_t textIndex);
    // Tables were built (or read from a file): the views over them start anew.
    void NewTables();
    // Differs from every other build's, in any model; 0 before the first.
    std::uint64_t TablesStamp() const { return tablesStamp_; }

    // ---- Lookups; byMenu: index is a menu line, else a parameter index ----
    std::uint16_t ParamIndexOf(std::size_t index, bool byMenu) const;
    std::size_t MenuIndexOfCode(std::uint16_t code) const; // 0 if none
    static std::string MenuCodeText(std::uint16_t code);
    std::string MenuNumberText(std::size_t index, bool byMenu) const;
    // The menu line numbered `menuNumber` ("2-1-3", blanks around it ignored), any
    // kind of line; npos when there is none.
    std::size_t MenuIndexOfNumber(std::string_view menuNumber) const;
    std::string MenuText(std::size_t index, bool byMenu) const;
    std::string ValueText(std::size_t index, TValueSlot slot, bool byMenu) const;
    std::string UnitText(std::size_t index, bool byMenu) const;
    std::string TextVariableText(std::size_t index, TValueSlot slot, bool byMenu) const;
    void SetTextVariable(std::size_t paramIndex, std::string_view utf8Text);
    // The options first..last of selector group `group`: whether the converter
    // offers each and its text; the options outside first..last stay empty.
    // Throws TRangeError when an option or the group lies outside the tables.
    TSelectorOptions SelectorOptions(std::size_t first, std::size_t last, std::size_t group) const;
    // The text of one of those options (empty outside first..last), with the same checks.
    std::string SelectorText(std::size_t option, std::size_t first, std::size_t last,
                             std::size_t group) const;
    std::string EventText(std::size_t offset) const;
    std::string ErrorText(std::size_t offset) const;

    // ---- Identification texts (throw TRangeError without a 16-word block) ----
    std::string TypeText() const;
    std::string ManufacturerNumberText() const;
    std::string ManufacturingTimeText() const;
    std::string SoftwareVersionText(bool withBuild) const;
    std::string OptionText() const;
    std::string RatedPowerText() const;
    // Data cache file name; characters that could leave the data folder are replaced.
    std::string CacheFileName() const;

    // ---- Tree operations ----
    // Which lines macro `macro` holds: 0 every line, 1-6 the built-in macros (bits
    // 10-15 of a line's parameter word), 7 and 8 the user macros of the RAM, where a
    // heading counts when a line below it does; nothing for any other number.
    // Throws TRangeError for a user macro shorter than its bits.
    std::optional<std::vector<bool>> MacroLines(int macro) const;
    static bool SameBranch(std::uint16_t code, std::uint16_t other);
    static bool TextMatches(std::string_view prefix, std::string_view text, bool exact);
    // Moves `search` to the next menu line whose value text differs from its
    // default's and returns its position; MenuCount once no further line differs.
    // A TRangeError leaves SearchPos at the line that could not be read.
    std::size_t FindNextNonDefault(TNonDefaultSearch& search) const;
    bool EqualsDefault(std::size_t index, bool byMenu) const;
    bool EqualsCompare(std::size_t index, bool byMenu) const;

    // ---- Edits ----
    // The edit of menu line `menuIndex` with the word of `slot` as its value.
    TParamEdit BeginEdit(std::size_t menuIndex, TValueSlot slot) const;
    // Stores the edited value into the parameter of line edit.EditMenuIndex and
    // marks the line Modified when it changes the value.
    TCommitResult CommitEdit(const TParamEdit& edit);
    bool ResetToDefault(std::size_t menuIndex);

    // ---- Access rules ----
    void SetParamAccess(std::size_t paramIndex, const TAccessBits& bits);
    void SetBranchAccess(std::uint16_t code, const TAccessBits& bits);
    void ApplyAccessRules();
    void CountTextSets();


    // Menu lines that form the tree: MenuCount, never more than MenuTable holds.
    std::size_t LineCount() const;

private:
    std::uint64_t tablesStamp_ = 0;

    const TParamEntry& ParamOf(std::size_t index, bool byMenu) const;
    std::string TextOfParam(const TParamEntry& p, TValueSlot slot) const;
    void StoreText(const TParamEntry& p, std::string_view utf8Text);
    // Throws TRangeError unless options first..last of `group` lie inside the tables.
    void CheckSelectorRange(std::size_t first, std::size_t last, std::size_t group) const;
    TSelectorOption SelectorOption(std::size_t option, std::size_t group) const;
    void ApplyAccess(TMenuEntry& line, const TAccessBits& bits);
    void RuleForParam(std::size_t paramIndex, const TAccessBits& bits);
};

} // namespace tvx
