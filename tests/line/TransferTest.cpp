// Parameter downloads and readouts against the emulated converter: what reaches the
// converter, what comes back into the model, and what the transfer log says.
#include "line/BlockReader.h"
#include "model/FrequencyConverter.h"
#include "tests/line/LineHarness.h"
#include "tests/readout/ReadoutTestSupport.h"
#include "tests/support/SampleModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tvx {
namespace {

using linetest::MenuOf;
using readouttest::Sample;
using readouttest::TReadoutRig;
using readouttest::TSimLine;
using test::TTempFolder;

// Parameters of the sample converter used below.
constexpr std::uint16_t kMaxFrequency = 20;  // format 1, may not change while running
constexpr std::uint16_t kFixedFrequency = 117; // format 1
constexpr std::uint16_t kSingleOnly = 335;
constexpr std::uint16_t kReread = 561;       // changes other parameters: a readout follows

void SetValue(TFrequencyConverter& c, std::uint16_t param, std::uint16_t value) {
    c.ParamTable.at(param).Value = value;
    c.MenuTable.at(MenuOf(c, param)).Flags |= TMenuFlag::Modified;
}

// A connected line with the tables read, the emulated converter unpaced.
struct TConnected {
    TTempFolder folder;
    TSimLine line{Sample(), TCacheFolders::Under(folder.Path())};
    TReadoutRig& rig = line.rig;
    TConnected() { EXPECT_TRUE(line.ConnectAndRead()); }

