// A simulated day on one line: display frames all the time, terminals coming and
// going, broken frames and lost answers, silences, the converter switched off and
// on with other tables, port switches, and every hour a table readout, the memory
// and log readouts and a whole-set download with its readback. Every job must end,
// every result must be exactly the converter's, and nothing may grow from hour to hour.
#include "model/FrequencyConverter.h"
#include "tests/line/LineHarness.h"
#include "tests/support/Sanitizers.h"

#include <gtest/gtest.h>

#if TVX_TEST_ASAN
// The sanitizer's allocator replaces malloc's books; this is its own count.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tvx {
namespace {

using linetest::ExtendedSlice;
using linetest::FirstRamDifference;
using linetest::PlainParameters;
using linetest::THarnessOptions;
using linetest::TLineHarness;
using readouttest::Sample;
using test::TTempFolder;

// Under the sanitizers every step costs tens of times more: their run takes the
// first hours of the same day, which hold every kind of event once.
#if TVX_TEST_ASAN
constexpr int kHours = 4;
constexpr int kWarmUpHour = 1;
#else
constexpr int kHours = 24;
constexpr int kWarmUpHour = 7;
#endif
constexpr std::uint64_t kHourMs = 3600u * 1000u;
constexpr std::uint64_t kJobLimitMs = 15u * 60u * 1000u; // far beyond any job's length

// Bytes the program holds on the heap now.
std::size_t HeapInUse() {
#if TVX_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// The sample converter with other tables: another type and version (so the cache
// does not know it), other menu texts and other limits and defaults.
TSimDescription OtherTables() {
    TSimDescription d = Sample();
    d.identity.typeName = "ZYM-B";
    d.identity.version = static_cast<std::uint16_t>(d.identity.version + 11);
    d.identity.serial = static_cast<std::uint16_t>(d.identity.serial + 1);
    int changed = 0;
    for (auto& line : d.menu) {
        if (line.param == 0 || changed++ % 3 != 0) continue;
        line.text = line.text.substr(0, std::min<std::size_t>(line.text.size(), 12)) + " B";
    }
    for (auto& [index, p] : d.params) {
        if (p.format > 2 || !p.live.empty() || p.max <= p.min + 2) continue;
        p.max = static_cast<std::uint16_t>(p.max - 1);
        p.defaultValue = std::clamp<std::uint16_t>(p.defaultValue, p.min, p.max);
    }
    return d;
}

class LineSoak : public ::testing::Test {
protected:
    LineSoak() : line(Sample(), TCacheFolders::Under(folder.Path()), Options()), random(4242) {}

    static THarnessOptions Options() {
        THarnessOptions o;
        o.seed = 20261213;
        o.maxDelayMs = 150;
        o.maxReadGapMs = 20;
        o.corrupt = 0.015;
        o.drop = 0.01;
        o.late = 0.05;
        return o;
    }

    bool Identified() const {
        return line.rig.engine.LinkState().IdentificationState == TIdentification::Identified &&
               line.rig.converter.Identity.Loaded;
    }
    // The line has settled: the converter is known and no readout runs (one the
    // engine started itself after a reconnection has finished).
    bool Settle() {
        const bool settled = line.RunUntil(
            [&] { return Identified() && !line.rig.readout.Running() && line.rig.converter.MenuCount > 0; }, kJobLimitMs);
        if (!settled) ADD_FAILURE() << StateText();
        return settled;
    }
    std::string StateText() const {
        const auto& rig = line.rig;
        const int identification = static_cast<int>(rig.engine.LinkState().IdentificationState);
        std::string out = "identification " + std::to_string(identification) +
                          ", identity loaded " + std::to_string(rig.converter.Identity.Loaded) +
                          ", readout running " + std::to_string(rig.readout.Running()) + ", present " +
                          std::to_string(rig.engine.LinkState().ConverterPresent) + ", silent " +
                          std::to_string(line.sim->Faults().silent) + ", busy mode " +
                          std::to_string(static_cast<int>(rig.engine.BusyMode())) + "; journal:";
        for (const auto& e : rig.journal.entries) out += " | " + e.text;
        out += "; readouts started:";
        for (const TReadoutMode k : rig.events.started)
            out += " " + std::to_string(static_cast<int>(k));
        return out;
    }
    void RunFor(std::uint64_t ms) { line.RunUntil([] { return false; }, ms); }

    bool Readout(TReadoutMode mode) {
        if (!line.rig.readout.StartReadout(mode)) return false;
        return line.RunUntil([&] { return !line.rig.readout.Running(); }, kJobLimitMs);
    }
    bool Transfer(TSelectionCode selection, bool download) {
        if (!line.rig.transfer.StartTransfer(selection, download, 0)) return false;
        const bool done = line.RunUntil([&] { return line.rig.transfer.Finished(); }, kJobLimitMs);
        line.rig.transfer.Close();
        return done;
    }

    void CheckTables() {
        const auto& rig = line.rig;
        EXPECT_FALSE(rig.readout.Failed());
        EXPECT_TRUE(rig.converter.TableImage == line.sim->Image().tableArea) << "table area";
        EXPECT_EQ(FirstRamDifference(rig.converter.RamImage, *line.sim), -1);
    }

    // The hour's jobs, each checked against the converter.
    void HourlyJobs(int hour) {
        auto& rig = line.rig;
        const TConverterSim& sim = *line.sim;
        ASSERT_TRUE(Readout(TReadoutMode::Tables));
        CheckTables();

        ASSERT_TRUE(Readout(TReadoutMode::Memories));
        ASSERT_FALSE(rig.host.memories.empty());
        EXPECT_TRUE(rig.host.memories.back() == ExtendedSlice(sim, 1024, 3072)) << "memories";
        for (const auto mode : {TReadoutMode::EventLog, TReadoutMode::ErrorLog}) {
            const std::size_t status = mode == TReadoutMode::EventLog ? 5504 : 5505;
            const std::size_t base = mode == TReadoutMode::EventLog ? 6144 : 7168;
            ASSERT_TRUE(Readout(mode));
            ASSERT_FALSE(rig.host.logs.empty());
            const TWords& words = rig.host.logs.back().second;
            ASSERT_EQ(words.size(), 1025u);
            EXPECT_EQ(readouttest::LogWordsDiffer(words, sim, base, sim.ExtendedWord(status)), "");
        }

        // The whole set goes down with new values in every plainly writable parameter.
        auto& c = rig.converter;
        const auto params = PlainParameters(c, sim.Description());
        ASSERT_GT(params.size(), 20u);
        std::vector<std::uint16_t> wanted;
        for (const auto p : params) {
            const auto& d = sim.Description().params.at(p);
            const auto span = static_cast<std::uint32_t>(d.max - d.min);
            const auto v = static_cast<std::uint16_t>(d.min + (static_cast<std::uint32_t>(hour) * 7919u + p) % (span + 1u));
            c.ParamTable[p].Value = v;
            c.MenuTable[c.ParamTable[p].MenuIndex].Flags |= TMenuFlag::Modified;
            wanted.push_back(v);
        }
        ASSERT_TRUE(Transfer(TSelectionCode::FullAll, true));
        for (std::size_t i = 0; i < params.size(); ++i) {
            EXPECT_EQ(line.sim->RamWord(params[i]), wanted[i]) << "parameter " << params[i];
            EXPECT_FALSE(c.MenuTable[c.ParamTable[params[i]].MenuIndex].Has(TMenuFlag::Modified)) << params[i];
        }
        // And the whole set comes back into a model that holds something else.
        for (auto& p : c.ParamTable) p.Value = 0xBEEF;
        ASSERT_TRUE(Transfer(TSelectionCode::FullAll, false));
        for (const auto& [index, p] : sim.Description().params) {
            if (p.live.empty() && index < c.ParamTable.size()) {
                EXPECT_EQ(c.ParamTable[index].Value, line.sim->RamWord(index)) << "read back " << index;
            }
        }
    }

    // The rest of the hour: the line left to itself, with things happening on it.
    void QuietPart(std::uint64_t hourEndMicros) {
        auto& faults = line.sim->Faults();
        while (line.NowMicros() < hourEndMicros) {
            switch (random.Below(6)) {
            case 0:
            case 1: {
                // A terminal plugged in or out. With both on the line the PC may not
                // talk at all, so the second one stays only a short while.
                bool& terminal = random.Below(2) == 0 ? faults.progTerminal : faults.operTerminal;
                terminal = !terminal;
                if (faults.progTerminal && faults.operTerminal) {
                    RunFor(5000 + random.Below(60000));
                    terminal = false;
                }
                break;
            }
            case 2: {
                // Silent from a moment to long enough for the program to call the converter lost.
                faults.silent = true;
                RunFor(500 + random.Below(20000));
                faults.silent = false;
                ASSERT_TRUE(Settle()) << "the converter is found again";
                break;
            }
            default: break;
            }
            const std::uint64_t left = (hourEndMicros - std::min(hourEndMicros, line.NowMicros())) / 1000u;
            RunFor(std::min<std::uint64_t>(left, 60000u + random.Below(240000)));
        }
    }

    // What the recorders standing in for the windows kept is the test's, not the program's.
    void ClearRecorders() {
        auto& rig = line.rig;
        rig.writer.frames.clear();
        rig.journal.entries.clear();
        rig.events.started.clear();
        rig.dialog.Clear();
        rig.host = {};
        rig.view.panelHistory.clear();
        rig.transferHost.rebuilt.clear();
        rig.transferView.log.clear();
    }

    TTempFolder folder;
    TLineHarness line;
    TSimRandom random;
};

TEST_F(LineSoak, ADayOfConnectionEndsEveryJobExactlyAndGrowsNothing) {
    ASSERT_TRUE(line.sim);
    ASSERT_TRUE(Settle());
    const TSimDescription other = OtherTables();
    bool otherShown = false;
    std::size_t heapAfterWarmUp = 0;
    std::size_t mostQueued = 0;
    std::size_t mostBuffered = 0;
    int lostConnections = 0;
    std::size_t tableReadouts = 0;

    for (int hour = 0; hour < kHours; ++hour) {
        SCOPED_TRACE("hour " + std::to_string(hour));
        const std::uint64_t hourEnd = line.NowMicros() + kHourMs * 1000u;

        if (hour % 6 == 1) {
            // Switched off and on: the other converter type, then the first one again.
            otherShown = !otherShown;
            const TWords before = line.rig.converter.TableImage;
            line.sim->Faults().silent = true; // off for a few seconds, as a power cycle is
            RunFor(3000 + random.Below(20000));
            line.Restart(otherShown ? other : Sample(), 100u + static_cast<std::uint64_t>(hour));
            line.sim->Faults().silent = false;
            ASSERT_TRUE(Settle());
            CheckTables(); // the new converter's tables, not the old ones'
            EXPECT_FALSE(line.rig.converter.TableImage == before);
        }
        if (hour % 4 == 2) {
            // The user picks another port and comes back to this one.
            line.SetPortOpen(false);
            RunFor(2000 + random.Below(15000));
            line.SetPortOpen(true);
            ASSERT_TRUE(Settle());
        }

        HourlyJobs(hour);
        if (HasFatalFailure()) return;
        QuietPart(hourEnd);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Settle());

        auto& engine = line.rig.engine;
        for (const auto& e : line.rig.journal.entries) lostConnections += e.text == "Megszakadt a kapcsolat a frekvenciaváltóval";
        tableReadouts += line.rig.host.tables.size();
        mostQueued = std::max(mostQueued, engine.Queue().Size());
        mostBuffered = std::max(mostBuffered, TLinkEngineProbe::ReceiveBuffer(engine).size());
        ClearRecorders();
        if (hour == kWarmUpHour) heapAfterWarmUp = HeapInUse(); // every kind of job and event seen
    }

    // Nothing piles up: the request queue and the receive buffer stay small, and
    // the heap holds after the last hour what it held after the warm-up.
    EXPECT_LE(mostQueued, 4u);
    EXPECT_LE(mostBuffered, 512u);
    const std::size_t heapAtEnd = HeapInUse();
    EXPECT_LE(heapAtEnd, heapAfterWarmUp + 64u * 1024u) << "after warm-up " << heapAfterWarmUp << ", at the end " << heapAtEnd;
    std::printf("heap after warm-up %zu, at the end %zu; %d connections lost, %zu table readouts\n", heapAfterWarmUp,
                heapAtEnd, lostConnections, tableReadouts);
    // The day really had its faults: the connection was lost and found again many
    // times, and the tables were read at least every hour.
    EXPECT_GE(lostConnections, 10);
    EXPECT_GE(tableReadouts, static_cast<std::size_t>(kHours));
    const auto& counters = line.sim->Counters();
    EXPECT_EQ(counters.badPcFrames, 0u) << "the PC never put a broken frame on the line";
    EXPECT_GT(counters.corruptedFrames, 0u);
    EXPECT_GT(counters.droppedAnswers, 0u);
}

} // namespace
} // namespace tvx
