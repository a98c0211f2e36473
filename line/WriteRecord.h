#pragma once
// Who keeps a record of the parameter writes a download sends: every write is
// told before any of them goes on the line, and each one's ending when it comes.
// The download knows nothing of how the record is kept.
#include "protocol/FrameCodec.h"
#include "protocol/RequestQueue.h"

#include <cstdint>
#include <vector>

namespace tvx {

class TFrequencyConverter;

// What became of a write.
enum class TWriteEnding : std::uint8_t {
    Accepted = 1,
    Refused = 2,     // with the converter's reason
    OutOfLimits = 3,
    Busy = 4,        // the converter was busy with it when the download ended
    NoAnswer = 5,    // never echoed, however often it went
    LineLost = 6,    // sent, and the line broke before its answer; the download ended so
    ConverterChanged = 7,
    ReadBackHeld = 8,    // its answer was lost or meant nothing: the converter holds the value
    ReadBackDiffers = 9, // ... the converter holds another value
    NotSent = 10,        // the download ended before it
    UnknownCode = 11,    // answered with a code that means nothing, and not read back
};

// A write as planned: the line, its parameter and the request that carries it.
struct TPlannedWrite {
    std::uint16_t MenuIndex = 0;
    std::uint16_t Param = 0;
    TRequest Request;
};

// The value words a write request carries (one, two or four).
inline std::vector<std::uint16_t> WriteWords(const TRequest& r) {
    if (r.Code == req::WriteParam4) return {r.Value1, r.Value2, r.Value3, r.Value4};
    if (r.Code == req::WriteParam2) return {r.Value1, r.Value2};
    return {r.Value1};
}

class IWriteRecord {
public:
    // Before the first write goes: every write the download will send, in order.
    virtual void WritesPlanned(const TFrequencyConverter& converter, const std::vector<TPlannedWrite>& writes) = 0;
    // A planned write ended; each one ends exactly once.
    virtual void WriteEnded(std::uint16_t menuIndex, TWriteEnding ending, std::uint8_t reason) = 0;

protected:
    ~IWriteRecord() = default;
};

} // namespace tvx
