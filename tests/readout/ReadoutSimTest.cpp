// The readout against the emulated converter: what it reads must be exactly what
// the converter holds, whatever the line does meanwhile.
#include "base/FileWrite.h"
#include "model/FrequencyConverter.h"
#include "tests/readout/ReadoutTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace tvx {
namespace {

using namespace readouttest;
using test::TTempFolder;

// Gathers count consecutive words from the simulator's extended address space starting at from;
// Slice(sim, 1024, 3072), for example, gives the words at 1024 through 4095, which is what a
// memories readout must hand over.
TWords Slice(const TConverterSim& sim, std::size_t from, std::size_t count) {
    TWords out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = sim.ExtendedWord(from + i);
    return out;
}

// The RAM read equals the converter's, apart from the words the drive keeps changing.
void ExpectRamOf(const TWords& got, const TConverterSim& sim) {
    // Asserting the size first keeps the word-by-word comparison below from running over a wrongly
    // sized image.
    ASSERT_EQ(got.size(), 1024u);
    for (std::size_t i = 0; i < got.size(); ++i) {
        const auto p = sim.Description().params.find(static_cast<std::uint16_t>(i));
        // A word is skipped when the description lists it as a parameter with a non-empty live
        // list; every other word must match exactly, and its index is printed on a mismatch.
        if (p != sim.Description().params.end() && !p->second.live.empty()) continue;
        EXPECT_EQ(got[i], sim.RamWord(i)) << i;
    }
}

// The table requests of the readout: the identity read (same code) left out.
std::vector<std::pair<std::uint32_t, std::uint16_t>> TableRequests(const TSimLine& line) {
    const auto addresses = line.rig.SentAddresses(req::ReadConfig);
    const auto counts = line.rig.SentCounts(req::ReadConfig);
    std::vector<std::pair<std::uint32_t, std::uint16_t>> out;
    // Addresses and counts come from the same sent ReadConfig frames in the same order, so index i
    // pairs them; a request is dropped only because its address is the identity start.
    for (std::size_t i = 0; i < addresses.size(); ++i)
        if (addresses[i] != line.sim->Image().identityStart) out.push_back({addresses[i], counts[i]});
    return out;
}

// The model the program should end up with: built straight from the converter's tables
// (with the RAM read, which is checked on its own).
TFrequencyConverter ReferenceModel(const TConverterSim& sim, const TWords& ram) {
    // The reference runs through the same Build as the readout but is fed straight from the
    // simulator image, so a difference in ExpectSameModel points at what the readout collected.
    const TConverterImage& image = sim.Image();
    TFrequencyConverter ref;
    ref.SetDirectory(std::span<const std::uint16_t>(image.directory.data(), image.directory.size()));
    ref.Identity.Store(image.identity);
    ref.TableImage = image.tableArea;
    ref.RamImage = ram;
    ref.Build();
    return ref;
}

void ExpectSameModel(const TFrequencyConverter& got, const TFrequencyConverter& want) {
    ASSERT_EQ(got.LineCount(), want.LineCount());
    // Requiring at least one line keeps two empty models, which would otherwise compare equal,
    // from passing.
    ASSERT_GT(got.LineCount(), 0u);
    for (std::size_t i = 0; i < want.LineCount(); ++i) {
        EXPECT_EQ(got.MenuTable[i].Code, want.MenuTable[i].Code) << i;
        EXPECT_EQ(got.MenuText(i, true), want.MenuText(i, true)) << i;
    }
    ASSERT_EQ(got.ParamTable.size(), want.ParamTable.size());
    for (std::size_t p = 0; p < want.ParamTable.size(); ++p) {
        EXPECT_EQ(got.ParamTable[p].Value, want.ParamTable[p].Value) << p;
        EXPECT_EQ(got.ParamTable[p].DefaultValue, want.ParamTable[p].DefaultValue) << p;
        EXPECT_EQ(got.ParamTable[p].TypeWord, want.ParamTable[p].TypeWord) << p;
    }
}

// First connection with an empty cache folder: the readout runs once in Tables mode, reads the
// table area and the RAM over the line, builds the model, hands the RAM over and writes the cache
// file.
TEST(ReadoutWithSimulator, FirstConnectionReadsTablesAndRamAndBuildsTheModel) {
    TTempFolder folder;
    TSimLine line(Sample(), TCacheFolders::Under(folder.Path()));
    ASSERT_TRUE(line.sim);
    auto& rig = line.rig;
    ASSERT_TRUE(line.ConnectAndRead());
    const auto& image = line.sim->Image();

    EXPECT_EQ(rig.events.started, std::vector<TReadoutMode>{TReadoutMode::Tables});
    // No cache file existed yet, so the tables must have come from the line.
    EXPECT_FALSE(rig.readout.Progress().FromCache);
    EXPECT_EQ(rig.converter.TableImage, image.tableArea);
    ExpectRamOf(rig.converter.RamImage, *line.sim);
    ExpectSameModel(rig.converter, ReferenceModel(*line.sim, rig.converter.RamImage));

    // The hand-overs, once each, and the line back with the dispatcher.
    ASSERT_EQ(rig.host.tables.size(), 1u);
    ExpectRamOf(rig.host.tables[0].first, *line.sim);
    // On this first read the second member of the hand-over is false; the due re-read test expects
    // it true.
    EXPECT_FALSE(rig.host.tables[0].second);
    EXPECT_EQ(rig.host.logItems, 1); // software 8.47.1
    // Exactly one finishing wait of kFinishWaitMs is requested, and the engine is left with
    // kFinishHoldoff as its send holdoff.
    EXPECT_EQ(rig.host.waits, std::vector<int>{TReadout::kFinishWaitMs});
    EXPECT_EQ(rig.host.closed, std::vector<TReadoutMode>{TReadoutMode::Tables});
    EXPECT_EQ(rig.engine.BusyMode(), TBusyMode::Dispatcher);
    EXPECT_EQ(rig.engine.SendHoldoff(), TReadout::kFinishHoldoff);
    EXPECT_EQ(rig.engine.LinkState().ReadoutDue, 0);
    EXPECT_TRUE(rig.dialog.Shown().empty());

    // The window: every step done, none bold, the bar full, the converter's fields.
    EXPECT_EQ(rig.view.names, ReadoutStepNames(TReadoutMode::Tables));
    EXPECT_EQ(rig.view.steps, std::vector<TStepState>(13, TStepState{false, true}));
    EXPECT_EQ(rig.view.badSteps, 0);
    EXPECT_EQ(rig.view.progressOverflows, 0);
    // Progress is counted in words: every table-area word plus the 1024 RAM words, so a 500-word
    // table area would put the maximum at 1524, and the bar must end exactly there.
    EXPECT_EQ(rig.view.progressMax, image.tableAreaLength + 1024u);
    EXPECT_EQ(rig.view.progress, rig.view.progressMax);
    EXPECT_EQ(rig.view.identity,
              (TReadoutIdentity{rig.converter.TypeText(), rig.converter.ManufacturerNumberText(),
                                rig.converter.ManufacturingTimeText(), rig.converter.SoftwareVersionText(true),
                                rig.converter.OptionText()}));
    EXPECT_EQ(rig.view.opened, 1);
    EXPECT_EQ(rig.view.closed, 1);

    // Journal: a separator and the green start line, then the green end line and a separator.
    const auto& e = rig.journal.entries;
    // The start line is searched for rather than taken at a fixed index, since entries may come
    // before the readout; it must directly follow a grey separator.
    const auto start = std::find(e.begin(), e.end(), TEntry{TEntryKind::Message, readouttext::Starting, colour::Green});
    ASSERT_NE(start, e.end());
    ASSERT_NE(start, e.begin());
    EXPECT_EQ(*(start - 1), (TEntry{TEntryKind::Separator, "", colour::Grey}));
    // The size check guards e[e.size() - 2]; the last two entries close the block the start
    // opened.
    ASSERT_GE(e.size(), 2u);
    EXPECT_EQ(e[e.size() - 2], (TEntry{TEntryKind::Message, readouttext::Done, colour::Green}));
    EXPECT_EQ(e.back(), (TEntry{TEntryKind::Separator, "", colour::Grey}));

    // The cache was written into the data folder and is sound.
    const auto cache = folder.Path() / "data" / rig.converter.CacheFileName();
    ASSERT_TRUE(std::filesystem::exists(cache));
    // CheckCacheFile returns an empty string for a sound file and an error description otherwise.
    EXPECT_EQ(CheckCacheFile(cache), "");
}

// Adding 0, 1, 5, 31 and 32 generated words to region 11 moves the table-area length through
// different remainders modulo 32, so the split is checked both when the last request is full and
// when it is short.
TEST(ReadoutWithSimulator, TableRequestsCoverTheAreaAndEndWithOneShorterRequest) {
    for (const int extra : {0, 1, 5, 31, 32}) {
        SCOPED_TRACE(extra);
        TSimDescription d = Sample();
        d.regions[11].generatedWords = static_cast<std::uint16_t>(d.regions[11].generatedWords + extra);
        TTempFolder folder;
        TSimLine line(d, TCacheFolders::Under(folder.Path()));
        ASSERT_TRUE(line.sim);
        ASSERT_TRUE(line.ConnectAndRead());
        const auto& image = line.sim->Image();
        EXPECT_EQ(line.rig.converter.TableImage, image.tableArea);

        const auto requests = TableRequests(line);
        ASSERT_FALSE(requests.empty());
        std::uint32_t next = image.tableAreaStart;
        for (std::size_t i = 0; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i].first, next) << i;
            // Every request but the last asks for 32 words; the last asks for the remainder, or 32
            // when the length divides evenly. A 100-word area gives 32, 32, 32 and 4, and next
            // ends at start + 100.
            const std::uint16_t want = (i + 1 < requests.size() || image.tableAreaLength % 32 == 0)
                                           ? 32
                                           : static_cast<std::uint16_t>(image.tableAreaLength % 32);
            EXPECT_EQ(requests[i].second, want) << i;
            next += requests[i].second;
        }
        // Together with the per-request address check this means no gap and no overlap, ending
        // exactly at the area's end.
        EXPECT_EQ(next, image.tableAreaStart + image.tableAreaLength);

