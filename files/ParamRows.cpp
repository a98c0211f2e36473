#include "files/ParamRows.h"

namespace tvx {

std::vector<TParamFileRow> ParamFileRows(TFrequencyConverter& model, std::size_t first) {
    std::vector<TParamFileRow> rows;
    const std::size_t count = model.LineCount();
    // Skips every following line deeper than line i; returns the next line to visit.
    const auto pastBranch = [&](std::size_t i) {
        const int depth = model.MenuTable[i].DepthLevel();
        std::size_t j = i + 1;
        while (j < count && model.MenuTable[j].DepthLevel() > depth) ++j;
        return j;
    };
    std::size_t i = first;
    while (i < count) {
        const TMenuEntry& line = model.MenuTable[i];
        if (!line.Shown) {
            i = line.Has(TMenuFlag::Heading) ? pastBranch(i) : i + 1;
            continue;
        }
        TParamFileRow row;
        row.menuIndex = i;
        row.code = line.Code;
        row.depth = line.DepthLevel();
        row.heading = line.Has(TMenuFlag::Heading);
        row.expanded = line.Has(TMenuFlag::Expanded);
        row.transferable = line.Has(TMenuFlag::Transferable);
        if (!line.Has(TMenuFlag::LoadAnyType))
            row.load = line.HasAccess(TAccessFlag::LoadSameType) ? TLoadMark::SameTypeOnly : TLoadMark::Never;
        row.number = TFrequencyConverter::MenuCodeText(line.Code);
        try {
            row.text = model.MenuText(i, true);
            row.value = model.ValueText(i, 0, true);
            row.defaultValue = model.ValueText(i, 2, true);
            row.unit = model.UnitText(i, true);
            row.differsFromDefault = row.value != row.defaultValue;
        } catch (const TRangeError&) {
            row.readable = false;
        }
        rows.push_back(std::move(row));
        i = line.Has(TMenuFlag::Expanded) ? i + 1 : pastBranch(i);
    }
    return rows;
}

} // namespace tvx
