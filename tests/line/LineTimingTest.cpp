// Readouts under seeded timings: chunks cut anywhere, merged, late by up to 300 ms,
// frames broken or lost, requests answered after the next display frame. Whatever
// the timing, a readout gives exactly the converter's words, or says it failed.
#include "tests/line/LineHarness.h"
#include "tests/support/Seeds.h"

#include <gtest/gtest.h>


namespace tvx {
namespace {

using linetest::Describe;
using linetest::ExtendedSlice;
using linetest::FirstRamDifference;
using linetest::DrawOptions;
using linetest::THarnessOptions;
using linetest::TLineHarness;
using readouttest::Sample;
using test::TTempFolder;

// The 200 seeds are shared among 10 parameterized instances through `ForEachSeed`, so each
// instance runs only its own batch.
constexpr int kSeeds = 200;
constexpr int kBatches = 10;


// The test parameter is the batch number given to `ForEachSeed`. Each seed draws its options from
// the seed itself, so a failing trace can be replayed.
class LineTiming : public ::testing::TestWithParam<int> {
protected:
    // Every seed of this batch, with its options drawn and named in a failure's trace.
    template <typename F> void ForEachTiming(F run) {
        test::ForEachSeed(GetParam(), kBatches, kSeeds, [&](int seed) {
            const THarnessOptions options = DrawOptions(static_cast<std::uint64_t>(seed));
            SCOPED_TRACE(Describe(options));
            run(options);
        });
    }
};

// This is the first connection in a new folder, so the tables must come over the line, not from
// the cache. The RAM is compared apart from live values.
TEST_P(LineTiming, TableAndRamReadoutIsExact) {
    ForEachTiming([](const THarnessOptions& options) {
        TTempFolder folder;
        TLineHarness line(Sample(), TCacheFolders::Under(folder.Path()), options);
        ASSERT_TRUE(line.sim);
        ASSERT_TRUE(line.ReadoutDone());
        auto& rig = line.rig;
        EXPECT_FALSE(rig.readout.Failed());
        EXPECT_FALSE(rig.readout.Progress().FromCache);
        ASSERT_EQ(rig.host.tables.size(), 1u);
        EXPECT_TRUE(rig.converter.TableImage == line.sim->Image().tableArea) << "table area";
        EXPECT_EQ(FirstRamDifference(rig.converter.RamImage, *line.sim), -1);
        EXPECT_GT(rig.converter.LineCount(), 0u);
    });
}

TEST_P(LineTiming, RamReadoutFromTheCacheIsExact) {
    ForEachTiming([](const THarnessOptions& options) {
        TTempFolder folder;
        {
            TLineHarness first(Sample(), TCacheFolders::Under(folder.Path()), options);
            ASSERT_TRUE(first.sim);
            ASSERT_TRUE(first.ReadoutDone());
        }
        THarnessOptions again = options;
        // Adding 1000 gives the second connection other timings, so the cache hit does not depend
        // on a repeated timing.
        again.seed += 1000; // another timing for the second connection
        TLineHarness line(Sample(), TCacheFolders::Under(folder.Path()), again);
        ASSERT_TRUE(line.sim);
        ASSERT_TRUE(line.ReadoutDone());
        EXPECT_TRUE(line.rig.readout.Progress().FromCache);
        EXPECT_TRUE(line.rig.converter.TableImage == line.sim->Image().tableArea);
        EXPECT_EQ(FirstRamDifference(line.rig.converter.RamImage, *line.sim), -1);
    });
}

TEST_P(LineTiming, MemoryAndLogReadoutsAreExact) {
    ForEachTiming([](const THarnessOptions& options) {
        TTempFolder folder;
        TLineHarness line(Sample(), TCacheFolders::Under(folder.Path()), options);
        ASSERT_TRUE(line.sim);
        ASSERT_TRUE(line.ReadoutDone());
        auto& rig = line.rig;
        const TConverterSim& sim = *line.sim;

        ASSERT_TRUE(rig.readout.StartReadout(TReadoutMode::Memories));
        ASSERT_TRUE(line.ReadoutDone());
        ASSERT_EQ(rig.host.memories.size(), 1u);
        // A memories readout must equal extended words 1024 up to, but not including, 4096.
        EXPECT_TRUE(rig.host.memories[0] == ExtendedSlice(sim, 1024, 3072)) << "memories";

        for (const int mode : {2, 3}) {
            SCOPED_TRACE(mode);
            // Mode 2 pairs status word 5504 with base 6144, and mode 3 pairs 5505 with 7168. A log
            // holds 1025 words, the last being the status word read at the same time.
            const std::size_t status = mode == 2 ? 5504 : 5505;
            const std::size_t base = mode == 2 ? 6144 : 7168;
            ASSERT_TRUE(rig.readout.StartReadout(static_cast<TReadoutMode>(mode)));
            ASSERT_TRUE(line.ReadoutDone());
            ASSERT_FALSE(rig.host.logs.empty());
            const TWords& words = rig.host.logs.back().second;
            ASSERT_EQ(words.size(), 1025u);
            EXPECT_EQ(words[1024], sim.ExtendedWord(status));
            EXPECT_EQ(readouttest::LogWordsDiffer(words, sim, base, sim.ExtendedWord(status)), "");
        }
    });
}

// Instantiates the suite once for each batch number from 0 to 9.
INSTANTIATE_TEST_SUITE_P(Seeds, LineTiming, ::testing::Range(0, kBatches));

// Checks the harness rather than the readout: a readout under the harshest timing must show a lag
// over 200 ms, more than 1000 chunks and each of the three converter faults at least once, and
// still be exact.
TEST(LineHarness, DeliversLateMergedAndCutChunks) {
    // The harness itself: with its harshest timing the PC sees chunks late and in
    // pieces, and the converter's faults happen.
    THarnessOptions options;
    options.seed = 3;
    options.maxDelayMs = 300;
    options.corrupt = 0.05;
    options.drop = 0.05;
    options.late = 0.2;
    TTempFolder folder;
    TLineHarness line(Sample(), TCacheFolders::Under(folder.Path()), options);
    ASSERT_TRUE(line.sim);
    ASSERT_TRUE(line.ReadoutDone());
    EXPECT_GT(line.maxDeliveryLagMs, 200u);
    EXPECT_GT(line.chunksDelivered, 1000u);
    EXPECT_GT(line.sim->Counters().corruptedFrames, 0u);
    EXPECT_GT(line.sim->Counters().droppedAnswers, 0u);
    EXPECT_GT(line.sim->Counters().lateAnswers, 0u);
    EXPECT_TRUE(line.rig.converter.TableImage == line.sim->Image().tableArea);
}

} // namespace
} // namespace tvx
