/*
 * Turns the converter's directory words, table image and RAM image into decoded records, then
 * answers lookups, edits and tree questions on them. SetDirectory comes first: it lays the 17
 * regions end to end from the table area start and sizes every array. Build then copies the model
 * and cuts TableImage into those regions. It fills menu lines, parameters, text variables and
 * selector words from the regions and from RamImage, and runs the access rules and text-set count
 * on the copy before moving it in. Identity must hold at least 16 words before Build, since
 * ApplyAccessRules and CountTextSets read identification word 3. Every index passes through At,
 * CheckSpan or an explicit size test, which throw TRangeError naming the array.
 */
#include "model/FrequencyConverter.h"

#include <atomic>

#include "base/TextTrim.h"

#include "protocol/TextCodec.h"
#include "protocol/ValueConversions.h"
#include "protocol/ValueFormat.h"

#include <algorithm>

namespace tvx {
namespace {

// The message names the array, the offending index and the array size, e.g. "menu table: index 5
// outside 3 elements".
[[noreturn]] void ThrowRange(const char* what, std::size_t index, std::size_t size) {
    throw TRangeError(std::string(what) + ": index " + std::to_string(index) + " outside " +
                      std::to_string(size) + " elements");
}

// Returns a reference, so callers can write through it; `what` only labels the error.
template <class V>
auto& At(V& v, std::size_t i, const char* what) {
    if (i >= v.size()) ThrowRange(what, i, v.size());
    return v[i];
}

// Fails unless [first, first + count) lies inside an array of `size` elements.
void CheckSpan(std::size_t first, std::size_t count, std::size_t size, const char* what) {
    // Tested as `count > size - first` after `first > size`, so neither sum nor difference can
    // wrap. The reported index is the span's last element: first 10, count 4, size 12 reports
    // index 13.
    if (first > size || count > size - first) ThrowRange(what, first + count - (count ? 1 : 0), size);
}

// Low byte first; each zero byte is dropped on its own, so 0x0041 and 0x4100 both add "A".
void AppendNonZero(std::string& bytes, std::uint16_t word) {
    const auto lo = static_cast<char>(word & 0xFF);
    const auto hi = static_cast<char>(word >> 8);
    if (lo != 0) bytes += lo;
    if (hi != 0) bytes += hi;
}

// A text stored two characters a word: a word with a zero high byte is the last.
std::string WordText(const TWords& words, std::size_t start, std::size_t maxChars, const char* what) {
    // With maxChars npos the loop ends only at a word with a zero high byte, or At throws when the
    // text runs off the array. Words 0x4241, 0x0043 give "ABC".
    std::string bytes;
    for (std::size_t i = start; bytes.size() < maxChars; ++i) {
        const std::uint16_t w = At(words, i, what);
        AppendNonZero(bytes, w);
        if ((w >> 8) == 0) break;
    }
    // A word can push the count one past the limit: 3 bytes plus 2 gives 5, cut back to 4.
    if (bytes.size() > maxChars) bytes.resize(maxChars);
    return Cp1250ToUtf8(bytes);
}

// Parameter index 0 marks a heading line.
bool IsMenuLineWithParam(const TMenuEntry& line) { return line.ParamIndex() != 0; }

// Arguments follow TAccessBits' field order: Transferable, LoadAnyType, LoadSameType, Resettable,
// SingleOnly, RereadAfterTransfer.
constexpr TAccessBits Bits(bool t, bool la, bool ls, bool r, bool s, bool rr) {
    return TAccessBits{t, la, ls, r, s, rr};
}

// One past the highest 16-bit word address.
constexpr std::size_t kMaxAddress = 65536;

} // namespace

// ---------------------------------------------------------------- TKArray

std::uint16_t TKArray::Word(std::size_t k) const {
    // Both the index and the block length are checked; the reported size is the smaller of the
    // two.
    if (k >= kIdentificationWords || Words.size() < kIdentificationWords)
        ThrowRange("identification word", k, std::min(Words.size(), kIdentificationWords));
    // Counted from the block's end: with 20 words, k 0 reads Words[4].
    return Words[Words.size() - kIdentificationWords + k];
}

// Replaces the block and marks it loaded.
void TKArray::Store(const TWords& words) {
    Words = words;
    Loaded = true;
}

// ---------------------------------------------------------------- directory

TFrequencyConverter::TFrequencyConverter() : RamImage(kRamLength, 0) {}

// All checks and region sums run on locals before any member is assigned, so a throw leaves the
// model as it was. Region k starts where region k-1 ends; w[28] 0x1000, w[0] 30 and w[1] 100 put
// region 1 at 0x101E.
void TFrequencyConverter::SetDirectory(std::span<const std::uint16_t> w) {
    if (w.size() != kDirectoryWordCount) ThrowRange("directory words", w.size(), kDirectoryWordCount);
    // Keeps kIdentityEnd - w[30] from wrapping below zero.
    if (w[30] > kIdentityEnd) ThrowRange("identity start", w[30], kIdentityEnd);

    std::array<TRegion, kRegionCount> regions{};
    std::size_t position = w[28];
    for (std::size_t k = 0; k < kRegionCount; ++k) {
        regions[k].Start = static_cast<std::uint32_t>(position);
        regions[k].Length = w[k];
        position += w[k];
        // The table area must fit the converter's 16-bit word addresses.
        if (position > kMaxAddress) ThrowRange("table area end", position, kMaxAddress);
    }

    // Assignment starts only after every check has passed.
    DirectoryWords.assign(w.begin(), w.end());
    RefusalReasonWord = w[23];
    StatusAddress = w[24];
    RamStart = w[26];
    TableAreaStart = w[28];
    IdentityStart = w[30];
    IdentityLength = kIdentityEnd - w[30];
    Regions = regions;
    // The sum of all 17 region lengths.
    TableAreaLength = static_cast<std::uint32_t>(position - w[28]);

    // Resizing keeps what is below the new length: a reconnection to the same
    // converter sizes the model again without a readout following.
    MenuTable.resize(w[RegMenuTable] / 3u);
    MenuTexts.resize(w[RegMenuTexts]);
    UnitTexts.resize(w[RegUnitTexts]);
    // Four table words per parameter; ParamCount follows the new size.
    ParamTable.resize(w[RegParamTable] / 4u);
    ParamCount = ParamTable.size();
    UserMacros.resize(w[RegUserMacros]);
    TextVariables.resize(w[RegTextVariables]);
    SelectorTable.resize(w[RegSelectorTable]);
    EventTable.resize(w[RegEventTable]);
    EventTexts.resize(w[RegEventTexts]);
    ErrorTable.resize(w[RegErrorTable]);
    ErrorTexts.resize(w[RegErrorTexts]);
    // Sizes the identity block without touching Loaded.
    Identity.Words.resize(IdentityLength);
    // Sized to the whole table area so a readout can fill it word by word.
    TableImage.resize(TableAreaLength);
}

// Caps MenuCount so loops over lines never pass the table's end.
std::size_t TFrequencyConverter::LineCount() const { return std::min(MenuCount, MenuTable.size()); }

// ---------------------------------------------------------------- build

void TFrequencyConverter::Build() {
    // Work on a copy so that a table pointing outside itself leaves the model intact.
    TFrequencyConverter work(*this);

    // Offset of a region inside TableImage; a region starting below the table area throws.
    const auto regionOffset = [&](std::size_t k) -> std::size_t {
        if (Regions[k].Start < TableAreaStart) ThrowRange("region start", Regions[k].Start, TableAreaStart);
        return Regions[k].Start - TableAreaStart;
    };
    // Checked against TableImage's real size, which need not match TableAreaLength.
    const auto region = [&](std::size_t k) -> TWords {
        const std::size_t offset = regionOffset(k);
        CheckSpan(offset, Regions[k].Length, TableImage.size(), "table image");
        return TWords(TableImage.begin() + static_cast<std::ptrdiff_t>(offset),
                      TableImage.begin() + static_cast<std::ptrdiff_t>(offset + Regions[k].Length));
    };

    // Sizes come from the region lengths, not from the arrays SetDirectory sized.
    const std::size_t paramCount = Regions[RegParamTable].Length / 4u;
    const std::size_t macroWords = Regions[RegUserMacros].Length;
    const std::size_t textVariableCount = Regions[RegTextVariables].Length;
    work.ParamTable.resize(paramCount);
    work.ParamCount = paramCount;
    // Cleared so a parameter no line shows keeps 0. The loop then points each line's parameter at
    // that line; a later line with the same parameter wins.
    for (auto& p : work.ParamTable) p.MenuIndex = 0;

    const TWords menuWords = region(RegMenuTable);
    // Three words per line. The end code shortens the table and sets MenuCount; without it,
    // MenuCount keeps the copied value and LineCount caps it.
    work.MenuTable.resize(menuWords.size() / 3);
    for (std::size_t i = 0; i < work.MenuTable.size(); ++i) {
        const std::uint16_t code = menuWords[3 * i];
        if (code == kMenuEndCode) {
            work.MenuTable.resize(i);
            work.MenuCount = i;
            break;
        }
        TMenuEntry& line = work.MenuTable[i];
        line = MenuLine(code, menuWords[3 * i + 1], menuWords[3 * i + 2]);
        // A parameter index past the table throws here, e.g. ParamWord 0x0200 with 500 parameters.
        At(work.ParamTable, line.ParamIndex(), "parameter table").MenuIndex = static_cast<std::uint16_t>(i);
    }

    work.MenuTexts = region(RegMenuTexts);
    work.UnitTexts = region(RegUnitTexts);

    const TWords paramWords = region(RegParamTable);
    // RamImage holds parameter values, then user macro words, then text variable values, checked
    // as one span. 600 parameters, 84 macro words and 40 variables need 724 of 1024 words.
    CheckSpan(0, paramCount + macroWords + textVariableCount, RamImage.size(), "RAM image");
    for (std::size_t i = 0; i < paramCount; ++i) {
        TParamEntry& p = work.ParamTable[i];
        // CompareValue is not set here: entries kept from the copy hold theirs, new ones start at
        // 0.
        p.Value = RamImage[i];
        p.DefaultValue = paramWords[4 * i];
        p.Min = paramWords[4 * i + 1];
        p.Max = paramWords[4 * i + 2];
        p.TypeWord = paramWords[4 * i + 3];
    }

    work.UserMacros.assign(RamImage.begin() + static_cast<std::ptrdiff_t>(paramCount),
                           RamImage.begin() + static_cast<std::ptrdiff_t>(paramCount + macroWords));

    // One default word per text variable, so textDefaults has exactly textVariableCount words.
    const TWords textDefaults = region(RegTextVariables);
    work.TextVariables.resize(textVariableCount);
    for (std::size_t i = 0; i < textVariableCount; ++i) {
        work.TextVariables[i].Value = RamImage[paramCount + macroWords + i];
        work.TextVariables[i].DefaultValue = textDefaults[i];
    }

    work.SelectorTable = region(RegSelectorTable);
    work.EventTable = region(RegEventTable);
    work.EventTexts = region(RegEventTexts);
    work.ErrorTable = region(RegErrorTable);
    work.ErrorTexts = region(RegErrorTexts);

    // The access rules need the MenuIndex links made above, and CountTextSets needs ParamTable and
    // SelectorTable. Both run on the copy, so a throw from Identity.Word still leaves the model
    // intact.
    work.ApplyAccessRules();
    work.CountTextSets();
    work.NewTables();
    *this = std::move(work);
}

// The depth from MenuDepth(code) goes into bits 2-3 of Flags.
TMenuEntry TFrequencyConverter::MenuLine(std::uint16_t code, std::uint16_t paramWord, std::uint16_t textIndex) {
    TMenuEntry line;
    line.Code = code;
    line.ParamWord = paramWord;
    line.TextIndex = textIndex;
    // Every line may go both ways and load from any type until the access rules say otherwise.
    line.Flags = static_cast<std::uint8_t>(TMenuFlag::Transferable | TMenuFlag::LoadAnyType |
                                           (MenuDepth(code) << TMenuFlag::DepthShift));
    // Lines without a parameter are headings.
    if (line.ParamIndex() == 0) line.Flags |= TMenuFlag::Heading;
    // Every line starts loadable from the same type and resettable.
    line.Access = TAccessFlag::LoadSameType | TAccessFlag::Resettable;
    return line;
}

// The counter is shared by all models and starts at 0, so the first stamp is 1 and 0 keeps meaning
// "never built".
void TFrequencyConverter::NewTables() {
    // One count for every model, so that a model copied over another is never taken for it.
    static std::atomic<std::uint64_t> stamps{0};
    // The atomic increment gives each call its own value even across threads.
    tablesStamp_ = ++stamps;
}

// ---------------------------------------------------------------- lookups

std::uint16_t TFrequencyConverter::ParamIndexOf(std::size_t index, bool byMenu) const {
    // By menu line, the line's own parameter index.
    if (byMenu) return At(MenuTable, index, "menu table").ParamIndex();
    // A parameter index keeps only its low 10 bits, as ParamWord does: 1025 reads parameter 1.
    return static_cast<std::uint16_t>(index & 0x3FF);
}

const TParamEntry& TFrequencyConverter::ParamOf(std::size_t index, bool byMenu) const {
    return At(ParamTable, ParamIndexOf(index, byMenu), "parameter table");
}

std::size_t TFrequencyConverter::MenuIndexOfCode(std::uint16_t code) const {
    const std::size_t n = LineCount();
    for (std::size_t i = 0; i < n; ++i)
        if (MenuTable[i].Code == code) return i;
    return 0;
}

std::string TFrequencyConverter::MenuCodeText(std::uint16_t code) {
    // Bits 12-15 main, 7-11 sub, 3-6 group, 0-2 item. 0x2119 gives 2, 2, 3, 1, hence "  2-2-3-1".
    std::string text = std::to_string(code >> 12);
    const unsigned sub = (code >> 7) & 0x1F;
    const unsigned group = (code >> 3) & 0x0F;
    const unsigned item = code & 0x07;
    // Appended piece by piece: GCC 12 at -O3 takes `"-" + std::to_string(n)` for an
    // overlapping copy.
    for (const unsigned part : {sub, group, item}) {
        // Zero parts are left out, so only the non-zero levels appear after the main number.
        if (part == 0) continue;
        text += '-';
        text += std::to_string(part);
    }
    // One leading blank for each level below the sub-menu.
    std::string out(static_cast<std::size_t>((group != 0) + (item != 0)), ' ');
    out += text;
    return out;
}

std::string TFrequencyConverter::MenuNumberText(std::size_t index, bool byMenu) const {
    // Without byMenu the index is taken as a raw menu code.
    if (byMenu) return MenuCodeText(At(MenuTable, index, "menu table").Code);
    return MenuCodeText(static_cast<std::uint16_t>(index));
}

std::size_t TFrequencyConverter::MenuIndexOfNumber(std::string_view menuNumber) const {
    // Both sides are trimmed because MenuCodeText adds leading blanks.
    const std::string_view wanted = TrimView(menuNumber);
    const std::size_t lines = std::min(LineCount(), MenuTable.size());
    for (std::size_t i = 0; i < lines; ++i)
        if (TrimView(MenuCodeText(MenuTable[i].Code)) == wanted) return i;
    return std::string::npos;
}

std::string TFrequencyConverter::MenuText(std::size_t index, bool byMenu) const {
    // Without byMenu the index is a word offset into MenuTexts.
    const std::size_t start = byMenu ? At(MenuTable, index, "menu table").TextIndex : index;
    return WordText(MenuTexts, start, std::string::npos, "menu texts");
}

std::string TFrequencyConverter::EventText(std::size_t offset) const {
    return WordText(EventTexts, offset, std::string::npos, "event texts");
}

std::string TFrequencyConverter::ErrorText(std::size_t offset) const {
    return WordText(ErrorTexts, offset, std::string::npos, "error texts");
}

// A text-format parameter's characters live in `count` text variables starting at index Max, two
// bytes a word.
std::string TFrequencyConverter::TextOfParam(const TParamEntry& p, TValueSlot slot) const {
    const std::size_t count = valueformat::TextWords(p.Format());
    if (count == 0) return {};
    CheckSpan(p.Max, count, TextVariables.size(), "text variables");
    std::string bytes;
    for (std::size_t k = 0; k < count; ++k) {
        const TTextVariable& v = TextVariables[p.Max + k];
        AppendNonZero(bytes, SlotWord(v, slot));
    }
    return Cp1250ToUtf8(bytes);
}

std::string TFrequencyConverter::ValueText(std::size_t index, TValueSlot slot, bool byMenu) const {
    const std::uint16_t paramIndex = ParamIndexOf(index, byMenu);
    // A heading has no value.
    if (paramIndex == 0) return {};
    const TParamEntry& p = At(ParamTable, paramIndex, "parameter table");
    // The slot word is the chosen option, shown within Min..Max of the parameter's selector group.
    if (p.IsSelector()) return SelectorText(SlotWord(p, slot), p.Min, p.Max, p.SelectorGroup());
    const unsigned format = p.Format();
    // This format's word is a menu line index, shown by that line's number, right-aligned in 8
    // characters.
    if (valueformat::IsMenuLine(format))
        return Pad(Trim(MenuNumberText(SlotWord(p, slot), true)), TAlign::Right, 8);
    if (valueformat::IsText(format)) {
        // A 4-character text stands in the right half of the 8-character value.
        const std::string lead(8 - valueformat::TextLength(format), ' ');
        return Pad(lead + TextOfParam(p, slot), TAlign::Left, 8);
    }
    // Any other format is formatted from the slot word.
    return valueformat::WordText(format, SlotWord(p, slot), true); // empty for non-number formats
}

std::string TFrequencyConverter::UnitText(std::size_t index, bool byMenu) const {
    const std::uint16_t paramIndex = ParamIndexOf(index, byMenu);
    if (paramIndex == 0) return {};
    const TParamEntry& p = At(ParamTable, paramIndex, "parameter table");
    if (p.IsSelector()) return {};
    // The unit index is the low 7 bits of TypeWord; unit texts are cut at 4 characters.
    return WordText(UnitTexts, p.UnitIndex(), 4, "unit texts");
}

std::string TFrequencyConverter::TextVariableText(std::size_t index, TValueSlot slot, bool byMenu) const {
    return TextOfParam(ParamOf(index, byMenu), slot);
}

// The text becomes Windows-1250 bytes and is padded with zeros or cut to 8 bytes, then packed two
// per word, low byte first: "AB" stores 0x4241 followed by zero words.
void TFrequencyConverter::StoreText(const TParamEntry& p, std::string_view utf8Text) {
    const std::size_t count = valueformat::TextWords(p.Format());
    if (count == 0) return;
    CheckSpan(p.Max, count, TextVariables.size(), "text variables");
    std::string bytes = Utf8ToCp1250(utf8Text);
    bytes.resize(8, '\0');
    for (std::size_t k = 0; k < count; ++k) {
        const auto lo = static_cast<unsigned char>(bytes[2 * k]);
        const auto hi = static_cast<unsigned char>(bytes[2 * k + 1]);
        TextVariables[p.Max + k].Value = static_cast<std::uint16_t>(lo | (hi << 8));
    }
}

// Changes only the Value word; the text variables' compare and default words stay.
void TFrequencyConverter::SetTextVariable(std::size_t paramIndex, std::string_view utf8Text) {
    StoreText(At(ParamTable, paramIndex, "parameter table"), utf8Text);
}

void TFrequencyConverter::CheckSelectorRange(std::size_t first, std::size_t last, std::size_t group) const {
    // An empty range reads nothing and needs no check.
    if (first > last) return;
    if (last >= kSelectorOptionCount) ThrowRange("selector option", last, kSelectorOptionCount);
    // Both indices grow with the option, so checking the last option covers all.
    CheckSpan(4 * group + last / 16, 1, SelectorTable.size(), "selector table");
    // Option i's four text words start at 4*TextSetCount*i + 4*group + 4. With TextSetCount 3,
    // group 1, option 20 they are words 248-251.
    CheckSpan(4 * std::size_t{TextSetCount} * last + 4 * group + 4, 4, SelectorTable.size(),
              "selector table");
}

// Checks nothing itself; every caller runs CheckSelectorRange first.
TSelectorOption TFrequencyConverter::SelectorOption(std::size_t i, std::size_t group) const {
    TSelectorOption o;
    o.Available = static_cast<std::uint8_t>((SelectorTable[4 * group + i / 16] >> (i % 16)) & 1u);
    std::string bytes;
    const std::size_t textStart = 4 * std::size_t{TextSetCount} * i + 4 * group + 4;
    for (std::size_t j = 0; j < 4; ++j)
        AppendNonZero(bytes, SelectorTable[textStart + j]);
    o.Text = Cp1250ToUtf8(bytes);
    return o;
}

TSelectorOptions TFrequencyConverter::SelectorOptions(std::size_t first, std::size_t last,
                                                      std::size_t group) const {
    CheckSelectorRange(first, last, group);
    // Options outside first..last keep Available 0 and an empty text.
    TSelectorOptions options{};
    for (std::size_t i = first; i <= last; ++i)
        options[i] = SelectorOption(i, group);
    return options;
}

std::string TFrequencyConverter::SelectorText(std::size_t option, std::size_t first, std::size_t last,
                                              std::size_t group) const {
    // The option's own bound is checked before the range, and an option outside the range returns
    // empty.
    if (option >= kSelectorOptionCount) ThrowRange("selector option", option, kSelectorOptionCount);
    CheckSelectorRange(first, last, group);
    if (option < first || option > last) return {};
    return SelectorOption(option, group).Text;
}

void TFrequencyConverter::CountTextSets() {
    // The counting parameter is 370 when identification word 3 is 1, else 581; Word throws without
    // a 16-word block.
    const std::size_t counter = Identity.Word(3) == 1 ? 370 : 581;
    // Without a readable counting parameter (a smaller converter, a model read from
    // a file) there is one text per option; selector lookups still check every index.
    TextSetCount = 1;
    if (counter >= ParamTable.size()) return;
    const TParamEntry& p = ParamTable[counter];
    const std::size_t group = p.SelectorGroup();
    // Max is clamped to the last option, 63.
    const std::size_t last = std::min<std::size_t>(p.Max, kSelectorOptionCount - 1);
    // An empty option range gives zero text sets.
    if (p.Min > last) {
        TextSetCount = 0;
        return;
    }
    // If the availability word lies outside the table, the count stays 1.
    if (4 * group + last / 16 >= SelectorTable.size()) return;
    std::uint16_t count = 0;
    // Counts the options the converter offers between the parameter's Min and clamped Max.
    for (std::size_t i = p.Min; i <= last; ++i)
        if ((SelectorTable[4 * group + i / 16] >> (i % 16)) & 1u) ++count;
    TextSetCount = count;
}

// ---------------------------------------------------------------- identification

namespace {

// Four identification words from `from`, up to 8 characters.
std::string IdentityChars(const TKArray& id, std::size_t from) {
    std::string bytes;
    for (std::size_t k = from; k < from + 4; ++k) AppendNonZero(bytes, id.Word(k));
    return Cp1250ToUtf8(bytes);
}

} // namespace

std::string TFrequencyConverter::RatedPowerText() const {
    // Shortest general form of word 4 / 100: no trailing zeros, exact in integers.
    const unsigned w = Identity.Word(4);
    // Word 750 gives "7" then hundredths 50, written as "5": "7.5". 1505 gives "15.05"; 400 gives
    // "4".
    std::string text = std::to_string(w / 100);
    const unsigned hundredths = w % 100;
    if (hundredths == 0) return text;
    text += DecimalSeparator();
    if (hundredths % 10 == 0) return text + std::to_string(hundredths / 10);
    return text + (hundredths < 10 ? "0" : "") + std::to_string(hundredths);
}

// Only Identity is filled; the texts called below read nothing else from the model.
std::string ConverterName(const TWords& identityWords) {
    TFrequencyConverter named;
    named.Identity.Store(identityWords);
    try {
        return named.TypeText() + ", Gyártási szám: " + named.ManufacturerNumberText();
    } catch (const TRangeError&) {
        return "-";
    }
}

std::string TFrequencyConverter::TypeText() const {
    // Characters of words 8-11, the rated power, then word 6 as voltage, e.g. "XYZ 7.5 (400V)".
    return IdentityChars(Identity, 8) + " " + RatedPowerText() + " (" + std::to_string(Identity.Word(6)) + "V)";
}

std::string TFrequencyConverter::ManufacturerNumberText() const {
    // Word 2 / 100 is the same year part ManufacturingTimeText shows; word 5 ends the number.
    return std::to_string(Identity.Word(2) / 100) + "-" + RatedPowerText() + "-" + std::to_string(Identity.Word(5));
}

std::string TFrequencyConverter::ManufacturingTimeText() const {
    // Word 2 holds year-2000 times 100 plus month: 2305 gives "2023.05".
    const unsigned w = Identity.Word(2);
    const unsigned month = w % 100;
    return std::to_string(w / 100 + 2000) + "." + (month < 10 ? "0" : "") + std::to_string(month);
}

std::string TFrequencyConverter::SoftwareVersionText(bool withBuild) const {
    std::string digits = std::to_string(Identity.Word(0));
    // Short numbers get leading zeros so that both points have a place (460: 0.46.0).
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    // Built by appending, for the same false warning as in MenuCodeText.
    const std::size_t n = digits.size();
    // The last three digits become two after the first point and one after the second: 1234 gives
    // "1.23.4", 12345 gives "12.34.5".
    std::string text = digits.substr(0, n - 3);
    text += '.';
    text.append(digits, n - 3, 2);
    text += '.';
    text += digits.back();
    // Word 1 is appended in parentheses.
    if (withBuild) text += " (" + std::to_string(Identity.Word(1)) + ")";
    return text;
}

std::string TFrequencyConverter::OptionText() const { return IdentityChars(Identity, 12); }

std::string TFrequencyConverter::CacheFileName() const {
    // Joins type characters, rated power, voltage, version word 0 and word 1 with underscores.
    std::string name = IdentityChars(Identity, 8) + "_" + RatedPowerText() + "_" + std::to_string(Identity.Word(6)) +
                       "V_" + std::to_string(Identity.Word(0)) + "_" + std::to_string(Identity.Word(1));
    // The type name comes from the converter: nothing in it may reach another folder.
    for (char& c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Commas and points go too, so power "7.5" becomes "7_5". Blanks stay, and ".dat" is added
        // after the loop.
        if (c == ',' || c == '.' || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
            c == '<' || c == '>' || c == '|' || u < 0x20 || u == 0x7F)
            c = '_';
    }
    return name + ".dat";
}

// ---------------------------------------------------------------- tree

std::optional<std::vector<bool>> TFrequencyConverter::MacroLines(int macro) const {
    const std::size_t n = LineCount();
    // Macro 0 shows every line.
    if (macro == 0) return std::vector<bool>(n, true);
    if (macro >= 1 && macro <= 6) {
        std::vector<bool> lines(n);
        // Macro m reads bit m+9 of the parameter word: macro 1 is bit 10, macro 6 bit 15.
        for (std::size_t i = 0; i < n; ++i) lines[i] = ((MenuTable[i].ParamWord >> (macro + 9)) & 1u) != 0;
        return lines;
    }
    if (macro != 7 && macro != 8) return std::nullopt;

    // Macro 7 starts at word 0 of UserMacros, macro 8 at word 42.
    const std::size_t base = static_cast<std::size_t>(macro - 7) * kUserMacroWords;
    // At most 672 parameters, the bits one user macro holds; 600 parameters need (600+15)/16 = 38
    // words.
    const std::size_t params = std::min({ParamCount, ParamTable.size(), kUserMacroWords * 16});
    if (params > 0) CheckSpan(base, (params + 15) / 16, UserMacros.size(), "user macros");

    std::vector<bool> lines(n, false);
    // Parameter 0 stands for "no parameter": its line is a heading, shown only through its children.
    for (std::size_t k = 1; k < params; ++k) {
        if (((UserMacros[base + k / 16] >> (k % 16)) & 1u) == 0) continue;
        const std::size_t line = ParamTable[k].MenuIndex;
        // A line counts only when the parameter's MenuIndex points back to a line showing that
        // same parameter.
        if (line < n && MenuTable[line].ParamIndex() == k) lines[line] = true;
    }

    // Backwards, remembering per depth whether a shown line lies in the branch below.
    std::array<bool, 4> shownBelow{};
    // Walking backwards, shownBelow[d] is true when a shown line deeper than d appears after the
    // current point and before the next line of depth d or less. So a heading of depth 1 is shown
    // when any depth-2 or depth-3 line in its branch is.
    for (std::size_t i = n; i-- > 0;) {
        const TMenuEntry& line = MenuTable[i];
        const int depth = line.DepthLevel();
        if (line.Has(TMenuFlag::Heading) && shownBelow[static_cast<std::size_t>(depth)]) lines[i] = true;
        for (int d = 0; d < 4; ++d) {
            // The current line closes the branches at its own depth and deeper, then opens
            // shallower ones if it is shown.
            if (d >= depth) shownBelow[static_cast<std::size_t>(d)] = false;
            else if (lines[i]) shownBelow[static_cast<std::size_t>(d)] = true;
        }
    }
    return lines;
}

bool TFrequencyConverter::SameBranch(std::uint16_t code, std::uint16_t other) {
    // Each mask keeps the code's fields down to its own level: main menu, then sub, group, and the
    // whole code.
    static constexpr std::uint16_t kMasks[4] = {0xF000, 0xFF80, 0xFFF8, 0xFFFF};
    // The depth of `code`, not `other`, chooses the mask.
    const std::uint16_t mask = kMasks[MenuDepth(code)];
    return (code & mask) == (other & mask);
}

bool TFrequencyConverter::TextMatches(std::string_view prefix, std::string_view text, bool exact) {
    const std::string p = Trim(prefix);
    const std::string t = Trim(text);
    if (exact && p == t) return true;
    // A prefix matches only at a level boundary: "2-1" matches "2-1-3" but not "2-10".
    return t.size() > p.size() && t.compare(0, p.size(), p) == 0 && t[p.size()] == '-';
}

bool TFrequencyConverter::EqualsDefault(std::size_t index, bool byMenu) const {
    // Compares the shown texts, so two words with the same text count as equal.
    return ValueText(index, TValueSlot::Value, byMenu) == ValueText(index, TValueSlot::Default, byMenu);
}

bool TFrequencyConverter::EqualsCompare(std::size_t index, bool byMenu) const {
    return ValueText(index, TValueSlot::Value, byMenu) == ValueText(index, TValueSlot::Compare, byMenu);
}

std::size_t TFrequencyConverter::FindNextNonDefault(TNonDefaultSearch& search) const {
    std::size_t& pos = search.SearchPos;
    if (pos != 0) ++pos;
    while (pos < MenuCount) {
        // Lines counted but missing from the table have nothing to show.
        if (pos >= MenuTable.size()) break;
        if (!EqualsDefault(pos, true)) {
            search.SearchText = MenuNumberText(pos, true);
            return pos;
        }
        ++pos;
    }
    // At the end SearchPos stays at MenuCount and SearchText keeps the last line found.
    pos = MenuCount;
    return pos;
}

// ---------------------------------------------------------------- edits

TParamEdit TFrequencyConverter::BeginEdit(std::size_t menuIndex, TValueSlot slot) const {
    // Both indices are checked here before any copy is made.
    const TMenuEntry& line = At(MenuTable, menuIndex, "menu table");
    const TParamEntry& p = At(ParamTable, line.ParamIndex(), "parameter table");
    TParamEdit edit;
    edit.EditParam = p;
    // The copy's Value holds the word of `slot`, so a default or compare value can be edited like
    // the current one.
    edit.EditParam.Value = SlotWord(p, slot);
    if (p.IsTextFormat()) edit.EditText = TextOfParam(p, slot);
    edit.EditMenuIndex = static_cast<std::uint16_t>(menuIndex);
    edit.EditMenuEntry = line;
    return edit;
}

TCommitResult TFrequencyConverter::CommitEdit(const TParamEdit& edit) {
    // The model's own line and parameter are looked up again by index; the copies in `edit` are
    // not trusted.
    TMenuEntry& line = At(MenuTable, edit.EditMenuIndex, "menu table");
    TParamEntry& p = At(ParamTable, line.ParamIndex(), "parameter table");
    if (p.IsTextFormat()) {
        // An unchanged text is reported as stored without marking the line.
        if (edit.EditText == TextOfParam(p, TValueSlot::Value)) return TCommitResult::Stored;
        StoreText(p, edit.EditText);
        line.Flags |= TMenuFlag::Modified;
        return TCommitResult::Stored;
    }
    const std::uint16_t value = edit.EditParam.Value;
    if (value == p.Value) return TCommitResult::Stored;
    const unsigned format = p.Format();
    // Values and limits are compared as the format reads them, so the value's sign follows the
    // format.
    const std::int64_t v = valueformat::WordValue(format, value);
    if (v < valueformat::WordValue(format, p.Min) || v > valueformat::WordValue(format, p.Max))
        return TCommitResult::OutsideLimits;
    // A selector also needs its Min..Max range inside the tables and the chosen option offered;
    // the limits are tested first.
    if (p.IsSelector()) {
        CheckSelectorRange(p.Min, p.Max, p.SelectorGroup());
        if (!SelectorOption(value, p.SelectorGroup()).Available) return TCommitResult::NotAvailable;
    }
    line.Flags |= TMenuFlag::Modified;
    p.Value = value;
    return TCommitResult::Stored;
}

bool TFrequencyConverter::ResetToDefault(std::size_t menuIndex) {
    // Checked with At first; a line that is not transferable, not resettable or a heading is
    // refused with false.
    const TMenuEntry& probe = At(MenuTable, menuIndex, "menu table");
    if (!probe.Has(TMenuFlag::Transferable) || !probe.HasAccess(TAccessFlag::Resettable) ||
        probe.Has(TMenuFlag::Heading))
        return false;
    // BeginEdit's At checks cover the unchecked indexing just below.
    const TParamEdit edit = BeginEdit(menuIndex, TValueSlot::Default);
    TMenuEntry& line = MenuTable[menuIndex];
    TParamEntry& p = ParamTable[line.ParamIndex()];
    if (p.IsTextFormat()) {
        if (edit.EditText != TextOfParam(p, TValueSlot::Value)) {
            StoreText(p, edit.EditText);
            line.Flags |= TMenuFlag::Modified;
        }
    } else if (edit.EditParam.Value != p.Value) {
        line.Flags |= TMenuFlag::Modified;
        p.Value = edit.EditParam.Value;
    }
    return true;
}

// ---------------------------------------------------------------- access rules

void TFrequencyConverter::ApplyAccess(TMenuEntry& line, const TAccessBits& b) {
    // Sets or clears one bit of a flag byte.
    const auto set = [](std::uint8_t& byte, std::uint8_t bit, bool on) {
        byte = static_cast<std::uint8_t>(on ? (byte | bit) : (byte & ~bit));
    };
    set(line.Flags, TMenuFlag::Transferable, b.Transferable);
    set(line.Flags, TMenuFlag::LoadAnyType, b.LoadAnyType);
    set(line.Access, TAccessFlag::LoadSameType, b.LoadSameType);
    set(line.Access, TAccessFlag::Resettable, b.Resettable);
    set(line.Access, TAccessFlag::SingleOnly, b.SingleOnly);
    set(line.Access, TAccessFlag::RereadAfterTransfer, b.RereadAfterTransfer);
}

// A MenuIndex of 0 is taken as "no line", so nothing changes.
void TFrequencyConverter::SetParamAccess(std::size_t paramIndex, const TAccessBits& bits) {
    const std::uint16_t line = At(ParamTable, paramIndex, "parameter table").MenuIndex;
    if (line == 0) return;
    ApplyAccess(At(MenuTable, line, "menu table"), bits);
}

// Headings are left as they are; only parameter lines in the branch take the bits.
void TFrequencyConverter::SetBranchAccess(std::uint16_t code, const TAccessBits& bits) {
    const std::size_t n = LineCount();
    for (std::size_t i = 0; i < n; ++i)
        if (IsMenuLineWithParam(MenuTable[i]) && SameBranch(code, MenuTable[i].Code)) ApplyAccess(MenuTable[i], bits);
}

void TFrequencyConverter::RuleForParam(std::size_t paramIndex, const TAccessBits& bits) {
    // The rules name parameters of the largest converters; smaller ones simply lack them.
    if (paramIndex >= ParamTable.size()) return;
    // Skips silently, unlike SetParamAccess, when the parameter or its line lies outside the
    // tables.
    const std::uint16_t line = ParamTable[paramIndex].MenuIndex;
    if (line == 0 || line >= MenuTable.size()) return;
    ApplyAccess(MenuTable[line], bits);
}

void TFrequencyConverter::ApplyAccessRules() {
    // Identification word 3 chooses between the two parameter lists below.
    const bool firstLine = Identity.Word(3) == 1;

    // Branch rules come first, so the parameter rules below override them for their own lines.
    SetBranchAccess(0x6000, Bits(1, 0, 1, 1, 0, 0));
    SetBranchAccess(0xB900, Bits(0, 0, 0, 0, 0, 0));
    SetBranchAccess(0xBA00, Bits(1, 0, 0, 0, 0, 0));
    for (const std::uint16_t code : std::array<std::uint16_t, 4>{0xBA80, 0xBB00, 0xBB80, 0xBD80}) SetBranchAccess(code, Bits(1, 0, 0, 1, 0, 0));

    // Every parameter named in `params` gets the same bits.
    struct TRule {
        std::initializer_list<std::size_t> params;
        TAccessBits bits;
    };
    const auto apply = [this](std::initializer_list<TRule> rules) {
        for (const TRule& r : rules)
            for (const std::size_t p : r.params) RuleForParam(p, r.bits);
    };
    // Parameters missing from a smaller table are skipped by RuleForParam.
    if (firstLine) {
        apply({
            {{350, 351}, Bits(1, 1, 1, 1, 1, 1)},
            {{354}, Bits(1, 1, 1, 1, 1, 0)},
            {{355}, Bits(1, 1, 1, 1, 1, 0)},
            {{433}, Bits(1, 0, 1, 1, 0, 0)},
            {{16, 17}, Bits(0, 0, 0, 0, 0, 0)},
            {{393}, Bits(1, 1, 1, 1, 1, 0)},
            {{395, 397}, Bits(1, 0, 0, 0, 0, 0)},
        });
    } else {
        // Bits(0, 0, 0, 0, 0, 0) leaves a line neither transferable, loadable nor resettable.
        apply({
            {{111, 114, 116, 117, 118, 166, 357}, Bits(1, 0, 1, 1, 0, 0)},
            {{335}, Bits(1, 0, 1, 1, 1, 0)},
            {{560}, Bits(1, 1, 1, 1, 1, 0)},
            {{561, 562}, Bits(1, 1, 1, 1, 1, 1)},
            {{565, 566}, Bits(1, 1, 1, 1, 1, 0)},
            {{571}, Bits(1, 1, 1, 1, 1, 0)},
            {{574}, Bits(1, 0, 1, 1, 0, 0)},
            {{576}, Bits(1, 0, 1, 1, 0, 0)},
            {{16, 17}, Bits(0, 0, 0, 0, 0, 0)},
            {{605}, Bits(1, 1, 1, 1, 1, 0)},
            {{607, 609}, Bits(1, 0, 0, 0, 0, 0)},
        });
    }
}

} // namespace tvx
