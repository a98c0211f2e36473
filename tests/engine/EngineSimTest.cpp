// The engine against the emulated converter: in-process with a loop that moves
// bytes both ways on the simulator's clock, and once through a pseudo-terminal
// with the real port thread.
#include "link/MainThreadGate.h"
#include "link/PortThread.h"
#include "sim/ConverterSim.h"
#include "sim/SimDescription.h"
#include "sim/SimPtyServer.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace tvx {
namespace {

using namespace enginetest;

const TSimDescription& Sample() {
    static const TSimDescription d = [] {
        TSimDescription out;
        std::string error;
        if (!LoadSimDescription(TVX_SIM_SAMPLE, out, error)) ADD_FAILURE() << error;
        return out;
    }();
    return d;
}

// The PC side in-process: every millisecond of simulated time the converter's
// bytes reach the engine one frame per chunk, and every 100 ms the poll timer ticks.
class TSimLoop {
public:
    TSimLoop() {
        TSimOptions options;
        options.paced = false;
        std::string error;
        sim = TConverterSim::Create(
            Sample(), options, [this](std::span<const std::uint8_t> b) { fromSim.insert(fromSim.end(), b.begin(), b.end()); },
            error);
        EXPECT_TRUE(sim) << error;
        rig.writer.forward = [this](const TBytes& frame) { sim->OnBytesFromPc(frame); };
    }