        // The RAM in 32 requests of 32 words from its start.
        const auto ram = line.rig.SentAddresses(req::ReadData);
        // Thirty-two requests of 32 words cover exactly the 1024 words ExpectRamOf requires; their
        // addresses step by 32 from directory entry 26.
        ASSERT_EQ(ram.size(), 32u);
        for (std::size_t i = 0; i < ram.size(); ++i) EXPECT_EQ(ram[i], image.directory[26] + 32 * i);
        EXPECT_EQ(line.rig.SentCounts(req::ReadData), std::vector<std::uint16_t>(32, 32));
    }
}

// Both lines share one cache folder, so the second finds the file the first wrote; the first line
// is scoped so that its rig and simulator are gone before the second is built.
TEST(ReadoutWithSimulator, SecondConnectionTakesTheTablesFromTheCacheAndReadsOnlyTheRam) {
    TTempFolder folder;
    const auto folders = TCacheFolders::Under(folder.Path());
    {
        TSimLine first(Sample(), folders);
        ASSERT_TRUE(first.sim);
        ASSERT_TRUE(first.ConnectAndRead());
    }
    TSimLine line(Sample(), folders);
    ASSERT_TRUE(line.sim);
    ASSERT_TRUE(line.ConnectAndRead());
    auto& rig = line.rig;
    const auto& image = line.sim->Image();
    EXPECT_TRUE(rig.readout.Progress().FromCache);
    EXPECT_TRUE(TableRequests(line).empty());
    EXPECT_EQ(rig.SentCounts(req::ReadData).size(), 32u);
    EXPECT_EQ(rig.converter.TableImage, image.tableArea);
    ExpectRamOf(rig.converter.RamImage, *line.sim);
    ExpectSameModel(rig.converter, ReferenceModel(*line.sim, rig.converter.RamImage));
    // With the tables taken from the cache, only the 1024 RAM words count toward progress.
    EXPECT_EQ(rig.view.progressMax, 1024u);
    EXPECT_EQ(rig.view.progress, 1024u);
    EXPECT_EQ(rig.view.steps, std::vector<TStepState>(13, TStepState{false, true}));
}

