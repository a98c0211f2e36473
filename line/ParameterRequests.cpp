/*
 * Builds the request record for one menu line, either writing the model's value into the converter
 * or asking for the converter's value, and can append it to a request queue. Both builders resolve
 * the line through MenuTable to its ParamTable entry and reject anything the tables do not
 * resolve. The request code depends on how many text words the parameter's format uses: 2, 4 or
 * any other count. Each record is active and carries 4 retries.
 */
#include "line/ParameterRequests.h"

#include "model/FrequencyConverter.h"
#include "protocol/FrameCodec.h"
#include "protocol/ValueFormat.h"

namespace tvx {

std::optional<TRequest> BuildParameterWrite(const TFrequencyConverter& converter, std::uint16_t menuIndex,
                                            bool onlyModified) {
    const auto& menu = converter.MenuTable;
    if (menuIndex >= menu.size()) return std::nullopt;
    const TMenuEntry& e = menu[menuIndex];
    // Headings and lines not marked transferable never give a request, whatever the other flags
    // say.
    if (!e.Has(TMenuFlag::Transferable) || e.Has(TMenuFlag::Heading)) return std::nullopt;
    if (onlyModified && !e.Has(TMenuFlag::Modified)) return std::nullopt;
    const std::size_t paramIndex = e.ParamIndex();
    // A menu line whose parameter index runs past ParamTable gives an empty result instead of
    // reading out of range.
    if (paramIndex >= converter.ParamTable.size()) return std::nullopt;
    const TParamEntry& p = converter.ParamTable[paramIndex];

    TRequest r;
    r.Active = 1;
    r.MenuIndex = menuIndex;
    r.Address = e.Code;
    r.Retries = 4;
    const auto& vars = converter.TextVariables;
    // For a text-valued parameter, Max is read as the index of its first text variable, and its
    // words are the consecutive variables from there. Example: 4 words with Max 10 send vars[10]
    // to vars[13], which needs at least 14 variables.
    const std::size_t first = p.Max;
    switch (valueformat::TextWords(p.Format())) {
    case 2:
        // Too few variables to cover the words makes the whole write empty, not partial.
        if (first + 2 > vars.size()) return std::nullopt;
        r.Code = req::WriteParam2;
        r.Value1 = vars[first].Value;
        r.Value2 = vars[first + 1].Value;
        break;
    case 4:
        if (first + 4 > vars.size()) return std::nullopt;
        r.Code = req::WriteParam4;
        r.Value1 = vars[first].Value;
        r.Value2 = vars[first + 1].Value;
        r.Value3 = vars[first + 2].Value;
        r.Value4 = vars[first + 3].Value;
        break;
    // Any other word count writes the parameter's own Value as the only value.
    default:
        r.Code = req::WriteParam1;
        r.Value1 = p.Value;
        break;
    }
    return r;
}

std::optional<TRequest> BuildParameterRead(const TFrequencyConverter& converter, std::uint16_t menuIndex,
                                           bool onlyChanged) {
    const auto& menu = converter.MenuTable;
    if (menuIndex >= menu.size()) return std::nullopt;
    const TMenuEntry& e = menu[menuIndex];
    if (!e.Has(TMenuFlag::Transferable) || e.Has(TMenuFlag::Heading)) return std::nullopt;
    if (onlyChanged && !e.Has(TMenuFlag::ChangedInConverter)) return std::nullopt;
    const std::size_t paramIndex = e.ParamIndex();
    if (paramIndex >= converter.ParamTable.size()) return std::nullopt;

    TRequest r;
    r.Active = 1;
    r.MenuIndex = menuIndex; // lets the result be matched to its line
    r.Address = e.Code;
    r.Retries = 4;
    // A read sends no value. Its code only selects the answer size matching the parameter's text
    // words.
    switch (valueformat::TextWords(converter.ParamTable[paramIndex].Format())) {
    case 2: r.Code = req::ReadParamQ; break;
    case 4: r.Code = req::ReadParamS; break;
    default: r.Code = req::ReadParamP; break;
    }
    return r;
}

bool QueueParameterWrite(const TFrequencyConverter& converter, TRequestQueue& queue, std::uint16_t menuIndex,
                         bool onlyModified) {
    const auto r = BuildParameterWrite(converter, menuIndex, onlyModified);
    // Nothing is appended when the builder rejects the line. The return value tells the caller
    // which case occurred.
    if (r) queue.Append(*r);
    return r.has_value();
}

bool QueueParameterRead(const TFrequencyConverter& converter, TRequestQueue& queue, std::uint16_t menuIndex,
                        bool onlyChanged) {
    const auto r = BuildParameterRead(converter, menuIndex, onlyChanged);
    if (r) queue.Append(*r);
    return r.has_value();
}

} // namespace tvx
