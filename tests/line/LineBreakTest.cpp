// A break in the line in the middle of every kind of job, under seeded timings: the
// cable is pulled at a random point of the job, the PC hears nothing for half a
// second (a break) or two seconds (a lost line), and then the same converter or
// another one answers. Whatever the point and the timing, no write reaches another
// converter, no write whose answer was lost counts as done unless the converter holds
// its value, a job goes on only with the converter it started with, and neither the
// table cache nor the model ever holds two converters' words.
#include "model/DataCache.h"
#include "model/FrequencyConverter.h"
#include "protocol/FrameCodec.h"
#include "tests/line/LineHarness.h"
#include "tests/support/Seeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace tvx {
namespace {

using linetest::DrawOptions;
using linetest::Describe;
using linetest::ExtendedSlice;
using linetest::FirstRamDifference;
using linetest::MenuOf;
using linetest::PlainParameters;
using linetest::THarnessOptions;
using linetest::TLineHarness;
using readouttest::Sample;
using test::TTempFolder;

constexpr int kSeeds = 200;
constexpr int kBatches = 10;

enum class TJob { Tables, Memories, EventLog, Download, ParamReadout, WholeSetReadout };
constexpr TJob kJobs[] = {TJob::Tables,   TJob::Memories,     TJob::EventLog,
                          TJob::Download, TJob::ParamReadout, TJob::WholeSetReadout};
const char* JobName(TJob job) {
    switch (job) {
    case TJob::Tables: return "table readout";
    case TJob::Memories: return "memory readout";
    case TJob::EventLog: return "event log readout";
    case TJob::Download: return "download";
    case TJob::ParamReadout: return "parameter readout";
    case TJob::WholeSetReadout: return "whole-set readout";
    }
    return "?";
}

// Who answers when the cable is back.
enum class TAfter { Same, OtherSerial, OtherType };

// The sample converter with another serial number and other values; with another
// type, also other tables (one menu text differs), so a cache that mixed the two
// would show it.
TSimDescription OtherConverter(TAfter after) {
    TSimDescription d = linetest::SameTypeOtherConverter();
    if (after == TAfter::OtherType) {
        d.identity.typeName = "ZYM-T110";
        d.identity.power100 = 1100;
        for (auto& line : d.menu)
            if (!line.text.empty()) {
                line.text[0] = line.text[0] == 'X' ? 'Y' : 'X';
                break;
            }
    }
    return d;
}

TWords Ram(const TConverterSim& sim) {
    TWords ram(kRamLength);
    for (std::size_t i = 0; i < ram.size(); ++i) ram[i] = sim.RamWord(i);
    return ram;
}

// The first RAM word, apart from the running values, that differs from `before`; -1 if none.
long FirstChange(const TWords& before, const TConverterSim& sim) {
    for (std::size_t i = 0; i < before.size(); ++i) {
        const auto p = sim.Description().params.find(static_cast<std::uint16_t>(i));
        if (p != sim.Description().params.end() && !p->second.live.empty()) continue;
        if (sim.RamWord(i) != before[i]) return static_cast<long>(i);
    }
    return -1;
}

struct TKnownConverter {
    TWords identity;
    TWords tables;
};

// Every cache file holds one converter's identity with that converter's own tables.
void ExpectCachesWhole(const std::filesystem::path& folder, const std::vector<TKnownConverter>& known) {
    if (!std::filesystem::exists(folder / "data")) return;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "data")) {
        TCacheContents contents;
        ASSERT_EQ(ReadCacheFile(entry.path(), contents), "") << entry.path();
        const auto owner = std::find_if(known.begin(), known.end(),
                                        [&](const TKnownConverter& k) { return k.identity == contents.Identity; });
        ASSERT_NE(owner, known.end()) << "a cache under an identity no converter had";
        EXPECT_TRUE(contents.Table == owner->tables) << "a cache mixing two converters: " << entry.path();
    }
}

class LineBreak : public ::testing::TestWithParam<int> {};