// A cache that cannot be written does not spoil the readout; the journal says so
// and the next connection reads the tables again.
TEST(ReadoutWithSimulator, ACacheThatCannotBeWrittenIsReportedAndTheTablesReadAgainNextTime) {
    TTempFolder folder;
    const auto folders = TCacheFolders::Under(folder.Path());
    {
        TSimLine first(Sample(), folders);
        ASSERT_TRUE(first.sim);
        // The hook fails only the Sync step of the file write; it is cleared before the ASSERT
        // because a failing assertion returns from the test and would otherwise leave the hook
        // active.
        SetWriteFaultHook([](TWriteStep step) { return step == TWriteStep::Sync; });
        const bool read = first.ConnectAndRead();
        SetWriteFaultHook(nullptr);
        ASSERT_TRUE(read);
        // The journal holds the first message once, and the readout still writes its end message.
        EXPECT_EQ(first.rig.journal.Count("A táblák gyorsítótár fájlját nem sikerült menteni."), 1);
        EXPECT_EQ(first.rig.journal.Count("Adatok kiolvasása kész"), 1);
    }
    TSimLine line(Sample(), folders);
    ASSERT_TRUE(line.sim);
    ASSERT_TRUE(line.ConnectAndRead());
    // Nothing usable was cached, so the second connection reads the tables again; its own write
    // succeeds, so the failure message is absent.
    EXPECT_FALSE(line.rig.readout.Progress().FromCache);
    EXPECT_EQ(line.rig.journal.Count("A táblák gyorsítótár fájlját nem sikerült menteni."), 0);
}