    // Runs a transfer to its end; "OK" closes a window that waits for it. False when
    // no window opened.
    bool Transfer(TSelectionCode selection, bool download, std::uint16_t menuIndex, int limitMs = 60000) {
        if (!rig.transfer.StartTransfer(selection, download, menuIndex)) return false;
        EXPECT_TRUE(line.RunUntil([&] { return rig.transfer.Finished(); }, limitMs));
        rig.transfer.Close();
        return true;
    }
    std::vector<std::string> Log() const { return rig.transfer.LogLines(); }
    std::vector<std::uint8_t> SentCodes() const {
        std::vector<std::uint8_t> codes;
        for (std::size_t i = 0; i < rig.writer.frames.size(); ++i) codes.push_back(rig.writer.Payload(i)[3]);
        return codes;
    }
};

TEST(Transfer, SingleDownloadThatSucceedsClosesByItself) {
    TConnected t;
    auto& c = t.rig.converter;
    const std::uint16_t old = t.line.sim->RamWord(kFixedFrequency);
    SetValue(c, kFixedFrequency, static_cast<std::uint16_t>(old + 7));
    ASSERT_TRUE(t.Transfer(TSelectionCode::SelectedChanged, true, MenuOf(c, kFixedFrequency)));
    EXPECT_EQ(t.line.sim->RamWord(kFixedFrequency), old + 7);
    EXPECT_EQ(t.Log(), (std::vector<std::string>{"Paraméterek letöltése...", "--------------",
                                                 "Paraméterek letöltése kész"}));
    EXPECT_FALSE(t.rig.transferView.okShown);
    EXPECT_EQ(t.rig.transferView.closed, 1);
    EXPECT_EQ(t.rig.transferView.caption, "Paraméterek letöltése");
    EXPECT_FALSE(c.MenuTable[MenuOf(c, kFixedFrequency)].Has(TMenuFlag::Modified));
    EXPECT_EQ(t.rig.engine.BusyMode(), TBusyMode::Dispatcher);
    EXPECT_EQ(TLinkEngineProbe::LastSeenChangedParameter(t.rig.engine), kFixedFrequency);
    EXPECT_EQ(t.rig.transferHost.rebuilt, std::vector<int>{0});
}

TEST(Transfer, RefusalsAreNamedInTheLog) {
    struct TCase {
        const char* name;
        std::function<void(TConverterSim&)> knob;
        bool reasons; // directory word 23
        const char* line;
    };
    const TCase cases[] = {
        {"running", [](TConverterSim& s) { s.Faults().refuse[kMaxFrequency] = TRefusalReason::Running; }, true,
         "A paraméter üzem közben nem módosítható!"},
        {"change disabled",
         [](TConverterSim& s) { s.Faults().refuse[kMaxFrequency] = TRefusalReason::ChangeDisabled; },
         true, "A változtatás engedélyezés ki van kapcsolva!"},
        {"user password",
         [](TConverterSim& s) { s.Faults().refuse[kMaxFrequency] = TRefusalReason::UserPassword; }, true,
         "A paraméter csak felhasználói jelszó megadása után módosítható!"},
        {"installer password",
         [](TConverterSim& s) { s.Faults().refuse[kMaxFrequency] = TRefusalReason::InstallerPassword; },
         true, "A paraméter csak telepítői jelszó megadása után módosítható!"},
        {"manufacturer password",
         [](TConverterSim& s) { s.Faults().refuse[kMaxFrequency] = TRefusalReason::ManufacturerPassword; }, true,
         "A paraméter csak gyártói jelszó megadása után módosítható!"},
        {"no reasons: a password",
         [](TConverterSim& s) { s.Faults().refuse[kMaxFrequency] = TRefusalReason::UserPassword; },
         false, "A paraméter csak jelszó megadása után módosítható!"},
        {"no reasons: running, a parameter locked while running", [](TConverterSim& s) { s.SetRunning(true); },
         false, "A paraméter üzem közben nem módosítható!"},
        {"out of limits", [](TConverterSim& s) { s.Faults().outOfLimits.insert(kMaxFrequency); }, true,
         "A paraméter értéke határértéken kívül esik!"},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.name);
        TConnected t;
        auto& c = t.rig.converter;
        t.line.sim->SetReportReasons(k.reasons);
        c.RefusalReasonWord = k.reasons ? 1 : 0;
        k.knob(*t.line.sim);
        const std::uint16_t old = t.line.sim->RamWord(kMaxFrequency);
        SetValue(c, kMaxFrequency, static_cast<std::uint16_t>(old - 10));
        ASSERT_TRUE(
            t.rig.transfer.StartTransfer(TSelectionCode::SelectedChanged, true, MenuOf(c, kMaxFrequency)));
        ASSERT_TRUE(t.line.RunUntil([&] { return t.rig.transfer.Finished(); }, 60000));
        EXPECT_TRUE(t.rig.transfer.Open()) << "the window waits for OK";
        EXPECT_TRUE(t.rig.transferView.okShown);
        EXPECT_EQ(t.Log(), (std::vector<std::string>{"Paraméterek letöltése...", "--------------",
                                                     linetest::LogTitle(c, kMaxFrequency), k.line, "--------------",
                                                     "Paraméterek letöltése kész"}));
        EXPECT_EQ(t.line.sim->RamWord(kMaxFrequency), old);
        EXPECT_TRUE(c.MenuTable[MenuOf(c, kMaxFrequency)].Has(TMenuFlag::Modified));
        t.rig.transfer.Close();
        EXPECT_EQ(t.rig.engine.BusyMode(), TBusyMode::Dispatcher);
    }
}

TEST(Transfer, BusyIsWrittenAgainWithoutUsingARetryAndSilenceFailsAfterFiveWrites) {
    {
        TConnected t;
        auto& c = t.rig.converter;
        t.line.sim->Faults().busyOnceEvery = true;
        SetValue(c, kFixedFrequency, 123);
        ASSERT_TRUE(t.Transfer(TSelectionCode::SelectedChanged, true, MenuOf(c, kFixedFrequency)));
        EXPECT_EQ(t.line.sim->RamWord(kFixedFrequency), 123);
        EXPECT_EQ(t.rig.transfer.ProblemCount(), 0);
    }
    {
        TConnected t;
        auto& c = t.rig.converter;
        t.line.sim->Faults().neverEcho = true;
        SetValue(c, kFixedFrequency, 124);
        const auto before = t.SentCodes().size();
        ASSERT_TRUE(t.Transfer(TSelectionCode::SelectedChanged, true, MenuOf(c, kFixedFrequency)));
        const auto codes = t.SentCodes();
        EXPECT_EQ(std::count(codes.begin() + static_cast<std::ptrdiff_t>(before), codes.end(), req::WriteParam1), 5);
        const auto log = t.Log();
        ASSERT_GE(log.size(), 4u);
        EXPECT_EQ(log[3], "A paraméter letöltése nem sikerült!");
        EXPECT_EQ(log[2], linetest::LogTitle(c, kFixedFrequency));
    }
}