TEST_P(LineBreak, EveryJobGoesOnOnlyWithItsOwnConverter) {
    test::ForEachSeed(GetParam(), kBatches, kSeeds, [](int seed) {
        const THarnessOptions options = DrawOptions(static_cast<std::uint64_t>(seed) + 7000u);
        TSimRandom draw(static_cast<std::uint64_t>(seed) * 104729u + 5u);
        const TJob job = kJobs[draw.Below(std::size(kJobs))];
        const auto after = static_cast<TAfter>(draw.Below(3));
        const bool lost = draw.Below(2) == 0;
        const std::uint64_t silenceMs = lost ? 2000 : 500;
        const double point = draw.Below(1000) / 1000.0;
        SCOPED_TRACE(std::string(JobName(job)) + (lost ? ", line lost" : ", break") +
                     (after == TAfter::Same ? ", same converter" : after == TAfter::OtherSerial
                                                                       ? ", other serial number"
                                                                       : ", other type") +
                     " at " + std::to_string(point) + "; " + Describe(options));

        TTempFolder folder;
        TLineHarness line(Sample(), TCacheFolders::Under(folder.Path()), options);
        ASSERT_TRUE(line.sim);
        auto& rig = line.rig;
        auto& c = rig.converter;
        const TKnownConverter first{line.sim->Image().identity, line.sim->Image().tableArea};
        if (job != TJob::Tables) {
            ASSERT_TRUE(line.ReadoutDone());
        }

        // The job, and how far it has come (0..1).
        std::vector<std::uint16_t> params;
        std::function<double()> progress;
        std::function<bool()> running;
        const auto readoutProgress = [&] {
            return rig.view.progressMax ? double(rig.view.progress) / rig.view.progressMax : 0.0;
        };
        const auto transferProgress = [&] {
            return rig.transferView.progressMax ? double(rig.transferView.progress) / rig.transferView.progressMax
                                                : 0.0;
        };
        linetest::TWriteLog record(*line.sim);
        rig.transfer.SetWriteRecord(&record);
        // Whichever way the case ends, the transfer lets go of the record before it goes.
        const std::unique_ptr<TTransfer, void (*)(TTransfer*)> detach(&rig.transfer,
                                                                     [](TTransfer* t) { t->SetWriteRecord(nullptr); });
        const std::size_t memoriesBefore = rig.host.memories.size();
        const std::size_t logsBefore = rig.host.logs.size();
        switch (job) {
        case TJob::Tables:
            ASSERT_TRUE(line.RunUntil([&] { return rig.readout.Running(); }, 60000));
            progress = readoutProgress;
            running = [&] { return rig.readout.Running(); };
            break;
        case TJob::Memories:
        case TJob::EventLog:
            ASSERT_TRUE(rig.readout.StartReadout(job == TJob::Memories ? TReadoutMode::Memories
                                                                       : TReadoutMode::EventLog));
            progress = readoutProgress;
            running = [&] { return rig.readout.Running(); };
            break;
        case TJob::Download:
            params = PlainParameters(c, Sample(), 12);
            ASSERT_EQ(params.size(), 12u);
            for (const auto p : params) {
                const auto& d = Sample().params.at(p);
                c.ParamTable[p].Value = static_cast<std::uint16_t>(line.sim->RamWord(p) == d.max ? d.min : d.max);
                c.MenuTable[MenuOf(c, p)].Flags |= TMenuFlag::Modified;
            }
            ASSERT_TRUE(rig.transfer.StartTransfer(TSelectionCode::FullChanged, true, 0));
            progress = transferProgress;
            running = [&] { return !rig.transfer.Finished(); };
            break;
        case TJob::ParamReadout:
        case TJob::WholeSetReadout:
            params = PlainParameters(c, Sample(), 12);
            for (const auto p : params) {
                c.ParamTable[p].Value = 0xBEEF;
                c.MenuTable[MenuOf(c, p)].Flags |= TMenuFlag::ChangedInConverter;
            }
            ASSERT_TRUE(rig.transfer.StartTransfer(
                job == TJob::ParamReadout ? TSelectionCode::FullChanged : TSelectionCode::FullAll, false, 0));
            progress = transferProgress;
            running = [&] { return !rig.transfer.Finished(); };
            break;
        }

        // Into the job, then a little further, to land between a request and its answer.
        line.RunUntil([&] { return !running() || progress() >= point; }, 600000);
        const std::uint64_t extra = draw.Below(120);
        const std::uint64_t until = line.NowMicros() / 1000u + extra;
        line.RunUntil([&] { return !running() || line.NowMicros() / 1000u >= until; }, extra + 1);
        if (!running()) return; // ended before the point: nothing to break
        const TWords modelIdentity = c.Identity.Words;

        bool sawNoConnection = false;
        line.BreakFor(silenceMs);
        sawNoConnection = rig.status.panels[1] == linktext::NoConnection;
        EXPECT_EQ(sawNoConnection, lost) << "the status bar during the silence";
        if (after != TAfter::Same) line.Restart(OtherConverter(after), static_cast<std::uint64_t>(seed) + 99u);
        const TWords otherRam = Ram(*line.sim);
        const TKnownConverter onLine{line.sim->Image().identity, line.sim->Image().tableArea};
        line.SetCable(true);

        // The job either goes on to its end or fails; nobody is left waiting.
        bool modelIdentityKept = true;
        ASSERT_TRUE(line.RunUntil(
            [&] {
                if (after != TAfter::Same && c.Identity.Words != modelIdentity && running()) modelIdentityKept = false;
                return !running();
            },
            600000));
        const bool transfer = job == TJob::Download || job == TJob::ParamReadout || job == TJob::WholeSetReadout;
        const bool changed = transfer ? rig.transfer.ConverterChanged() : rig.readout.ConverterChanged();

        if (after == TAfter::Same) {
            EXPECT_FALSE(changed);
            EXPECT_EQ(rig.status.panels[1], linktext::ConnectionOk);
            EXPECT_EQ(rig.status.panels[3], c.ManufacturerNumberText());
            switch (job) {
            case TJob::Tables:
                EXPECT_FALSE(rig.readout.Failed());
                EXPECT_TRUE(c.TableImage == first.tables) << "table area";
                EXPECT_EQ(FirstRamDifference(c.RamImage, *line.sim), -1);
                break;
            case TJob::Memories:
                ASSERT_EQ(rig.host.memories.size(), memoriesBefore + 1);
                EXPECT_TRUE(rig.host.memories.back() == ExtendedSlice(*line.sim, 1024, 3072));
                break;
            case TJob::EventLog: {
                ASSERT_EQ(rig.host.logs.size(), logsBefore + 1);
                const TWords& words = rig.host.logs.back().second;
                EXPECT_EQ(readouttest::LogWordsDiffer(words, *line.sim, 6144, line.sim->ExtendedWord(5504)), "");
                break;
            }
            case TJob::Download:
                EXPECT_EQ(rig.transfer.ProblemCount(), 0) << ::testing::PrintToString(rig.transfer.LogLines());
                for (const auto p : params) {
                    // A write counts as done only when the converter holds its value.
                    if (!c.MenuTable[MenuOf(c, p)].Has(TMenuFlag::Modified)) {
                        EXPECT_EQ(line.sim->RamWord(p), c.ParamTable[p].Value) << "parameter " << p;
                    }
                }
                break;
            case TJob::ParamReadout:
            case TJob::WholeSetReadout:
                EXPECT_EQ(rig.transfer.ProblemCount(), 0) << ::testing::PrintToString(rig.transfer.LogLines());
                for (const auto p : params) EXPECT_EQ(c.ParamTable[p].Value, line.sim->RamWord(p)) << p;
                break;
            }
        } else {
            EXPECT_TRUE(changed) << "the job went on with another converter";
            EXPECT_TRUE(modelIdentityKept) << "the old set shown under the new identity";
            // Nothing of the old set went to the other converter.
            EXPECT_EQ(FirstChange(otherRam, *line.sim), -1);
            // The status bar names who is on the line.
            TFrequencyConverter shown;
            shown.Identity.Store(onLine.identity);
            EXPECT_EQ(rig.status.panels[3], shown.ManufacturerNumberText());
            EXPECT_EQ(rig.host.memories.size(), memoriesBefore);
            EXPECT_EQ(rig.host.logs.size(), logsBefore);
            if (transfer) {
                const auto& log = rig.transfer.LogLines();
                EXPECT_NE(std::find(log.begin(), log.end(), linktext::ConverterChanged), log.end());
                rig.transfer.Close();
            }
            // Then the other converter is taken up as a new one: its own tables and values.
            ASSERT_TRUE(line.ReadoutDone());
            EXPECT_TRUE(c.Identity.Words == onLine.identity);
            EXPECT_TRUE(c.TableImage == onLine.tables);
            EXPECT_EQ(FirstRamDifference(c.RamImage, *line.sim), -1);
            for (const auto p : params) EXPECT_EQ(c.ParamTable[p].Value, line.sim->RamWord(p)) << p;
            EXPECT_EQ(FirstChange(otherRam, *line.sim), -1);
        }
        ExpectCachesWhole(folder.Path(), {first, onLine});

        // Every write of a download ended once: taken by its own converter, or
        // (another one on the line) cut off by the change or never sent.
        if (job != TJob::Download) return;
        EXPECT_EQ(record.planned.size(), params.size());
        int cutOff = 0;
        for (const TPlannedWrite& w : record.planned) {
            const auto& ended = record.endings[w.MenuIndex];
            ASSERT_EQ(ended.size(), 1u) << "parameter " << w.Param;
            const TWriteEnding ending = ended[0].first;
            if (after == TAfter::Same) {
                EXPECT_TRUE(ending == TWriteEnding::Accepted || ending == TWriteEnding::ReadBackHeld)
                    << "parameter " << w.Param << ": " << static_cast<int>(ending);
            } else if (ending == TWriteEnding::ConverterChanged) {
                ++cutOff;
            } else {
                EXPECT_TRUE(ending == TWriteEnding::Accepted || ending == TWriteEnding::ReadBackHeld ||
                            ending == TWriteEnding::NotSent)
                    << "parameter " << w.Param << ": " << static_cast<int>(ending);
            }
        }
        EXPECT_LE(cutOff, 1) << "one write at a time is on its way";
    });
}