TEST(ReadoutWithSimulator, CacheOfAnotherBuildIsRejectedAndRewritten) {
    TTempFolder folder;
    const auto folders = TCacheFolders::Under(folder.Path());
    std::filesystem::path oldFile;
    {
        TSimLine first(Sample(), folders);
        ASSERT_TRUE(first.sim);
        ASSERT_TRUE(first.ConnectAndRead());
        oldFile = folder.Path() / "data" / first.rig.converter.CacheFileName();
    }
    TSimDescription d = Sample();
    // Raising the build number changes the identity and with it the cache file name, which the
    // assert below requires.
    ++d.identity.build;
    TSimLine line(d, folders);
    ASSERT_TRUE(line.sim);
    // The old file copied under the new converter's name.
    TFrequencyConverter probe;
    // probe exists only to derive the new converter's cache file name from its identity.
    probe.Identity.Store(line.sim->Image().identity);
    const auto copied = folder.Path() / "data" / probe.CacheFileName();
    ASSERT_NE(copied, oldFile);
    // The old converter's cache now sits under the new name, so the readout finds a file whose
    // stored identity does not match.
    std::filesystem::copy_file(oldFile, copied);

    ASSERT_TRUE(line.ConnectAndRead());
    EXPECT_FALSE(line.rig.readout.Progress().FromCache);
    EXPECT_FALSE(TableRequests(line).empty());
    EXPECT_EQ(line.rig.converter.TableImage, line.sim->Image().tableArea);
    // The file under the new name must have been rewritten with the new identity and the tables
    // freshly read from the line.
    TCacheContents contents;
    ASSERT_EQ(ReadCacheFile(copied, contents), "");
    EXPECT_EQ(contents.Identity, line.sim->Image().identity);
    EXPECT_EQ(contents.Table, line.sim->Image().tableArea);
}

TEST(ReadoutWithSimulator, BadFramesShrinkTheChunkDownToEightAndTheResultStaysExact) {
    TTempFolder folder;
    TSimOptions options = TSimLine::Unpaced();
    options.seed = 7;
    TSimLine line(Sample(), TCacheFolders::Under(folder.Path()), options);
    ASSERT_TRUE(line.sim);
    // Fifteen percent of frames are corrupted on an unpaced line with a fixed seed.
    line.sim->Faults().corruptFraction = 0.15;
    std::vector<std::pair<std::uint32_t, std::uint16_t>> chunks; // the chunk as each table address is reached
    // afterStep runs after every simulated millisecond; it records the current ReadConfig request
    // only while the readout runs, and only when address or chunk differs from the last record, so
    // repeats of one request collapse into a single entry.
    line.afterStep = [&] {
        const TRequest r = line.rig.readout.Progress().Request;
        if (!line.rig.readout.Running() || r.Code != req::ReadConfig) return;
        if (chunks.empty() || chunks.back() != std::pair{r.Address, r.Value1}) chunks.push_back({r.Address, r.Value1});
    };
    ASSERT_TRUE(line.ConnectAndRead(600000));
    // Without enough corrupted frames the chunk checks below would prove nothing.
    ASSERT_GT(line.sim->Counters().corruptedFrames, 10u);
    const auto& image = line.sim->Image();
    EXPECT_EQ(line.rig.converter.TableImage, image.tableArea);
    ExpectRamOf(line.rig.converter.RamImage, *line.sim);

    // Within the table area the chunk only ever shrinks, by 4, to 8 at the least
    // (the last request may be cut shorter by the area's end); no request asks for more.
    const std::uint32_t end = image.tableAreaStart + image.tableAreaLength;
    // Starting previous at 32 lets the first chunk be 32 but never more.
    std::uint16_t previous = 32;
    std::set<std::uint16_t> seen;
    for (const auto& [address, chunk] : chunks) {
        if (address + chunk == end && chunk < 8) continue; // cut by the area's end
        seen.insert(chunk);
        EXPECT_EQ(chunk % 4, 0) << address;
        EXPECT_GE(chunk, 8) << address;
        EXPECT_LE(chunk, previous) << address;
        previous = chunk;
    }
    // Every size from 32 down to 8 in steps of 4 must appear, so under these faults the chunk
    // passes through each step and reaches the floor.
    EXPECT_EQ(seen, (std::set<std::uint16_t>{8, 12, 16, 20, 24, 28, 32}));
    // TableRequests sees every sent request, retries included, whereas chunks records only
    // changes.
    for (const auto& [address, count] : TableRequests(line)) EXPECT_LE(count, 32) << address;
}

