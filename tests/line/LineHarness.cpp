/*
 * Joins an emulated converter to the PC-side rig through a simulated line, plus helpers the line
 * tests share. Frames the PC writes reach the converter at once, but only while the port is open
 * and the cable is in. The converter's output collects in `arrived_` only while the cable is in.
 * `Read`, at random intervals, cuts `arrived_` into `pending_` chunks whose due times never
 * decrease, and `Deliver` hands due chunks to the engine. `RunUntil` drives everything by
 * advancing the converter's clock to the earliest of the next read, the next due chunk and the
 * next 100 ms poll tick.
 */
#include "tests/line/LineHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace tvx::linetest {

// Copied word by word, so `count` 0 gives an empty result.
TWords ExtendedSlice(const TConverterSim& sim, std::size_t from, std::size_t count) {
    TWords out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = sim.ExtendedWord(from + i);
    return out;
}

// A result whose size is not 1024 reports index 0, so it can never pass as -1. Each word index is
// also looked up as a parameter index, and parameters with a non-empty `live` list are skipped.
long FirstRamDifference(const TWords& got, const TConverterSim& sim) {
    if (got.size() != 1024) return 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const auto p = sim.Description().params.find(static_cast<std::uint16_t>(i));
        if (p != sim.Description().params.end() && !p->second.live.empty()) continue;
        if (got[i] != sim.RamWord(i)) return static_cast<long>(i);
    }
    return -1;
}

std::vector<std::uint16_t> PlainParameters(const TFrequencyConverter& c, const TSimDescription& description,
                                           std::size_t most) {
    std::vector<std::uint16_t> out;
    for (const auto& [index, p] : description.params) {
        // Indices the model's table lacks are skipped, so the `.at` lookups below stay in range.
        if (index >= c.ParamTable.size()) continue;
        const TMenuEntry& e = c.MenuTable.at(c.ParamTable.at(index).MenuIndex);
        if (p.format > 2 || !p.live.empty() || p.level > 0 || p.runLock || index == 16 || index == 17 ||
            !e.Has(TMenuFlag::Transferable) || e.HasAccess(TAccessFlag::SingleOnly) ||
            e.HasAccess(TAccessFlag::RereadAfterTransfer) || p.max <= p.min)
            continue;
        out.push_back(index);
        if (out.size() == most) break;
    }
    return out;
}

// Initial values are min + (max - min) / 3 + 1, which always lies in [min + 1, max]; for min 0 and
// max 500 this gives 167.
TSimDescription SameTypeOtherConverter() {
    TSimDescription d = readouttest::Sample();
    d.identity.serial = static_cast<std::uint16_t>(d.identity.serial + 1);
    for (const auto& [index, p] : d.params)
        if (p.live.empty() && p.format <= 2 && p.max > p.min)
            d.initialValues.emplace_back(index, static_cast<std::uint16_t>(p.min + (p.max - p.min) / 3 + 1));
    return d;
}

std::uint16_t MenuOf(const TFrequencyConverter& c, std::uint16_t param) { return c.ParamTable.at(param).MenuIndex; }

std::string LogTitle(const TFrequencyConverter& c, std::uint16_t param) {
    std::string t = c.MenuNumberText(MenuOf(c, param), true) + " - " + c.MenuText(MenuOf(c, param), true);
    // An all-space title is cleared by the first erase; the second then computes npos + 1, which
    // is 0, and leaves the string empty.
    t.erase(0, t.find_first_not_of(' '));
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
}

THarnessOptions DrawOptions(std::uint64_t seed) {
    // Every knob comes from one generator in a fixed order, so reordering these draws changes the
    // options of every seed.
    TSimRandom r(seed * 7919u + 17u);
    THarnessOptions o;
    o.seed = seed;
    // In one draw of four the delay is 0; otherwise it is drawn below 301 ms. The read gap is
    // drawn from 1 ms up.
    o.maxDelayMs = r.Below(4) == 0 ? 0 : r.Below(301);
    o.maxReadGapMs = 1 + r.Below(30);
    // A quarter of the runs on a clean line; the rest with some of each fault.
    if (r.Below(4) != 0) {
        o.corrupt = r.Below(6) / 100.0;
        o.drop = r.Below(6) / 100.0;
        o.late = r.Below(21) / 100.0;
    }
    return o;
}

std::string Describe(const THarnessOptions& o) {
    std::ostringstream out;
    out << "seed " << o.seed << ": delay up to " << o.maxDelayMs << " ms, reads " << o.maxReadGapMs
        << " ms apart, corrupt " << o.corrupt << ", drop " << o.drop << ", late " << o.late;
    return out.str();
}

TLineHarness::TLineHarness(const TSimDescription& description, const TCacheFolders& folders,
                           const THarnessOptions& options)
    : rig(folders), options_(options), random_(options.seed ^ 0xD311u) {
    MakeSim(description, options.seed);
    // What the PC writes reaches the converter at once; only the way back is slow.
    rig.writer.forward = [this](const TBytes& frame) {
        // `onSend` fires even when the port is closed or the cable is out; `onReach` fires only
        // for frames that get through.
        if (onSend) onSend(frame);
        if (!portOpen_ || !cableIn_ || !sim) return;
        if (onReach) onReach(frame);
        sim->OnBytesFromPc(frame);
    };
}

