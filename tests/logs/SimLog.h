#pragma once
// The emulated converter's own log, taken straight from its memory: what a
// readout of it must give.
#include "logs/LogStore.h"
#include "sim/ConverterSim.h"
#include "sim/SimImage.h"

namespace tvx::logtest {

inline TRawLog SimLog(const TConverterSim& sim, TLogKind kind) {
    const bool events = kind == TLogKind::Events;
    const std::size_t base = events ? kSimEventLogBase : kSimErrorLogBase;
    TWords words(kLogRingWords + 1);
    for (std::size_t i = 0; i < kLogRingWords; ++i) words[i] = sim.ExtendedWord(base + i);
    words[kLogRingWords] = sim.ExtendedWord(events ? kSimEventStatus : kSimErrorStatus);
    TRawLog log;
    TakeReadout(log, words, kind);
    return log;
}

} // namespace tvx::logtest