TEST_P(LineBreak, AMoveFasterThanABreakIsCaughtBeforeAnyResult) {
    // The cable moved to another converter within 150 ms: too short to tell from a
    // busy PC, so the job goes on, but the identification before its result finds
    // the other converter. The download is reported as failed, naming both; the
    // tables and values read are not used.
    test::ForEachSeed(GetParam(), kBatches, kSeeds / 4, [](int seed) {
        const THarnessOptions options = DrawOptions(static_cast<std::uint64_t>(seed) + 9000u);
        const bool download = seed % 2 == 0;
        SCOPED_TRACE(std::string(download ? "download; " : "table readout; ") + Describe(options));
        TTempFolder folder;
        TLineHarness line(Sample(), TCacheFolders::Under(folder.Path()), options);
        ASSERT_TRUE(line.sim);
        auto& rig = line.rig;
        auto& c = rig.converter;
        const TKnownConverter first{line.sim->Image().identity, line.sim->Image().tableArea};
        std::vector<std::uint16_t> params;
        if (download) {
            ASSERT_TRUE(line.ReadoutDone());
            params = PlainParameters(c, Sample(), 12);
            for (const auto p : params) {
                c.ParamTable[p].Value = Sample().params.at(p).max;
                c.MenuTable[MenuOf(c, p)].Flags |= TMenuFlag::Modified;
            }
            ASSERT_TRUE(rig.transfer.StartTransfer(TSelectionCode::FullChanged, true, 0));
            ASSERT_TRUE(line.RunUntil([&] { return rig.transferView.progress >= 3; }, 60000));
        } else {
            // (Some of these timings hold a table readout up for minutes.)
            ASSERT_TRUE(line.RunUntil([&] { return rig.readout.Running() && rig.view.progress > 2000; }, 600000));
        }
        line.SetCable(false);
        line.Restart(OtherConverter(TAfter::OtherType), static_cast<std::uint64_t>(seed) + 3u);
        const TKnownConverter onLine{line.sim->Image().identity, line.sim->Image().tableArea};
        line.RunUntil([] { return false; }, 100);
        line.SetCable(true);
        if (download) {
            ASSERT_TRUE(line.RunUntil([&] { return rig.transfer.Finished(); }, 600000));
            EXPECT_TRUE(rig.transfer.ConverterChanged());
            const auto& log = rig.transfer.LogLines();
            const std::string from = transfertext::ChangedFrom + ConverterName(first.identity);
            const std::string to = transfertext::ChangedTo + ConverterName(onLine.identity);
            EXPECT_NE(std::find(log.begin(), log.end(), from), log.end()) << ::testing::PrintToString(log);
            EXPECT_NE(std::find(log.begin(), log.end(), to), log.end());
            EXPECT_EQ(std::find(log.begin(), log.end(), std::string(transfertext::DownloadDone)), log.end());
            rig.transfer.Close();
        } else {
            ASSERT_TRUE(line.RunUntil([&] { return !rig.readout.Running(); }, 600000));
            EXPECT_TRUE(rig.readout.ConverterChanged());
            EXPECT_TRUE(rig.host.tables.empty()) << "tables of two converters were used";
        }
        ASSERT_TRUE(line.ReadoutDone());
        EXPECT_TRUE(c.Identity.Words == onLine.identity);
        EXPECT_TRUE(c.TableImage == onLine.tables);
        ExpectCachesWhole(folder.Path(), {first, onLine});
    });
}