// A description whose tables do not fit together: the readout fails, yet ConnectAndRead still
// returns true because a close is reported and the readout stops running.
TEST(ReadoutWithSimulator, TablesThatDoNotFitTogetherFailLoudlyAndKeepNothing) {
    TSimDescription broken;
    std::string error;
    ASSERT_TRUE(LoadSimDescription(TVX_SIM_BROKEN, broken, error)) << error;
    TTempFolder folder;
    TSimLine line(broken, TCacheFolders::Under(folder.Path()));
    ASSERT_TRUE(line.sim);
    auto& rig = line.rig;
    ASSERT_TRUE(line.ConnectAndRead());

    EXPECT_TRUE(rig.readout.Failed());
    EXPECT_EQ(rig.host.tablesFailed, 1);
    EXPECT_TRUE(rig.host.tables.empty()); // the parameters window is not enabled
    EXPECT_EQ(rig.host.logItems, 0);
    EXPECT_EQ(rig.engine.BusyMode(), TBusyMode::Dispatcher);
    // No model lines are built from the rejected tables.
    EXPECT_EQ(rig.converter.LineCount(), 0u);
    EXPECT_EQ(rig.journal.Count("A frekvenciaváltó tábláit nem sikerült beolvasni!"), 1);
    EXPECT_EQ(rig.journal.Count("Adatok kiolvasása kész"), 0);
    const auto red = std::find_if(rig.journal.entries.begin(), rig.journal.entries.end(),
                                  [](const TEntry& e) { return e.text == "A frekvenciaváltó tábláit nem sikerült beolvasni!"; });
    ASSERT_NE(red, rig.journal.entries.end());
    EXPECT_EQ(red->colour, colour::Red);
    // Exactly one error dialog is shown, with only an OK button.
    ASSERT_EQ(rig.dialog.Shown().size(), 1u);
    const auto& shown = rig.dialog.Shown()[0];
    EXPECT_EQ(shown.icon, TIconKind::Error);
    EXPECT_EQ(shown.caption, "Hiba!");
    EXPECT_EQ(shown.lines, (std::vector<std::string>{"A frekvenciaváltó tábláit nem sikerült beolvasni:",
                                                     "a táblák nem illeszkednek egymáshoz."}));
    EXPECT_EQ(shown.flags, btn::Ok);
    EXPECT_EQ(rig.host.pollTimer, (std::vector<bool>{false, true})); // no silence counted behind the message
    // No cache file: the next connection reads the tables again.
    const auto data = folder.Path() / "data";
    // The data folder may be missing or empty; either way no cache file was written.
    EXPECT_TRUE(!std::filesystem::is_directory(data) || std::filesystem::is_empty(data));
    // The identity read on connection is discarded too, so nothing about this converter is kept.
    EXPECT_FALSE(rig.converter.Identity.Loaded);
}

TEST(ReadoutWithSimulator, SilenceShowsThePanelAndTheNextFrameHidesIt) {
    TTempFolder folder;
    TSimOptions paced;
    paced.paced = true; // at line speed, so that silence can fall in the middle of the readout
    TSimLine line(Sample(), TCacheFolders::Under(folder.Path()), paced);
    ASSERT_TRUE(line.sim);
    auto& rig = line.rig;
    // Waits until more than 200 progress units have been read, so the silence starts in the middle
    // of the readout.
    ASSERT_TRUE(line.RunUntil([&] { return rig.readout.Running() && rig.view.progress > 200; }, 60000));
    line.sim->Faults().silent = true;
    line.Run(700); // 7 ticks: not yet
    EXPECT_FALSE(rig.view.panel);
    // Another 500 ms brings the silence to 12 timer ticks, by which point the connection-lost
    // panel must be up.
    line.Run(500);
    EXPECT_TRUE(rig.view.panel);
    EXPECT_TRUE(rig.readout.ConnectionLostPanelVisible());
    // before is taken while the panel is showing.
    const std::uint16_t before = rig.readout.Progress().Count();
    line.sim->Faults().silent = false;
    ASSERT_TRUE(line.RunUntil([&] { return !rig.view.panel; }, 2000));
    // Once frames arrive again the panel hides, and the progress count is 4 below its value while
    // the panel was up.
    EXPECT_EQ(rig.readout.Progress().Count(), before - 4);
    // The panel was shown and hidden exactly once.
    EXPECT_EQ(rig.view.panelHistory, (std::vector<bool>{false, true, false}));
    // The interrupted readout then runs to its end and must still read the exact tables and RAM.
    ASSERT_TRUE(line.ConnectAndRead(600000));
    EXPECT_EQ(rig.converter.TableImage, line.sim->Image().tableArea);
    ExpectRamOf(rig.converter.RamImage, *line.sim);
}