TEST(Transfer, NothingMarkedOpensNoWindow) {
    TConnected t;
    auto& c = t.rig.converter;
    t.rig.engine.Queue().Append({1, req::ReadData, 0, 0x100, 1, 0, 0, 0, 0});
    EXPECT_FALSE(t.rig.transfer.StartTransfer(TSelectionCode::FullChanged, true, 0));
    EXPECT_EQ(t.rig.transferView.opened, 0);
    EXPECT_TRUE(t.rig.engine.Queue().Empty());
    EXPECT_EQ(t.rig.engine.BusyMode(), TBusyMode::Dispatcher);
    // A heading whose parameters are unmarked: nothing either.
    EXPECT_FALSE(t.rig.transfer.StartTransfer(TSelectionCode::SelectedChanged, false, 0));
    (void)c;
}

TEST(Transfer, SetDownloadLeavesOutSingleOnlyParametersThatGoAlone) {
    TConnected t;
    auto& c = t.rig.converter;
    SetValue(c, kFixedFrequency, 222);
    SetValue(c, kSingleOnly, static_cast<std::uint16_t>(t.line.sim->RamWord(kSingleOnly) + 1));
    SetValue(c, kMaxFrequency, 480);
    ASSERT_TRUE(t.Transfer(TSelectionCode::FullChanged, true, 0));
    EXPECT_EQ(t.line.sim->RamWord(kFixedFrequency), 222);
    EXPECT_EQ(t.line.sim->RamWord(kMaxFrequency), 480);
    EXPECT_NE(t.line.sim->RamWord(kSingleOnly), c.ParamTable[kSingleOnly].Value);
    EXPECT_EQ(t.Log(), (std::vector<std::string>{"Paraméterek letöltése...", "--------------",
                                                 linetest::LogTitle(c, kSingleOnly), "A paraméter csak önállóan tölthető be!",
                                                 "--------------", "Paraméterek letöltése kész"}));
    EXPECT_TRUE(t.rig.transferView.okShown);
    // Alone it goes.
    ASSERT_TRUE(t.Transfer(TSelectionCode::SelectedChanged, true, MenuOf(c, kSingleOnly)));
    EXPECT_EQ(t.line.sim->RamWord(kSingleOnly), c.ParamTable[kSingleOnly].Value);
    EXPECT_EQ(t.rig.transfer.ProblemCount(), 0);
}

TEST(Transfer, TextParametersGoBothWays) {
    TConnected t;
    auto& c = t.rig.converter;
    int tried = 0;
    for (const auto& [index, p] : Sample().params) {
        if ((p.format != 13 && p.format != 21) || p.level > 0 ||
            !c.MenuTable.at(MenuOf(c, index)).Has(TMenuFlag::Transferable))
            continue;
        SCOPED_TRACE(index);
        ++tried;
        const std::string text = p.format == 13 ? "AB12" : "Próba 7";
        c.SetTextVariable(index, text);
        c.MenuTable.at(MenuOf(c, index)).Flags |= TMenuFlag::Modified;
        ASSERT_TRUE(t.Transfer(TSelectionCode::SelectedChanged, true, MenuOf(c, index)));
        EXPECT_EQ(t.rig.transfer.ProblemCount(), 0);
        // Read back into a model that holds something else.
        c.SetTextVariable(index, "x");
        t.rig.transferHost.read.clear();
        ASSERT_TRUE(t.Transfer(TSelectionCode::SelectedAll, false, MenuOf(c, index)));
        EXPECT_EQ(t.rig.transfer.ProblemCount(), 0);
        EXPECT_EQ(c.TextVariableText(index, TValueSlot::Value, false), text);
        // The windows hear which line shows a new value.
        EXPECT_EQ(t.rig.transferHost.read, std::vector<std::uint16_t>{static_cast<std::uint16_t>(MenuOf(c, index))});
    }
    EXPECT_GE(tried, 4);
}