    // Runs up to `maxMs` simulated milliseconds until `done` holds; false if it never did.
    bool RunUntil(const std::function<bool()>& done, int maxMs) {
        for (int i = 0; i < maxMs; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    void Run(int ms) {
        for (int i = 0; i < ms; ++i) Step();
    }

    TRig rig;
    std::unique_ptr<TConverterSim> sim;
    TBytes fromSim;

private:
    void Step() {
        sim->AdvanceMs(1);
        for (;;) {
            const auto end = std::find(fromSim.begin(), fromSim.end(), kFrameEnd);
            if (end == fromSim.end()) break;
            const TBytes chunk(fromSim.begin(), end + 1);
            fromSim.erase(fromSim.begin(), end + 1);
            rig.Feed(chunk); // may answer, which may put more bytes into fromSim
        }
        if (++ms_ % 100 == 0) rig.engine.OnTimerTick();
    }
    std::uint64_t ms_ = 0;
};

bool SameRows(const TTerminalState& terminal, const std::array<std::string, 4>& rows) {
    for (int r = 0; r < 4; ++r)
        if (terminal.Row(r) != rows[static_cast<std::size_t>(r)]) return false;
    return true;
}

TEST(EngineWithSimulator, ConnectsIdentifiesMirrorsTheDisplayAndSurvivesSilence) {
    TSimLoop line;
    ASSERT_TRUE(line.sim);
    auto& rig = line.rig;
    const auto identified = [&] {
        return rig.engine.LinkState().IdentificationState == TIdentification::Identified;
    };
    ASSERT_TRUE(line.RunUntil(identified, 5000));

    EXPECT_EQ(rig.converter.Identity.Words, line.sim->Image().identity);
    EXPECT_EQ(rig.converter.DirectoryWords,
              TWords(line.sim->Image().directory.begin(), line.sim->Image().directory.end()));
    EXPECT_EQ(rig.status.panels[1], "Kapcsolat rendben");
    EXPECT_NE(rig.status.panels[2].find(Sample().identity.typeName), std::string::npos) << rig.status.panels[2];
    EXPECT_EQ(rig.status.panels[2], "Frekvenciaváltó: " + rig.converter.TypeText());
    EXPECT_EQ(rig.status.panels[3], rig.converter.ManufacturerNumberText());
    EXPECT_EQ(rig.status.panels[4], rig.converter.SoftwareVersionText(true));
    EXPECT_EQ(rig.events.readouts, std::vector<TReadoutMode>{TReadoutMode::Tables});
    EXPECT_EQ(rig.journal.entries,
              (std::vector<TEntry>{{TEntryKind::Message, "Frekvenciaváltó csatlakoztatva", colour::Blue}}));

    // The display rows arrive in the terminal state.
    ASSERT_TRUE(line.RunUntil([&] { return SameRows(rig.terminal, line.sim->ScreenRows()); }, 2000));
    EXPECT_NE(rig.terminal.Row(0) + rig.terminal.Row(1) + rig.terminal.Row(2) + rig.terminal.Row(3), "");

    // A key press on the on-screen terminal changes the converter's display.
    const auto before = line.sim->ScreenRows();
    rig.terminal.PressKey(6); // Enter
    rig.terminal.ReleaseKey(6);
    ASSERT_TRUE(line.RunUntil([&] { return line.sim->ScreenRows() != before; }, 2000));
    ASSERT_TRUE(line.RunUntil([&] { return SameRows(rig.terminal, line.sim->ScreenRows()); }, 2000));
    EXPECT_NE(line.sim->ScreenRows(), before);

    // Silence: the connection is lost after 16 ticks, once.
    line.sim->Faults().silent = true;
    line.Run(1500);
    EXPECT_EQ(rig.journal.Count("Megszakadt a kapcsolat a frekvenciaváltóval"), 0);
    line.Run(200);
    EXPECT_EQ(rig.journal.Count("Megszakadt a kapcsolat a frekvenciaváltóval"), 1);
    EXPECT_EQ(rig.engine.LinkState().ConverterPresent, 0);
    EXPECT_EQ(rig.engine.LinkState().IdentificationState, TIdentification::None);
    EXPECT_EQ(rig.status.panels[1], "Nincs kapcsolat");
    line.Run(500); // the status screen comes at the next multiple of five ticks
    EXPECT_EQ(rig.terminal.Row(2), "      Nincs");
    EXPECT_EQ(rig.journal.Count("Megszakadt a kapcsolat a frekvenciaváltóval"), 1);

    // The converter returns and is identified again: the same one, no readout due.
    line.sim->Faults().silent = false;
    ASSERT_TRUE(line.RunUntil(identified, 3000));
    EXPECT_EQ(rig.journal.Count("Frekvenciaváltó csatlakoztatva"), 2);
    EXPECT_EQ(rig.journal.Count("Megszakadt a kapcsolat a frekvenciaváltóval"), 1);
    EXPECT_EQ(rig.events.readouts, std::vector<TReadoutMode>{TReadoutMode::Tables});
    EXPECT_EQ(rig.events.focus, 1);
    EXPECT_EQ(rig.status.panels[1], "Kapcsolat rendben");
}

TEST(EngineWithSimulator, ParameterChangedAtTheConverterIsMarked) {
    TSimLoop line;
    ASSERT_TRUE(line.sim);
    auto& rig = line.rig;
    ASSERT_TRUE(line.RunUntil(
        [&] { return rig.engine.LinkState().IdentificationState == TIdentification::Identified; }, 5000));
    // The readout is not part of the engine: give the model the converter's tables directly.
    const auto& image = line.sim->Image();
    rig.converter.TableImage.assign(image.tableArea.begin(), image.tableArea.end());
    rig.converter.RamImage.assign(image.ram.begin(), image.ram.end());
    rig.converter.Build();
    ASSERT_GT(rig.converter.LineCount(), 0u);

    // A parameter shown on some line.
    std::uint16_t param = 0;
    for (std::size_t i = 1; i < rig.converter.ParamTable.size() && param == 0; ++i)
        if (rig.converter.ParamTable[i].MenuIndex != 0) param = static_cast<std::uint16_t>(i);
    ASSERT_NE(param, 0);
    const std::uint16_t lineIndex = rig.converter.ParamTable[param].MenuIndex;
    line.sim->ChangeParameterAtConverter(param, static_cast<std::uint16_t>(rig.converter.ParamTable[param].Value + 1));
    ASSERT_TRUE(line.RunUntil([&] { return !rig.events.changed.empty(); }, 3000));
    EXPECT_EQ(rig.events.changed.front(), lineIndex);
    EXPECT_TRUE(rig.converter.MenuTable[lineIndex].Has(TMenuFlag::ChangedInConverter));
}

TEST(EngineWithSimulator, IdentifiesThroughAPseudoTerminalAndThePortThread) {
    TSimPtyServer server;
    std::string error;
    ASSERT_TRUE(server.Open(error)) << error;
    auto sim = TConverterSim::Create(Sample(), TSimOptions{}, server.Sink(), error);
    ASSERT_TRUE(sim) << error;
    std::atomic<bool> stop{false};
    std::thread serving([&] { server.Serve(*sim, stop); });

    TScriptedMessageDialog dialog;
    TPumpedMainThreadGate gate;
    TFrequencyConverter converter;
    TTerminalState terminal;
    TRecJournal journal;
    TRecStatusBar status;
    TLinkJournal news{journal, status};
    TRecEvents events;
    TIdentification identification = TIdentification::None; // the engine's, when the port closed
    {
        TPortThread port(dialog, gate);
        port.ApplyLinkPreset(0, 19200, server.SlavePath());
        TPortWriter<TPortThread> writer(port);
        TLinkEngine engine(converter, terminal, writer, news, events);
        port.SetReceiveCallback([&](const TBytes& chunk) { engine.OnChunk(chunk); });
        ASSERT_TRUE(port.Open());
        // A guard against a hang, not a timing assertion.
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!(engine.LinkState().IdentificationState == TIdentification::Identified &&
                 !terminal.Row(0).empty()) &&
               std::chrono::steady_clock::now() < guard)
            gate.WaitAndProcess(std::chrono::milliseconds(20));
        identification = engine.LinkState().IdentificationState;
        port.Close();
        port.SetReceiveCallback(nullptr);
    }
    stop = true;
    serving.join();

    EXPECT_EQ(identification, TIdentification::Identified);
    EXPECT_EQ(converter.Identity.Words, sim->Image().identity);
    EXPECT_EQ(status.panels[1], "Kapcsolat rendben");
    EXPECT_EQ(status.panels[2], "Frekvenciaváltó: " + converter.TypeText());
    EXPECT_EQ(journal.Count("Frekvenciaváltó csatlakoztatva"), 1);
    EXPECT_EQ(events.readouts, std::vector<TReadoutMode>{TReadoutMode::Tables});
    EXPECT_FALSE(terminal.Row(0).empty());
}

} // namespace
} // namespace tvx