// Each case switches on one terminal fault in the simulator; the readout must show a single
// warning dialog and journal one red warning entry for that terminal, then go on.
TEST(ReadoutWithSimulator, TerminalOnTheLinePausesWithAWarning) {
    struct TCase {
        bool programming;
        std::string warning;
        std::string firstLine;
    };
    for (const TCase& c : {TCase{true, readouttext::ProgTerminalWarning, "Adatkiolvasás közben a programozó"},
                           TCase{false, readouttext::OperTerminalWarning, "Adatkiolvasás közben a kezelői"}}) {
        SCOPED_TRACE(c.warning);
        TTempFolder folder;
        TSimLine line(Sample(), TCacheFolders::Under(folder.Path()));
        ASSERT_TRUE(line.sim);
        (c.programming ? line.sim->Faults().progTerminal : line.sim->Faults().operTerminal) = true;
        auto& rig = line.rig;
        // Waits only until the readout has started, so the dialog is checked before the readout
        // finishes.
        ASSERT_TRUE(line.RunUntil([&] { return !rig.events.started.empty(); }, 60000));
        ASSERT_EQ(rig.dialog.Shown().size(), 1u);
        const TShownMessage& m = rig.dialog.Shown()[0];
        EXPECT_EQ(m.icon, TIconKind::Warning);
        EXPECT_EQ(m.caption, "Információ");
        EXPECT_EQ(m.title, "Figyelem!");
        EXPECT_EQ(m.lines, (std::vector<std::string>{c.firstLine, "terminál nyomógombjai hatástalanok!"}));
        EXPECT_EQ(m.flags, btn::Ok);
        EXPECT_EQ(rig.journal.Count(c.warning), 1);
        const auto warning = std::find_if(rig.journal.entries.begin(), rig.journal.entries.end(),
                                          [&](const TEntry& e) { return e.text == c.warning; });
        ASSERT_NE(warning, rig.journal.entries.end());
        EXPECT_EQ(warning->kind, TEntryKind::Warning);
        EXPECT_EQ(warning->colour, colour::Red);
        // The poll timer was switched off while the warning dialog was open, then switched back
        // on.
        EXPECT_EQ(rig.host.pollTimer, (std::vector<bool>{false, true}));
        // The readout goes on after the warning.
        ASSERT_TRUE(line.ConnectAndRead(120000));
        EXPECT_EQ(rig.converter.TableImage, line.sim->Image().tableArea);
        ExpectRamOf(rig.converter.RamImage, *line.sim);
    }
}

TEST(ReadoutWithSimulator, LogAndMemoryItemsFollowTheSoftwareVersion) {
    struct TCase {
        std::uint16_t version;
        std::uint16_t word3;
        int enabled;
    };
    // Across these cases, version 8459 enables the log items only with identity word 3 equal to 2,
    // while versions 8460 and 8471 enable them.
    for (const TCase& c : {TCase{8459, 0, 0}, TCase{8459, 2, 1}, TCase{8460, 0, 1}, TCase{8471, 2, 1}}) {
        SCOPED_TRACE(std::to_string(c.version) + "/" + std::to_string(c.word3));
        TSimDescription d = Sample();
        d.identity.version = c.version;
        d.identity.line = c.word3;
        TTempFolder folder;
        TSimLine line(d, TCacheFolders::Under(folder.Path()));
        ASSERT_TRUE(line.sim);
        ASSERT_TRUE(line.ConnectAndRead());
        // Checking word 3 first confirms that the description's line field really reaches identity
        // word 3, so each case tests the combination it names.
        ASSERT_EQ(line.rig.converter.Identity.Word(3), c.word3);
        EXPECT_EQ(line.rig.host.logItems, c.enabled);
        EXPECT_EQ(line.rig.host.tables.size(), 1u);
        EXPECT_FALSE(line.rig.readout.Running());
    }
}

