/*
 * Folds text to unaccented lower case and matches what the user types against menu lines, either
 * by menu number or by a piece of folded text. ParseQuery decides the kind of query once and folds
 * a text query, so LineMatches only has to fold the line's own text. FindLineByQuery and FindNext
 * both walk the menu lines through LineMatches; FindNext also asks the grid to reveal a match
 * before reporting it. TParamSearch keeps the starting line and the last selected row between
 * calls, so that successive edits search from the same start.
 */
#include "params/ParamSearch.h"

#include "base/TextTrim.h"

#include <cstdint>

namespace tvx {

namespace {

// Base letters of U+0100 to U+017F (Latin Extended-A, where the Central European
// letters of the converter's texts lie); 'I' stands for "ij" and 'O' for "oe".
constexpr std::string_view kExtendedA = "aaaaaa"
                                        "cccccccc"
                                        "dddd"
                                        "eeeeeeeeee"
                                        "gggggggg"
                                        "hhhh"
                                        "iiiiiiiiii"
                                        "II"
                                        "jj"
                                        "kkk"
                                        "llllllllll"
                                        "nnnnnnnnn"
                                        "oooooo"
                                        "OO"
                                        "rrrrrr"
                                        "ssssssss"
                                        "tttttt"
                                        "uuuuuuuuuuuu"
                                        "ww"
                                        "yyy"
                                        "zzzzzz"
                                        "s";
// Ties the table to the 128 code points it covers, so the index code - 0x100 in FoldText stays
// inside it; an entry added or dropped fails the build.
static_assert(kExtendedA.size() == 0x80);

// Base letters of U+00C0 to U+00FF (Latin-1); '*' keeps the character (the
// multiplication and division signs), 'A' "ae", 'T' "th", 'S' "ss".
constexpr std::string_view kLatin1 = "aaaaaaAceeeeiiii"
                                     "dnooooo*ouuuuyTS"
                                     "aaaaaaAceeeeiiii"
                                     "dnooooo*ouuuuyTy";
// Ties the table to its 64 code points, so code - 0xC0 in FoldText stays inside it.
static_assert(kLatin1.size() == 0x40);

// The upper-case markers expand to two letters and every other entry is appended as it stands; '*'
// never gets here, because FoldText copies the original bytes for it.
void AppendBase(std::string& out, char base) {
    switch (base) {
    case 'I':
        out += "ij";
        break;
    case 'O':
        out += "oe";
        break;
    case 'A':
        out += "ae";
        break;
    case 'T':
        out += "th";
        break;
    case 'S':
        out += "ss";
        break;
    default:
        out += base;
        break;
    }
}

// The length of the UTF-8 sequence starting at `lead` and its code point, or 0
// when the bytes there are no valid sequence.
std::size_t DecodeUtf8(std::string_view text, std::size_t at, std::uint32_t& code) {
    // The bytes are read as unsigned, so the range tests against 0xC2 and above hold whatever the
    // signedness of char.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t length = 0;
    // Continuation bytes, 0xC0, 0xC1 and anything above 0xF4 fall to the final else and give 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text gives 0 rather than reading past it.
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        // Example: 'é' is C3 A9; the lead gives 0x03, then (0x03 << 6) | 0x29 = 0xE9, with length
        // 2.
        code = (code << 6) | (byte(at + i) & 0x3Fu);
    }
    return length;
}

bool NumberMatches(std::string_view number, std::string_view query) {
    // "2-1-" asks for the lines below 2-1 only; "2-1" for 2-1 itself too.
    if (!query.empty() && query.back() == '-') return number.starts_with(query);
    // Otherwise the number must equal the query or go on from it with a dash: "2-1" matches "2-1"
    // and "2-1-3", but not "2-10" (a '0' follows) and not "12-1" (it does not start with "2-1").
    return number == query ||
           (number.starts_with(query) && number.size() > query.size() && number[query.size()] == '-');
}

} // namespace

std::string FoldText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            // ASCII is lowered by arithmetic, without a locale, so the result does not depend on
            // the platform's settings.
            out += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
            ++i;
            continue;
        }
        std::uint32_t code = 0;
        const std::size_t length = DecodeUtf8(utf8, i, code);
        // An invalid byte is copied alone, and the next byte is tried as a fresh start.
        if (length == 0) {
            out += utf8[i++];
            continue;
        }
        // Code points outside both tables keep '*' and are copied unchanged, just like the table
        // entries marked '*'.
        char base = '*';
        if (code >= 0xC0 && code <= 0xFF)
            base = kLatin1[code - 0xC0];
        else if (code >= 0x100 && code <= 0x17F)
            base = kExtendedA[code - 0x100];
        if (base == '*')
            out.append(utf8.substr(i, length));
        else
            AppendBase(out, base);
        i += length;
    }
    return out;
}