TEST(Transfer, WholeSetReadoutTakesTheRamByBlocksAndShrinksThemOnBadFrames) {
    TConnected t;
    auto& c = t.rig.converter;
    for (std::uint16_t p : {kFixedFrequency, kMaxFrequency}) c.ParamTable[p].Value = 1;
    SetValue(c, kFixedFrequency, 1); // the marks go: the model now holds the converter's values
    t.line.sim->Faults().corruptFraction = 0.1;
    std::vector<std::uint16_t> blocks; // the block size as each address is reached
    t.rig.transferView.onProgress = [&](std::uint32_t) { blocks.push_back(t.rig.transfer.Blocks().Size()); };
    ASSERT_TRUE(t.Transfer(TSelectionCode::FullAll, false, 0, 600000));
    EXPECT_EQ(c.ParamTable[kFixedFrequency].Value, t.line.sim->RamWord(kFixedFrequency));
    EXPECT_EQ(c.ParamTable[kMaxFrequency].Value, t.line.sim->RamWord(kMaxFrequency));
    EXPECT_FALSE(c.MenuTable[MenuOf(c, kFixedFrequency)].Has(TMenuFlag::Modified));
    ASSERT_GT(blocks.size(), 32u);
    EXPECT_EQ(blocks.front(), 32);
    // Down by 4 to 8 and no further (the last ones may be cut by the RAM's end).
    EXPECT_NE(std::find(blocks.begin(), blocks.end(), 8), blocks.end());
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
        EXPECT_LE(blocks[i + 1], blocks[i]);
        if (i + 2 < blocks.size()) {
            EXPECT_GE(blocks[i], 8);
            EXPECT_EQ(blocks[i] % 4, 0);
        }
    }
}

TEST(Transfer, CancelledWholeSetReadoutKeepsTheModel) {
    TConnected t;
    auto& c = t.rig.converter;
    c.ParamTable[kFixedFrequency].Value = 4321;
    // "Mégse" once a part of the RAM has come in.
    t.rig.transferView.onProgress = [&](std::uint32_t position) {
        if (position > 200) t.rig.transfer.Cancel();
    };
    ASSERT_TRUE(t.rig.transfer.StartTransfer(TSelectionCode::FullAll, false, 0));
    ASSERT_TRUE(t.line.RunUntil([&] { return t.rig.transfer.Cancelled(); }, 60000));
    const auto sent = t.rig.writer.frames.size();
    t.line.Run(500);
    for (std::size_t i = sent; i < t.rig.writer.frames.size(); ++i) EXPECT_NE(t.rig.writer.Payload(i)[3], req::ReadData);
    EXPECT_EQ(t.Log().back(), "Kiolvasás megszakítva!");
    EXPECT_TRUE(t.rig.transferView.okShown);
    EXPECT_TRUE(t.rig.transfer.Open());
    t.rig.transfer.Close();
    EXPECT_EQ(c.ParamTable[kFixedFrequency].Value, 4321);
}