TEST(ReadoutWithSimulator, DueRereadHandsTheRamOverWithoutOverwritingTheValues) {
    TTempFolder folder;
    TSimLine line(Sample(), TCacheFolders::Under(folder.Path()));
    ASSERT_TRUE(line.sim);
    auto& rig = line.rig;
    ASSERT_TRUE(line.ConnectAndRead());

    // A parameter changed at the converter while the line is down long enough for a re-read.
    std::uint16_t param = 0;
    // Picks the first parameter from index 1 upward that has a menu entry and that Sample
    // describes with no live changes, so its value stays stable apart from the change made below;
    // 0 means none was found.
    for (std::size_t i = 1; i < rig.converter.ParamTable.size() && param == 0; ++i)
        if (rig.converter.ParamTable[i].MenuIndex != 0 && Sample().params.count(static_cast<std::uint16_t>(i)) &&
            Sample().params.at(static_cast<std::uint16_t>(i)).live.empty())
            param = static_cast<std::uint16_t>(i);
    ASSERT_NE(param, 0);
    const std::uint16_t old = rig.converter.ParamTable[param].Value;
    const TWords oldRam = rig.converter.RamImage;
    line.sim->Faults().silent = true;
    // 6000 silent milliseconds are 60 timer ticks, after which the engine must have marked a
    // readout as due.
    line.Run(6000);
    EXPECT_EQ(rig.engine.LinkState().ReadoutDue, 1);
    // The change is made at the converter while the line is silent, so only the re-read can see
    // it.
    line.sim->ChangeParameterAtConverter(param, static_cast<std::uint16_t>(old + 1));
    line.sim->Faults().silent = false;
    ASSERT_TRUE(line.ConnectAndRead());

    EXPECT_EQ(rig.events.started, (std::vector<TReadoutMode>{TReadoutMode::Tables, TReadoutMode::Tables}));
    // The re-read takes the tables from the cache written by the first connection.
    EXPECT_TRUE(rig.readout.Progress().FromCache);
    ASSERT_EQ(rig.host.tables.size(), 2u);
    // The second hand-over has its flag set and carries the changed RAM, while the model's
    // parameter value and RamImage stay as they were after the first readout.
    EXPECT_TRUE(rig.host.tables[1].second);
    ExpectRamOf(rig.host.tables[1].first, *line.sim);
    EXPECT_EQ(rig.host.tables[1].first[param], old + 1);
    EXPECT_EQ(rig.converter.ParamTable[param].Value, old);
    EXPECT_EQ(rig.converter.RamImage, oldRam);
    // Completing the re-read clears ReadoutDue.
    EXPECT_EQ(rig.engine.LinkState().ReadoutDue, 0);
}

TEST(ReadoutWithSimulator, MemoriesAndLogsAreReadAsTheConverterHoldsThem) {
    for (const int events : {0, 40, 255}) {
        SCOPED_TRACE(events);
        TSimDescription d = Sample();
        d.eventLogEntries = events;
        TTempFolder folder;
        TSimLine line(d, TCacheFolders::Under(folder.Path()));
        ASSERT_TRUE(line.sim);
        auto& rig = line.rig;
        ASSERT_TRUE(line.ConnectAndRead());
        const TConverterSim& sim = *line.sim;

        // StartReadout only starts the readout; ConnectAndRead then runs it until its close is
        // reported.
        ASSERT_TRUE(rig.readout.StartReadout(TReadoutMode::Memories));
        EXPECT_EQ(rig.view.names, ReadoutStepNames(TReadoutMode::Memories));
        ASSERT_TRUE(line.ConnectAndRead());
        ASSERT_EQ(rig.host.memories.size(), 1u);
        // The memories hand-over is the 3072 extended words starting at 1024.
        EXPECT_EQ(rig.host.memories[0], Slice(sim, 1024, 3072));
        EXPECT_EQ(rig.view.steps, std::vector<TStepState>(3, TStepState{false, true}));
        EXPECT_EQ(rig.host.closed.back(), TReadoutMode::Memories);

        for (const int mode : {2, 3}) {
            SCOPED_TRACE(mode);
            // Mode 2 keeps its status word at 5504 and its entries from 6144, mode 3 at 5505 and
            // from 7168; the status low byte plus one is the entry count, so 40 event log entries
            // give 41.
            const std::size_t status = mode == 2 ? 5504 : 5505;
            const std::size_t base = mode == 2 ? 6144 : 7168;
            const std::size_t entries = (sim.ExtendedWord(status) & 0xFF) + 1u;
            if (mode == 2) {
                EXPECT_EQ(entries, static_cast<std::size_t>(events) + 1);
            }
            // Counting the ReadExtended requests already sent lets the checks below look only at
            // the ones this readout sends.
            const auto before = rig.SentCounts(req::ReadExtended).size();
            ASSERT_TRUE(rig.readout.StartReadout(static_cast<TReadoutMode>(mode)));
            ASSERT_TRUE(line.ConnectAndRead());
            ASSERT_FALSE(rig.host.logs.empty());
            const auto& [gotMode, words] = rig.host.logs.back();
            EXPECT_EQ(gotMode, static_cast<TReadoutMode>(mode));
            // A log hand-over is 1024 entry words followed by the status word at index 1024.
            ASSERT_EQ(words.size(), 1025u);
            EXPECT_EQ(words[1024], sim.ExtendedWord(status));
            EXPECT_EQ(LogWordsDiffer(words, sim, base, sim.ExtendedWord(status)), "");
            EXPECT_EQ(rig.readout.Progress().LogEntryCount, entries);
            // Four words per entry: with 41 entries the maximum is 164, and the requests after the
            // single-word status read must add up to 164 words.
            EXPECT_EQ(rig.view.progressMax, 4 * entries);
            // The status word, then the entries and not a word more.
            auto counts = rig.SentCounts(req::ReadExtended);
            counts.erase(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(before));
            ASSERT_FALSE(counts.empty());
            EXPECT_EQ(counts.front(), 1);
            std::size_t sum = 0;
            for (std::size_t i = 1; i < counts.size(); ++i) sum += counts[i];
            EXPECT_EQ(sum, 4 * entries);
            EXPECT_EQ(rig.host.closed.back(), static_cast<TReadoutMode>(mode));
        }
    }
}