TEST(LineBreakWrite, AWriteWhoseAnswerWasLostIsReadBackBeforeItCounts) {
    // The cable is pulled just before or just after the write goes down it; the same
    // converter answers half a second later.
    constexpr std::uint16_t kPlain = 20;   // maximum frequency
    constexpr std::uint16_t kReread = 561; // changes other parameters when written
    struct TCase {
        const char* name;
        std::uint16_t param;
        bool reached;
        int writesReaching; // writes of the parameter that reach the converter in all
        bool done;
        TWriteEnding recorded; // the write's ending on record
        bool cancelInBreak = false; // "Mégse" while the line is down, instead of waiting
    } cases[] = {
        {"taken, its answer lost: held, not written again", kPlain, true, 1, true, TWriteEnding::ReadBackHeld},
        {"lost on its way: written again", kPlain, false, 1, true, TWriteEnding::Accepted},
        {"a parameter that changes others, taken: held", kReread, true, 1, true, TWriteEnding::ReadBackHeld},
        {"a parameter that changes others, lost: not written again unasked", kReread, false, 0, false,
         TWriteEnding::ReadBackDiffers},
        {"taken, the download cancelled while the line is down", kPlain, true, 1, false, TWriteEnding::LineLost,
         true},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.name);
        TTempFolder folder;
        THarnessOptions options;
        options.seed = 11;
        options.maxDelayMs = 40;
        TLineHarness line(Sample(), TCacheFolders::Under(folder.Path()), options);
        ASSERT_TRUE(line.sim);
        ASSERT_TRUE(line.ReadoutDone());
        auto& rig = line.rig;
        auto& c = rig.converter;
        const std::uint16_t menu = MenuOf(c, k.param);
        const std::uint16_t code = c.MenuTable[menu].Code;
        const std::uint16_t before = line.sim->RamWord(k.param);
        const auto& d = Sample().params.at(k.param);
        const std::uint16_t wanted = static_cast<std::uint16_t>(before == d.max ? d.min : d.max);
        c.ParamTable[k.param].Value = wanted;
        c.MenuTable[menu].Flags |= TMenuFlag::Modified;
        const auto isWrite = [&](const TBytes& frame) {
            TBytes p;
            return DecodeFrame(std::span<const std::uint8_t>(frame), p) == msg::PcFrame && p.size() >= 6 &&
                   p[3] == req::WriteParam1 && HighFirstWord(p[4], p[5]) == code;
        };
        int writes = 0;
        line.onReach = [&](const TBytes& frame) { writes += isWrite(frame) ? 1 : 0; };
        bool pullNow = false;
        bool pulled = false;
        line.onSend = [&](const TBytes& frame) {
            if (pulled || !isWrite(frame)) return;
            pulled = true;
            if (k.reached)
                pullNow = true; // after this write has gone down the cable
            else
                line.SetCable(false);
        };
        linetest::TWriteLog record(*line.sim);
        rig.transfer.SetWriteRecord(&record);
        ASSERT_TRUE(rig.transfer.StartTransfer(TSelectionCode::SelectedChanged, true, menu));
        ASSERT_TRUE(line.RunUntil([&] { return pulled && (!k.reached || pullNow); }, 60000));
        if (k.cancelInBreak) {
            line.SetCable(false);
            line.RunUntil([] { return false; }, 3000);
            rig.transfer.Cancel();
            line.SetCable(true);
        } else {
            line.BreakFor(500);
            line.SetCable(true);
        }
        ASSERT_TRUE(line.RunUntil([&] { return rig.transfer.Finished(); }, 60000));
        rig.transfer.SetWriteRecord(nullptr);
        EXPECT_EQ(record.endings[menu], (std::vector<std::pair<TWriteEnding, std::uint8_t>>{{k.recorded, 0}}));
        EXPECT_EQ(writes, k.writesReaching);
        EXPECT_EQ(line.sim->RamWord(k.param), k.writesReaching ? wanted : before);
        // Counted as done exactly when the converter holds the value.
        EXPECT_EQ(!c.MenuTable[menu].Has(TMenuFlag::Modified), k.done);
        if (k.cancelInBreak) {
            rig.transfer.Close();
            continue;
        }
        EXPECT_EQ(rig.transfer.ProblemCount(), k.done ? 0 : 1) << ::testing::PrintToString(rig.transfer.LogLines());
        if (!k.done) {
            const auto& log = rig.transfer.LogLines();
            EXPECT_NE(std::find(log.begin(), log.end(), transfertext::ResultUnknown), log.end());
        }
        rig.transfer.Close();
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, LineBreak, ::testing::Range(0, kBatches));

} // namespace
} // namespace tvx