TEST(Transfer, WholeSetReadoutRepeatsABlockOnlyOnceItsAnswerCanNoLongerCome) {
    // Frame by frame, against a converter that is only a directory: the RAM words
    // are their own addresses.
    TTempFolder folder;
    TReadoutRig rig{TCacheFolders::Under(folder.Path())};
    auto& c = rig.converter;
    TWords dir(32, 0);
    dir[24] = 0x0100;
    dir[26] = 0x0400;
    dir[28] = 0x1000;
    dir[30] = 0x7F60;
    c.SetDirectory(dir);
    c.Identity.Store(enginetest::IdentityBlock(c.IdentityLength, 8471, 5));
    TLinkEngineProbe::State(rig.engine).IdentificationState = TIdentification::Identified;
    const std::uint32_t ram = c.RamStart;
    const auto display = [&] { rig.FeedPayload(enginetest::RowPayload(0, "")); };
    const auto answer = [&](std::uint32_t from, std::uint16_t count) {
        TWords words(count);
        for (std::uint16_t k = 0; k < count; ++k)
            words[k] = static_cast<std::uint16_t>(from + k);
        rig.FeedPayload(enginetest::WordsPayload(msg::DataWords, words));
    };
    const auto sent = [&] { return rig.SentAddresses(req::ReadData); };

    ASSERT_TRUE(rig.transfer.StartTransfer(TSelectionCode::FullAll, false, 0));
    // The first chunk is dropped, then the start holdoff passes.
    for (int i = 0; i < 10 && sent().empty(); ++i)
        display();
    ASSERT_EQ(sent(), std::vector<std::uint32_t>{ram});
    const std::uint16_t first = rig.SentCounts(req::ReadData).back();
    EXPECT_EQ(first, TTransfer::kBlock);

    // Its answer lost: a display frame while it could still come repeats nothing,
    // the first one after the window repeats it.
    rig.clock.now += TBlockReader::AnswerWindowMs(first) - 1;
    display();
    EXPECT_EQ(sent(), std::vector<std::uint32_t>{ram});
    rig.clock.now += 1;
    display();
    EXPECT_EQ(sent(), (std::vector<std::uint32_t>{ram, ram}));

    // The answer to one of the two comes: stored, and the next block follows at once.
    answer(ram, first);
    ASSERT_EQ(sent().size(), 3u);
    EXPECT_EQ(sent().back(), ram + first);
    // The other answer, late, is not taken for the next block.
    answer(ram, first);
    EXPECT_EQ(rig.transfer.Blocks().Request.Address, ram + first);

    // To the end, every second answer lost: each costs one repeat, and the set is exact.
    for (int n = 0; n < 1000 && rig.transfer.Blocks().Request.Active; ++n) {
        const std::uint32_t at = sent().back();
        const std::uint16_t count = rig.SentCounts(req::ReadData).back();
        if (n % 2 == 0) {
            const std::size_t before = sent().size();
            rig.clock.now += TBlockReader::AnswerWindowMs(count);
            display();
            ASSERT_EQ(sent().size(), before + 1);
            ASSERT_EQ(sent().back(), at) << "the lost block is asked for again";
        }
        answer(at, count);
    }
    // Taken only once the converter has been identified once more.
    EXPECT_FALSE(rig.transfer.Finished());
    rig.AnswerConverterCheck(c.Identity.Words);
    ASSERT_TRUE(rig.transfer.Finished());
    for (std::size_t k = 0; k < kRamLength; ++k)
        EXPECT_EQ(rig.transfer.Blocks().Words[k], ram + k) << k;
}