void TLineHarness::MakeSim(const TSimDescription& description, std::uint64_t seed) {
    TSimOptions simOptions;
    simOptions.seed = seed;
    simOptions.paced = true;
    std::string error;
    std::unique_ptr<TConverterSim> made = TConverterSim::Create(
        description, simOptions,
        [this](std::span<const std::uint8_t> b) {
            // Bytes the converter sends while the cable is out are lost, not held back.
            if (cableIn_) arrived_.insert(arrived_.end(), b.begin(), b.end());
        },
        error);
    // If creation fails, the failure is recorded and the previous converter stays in place.
    EXPECT_TRUE(made) << error;
    if (!made) return;
    // A restarted converter inherits the faults of the one it replaces; only the first converter
    // takes them from the options.
    if (sim) {
        made->Faults() = sim->Faults();
    } else {
        made->Faults().corruptFraction = options_.corrupt;
        made->Faults().dropFraction = options_.drop;
        made->Faults().lateFraction = options_.late;
    }
    sim = std::move(made);
}

void TLineHarness::Restart(const TSimDescription& description, std::uint64_t seed) {
    // Read before the swap, because `NowMicros` adds the old converter's clock. The new converter
    // starts at zero, so setting the base to `now` keeps the harness clock continuous. For
    // example, if the old clock stood at 5 s, the new base is 5 s and the clock still reads 5 s.
    const std::uint64_t now = NowMicros();
    MakeSim(description, seed);
    baseMicros_ = now;
}

void TLineHarness::SetPortOpen(bool open) {
    portOpen_ = open;
    rig.writer.open = open;
    if (!open) {
        arrived_.clear();
        pending_.clear();
    }
}

void TLineHarness::SetCable(bool in) { cableIn_ = in; }

// With the cable out, `arrived_` cannot grow, so the first run only drains what was already on the
// wire or read. Silence counts from the later of now and the last delivery: a last delivery at
// 10.2 s with now at 10.0 s and 1200 ms of silence runs until 11.4 s.
void TLineHarness::BreakFor(std::uint64_t silenceMs) {
    SetCable(false);
    RunUntil([&] { return pending_.empty() && arrived_.empty(); }, 10000);
    const std::uint64_t until = std::max(NowMicros(), lastDeliveryMicros_) + silenceMs * 1000u;
    RunUntil([&] { return NowMicros() >= until; }, silenceMs + 1000);
}

void TLineHarness::Read(std::uint64_t now) {
    if (!portOpen_) arrived_.clear(); // nobody reads a closed port
    if (!arrived_.empty()) {
        // What one read took is cut at random points; each piece is late by its own
        // delay, but never overtakes the one before.
        std::size_t from = 0;
        while (from < arrived_.size()) {
            const std::size_t left = arrived_.size() - from;
            // One time in three the rest goes as one piece; otherwise the piece is 1 byte or more.
            const std::size_t size = random_.Below(3) == 0 ? left : 1 + random_.Below(static_cast<std::uint32_t>(left));
            const std::uint64_t delay = std::uint64_t{random_.Below(options_.maxDelayMs + 1)} * 1000u;
            // The running maximum keeps order: with the last due time at 50 ms, now at 40 ms and a
            // 5 ms delay, the chunk is due at 50 ms, not 45 ms.
            lastDueMicros_ = std::max(lastDueMicros_, now + delay);
            pending_.push_back({lastDueMicros_, now,
                                TBytes(arrived_.begin() + static_cast<std::ptrdiff_t>(from),
                                       arrived_.begin() + static_cast<std::ptrdiff_t>(from + size))});
            from += size;
        }
        arrived_.clear();
    }
    nextReadMicros_ = now + 1000u * (1 + random_.Below(options_.maxReadGapMs));
}

void TLineHarness::Deliver(std::uint64_t now) {
    while (!pending_.empty() && pending_.front().due <= now) {
        // Chunks due together are sometimes handed over as one.
        TChunk chunk = std::move(pending_.front());
        pending_.pop_front();
        // Each further chunk already due is merged on a coin flip, so merging stops at the first
        // tails.
        while (!pending_.empty() && pending_.front().due <= now && random_.Below(2) == 0) {
            chunk.bytes.insert(chunk.bytes.end(), pending_.front().bytes.begin(), pending_.front().bytes.end());
            pending_.pop_front();
        }
        // Lag is measured from the read time of the first chunk in a merge.
        maxDeliveryLagMs = std::max(maxDeliveryLagMs, (now - chunk.readAt) / 1000u);
        lastDeliveryMicros_ = now;
        ++chunksDelivered;
        if (onDeliver) onDeliver(chunk.bytes);
        rig.engine.OnChunk(chunk.bytes);
    }
}

bool TLineHarness::RunUntil(const std::function<bool()>& done, std::uint64_t limitMs) {
    // `done` is checked before any step, so a condition that already holds returns true without
    // advancing time.
    if (!sim) return false;
    const std::uint64_t end = NowMicros() + limitMs * 1000u;
    while (!done()) {
        std::uint64_t next = std::min(nextReadMicros_, nextTickMicros_);
        if (!pending_.empty()) next = std::min(next, pending_.front().due);
        // An event past the limit ends the run with false before time is advanced.
        if (next > end) return false;
        if (next > NowMicros()) sim->Advance(next - NowMicros());
        const std::uint64_t now = NowMicros();
        rig.clock.now = now / 1000u;
        if (now >= nextReadMicros_) Read(now);
        Deliver(now);
        if (now >= nextTickMicros_) {
            rig.engine.OnTimerTick();
            // Stepping from the previous tick, not from now, keeps the ticks on a 100 ms grid.
            nextTickMicros_ += 100000u;
        }
    }
    return true;
}

bool TLineHarness::ReadoutDone(std::uint64_t limitMs) {
    // The count taken first means a readout closed earlier cannot satisfy the wait.
    const std::size_t before = rig.host.closed.size();
    return RunUntil([&] { return rig.host.closed.size() > before && !rig.readout.Running(); }, limitMs);
}

} // namespace tvx::linetest
