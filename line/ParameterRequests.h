#pragma once
// The single-parameter requests of a menu line: a write of the model's value into
// the converter, or a read of the converter's value. The transfer sends them one
// at a time; the records carry the line's menu index so that a result finds its line.
#include "protocol/RequestQueue.h"

#include <cstdint>
#include <optional>

namespace tvx {

class TFrequencyConverter;

// The request for line `menuIndex`, or empty for a line that may not be transferred
// (or is not marked when `only...` is set) or that the tables do not resolve.
std::optional<TRequest> BuildParameterWrite(const TFrequencyConverter& converter, std::uint16_t menuIndex,
                                            bool onlyModified);
std::optional<TRequest> BuildParameterRead(const TFrequencyConverter& converter, std::uint16_t menuIndex,
                                           bool onlyChanged);
// The same, appended to `queue`: false, queueing nothing, when there is none.
bool QueueParameterWrite(const TFrequencyConverter& converter, TRequestQueue& queue, std::uint16_t menuIndex,
                         bool onlyModified);
bool QueueParameterRead(const TFrequencyConverter& converter, TRequestQueue& queue, std::uint16_t menuIndex,
                        bool onlyChanged);

} // namespace tvx