TEST(Transfer, AParameterThatChangesOthersWaitsForItsResultAndThenLeadsToANewReadout) {
    TConnected t;
    auto& c = t.rig.converter;
    const std::uint16_t value = static_cast<std::uint16_t>(t.line.sim->RamWord(kReread) ^ 1);
    SetValue(c, kReread, value);
    t.rig.events.busy.clear();
    ASSERT_TRUE(t.rig.transfer.StartTransfer(TSelectionCode::SelectedChanged, true, MenuOf(c, kReread)));
    ASSERT_TRUE(t.line.RunUntil([&] { return !t.rig.transfer.Open(); }, 60000));
    // The window closed on the converter's answer, not on the request being sent.
    EXPECT_EQ(t.line.sim->RamWord(kReread), value);
    EXPECT_EQ(t.Log().back(), "Paraméterek letöltése kész");
    EXPECT_EQ(t.rig.transfer.ProblemCount(), 0);
    EXPECT_FALSE(c.MenuTable[MenuOf(c, kReread)].Has(TMenuFlag::Modified));
    EXPECT_EQ(t.rig.engine.LinkState().ReadoutDue, 1);
    EXPECT_EQ(t.rig.engine.LinkState().IdentificationState, TIdentification::None);
    // The converter is identified again and its values read anew, the differences marked.
    ASSERT_TRUE(t.line.ConnectAndRead());
    EXPECT_EQ(t.rig.events.started.size(), 2u);
    ASSERT_EQ(t.rig.host.tables.size(), 2u);
    EXPECT_TRUE(t.rig.host.tables.back().second);
    EXPECT_EQ(t.rig.host.tables.back().first[kReread], c.ParamTable[kReread].Value);
    // The windows heard the line taken by the transfer, freed, taken by the readout
    // that started by itself, and freed again.
    EXPECT_EQ(t.rig.events.busy, (std::vector<bool>{true, false, true, false}));
}

TEST(Transfer, OneJobHoldsTheLineAtATime) {
    TConnected t;
    auto& c = t.rig.converter;
    const std::uint16_t old = t.line.sim->RamWord(kFixedFrequency);
    SetValue(c, kFixedFrequency, static_cast<std::uint16_t>(old + 3));
    const std::uint16_t menu = MenuOf(c, kFixedFrequency);

    // A transfer asked for while the memories are read is refused and touches nothing.
    ASSERT_TRUE(t.rig.readout.StartReadout(TReadoutMode::Memories));
    const std::size_t queued = t.rig.engine.Queue().Size();
    EXPECT_EQ(t.rig.transfer.StartTransfer(TSelectionCode::SelectedChanged, true, menu).Kind,
              TTransferStart::TKind::LineBusy);
    EXPECT_FALSE(t.rig.transfer.Open());
    EXPECT_EQ(t.rig.engine.BusyMode(), TBusyMode::TableReadout);
    EXPECT_EQ(t.rig.engine.Queue().Size(), queued);
    ASSERT_TRUE(t.line.RunUntil([&] { return !t.rig.readout.Running(); }, 60000));
    ASSERT_FALSE(t.rig.host.memories.empty()) << "the readout ended normally";
    EXPECT_EQ(t.rig.host.memories.back(), linetest::ExtendedSlice(*t.line.sim, 1024, 3072));
    EXPECT_EQ(t.line.sim->RamWord(kFixedFrequency), old);

    // A readout asked for while a transfer runs is refused the same way.
    ASSERT_TRUE(t.rig.transfer.StartTransfer(TSelectionCode::SelectedChanged, true, menu));
    EXPECT_FALSE(t.rig.readout.StartReadout(TReadoutMode::Memories));
    EXPECT_FALSE(t.rig.readout.Running());
    ASSERT_TRUE(t.line.RunUntil([&] { return t.rig.transfer.Finished(); }, 60000));
    EXPECT_EQ(t.line.sim->RamWord(kFixedFrequency), old + 3);
    EXPECT_EQ(t.rig.engine.BusyMode(), TBusyMode::Dispatcher);
}

TEST(Transfer, NoTransferWithoutAnIdentifiedConverter) {
    TConnected t;
    auto& c = t.rig.converter;
    const std::uint16_t old = t.line.sim->RamWord(kFixedFrequency);
    SetValue(c, kFixedFrequency, static_cast<std::uint16_t>(old + 3));
    // The line went quiet and another converter may come: until it is identified
    // (and its tables read when it is another one) the model's words are not sent.
    TLinkEngineProbe::State(t.rig.engine).IdentificationState = TIdentification::None;
    EXPECT_EQ(
        t.rig.transfer.StartTransfer(TSelectionCode::SelectedChanged, true, MenuOf(c, kFixedFrequency)).Kind,
        TTransferStart::TKind::NotIdentified);
    EXPECT_FALSE(t.rig.transfer.Open());
    TLinkEngineProbe::State(t.rig.engine).IdentificationState = TIdentification::Identified;
    c.Identity.Loaded = false; // the tables of the converter seen last could not be read
    EXPECT_EQ(
        t.rig.transfer.StartTransfer(TSelectionCode::SelectedChanged, true, MenuOf(c, kFixedFrequency)).Kind,
        TTransferStart::TKind::NotIdentified);
    t.line.Run(2000);
    EXPECT_EQ(t.line.sim->RamWord(kFixedFrequency), old);
}

