/*
 * Builds one display row per menu line, from `first` up to the model's line count. Flags are read
 * straight from the menu entry, and the texts are formatted through the model.
 */
#include "files/ParamRows.h"

namespace tvx {

std::vector<TParamFileRow> ParamFileRows(TFrequencyConverter& model, std::size_t first) {
    std::vector<TParamFileRow> rows;
    const std::size_t count = model.LineCount();
    for (std::size_t i = first; i < count; ++i) {
        const TMenuEntry& line = model.MenuTable[i];
        TParamFileRow row;
        row.menuIndex = i;
        row.code = line.Code;
        row.depth = line.DepthLevel();
        row.heading = line.Has(TMenuFlag::Heading);
        row.transferable = line.Has(TMenuFlag::Transferable);
        // A line with LoadAnyType keeps the default AnyType; otherwise the access flag picks
        // SameTypeOnly or Never.
        if (!line.Has(TMenuFlag::LoadAnyType))
            row.load = line.HasAccess(TAccessFlag::LoadSameType) ? TLoadMark::SameTypeOnly : TLoadMark::Never;
        row.number = TFrequencyConverter::MenuCodeText(line.Code);
        // Fields are set in order, so a TRangeError keeps the texts formed before it.
        try {
            row.text = model.MenuText(i, true);
            row.value = model.ValueText(i, TValueSlot::Value, true);
            row.defaultValue = model.ValueText(i, TValueSlot::Default, true);
            row.unit = model.UnitText(i, true);
            // Compares the formatted texts, not the raw words.
            row.differsFromDefault = row.value != row.defaultValue;
        } catch (const TRangeError&) {
            row.readable = false;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace tvx
