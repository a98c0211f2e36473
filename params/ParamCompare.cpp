#include "params/ParamCompare.h"

#include "base/TextTrim.h"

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
        return TSide{model.MenuText(m, true), Trim(model.ValueText(m, 0, true)),
                     Trim(model.UnitText(m, true)), Trim(model.ValueText(m, 2, true))};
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

TCompareResult CompareSets(TFrequencyConverter& a, TFrequencyConverter& b) {
    TCompareResult result;
    const auto typeA = TypeOf(a);
    const auto typeB = TypeOf(b);
    result.SameType = typeA && typeB && *typeA == *typeB;
    result.TypeA = typeA.value_or("?");
    result.TypeB = typeB.value_or("?");
    const auto linesA = ParamLines(a);
    const auto linesB = ParamLines(b);
    // The code's fields run from the main menu down, so the numeric order of the
    // codes is the menu order.
    std::vector<std::uint16_t> codes;
    for (const auto& [code, line] : linesA)
        codes.push_back(code);
    for (const auto& [code, line] : linesB)
        if (!linesA.contains(code)) codes.push_back(code);
    std::sort(codes.begin(), codes.end());

    for (const std::uint16_t code : codes) {
        TCompareRow row;
        row.Code = code;
        row.Number = Trim(TFrequencyConverter::MenuCodeText(code));
        std::optional<TSide> sideA;
        std::optional<TSide> sideB;
        if (const auto it = linesA.find(code); it != linesA.end()) {
            row.LineA = it->second;
            sideA = SideOf(a, it->second);
        }
        if (const auto it = linesB.find(code); it != linesB.end()) {
            row.LineB = it->second;
            sideB = SideOf(b, it->second);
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