TEST(Transfer, TerminalMemoryWritesInTheMiddleOfASetLoseNoRequest) {
    TTempFolder folder;
    TSimOptions options = TSimLine::Unpaced();
    options.terminalMemoryPeriod = 8; // the converter keeps copying its values to the terminal
    TSimLine line(Sample(), TCacheFolders::Under(folder.Path()), options);
    ASSERT_TRUE(line.ConnectAndRead());
    auto& c = line.rig.converter;
    std::vector<std::uint16_t> params;
    for (const auto& [index, p] : Sample().params)
        if (p.format <= 2 && p.live.empty() && !c.MenuTable[MenuOf(c, index)].HasAccess(TAccessFlag::SingleOnly) &&
            p.level == 0 && !p.runLock && index != 16 && index != 17 && params.size() < 30)
            params.push_back(index);
    for (const auto p : params) {
        const auto& d = Sample().params.at(p);
        SetValue(c, p, static_cast<std::uint16_t>(line.sim->RamWord(p) == d.min ? d.min + 1 : d.min));
    }
    const auto writesBefore = line.sim->Counters().memoryWrites;
    ASSERT_TRUE(line.rig.transfer.StartTransfer(TSelectionCode::FullChanged, true, 0));
    ASSERT_TRUE(line.RunUntil([&] { return line.rig.transfer.Finished(); }, 120000));
    EXPECT_GT(line.sim->Counters().memoryWrites, writesBefore + 2);
    EXPECT_EQ(line.rig.transfer.ProblemCount(), 0);
    for (const auto p : params) EXPECT_EQ(line.sim->RamWord(p), c.ParamTable[p].Value) << p;
}

TEST(Transfer, ATextReadFromADisplayLineTooShortForTheTextFails) {
    TTempFolder folder;
    TReadoutRig rig{TCacheFolders::Under(folder.Path())};
    TFrequencyConverter& c = rig.converter;
    ASSERT_EQ(testing::BuildSampleModel(c), "");
    TLinkEngineProbe::State(rig.engine).IdentificationState = TIdentification::Identified;
    const std::size_t line = testing::LineOf(c, "6-2-1"); // a text of eight characters
    const std::string before = c.ValueText(line, TValueSlot::Value, true);
    ASSERT_TRUE(
        rig.transfer.StartTransfer(TSelectionCode::SelectedChanged, false, static_cast<std::uint16_t>(line)));
    // Display lines until the read has gone out (the first chunk is dropped, then the holdoff).
    for (int i = 0; i < 10 && rig.SentAddresses(req::ReadParamS).empty(); ++i)
        rig.FeedPayload(enginetest::RowPayload(0, ""));
    ASSERT_FALSE(rig.SentAddresses(req::ReadParamS).empty());
    // The echo names the parameter, but the line ends at the result byte: no text in it.
    rig.FeedPayload(enginetest::DisplayPayload(0, {}, c.MenuTable[line].Code));
    rig.AnswerConverterCheck(c.Identity.Words);
    EXPECT_TRUE(rig.transfer.Finished());
    EXPECT_EQ(rig.transfer.ProblemCount(), 1);
    ASSERT_GE(rig.transfer.LogLines().size(), 4u);
    EXPECT_EQ(rig.transfer.LogLines()[3], "A paraméter kiolvasása nem sikerült!");
    EXPECT_EQ(c.ValueText(line, TValueSlot::Value, true), before);
    EXPECT_TRUE(rig.transferHost.read.empty()) << "no value to show";
}

} // namespace
} // namespace tvx
