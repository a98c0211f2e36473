// Every way a write can end, under seeded timings: accepted, refused for each
// reason the program names and for reasons it does not know, out of limits, busy
// and then accepted, never answered, answered with a code that means nothing (which
// stays, with or without the value taken, or turns into a result in time). Each is
// tried on a plain parameter and on one that makes the converter's tables be read
// again, alone and inside a set. A write is reported as done only when the converter
// took it, and every other ending is a problem in the log that keeps the window open.
#include "line/Transfer.h"
#include "model/FrequencyConverter.h"
#include "tests/line/LineHarness.h"
#include "tests/support/Seeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace tvx {
namespace {

using linetest::Describe;
using linetest::DrawOptions;
using linetest::LogTitle;
using linetest::MenuOf;
using linetest::PlainParameters;
using linetest::THarnessOptions;
using linetest::TLineHarness;
using linetest::TWriteLog;
using readouttest::Sample;
using test::TTempFolder;

constexpr int kSeeds = 200;
constexpr int kBatches = 10;
constexpr std::uint16_t kReread = 561; // a write makes the converter's tables be read again

enum class TEnding {
    Accepted,
    Refused,
    OutOfLimits,
    BusyThenAccepted,
    NeverAnswered,
    OddCodeStays,        // the converter keeps a code that means nothing and not the value
    OddCodeValueTaken,   // ... but holds the value
    OddCodeThenAccepted, // ... which turns into "accepted" well before the wait ends
};

struct TResultCase {
    const char* name;
    TEnding ending;
    std::uint8_t reason; // of a refusal; the code of an odd answer
    const char* line;    // the problem line of the parameter; null when it is written
    // The line for a parameter that makes the tables be read again; null: `line`.
    const char* rereadLine = nullptr;
};

const TResultCase kCases[] = {
    {"accepted", TEnding::Accepted, 0, nullptr},
    {"reason 1", TEnding::Refused, 1, "A paraméter üzem közben nem módosítható!"},
    {"reason 2", TEnding::Refused, 2, "A változtatás engedélyezés ki van kapcsolva!"},
    {"reason 3", TEnding::Refused, 3, "A paraméter csak felhasználói jelszó megadása után módosítható!"},
    {"reason 4", TEnding::Refused, 4, "A paraméter csak telepítői jelszó megadása után módosítható!"},
    {"reason 5", TEnding::Refused, 5, "A paraméter csak gyártói jelszó megadása után módosítható!"},
    {"unknown reason 0", TEnding::Refused, 0, "A frekvenciaváltó elutasította a paraméter módosítását!"},
    {"unknown reason 6", TEnding::Refused, 6, "A frekvenciaváltó elutasította a paraméter módosítását!"},
    {"unknown reason 200", TEnding::Refused, 200, "A frekvenciaváltó elutasította a paraméter módosítását!"},
    {"out of limits", TEnding::OutOfLimits, 0, "A paraméter értéke határértéken kívül esik!"},
    {"busy, then accepted", TEnding::BusyThenAccepted, 0, nullptr},
    {"never answered", TEnding::NeverAnswered, 0, "A paraméter letöltése nem sikerült!"},
    {"code 4 that stays", TEnding::OddCodeStays, 4,
     "A frekvenciaváltó ismeretlen eredménykódot adott (4), a paraméter nem íródott be.",
     "A frekvenciaváltó ismeretlen eredménykódot adott (4), a paraméter letöltésének eredménye nem ismert!"},
    {"code 200 that stays", TEnding::OddCodeStays, 200,
     "A frekvenciaváltó ismeretlen eredménykódot adott (200), a paraméter nem íródott be.",
     "A frekvenciaváltó ismeretlen eredménykódot adott (200), a paraméter letöltésének eredménye nem "
     "ismert!"},
    {"code 4, the value taken", TEnding::OddCodeValueTaken, 4, nullptr},
    {"code 2, then accepted", TEnding::OddCodeThenAccepted, 2, nullptr},
};

// The odd code turns into a result this long after the write: well inside the
// transfer's wait, with the longest delivery lag on top.
constexpr std::uint32_t kSettlesAfterMs = 1000;
static_assert(kSettlesAfterMs + 300 < TTransfer::kUnsettledResultMs);

// Where the parameter is written: alone (selection 11) or with plain parameters
// marked beside it (selection 15, the marked lines of the whole set).
struct TShape {
    bool reread;
    bool inSet;
};

void SetFault(TConverterSim& sim, const TResultCase& k, std::uint16_t param) {
    auto& f = sim.Faults();
    switch (k.ending) {
    case TEnding::Accepted:
        break;
    case TEnding::Refused:
        f.refuse[param] = TRefusalReason{k.reason};
        break;
    case TEnding::OutOfLimits:
        f.outOfLimits.insert(param);
        break;
    case TEnding::BusyThenAccepted:
        f.busyOnce.insert(param);
        break;
    case TEnding::NeverAnswered:
        f.neverEcho = true;
        break;
    case TEnding::OddCodeStays:
        f.oddResult[param] = TSimOddResult{TWriteResult{k.reason}, 0, false};
        break;
    case TEnding::OddCodeValueTaken:
        f.oddResult[param] = TSimOddResult{TWriteResult{k.reason}, 0, true};
        break;
    case TEnding::OddCodeThenAccepted:
        f.oddResult[param] = TSimOddResult{TWriteResult{k.reason}, kSettlesAfterMs, false};
        break;
    }
}

void ClearFaults(TConverterSim& sim) {
    auto& f = sim.Faults();
    f.refuse.clear();
    f.outOfLimits.clear();
    f.busyOnce.clear();
    f.oddResult.clear();
    f.neverEcho = false;
}

// A value the converter does not hold now, within the parameter's limits.
std::uint16_t OtherValue(const TConverterSim& sim, std::uint16_t param) {
    const auto& d = Sample().params.at(param);
    return static_cast<std::uint16_t>(sim.RamWord(param) == d.min ? d.max : d.min);
}

// How the record ends the parameter the case is about.
std::pair<TWriteEnding, std::uint8_t> RecordedEnding(const TResultCase& k) {
    switch (k.ending) {
    case TEnding::Accepted:
    case TEnding::BusyThenAccepted:
    case TEnding::OddCodeThenAccepted: return {TWriteEnding::Accepted, 0};
    case TEnding::Refused: return {TWriteEnding::Refused, k.reason};
    case TEnding::OutOfLimits: return {TWriteEnding::OutOfLimits, 0};
    case TEnding::NeverAnswered: return {TWriteEnding::NoAnswer, 0};
    case TEnding::OddCodeStays: return {TWriteEnding::ReadBackDiffers, 0};
    case TEnding::OddCodeValueTaken: return {TWriteEnding::ReadBackHeld, 0};
    }
    return {};
}

void RunCase(TLineHarness& line, const TResultCase& k, const TShape& shape) {
    auto& c = line.rig.converter;
    auto& transfer = line.rig.transfer;
    const auto plain = PlainParameters(c, Sample(), 2);
    ASSERT_EQ(plain.size(), 2u);
    const std::uint16_t target = shape.reread ? kReread : plain[0];
    ASSERT_TRUE(c.MenuTable[MenuOf(c, kReread)].HasAccess(TAccessFlag::RereadAfterTransfer));

    std::vector<std::uint16_t> written{target};
    if (shape.inSet) {
        written.push_back(plain[1]);
        if (shape.reread) written.push_back(plain[0]);
        // This converter lets the parameter go only by itself; a set that holds it
        // is what a converter without that rule would see.
        c.MenuTable[MenuOf(c, target)].Access &= static_cast<std::uint8_t>(~TAccessFlag::SingleOnly);
    }
    std::vector<std::uint16_t> before, wanted;
    for (const std::uint16_t p : written) {
        before.push_back(line.sim->RamWord(p));
        wanted.push_back(OtherValue(*line.sim, p));
        c.ParamTable[p].Value = wanted.back();
        c.MenuTable[MenuOf(c, p)].Flags |= TMenuFlag::Modified;
    }
    SetFault(*line.sim, k, target);

    const int closedBefore = line.rig.transferView.closed;
    TWriteLog record(*line.sim);
    transfer.SetWriteRecord(&record);
    ASSERT_TRUE(
        transfer.StartTransfer(shape.inSet ? TSelectionCode::FullChanged : TSelectionCode::SelectedChanged,
                               true, MenuOf(c, target)));
    const std::uint64_t startedMicros = line.NowMicros();
    ASSERT_TRUE(line.RunUntil([&] { return transfer.Finished(); }, 600000));
    if (k.ending == TEnding::OddCodeStays) {
        // The converter was given its time, and then not much more.
        const std::uint64_t tookMs = (line.NowMicros() - startedMicros) / 1000;
        EXPECT_GE(tookMs, TTransfer::kUnsettledResultMs);
        EXPECT_LT(tookMs, TTransfer::kUnsettledResultMs + 10000);
    }

    // What the log must say: a problem block for each parameter that was not written.
    const bool everyoneFails = k.ending == TEnding::NeverAnswered;
    std::vector<std::string> expected{"Paraméterek letöltése...", "--------------"};
    int problems = 0;
    // The set goes in menu order; each failing parameter gets its block there.
    std::vector<std::uint16_t> order = written;
    std::sort(order.begin(), order.end(),
              [&](std::uint16_t a, std::uint16_t b) { return MenuOf(c, a) < MenuOf(c, b); });
    for (const std::uint16_t p : order) {
        const char* problem = p == target || everyoneFails ? k.line : nullptr;
        if (problem && p == kReread && k.rereadLine) problem = k.rereadLine;
        if (!problem) continue;
        expected.insert(expected.end(), {LogTitle(c, p), problem, "--------------"});
        ++problems;
    }
    expected.push_back("Paraméterek letöltése kész");
    EXPECT_EQ(transfer.LogLines(), expected);
    EXPECT_EQ(transfer.ProblemCount(), problems);
    if (problems == 0) {
        EXPECT_FALSE(transfer.Open()) << "a clean transfer closes by itself";
        EXPECT_EQ(line.rig.transferView.closed, closedBefore + 1);
    } else {
        EXPECT_TRUE(transfer.Open()) << "the window waits for OK";
        EXPECT_TRUE(line.rig.transferView.okShown);
        transfer.Close();
    }
    ClearFaults(*line.sim);
    transfer.SetWriteRecord(nullptr);

    // Every write was on record, in menu order, before any reached the converter,
    // and each ended once, as the log says.
    std::vector<std::uint16_t> planned;
    for (const TPlannedWrite& w : record.planned) planned.push_back(w.Param);
    EXPECT_EQ(planned, order);
    for (std::size_t i = 0; i < record.planned.size(); ++i) {
        const std::uint16_t p = record.planned[i].Param;
        EXPECT_EQ(record.heldWhenPlanned[i], before[static_cast<std::size_t>(
                                                 std::find(written.begin(), written.end(), p) - written.begin())]);
        const auto expectedEnding = p == target || everyoneFails ? RecordedEnding(k)
                                                                 : std::pair{TWriteEnding::Accepted, std::uint8_t{0}};
        EXPECT_EQ(record.endings[record.planned[i].MenuIndex],
                  (std::vector<std::pair<TWriteEnding, std::uint8_t>>{expectedEnding}))
            << "parameter " << p;
    }

    for (std::size_t i = 0; i < written.size(); ++i) {
        const std::uint16_t p = written[i];
        const bool failed = p == target ? k.line != nullptr : everyoneFails;
        SCOPED_TRACE(p);
        EXPECT_EQ(line.sim->RamWord(p), failed ? before[i] : wanted[i]);
        EXPECT_EQ(c.MenuTable[MenuOf(c, p)].Has(TMenuFlag::Modified), failed);
    }
    EXPECT_EQ(line.rig.engine.BusyMode(), TBusyMode::Dispatcher);

    if (shape.reread) {
        // Written or not, the converter is identified again and its values read anew.
        // (A transfer that closed by itself may already have sent the identify
        // request, with frames that came in the same chunk as the last answer.)
        EXPECT_NE(line.rig.engine.LinkState().IdentificationState, TIdentification::Identified);
        ASSERT_TRUE(line.ReadoutDone());
        EXPECT_TRUE(line.rig.host.tables.back().second);
        EXPECT_EQ(line.rig.engine.LinkState().ReadoutDue, 0);
    }
    // Nothing left marked for the next case.
    for (const std::uint16_t p : written) {
        c.MenuTable[MenuOf(c, p)].Flags &= static_cast<std::uint8_t>(~TMenuFlag::Modified);
        c.ParamTable[p].Value = line.sim->RamWord(p);
    }
}

class WriteResults : public ::testing::TestWithParam<int> {};

TEST_P(WriteResults, EveryEndingIsReportedAsItIs) {
    linetest::ForEachReadLine(GetParam(), kBatches, kSeeds, 9000u, [&](TLineHarness& line, int, const THarnessOptions&) {
        // Every ending in every shape on every seed.
        for (const TResultCase& k : kCases) {
            for (const TShape shape :
                 {TShape{false, false}, TShape{false, true}, TShape{true, false}, TShape{true, true}}) {
                SCOPED_TRACE(std::string(k.name) +
                             (shape.reread ? ", re-read parameter" : ", plain parameter") +
                             (shape.inSet ? ", in a set" : ", alone"));
                RunCase(line, k, shape);
                if (HasFatalFailure()) return;
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Seeds, WriteResults, ::testing::Range(0, kBatches));

} // namespace
} // namespace tvx
