#pragma once
// Finding a parameter in a grid by what the user types: a menu number or its start
// ("2-1" finds 2-1 and everything below it, never 2-10 or 12-1), or a piece of a
// menu text with accents and case ignored ("fek" finds "Fék"). The search walks the
// menu lines, not the grid's rows, so a line inside a closed branch is found too;
// its branch is then opened so that the line gets a row.
#include "params/ParamGrid.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tvx {

// Lower case without accents, for comparing texts the way a user types them:
// "Hűtőborda" and "HUTOBORDA" both become "hutoborda". Bytes that are no valid
// UTF-8 are kept as they are.
std::string FoldText(std::string_view utf8);

// What a typed query asks for: a menu number ("2-1-3", "2-1", "2-1-" for the lines
// below 2-1 only) when it holds nothing but digits and dashes, else a text.
struct TSearchQuery {
    bool Number = false;
    std::string Text; // trimmed; folded for a text query
};
TSearchQuery ParseQuery(std::string_view typed);

// Whether menu line m answers the query. A line whose text cannot be read is
// matched by its menu number alone.
bool LineMatches(const TFrequencyConverter& model, std::size_t m, const TSearchQuery& query);

// The parameter line (no heading) a typed query names: the line of exactly that
// menu number, else the first line that answers it; nothing when none does.
std::optional<std::size_t> FindLineByQuery(const TFrequencyConverter& model, std::string_view typed);

enum class TSearchOutcome {
    Empty, // nothing typed: nothing searched
    Found,
    NotFound, // the grid stays as it was
};

struct TSearchHit {
    TSearchOutcome Outcome = TSearchOutcome::Empty;
    std::size_t Row = 0;  // the grid row of the line found
    std::size_t Line = 0; // its menu line
};

// The next line after menu line `after` (from the top when empty) that answers
// the query and can be listed (it and the headings above it pass the macro
// filter), wrapping round to the top; `after` itself comes last. Opens the
// closed branches above the line found and rebuilds the grid's rows.
TSearchHit FindNext(TParamGrid& grid, std::string_view typed, std::optional<std::size_t> after);

// The search of one window's field. Typing searches again from where the typing
// started, so "2", "2-", "2-1" narrow down instead of stepping past the line
// wanted; Enter steps on from the row selected. A row selected by the user in
// between is the new starting point.
class TParamSearch {
public:
    explicit TParamSearch(TParamGrid& grid) : grid_(grid) {}

    // The field now holds `typed`; `currentRow` is the grid's selected row.
    TSearchHit Edit(std::string_view typed, std::size_t currentRow);
    // Enter: the next line after the selected row.
    TSearchHit Next(std::string_view typed, std::size_t currentRow);
    // The field was cleared: the next typing starts from the row then selected.
    void Clear();

private:
    // The menu line a row stands for: a log link row stands for the line above it.
    std::optional<std::size_t> LineOfRow(std::size_t row) const;
    TSearchHit Search(std::string_view typed);

    TParamGrid& grid_;
    std::optional<std::size_t> start_;   // the line the current typing searches after
    std::optional<std::size_t> lastRow_; // the row the last hit selected
};

} // namespace tvx
