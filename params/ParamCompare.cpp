#include "params/ParamCompare.h"

#include "base/TextTrim.h"
#include "params/ParamFileLoad.h"

#include <algorithm>
#include <map>

namespace tvx {

namespace {

struct TSide {
    std::string Name;
    std::string Value;
    std::string Unit;
    std::string Default;
};

// The texts of parameter line m; nothing when the model cannot form them.
std::optional<TSide> SideOf(TFrequencyConverter& model, std::size_t m) {
    try {
        return TSide{model.MenuText(m, true), Trim(model.ValueText(m, TValueSlot::Value, true)),
                     Trim(model.UnitText(m, true)), Trim(model.ValueText(m, TValueSlot::Default, true))};
    } catch (const TRangeError&) {
        return std::nullopt;
    }
}

// Parameter lines by menu code; the first line of a code wins.
std::map<std::uint16_t, std::size_t> ParamLines(const TFrequencyConverter& model) {
    std::map<std::uint16_t, std::size_t> lines;
    for (std::size_t m = 0; m < model.LineCount(); ++m)
        if (!model.MenuTable[m].Has(TMenuFlag::Heading)) lines.emplace(model.MenuTable[m].Code, m);
    return lines;
}

// One row to be: a parameter line on either side or both.
struct TPair {
    std::uint16_t Code = 0; // where it stands in the list
    std::optional<std::size_t> LineA;
    std::optional<std::size_t> LineB;
};

// The lines of the same menu number.
std::vector<TPair> PairsByMenuNumber(const TFrequencyConverter& a, const TFrequencyConverter& b) {
    const auto linesA = ParamLines(a);
    const auto linesB = ParamLines(b);
    // The code's fields run from the main menu down, so the numeric order of the
    // codes is the menu order.
    std::map<std::uint16_t, TPair> pairs;
    for (const auto& [code, line] : linesA) {
        pairs[code].Code = code;
        pairs[code].LineA = line;
    }
    for (const auto& [code, line] : linesB) {
        pairs[code].Code = code;
        pairs[code].LineB = line;
    }
    std::vector<TPair> out;
    for (const auto& [code, pair] : pairs)
        out.push_back(pair);
    return out;
}

// The lines a load of file `a` into converter `b` pairs, in the file's menu order;
// the converter's lines no file line reaches after them in theirs.
std::vector<TPair> PairsAsLoaded(const TFrequencyConverter& a, const TFrequencyConverter& b) {
    std::vector<TPair> out;
    std::vector<bool> reached(b.LineCount(), false);
    for (std::size_t j = 0; j < a.LineCount(); ++j) {
        if (a.MenuTable[j].Has(TMenuFlag::Heading)) continue;
        TPair pair{a.MenuTable[j].Code, j, std::nullopt};
        const std::optional<std::size_t> m = ConnectedLineOf(a, j, b);
        if (m && *m < b.LineCount() && !b.MenuTable[*m].Has(TMenuFlag::Heading)) {
            pair.LineB = *m;
            reached[*m] = true;
        }
        out.push_back(pair);
    }
    for (std::size_t m = 0; m < b.LineCount(); ++m)
        if (!reached[m] && !b.MenuTable[m].Has(TMenuFlag::Heading))
            out.push_back({b.MenuTable[m].Code, std::nullopt, m});
    std::stable_sort(out.begin(), out.end(), [](const TPair& x, const TPair& y) { return x.Code < y.Code; });
    return out;
}

std::optional<std::string> TypeOf(const TFrequencyConverter& model) {
    try {
        return model.TypeText();
    } catch (const TRangeError&) {
        return std::nullopt; // a block too short to name its type
    }
}

} // namespace

bool TCompareResult::OneSided() const {
    return std::any_of(Rows.begin(), Rows.end(),
                       [](const TCompareRow& row) { return !row.LineA || !row.LineB; });
}

std::size_t TCompareResult::NumbersDiffering() const {
    return static_cast<std::size_t>(
        std::count_if(Rows.begin(), Rows.end(), [](const TCompareRow& row) { return row.NumbersDiffer; }));
}

TCompareResult CompareSets(TFrequencyConverter& a, TFrequencyConverter& b, TComparePairing pairing) {
    TCompareResult result;
    const auto typeA = TypeOf(a);
    const auto typeB = TypeOf(b);
    result.SameType = typeA && typeB && *typeA == *typeB;
    result.TypeA = typeA.value_or("?");
    result.TypeB = typeB.value_or("?");
    const std::vector<TPair> pairs =
        pairing == TComparePairing::FileLoad ? PairsAsLoaded(a, b) : PairsByMenuNumber(a, b);

    for (const TPair& pair : pairs) {
        TCompareRow row;
        row.Code = pair.Code;
        row.Number = Trim(TFrequencyConverter::MenuCodeText(pair.Code));
        row.LineA = pair.LineA;
        row.LineB = pair.LineB;
        std::optional<TSide> sideA;
        std::optional<TSide> sideB;
        if (pair.LineA) sideA = SideOf(a, *pair.LineA);
        if (pair.LineB) {
            sideB = SideOf(b, *pair.LineB);
            const std::uint16_t codeB = b.MenuTable[*pair.LineB].Code;
            row.NumberB = Trim(TFrequencyConverter::MenuCodeText(codeB));
            row.NumbersDiffer = pair.LineA && codeB != pair.Code;
        }
        if ((row.LineA && !sideA) || (row.LineB && !sideB)) {
            ++result.Unreadable;
            continue;
        }
        if (sideA && sideB) {
            ++result.Compared;
            if (sideA->Value == sideB->Value) continue;
        }
        const TSide& named = sideA ? *sideA : *sideB;
        row.Name = named.Name;
        row.Default = named.Default;
        row.ValueA = sideA ? sideA->Value : kMissingValue;
        row.ValueB = sideB ? sideB->Value : kMissingValue;
        if (sideA) row.UnitA = sideA->Unit;
        if (sideB) row.UnitB = sideB->Unit;
        result.Rows.push_back(std::move(row));
    }
    return result;
}

} // namespace tvx
