// Parameter transfers under seeded timings: chunks late by up to 300 ms, merged and
// cut, broken frames, busy answers. A value is never reported as written unless the
// converter took it, and no result is taken from an echo of an earlier request.
#include "line/BlockReader.h"
#include "model/FrequencyConverter.h"
#include "protocol/FrameCodec.h"
#include "tests/line/LineHarness.h"
#include "tests/support/Seeds.h"

#include <gtest/gtest.h>


namespace tvx {
namespace {

using linetest::Describe;
using linetest::DrawOptions;
using linetest::MenuOf;
using linetest::PlainParameters;
using linetest::THarnessOptions;
using linetest::TLineHarness;
using readouttest::Sample;
using test::TTempFolder;

constexpr int kSeeds = 100;
constexpr int kBatches = 5;

class TransferTiming : public ::testing::TestWithParam<int> {
protected:
    // Every seed of this batch on a connected line whose tables have been read.
    template <typename F> void ForEachLine(F run) {
        linetest::ForEachReadLine(GetParam(), kBatches, kSeeds, 5000u,
                                  [&](TLineHarness& line, int seed, const THarnessOptions&) { run(line, seed); });
    }
    static bool RunTransfer(TLineHarness& line, TSelectionCode selection, bool download,
                            std::uint16_t menuIndex) {
        if (!line.rig.transfer.StartTransfer(selection, download, menuIndex)) return false;
        const bool done = line.RunUntil([&] { return line.rig.transfer.Finished(); }, 600000);
        line.rig.transfer.Close();
        return done;
    }
};

TEST_P(TransferTiming, SetDownloadAndReadbackAreExact) {
    ForEachLine([](TLineHarness& line, int seed) {
        auto& c = line.rig.converter;
        line.sim->Faults().busyOnceEvery = seed % 3 == 0;
        const auto params = PlainParameters(c, Sample(), 12);
        ASSERT_EQ(params.size(), 12u);
        for (const auto p : params) {
            const auto& d = Sample().params.at(p);
            c.ParamTable[p].Value = static_cast<std::uint16_t>(line.sim->RamWord(p) == d.min ? d.max : d.min);
            c.MenuTable[MenuOf(c, p)].Flags |= TMenuFlag::Modified;
        }
        ASSERT_TRUE(RunTransfer(line, TSelectionCode::FullChanged, true, 0));
        EXPECT_EQ(line.rig.transfer.ProblemCount(), 0);
        for (const auto p : params) {
            EXPECT_EQ(line.sim->RamWord(p), c.ParamTable[p].Value) << p;
            EXPECT_FALSE(c.MenuTable[MenuOf(c, p)].Has(TMenuFlag::Modified)) << p;
        }
        // Read back into a model that holds something else.
        for (const auto p : params) {
            c.ParamTable[p].Value = 0xBEEF;
            c.MenuTable[MenuOf(c, p)].Flags |= TMenuFlag::ChangedInConverter;
        }
        ASSERT_TRUE(RunTransfer(line, TSelectionCode::FullChanged, false, 0));
        EXPECT_EQ(line.rig.transfer.ProblemCount(), 0);
        for (const auto p : params) EXPECT_EQ(c.ParamTable[p].Value, line.sim->RamWord(p)) << p;
    });
}

TEST_P(TransferTiming, EachTryOfAParameterGetsItsOwnResult) {
    // The echo of a refused try stays in the display lines until the next request:
    // the next try of the same parameter must not be judged by it, nor a try after
    // an accepted one.
    ForEachLine([](TLineHarness& line, int) {
        auto& c = line.rig.converter;
        const std::uint16_t p = PlainParameters(c, Sample(), 1).at(0);
        const auto& d = Sample().params.at(p);
        const std::uint16_t menu = MenuOf(c, p);
        struct TTry {
            bool refused;
            std::uint16_t value;
        };
        for (const TTry& t : {TTry{true, d.min}, TTry{false, d.max}, TTry{true, d.min}, TTry{false, d.min}}) {
            if (t.refused)
                line.sim->Faults().refuse[p] = TRefusalReason::ChangeDisabled;
            else
                line.sim->Faults().refuse.erase(p);
            const std::uint16_t before = line.sim->RamWord(p);
            c.ParamTable[p].Value = t.value;
            c.MenuTable[menu].Flags |= TMenuFlag::Modified;
            ASSERT_TRUE(RunTransfer(line, TSelectionCode::SelectedChanged, true, menu));
            const auto& log = line.rig.transfer.LogLines();
            if (t.refused) {
                EXPECT_EQ(line.rig.transfer.ProblemCount(), 1);
                ASSERT_GE(log.size(), 4u);
                EXPECT_EQ(log[3], "A változtatás engedélyezés ki van kapcsolva!");
                EXPECT_EQ(line.sim->RamWord(p), before);
                EXPECT_TRUE(c.MenuTable[menu].Has(TMenuFlag::Modified));
            } else {
                EXPECT_EQ(line.rig.transfer.ProblemCount(), 0) << ::testing::PrintToString(log);
                EXPECT_EQ(line.sim->RamWord(p), t.value);
                EXPECT_FALSE(c.MenuTable[menu].Has(TMenuFlag::Modified));
            }
        }
    });
}

TEST_P(TransferTiming, WholeSetReadoutIsExact) {
    ForEachLine([](TLineHarness& line, int) {
        auto& c = line.rig.converter;
        for (auto& p : c.ParamTable) p.Value = 0xBEEF;
        ASSERT_TRUE(RunTransfer(line, TSelectionCode::FullAll, false, 0));
        for (const auto& [index, p] : Sample().params) {
            if (p.live.empty()) {
                EXPECT_EQ(c.ParamTable[index].Value, line.sim->RamWord(index)) << index;
            }
        }
    });
}

TEST_P(TransferTiming, WholeSetReadoutRepeatsALostBlockOnlyAfterItsAnswerWindow) {
    // Answers lost, or coming only after the next display frame; no broken frames,
    // which call for a repeat at once. A block read goes again only once its
    // answer could no longer be on the way, and the set still comes out exact.
    int repeats = 0;
    ForEachLine([&](TLineHarness& line, int seed) {
        auto& c = line.rig.converter;
        auto& faults = line.sim->Faults();
        faults.corruptFraction = 0;
        faults.dropFraction = 0.05 + (seed % 3) * 0.05;
        faults.lateFraction = 0.1 + (seed % 4) * 0.1;
        struct TSent {
            std::uint64_t atMs;
            std::uint32_t address;
            std::uint16_t count;
        };
        std::vector<TSent> sent;
        const auto forward = line.rig.writer.forward;
        line.rig.writer.forward = [&](const TBytes& frame) {
            TBytes p;
            if (DecodeFrame(std::span<const std::uint8_t>(frame), p) != kInvalidFrame && p.size() >= 8 &&
                p[3] == req::ReadData)
                sent.push_back({line.rig.clock.now, HighFirstWord(p[4], p[5]), HighFirstWord(p[6], p[7])});
            forward(frame);
        };
        const int panelsBefore = line.rig.transferView.panelsShown;
        for (auto& p : c.ParamTable)
            p.Value = 0xBEEF;
        ASSERT_TRUE(RunTransfer(line, TSelectionCode::FullAll, false, 0));
        line.rig.writer.forward = forward;
        EXPECT_EQ(line.rig.transfer.ProblemCount(), 0);
        EXPECT_EQ(linetest::FirstRamDifference(line.rig.transfer.Blocks().Words, *line.sim), -1);
        for (const auto& [index, p] : Sample().params) {
            if (p.live.empty()) {
                EXPECT_EQ(c.ParamTable[index].Value, line.sim->RamWord(index)) << index;
            }
        }
        // A silent spell (the connection-lost panel) also ends the wait at once.
        if (line.rig.transferView.panelsShown != panelsBefore) return;
        for (std::size_t i = 1; i < sent.size(); ++i) {
            if (sent[i].address != sent[i - 1].address) continue;
            ++repeats;
            EXPECT_GE(sent[i].atMs - sent[i - 1].atMs, TBlockReader::AnswerWindowMs(sent[i - 1].count))
                << "block at " << sent[i].address << " repeated early";
        }
    });
    // Some seeds lose answers, or the test shows nothing.
    EXPECT_GT(repeats, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, TransferTiming, ::testing::Range(0, kBatches));

} // namespace
} // namespace tvx