TEST(ReadoutWithSimulator, StoppedReadoutGivesTheLineBackAndReportsNothing) {
    struct TCase {
        TReadoutMode mode;
        std::uint32_t stopAt; // stop once the next address to read has passed this
        std::size_t from;     // the converter's words the restarted readout must give
        std::size_t count;
    };
    // The sample's event log in words: its entry count plus one, four words apiece.
    const std::size_t events = (static_cast<std::size_t>(Sample().eventLogEntries) + 1) * 4;
    // Memories stop once the next address is beyond 1120, past the first three 32-word chunks; the
    // event log stops once past 6144 + 32.
    const TCase cases[] = {
        {TReadoutMode::Memories, 1024 + 3 * 32, 1024, 3072},
        {TReadoutMode::EventLog, 6144 + 32, 6144, events},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        TTempFolder folder;
        TSimOptions paced;
        paced.paced = true; // at line speed, so that the stop falls in the middle of the readout
        TSimLine line(Sample(), TCacheFolders::Under(folder.Path()), paced);
        ASSERT_TRUE(line.sim);
        auto& rig = line.rig;
        ASSERT_TRUE(line.ConnectAndRead());
        // Stop returns false when no readout is running.
        EXPECT_FALSE(rig.readout.Stop()) << "nothing to stop";

        ASSERT_TRUE(rig.readout.StartReadout(c.mode));
        ASSERT_TRUE(line.RunUntil([&] { return rig.readout.Progress().Request.Address > c.stopAt; }, 20000));
        ASSERT_TRUE(rig.readout.Running());
        // Snapshots taken so that the stop's own effects can be counted exactly.
        const std::size_t journalBefore = rig.journal.entries.size();
        const std::size_t closedBefore = rig.host.closed.size();
        const int viewClosedBefore = rig.view.closed;

        EXPECT_TRUE(rig.readout.Stop());
        EXPECT_FALSE(rig.readout.Running());
        EXPECT_EQ(rig.engine.BusyMode(), TBusyMode::Dispatcher);
        EXPECT_EQ(rig.view.closed, viewClosedBefore + 1) << "the readout window closes";
        // A second Stop finds nothing running.
        EXPECT_FALSE(rig.readout.Stop());
        // The block the start opened is closed, without "done": nothing was read.
        ASSERT_EQ(rig.journal.entries.size(), journalBefore + 1);
        EXPECT_EQ(rig.journal.entries.back().kind, TEntryKind::Separator);

        // The dispatcher has the line again: it polls the status word, and the
        // answer still on its way goes nowhere.
        const auto polls = [&] {
            const auto addresses = rig.SentAddresses(req::ReadData);
            return std::count(addresses.begin(), addresses.end(), rig.converter.StatusAddress);
        };
        const auto pollsBefore = polls();
        // Three seconds of line time let the late answer arrive; the checks below show that it
        // reached no hand-over.
        line.Run(3000);
        EXPECT_GT(polls(), pollsBefore);
        EXPECT_TRUE(rig.host.memories.empty());
        EXPECT_TRUE(rig.host.logs.empty());
        EXPECT_EQ(rig.host.closed.size(), closedBefore) << "nothing reported, not even the close";
        EXPECT_EQ(rig.status.panels[1], linktext::ConnectionOk);

        // A new readout of the same kind reads exactly the converter's words.
        ASSERT_TRUE(rig.readout.StartReadout(c.mode));
        ASSERT_TRUE(line.ConnectAndRead());
        // Only the first count words are compared; the event log hand-over is 1025 words in all.
        const TWords got = c.mode == TReadoutMode::Memories ? rig.host.memories.at(0) : rig.host.logs.at(0).second;
        EXPECT_EQ(TWords(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(c.count)), Slice(*line.sim, c.from, c.count));
    }
}

} // namespace
} // namespace tvx