TSearchQuery ParseQuery(std::string_view typed) {
    TSearchQuery query;
    query.Text = Trim(typed);
    // Trimmed, non-empty, only digits and dashes, no leading dash and no "--" make a number:
    // "2-1-" is one, while "-2" and "2--1" become text queries and are folded.
    query.Number = !query.Text.empty() && query.Text.front() != '-' &&
                   query.Text.find_first_not_of("0123456789-") == std::string::npos &&
                   query.Text.find("--") == std::string::npos;
    if (!query.Number) query.Text = FoldText(query.Text);
    return query;
}

bool LineMatches(const TFrequencyConverter& model, std::size_t m, const TSearchQuery& query) {
    if (query.Text.empty() || m >= model.LineCount()) return false;
    // A number query is compared with the line's trimmed menu code text; its text is not looked
    // at.
    if (query.Number)
        return NumberMatches(Trim(TFrequencyConverter::MenuCodeText(model.MenuTable[m].Code)), query.Text);
    try {
        // A line whose text raises TRangeError does not match a text query.
        return FoldText(model.MenuText(m, true)).find(query.Text) != std::string::npos;
    } catch (const TRangeError&) {
        return false;
    }
}

std::optional<std::size_t> FindLineByQuery(const TFrequencyConverter& model, std::string_view typed) {
    const std::size_t exact = model.MenuIndexOfNumber(typed);
    // An exact menu number wins over any earlier line whose text would match; a heading with that
    // number falls through to the general search.
    if (exact < model.LineCount() && !model.MenuTable[exact].Has(TMenuFlag::Heading)) return exact;
    const TSearchQuery query = ParseQuery(typed);
    if (query.Text.empty()) return std::nullopt;
    for (std::size_t m = 0; m < model.LineCount(); ++m)
        if (!model.MenuTable[m].Has(TMenuFlag::Heading) && LineMatches(model, m, query)) return m;
    return std::nullopt;
}

TSearchHit FindNext(TParamGrid& grid, std::string_view typed, std::optional<std::size_t> after) {
    const TSearchQuery query = ParseQuery(typed);
    if (query.Text.empty()) return {};
    const TFrequencyConverter& model = grid.Model();
    const std::size_t n = model.LineCount();
    // An `after` at or beyond the line count counts as absent. With n = 10 and after = 7, the
    // lines are tried as 8, 9, 0, …, 7, so `after` itself comes last.
    const std::size_t first = after && *after < n ? *after + 1 : 0;
    for (std::size_t step = 0; step < n; ++step) {
        const std::size_t m = (first + step) % n;
        if (!LineMatches(model, m, query)) continue;
        // A matching line that the grid cannot give a row is skipped, and the search goes on.
        if (const auto row = grid.RevealLine(m)) return {TSearchOutcome::Found, *row, m};
    }
    // Also reached at once when the model has no lines.
    return {TSearchOutcome::NotFound, 0, 0};
}

std::optional<std::size_t> TParamSearch::LineOfRow(std::size_t row) const {
    // Counts r down from row to 0; the `r-- > 0` test stops at zero without wrapping the unsigned
    // index. Rows past the end are skipped until a valid one is reached.
    for (std::size_t r = row + 1; r-- > 0;) {
        if (r >= grid_.RowCount()) continue;
        if (grid_.Row(r).IsMenuRow) return grid_.Row(r).MenuIndex;
    }
    return std::nullopt;
}

TSearchHit TParamSearch::Search(std::string_view typed) {
    const TSearchHit hit = FindNext(grid_, typed, start_);
    // Only a hit moves lastRow_, so after NotFound the next Edit compares the selection with the
    // last row that was actually found.
    if (hit.Outcome == TSearchOutcome::Found) lastRow_ = hit.Row;
    return hit;
}

TSearchHit TParamSearch::Edit(std::string_view typed, std::size_t currentRow) {
    // While the selection is still the row of the last hit, start_ is kept, so "2" then "2-1"
    // search from the same line; a row the user picked in between becomes the new start.
    if (lastRow_ != currentRow) start_ = LineOfRow(currentRow);
    lastRow_ = currentRow;
    return Search(typed);
}

TSearchHit TParamSearch::Next(std::string_view typed, std::size_t currentRow) {
    // Unlike Edit, the start always moves to the selected row's line, so repeated Enter steps on
    // to the next match.
    start_ = LineOfRow(currentRow);
    lastRow_ = currentRow;
    return Search(typed);
}

void TParamSearch::Clear() {
    start_.reset();
    lastRow_.reset();
}

} // namespace tvx
