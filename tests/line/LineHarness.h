#pragma once
// The line under any timing, deterministic for a seed: the emulated converter runs
// in-process at line rate on a simulated clock, and a delivery layer between it and
// the PC side plays the part of the port, the adapter and a busy PC. It reads what
// has arrived at random moments, cuts it into chunks at random points, delays each
// chunk by up to `maxDelayMs` (never out of order) and sometimes hands several over
// at once. The PC side is the engine and the readout as the program wires them; the
// poll timer ticks every 100 ms of the same clock.
#include "line/WriteRecord.h"
#include "tests/readout/ReadoutTestSupport.h"
#include "tests/support/Seeds.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tvx::linetest {

struct THarnessOptions {
    std::uint64_t seed = 1;
    std::uint32_t maxDelayMs = 300;  // a chunk reaches the PC this much after it was read, at most
    std::uint32_t maxReadGapMs = 20; // the port reads at most this long after the last read
    double corrupt = 0;              // converter knobs: broken frames, lost answers,
    double drop = 0;                 // requests answered only after the next display frame
    double late = 0;
};

// Options drawn from a seed: every fault and timing knob somewhere between off and harsh.
THarnessOptions DrawOptions(std::uint64_t seed);
// The options in words, for a failing run's trace.
std::string Describe(const THarnessOptions& options);

// The converter's extended words [from, from + count).
TWords ExtendedSlice(const TConverterSim& sim, std::size_t from, std::size_t count);
// The RAM words a readout took, against the converter's, apart from the values the
// running drive keeps changing. Returns the first difference, or -1.
long FirstRamDifference(const TWords& got, const TConverterSim& sim);
// Parameters of `description` any access level may write at a standing converter,
// one at a time or in a set; at most `most`.
std::vector<std::uint16_t> PlainParameters(const TFrequencyConverter& c, const TSimDescription& description,
                                           std::size_t most = SIZE_MAX);

// The sample converter's twin: the same type, another serial number, other values.
TSimDescription SameTypeOtherConverter();

// The menu line of parameter `param`.
std::uint16_t MenuOf(const TFrequencyConverter& c, std::uint16_t param);
// A parameter's first line in the transfer log: menu number " - " menu text, trimmed.
std::string LogTitle(const TFrequencyConverter& c, std::uint16_t param);

class TLineHarness {
public:
    TLineHarness(const TSimDescription& description, const TCacheFolders& folders,
                 const THarnessOptions& options);

    // Runs simulated time until `done` holds or `limitMs` has passed.
    bool RunUntil(const std::function<bool()>& done, std::uint64_t limitMs);
    // The harness's clock: it goes on across converter restarts.
    std::uint64_t NowMicros() const { return baseMicros_ + (sim ? sim->NowMicros() : 0); }
    // The converter is switched off and on again as `description` says (other
    // tables, say) with its faults kept; what is on the wire still arrives.
    void Restart(const TSimDescription& description, std::uint64_t seed);
    // The PC closes its port (nothing read, written or delivered; what was on its
    // way is lost) and opens it again, as a port switch does.
    void SetPortOpen(bool open);
    bool PortOpen() const { return portOpen_; }
    // The cable between port and converter: pulled, nothing passes either way (what
    // was read already still reaches the engine); put back, whatever converter is at
    // its end by then talks to the PC.
    void SetCable(bool in);
    // Pulls the cable and runs until the PC has heard nothing for `silenceMs`. The
    // cable stays out.
    void BreakFor(std::uint64_t silenceMs);
    // Until the converter is identified and the started (or next) readout has closed.
    bool ReadoutDone(std::uint64_t limitMs = 3600000);

    readouttest::TReadoutRig rig;
    std::unique_ptr<TConverterSim> sim;
    // What the delivery did: chunks handed over, of them merged and split frames.
    std::uint64_t chunksDelivered = 0;
    std::uint64_t maxDeliveryLagMs = 0;
    // Called with every chunk just before the engine gets it (for tracing a failure).
    std::function<void(const TBytes&)> onDeliver;
    // Called with every frame the PC writes, before it goes down the cable.
    std::function<void(const TBytes&)> onSend;
    // Called with every frame that reaches the converter.
    std::function<void(const TBytes&)> onReach;

private:
    struct TChunk {
        std::uint64_t due; // microseconds
        std::uint64_t readAt;
        TBytes bytes;
    };
    void Read(std::uint64_t now);
    void Deliver(std::uint64_t now);
    void MakeSim(const TSimDescription& description, std::uint64_t seed);

    THarnessOptions options_;
    TSimRandom random_;
    TBytes arrived_; // on the wire, not yet read by the port
    std::deque<TChunk> pending_;
    std::uint64_t nextReadMicros_ = 0;
    std::uint64_t nextTickMicros_ = 100000;
    std::uint64_t lastDueMicros_ = 0;
    std::uint64_t baseMicros_ = 0; // the clock at the current converter's power-up
    bool portOpen_ = true;
    bool cableIn_ = true;
    std::uint64_t lastDeliveryMicros_ = 0;
};

// The seeded line tests' loop: for each seed of this batch, a connected line whose
// tables have been read, drawn from seed + seedBase, in a folder of its own.
template <typename F> void ForEachReadLine(int batch, int batches, int seeds, std::uint64_t seedBase, F run) {
    test::ForEachSeed(batch, batches, seeds, [&](int seed) {
        const THarnessOptions options = DrawOptions(static_cast<std::uint64_t>(seed) + seedBase);
        SCOPED_TRACE(Describe(options));
        test::TTempFolder folder;
        TLineHarness line(readouttest::Sample(), TCacheFolders::Under(folder.Path()), options);
        ASSERT_TRUE(line.sim);
        ASSERT_TRUE(line.ReadoutDone());
        run(line, seed, options);
    });
}

// The record a download keeps of its writes: what was planned, what the converter
// held of each when it was planned, and each write's endings.
struct TWriteLog final : IWriteRecord {
    explicit TWriteLog(const TConverterSim& converter) : sim(converter) {}
    void WritesPlanned(const TFrequencyConverter&, const std::vector<TPlannedWrite>& writes) override {
        planned = writes;
        for (const TPlannedWrite& w : writes) heldWhenPlanned.push_back(sim.RamWord(w.Param));
    }
    void WriteEnded(std::uint16_t menuIndex, TWriteEnding ending, std::uint8_t reason) override {
        endings[menuIndex].push_back({ending, reason});
    }
    const TConverterSim& sim;
    std::vector<TPlannedWrite> planned;
    std::vector<std::uint16_t> heldWhenPlanned;
    std::map<std::uint16_t, std::vector<std::pair<TWriteEnding, std::uint8_t>>> endings;
};

} // namespace tvx::linetest
