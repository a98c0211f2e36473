// The send side and the poll timer: request payloads, pending copies, keys,
// queueing of parameter requests, silence and the connection-lost path.
#include "line/ParameterRequests.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

using namespace enginetest;

// A new queue holds one Identify request. ReplaceWith drops every queued request, however many
// there are, and leaves one fresh record with Active set to 1 and only the code filled in. It
// returns a reference, so the caller fills in the rest in place, as the Address here.
TEST(RequestQueue, StartsAsOneIdentifyAndReplacesWithAFreshRecord) {
    TRequestQueue q;
    ASSERT_EQ(q.Size(), 1u);
    EXPECT_EQ(q.Front(), (TRequest{1, req::Identify, 0, 0, 0, 0, 0, 0, 0}));
    q.Append({1, req::WriteParam2, 9, 0x1234, 1, 2, 0, 0, 4});
    q.Append({1, req::ReadParamP, 3, 0x4321, 0, 0, 0, 0, 4});
    TRequest& r = q.ReplaceWith(req::ReadConfig);
    r.Address = 0x7F60;
    ASSERT_EQ(q.Size(), 1u);
    EXPECT_EQ(q.Front(), (TRequest{1, req::ReadConfig, 0, 0x7F60, 0, 0, 0, 0, 0}));
    q.Clear();
    EXPECT_TRUE(q.Empty());
    // Clear leaves the queue empty; ResetToIdentify brings back the single Identify a new queue
    // starts with.
    q.ResetToIdentify();
    EXPECT_EQ(q.Size(), 1u);
    EXPECT_EQ(q.Front().Code, req::Identify);
}

// With nothing queued, the sender still sends a frame each turn: 'P', the two key bytes, and zeros
// where a request's code and fields would go.
TEST(Sender, EmptyQueueSendsTheIdleFrameWithTheKeys) {
    TRig rig;
    rig.engine.Queue().Clear();
    rig.terminal.PressKey(9); // A: byte 0, 0x01
    rig.terminal.PressKey(0); // Up: byte 1, 0x04
    rig.engine.SendNextRequest();
    ASSERT_EQ(rig.writer.frames.size(), 1u);
    // Payload is the frame before encoding; the next check shows the written frame is EncodeFrame
    // of that payload.
    EXPECT_EQ(rig.writer.Payload(0), (TBytes{'P', 0x01, 0x04, 0, 0, 0, 0, 0}));
    EXPECT_EQ(rig.writer.frames[0], EncodeFrame(TBytes{'P', 0x01, 0x04, 0, 0, 0, 0, 0}));
}

// Each SendNextRequest takes the front request off the queue and sends it. The fourth call finds
// the queue empty and sends the idle frame.
TEST(Sender, QueuedRequestsGoOneATurnInOrderThenIdle) {
    TRig rig;
    rig.engine.Queue().Clear();
    rig.engine.Queue().Append({1, req::ReadConfig, 0, 0x1000, 64, 0, 0, 0, 0});
    rig.engine.Queue().Append({1, req::ReadExtended, 0, 0x11800, 32, 0, 0, 0, 0}); // only the low 16 bits go out
    rig.engine.Queue().Append({1, req::ReadData, 0, 0x0400, 0x0102, 0, 0, 0, 0});
    for (int i = 0; i < 4; ++i) rig.engine.SendNextRequest();
    ASSERT_EQ(rig.writer.frames.size(), 4u);
    // Address goes out high byte first, then the next field as a big-endian word: 0x1000 and 64
    // give 0x10 0x00 0x00 0x40.
    EXPECT_EQ(rig.writer.Payload(0), (TBytes{'P', 0, 0, req::ReadConfig, 0x10, 0x00, 0x00, 64}));
    EXPECT_EQ(rig.writer.Payload(1), (TBytes{'P', 0, 0, req::ReadExtended, 0x18, 0x00, 0x00, 32}));
    EXPECT_EQ(rig.writer.Payload(2), (TBytes{'P', 0, 0, req::ReadData, 0x04, 0x00, 0x01, 0x02}));
    // Code byte 0 marks the idle frame.
    EXPECT_EQ(rig.writer.Payload(3), (TBytes{'P', 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(rig.engine.Queue().Empty());
}

// One case per request code. Reads send only the code and the address, so ReadParamP's 0x5555
// never goes out. Write1, Write2 and Write4 send one, two and four words after the address, so
// their payloads are 8, 10 and 14 bytes long. MemoryAnswer sends code byte 0 and the low byte of
// each of its two words (0x12F1 gives 0xF1). An unknown code such as 'Z' sends its address and
// zeros.
TEST(Sender, PayloadsAndPendingCopiesByCode) {
    struct Case {
        TRequest request;
        TBytes payload;
        bool pendingWrite;
        bool pendingRead;
    } cases[] = {
        {{1, req::MemoryAnswer, 0, 0x0ABC, 0x12F1, 0x3402, 0, 0, 0}, {'P', 0, 0, 0x00, 0x0A, 0xBC, 0xF1, 0x02}, false, false},
        {{1, req::Identify, 0, 0, 0, 0, 0, 0, 0}, {'P', 0, 0, '0', 0, 0, 0, 0}, false, false},
        {{1, req::ReadParamP, 4, 0x2210, 0x5555, 0, 0, 0, 4}, {'P', 0, 0, 'p', 0x22, 0x10, 0, 0}, false, true},
        {{1, req::ReadParamQ, 4, 0x2211, 0, 0, 0, 0, 4}, {'P', 0, 0, 'q', 0x22, 0x11, 0, 0}, false, true},
        {{1, req::ReadParamS, 4, 0x2212, 0, 0, 0, 0, 4}, {'P', 0, 0, 's', 0x22, 0x12, 0, 0}, false, true},
        {{1, req::WriteParam1, 7, 0x3301, 0xBEEF, 9, 9, 9, 4}, {'P', 0, 0, 'x', 0x33, 0x01, 0xBE, 0xEF}, true, false},
        {{1, req::WriteParam2, 7, 0x3302, 0x4142, 0x4344, 9, 9, 4},
         {'P', 0, 0, 'y', 0x33, 0x02, 0x41, 0x42, 0x43, 0x44},
         true,
         false},
        {{1, req::WriteParam4, 7, 0x3304, 0x0102, 0x0304, 0x0506, 0x0708, 4},
         {'P', 0, 0, '{', 0x33, 0x04, 1, 2, 3, 4, 5, 6, 7, 8},
         true,
         false},
        {{1, 'Z', 0, 0x0102, 0x7777, 0, 0, 0, 0}, {'P', 0, 0, 'Z', 0x01, 0x02, 0, 0}, false, false},
    };
    for (const auto& c : cases) {
        TRig rig;
        rig.engine.Queue().Clear();
        rig.engine.Queue().Append(c.request);
        rig.engine.SendNextRequest();
        // The code is printed as a number so a failing case can be told apart.
        EXPECT_EQ(rig.writer.LastPayload(), c.payload) << int{c.request.Code};
        // A sent read or write leaves a copy of the whole request, which a reply can be matched
        // against. The other codes leave neither copy.
        const auto& pendingWrite = TLinkEngineProbe::PendingWrite(rig.engine);
        const auto& pendingRead = TLinkEngineProbe::PendingRead(rig.engine);
        EXPECT_EQ(pendingWrite.has_value(), c.pendingWrite) << int{c.request.Code};
        EXPECT_EQ(pendingRead.has_value(), c.pendingRead) << int{c.request.Code};
        if (c.pendingWrite) {
            EXPECT_EQ(*pendingWrite, c.request);
        }
        if (c.pendingRead) {
            EXPECT_EQ(*pendingRead, c.request);
        }
        // Only sending Identify moves the identification state to Requested; every other code
        // leaves it at None.
        EXPECT_EQ(rig.engine.LinkState().IdentificationState,
                  c.request.Code == req::Identify ? TIdentification::Requested : TIdentification::None)
            << int{c.request.Code};
    }
}

// With the port closed, each turn still takes a request off the queue but writes nothing, so the
// identify and the write are both lost.
TEST(Sender, RequestSentWhileThePortIsClosedIsDropped) {
    TRig rig;
    rig.writer.open = false;
    rig.engine.Queue().Append({1, req::WriteParam1, 2, 0x100, 5, 0, 0, 0, 4});
    rig.engine.SendNextRequest(); // the identify
    rig.engine.SendNextRequest();
    EXPECT_TRUE(rig.writer.frames.empty());
    EXPECT_TRUE(rig.engine.Queue().Empty());
    rig.writer.open = true;
    rig.engine.SendNextRequest();
    // After the port reopens, the empty queue gives the idle frame.
    EXPECT_EQ(rig.writer.LastPayload(), (TBytes{'P', 0, 0, 0, 0, 0, 0, 0}));
}

// A key pressed and released before a frame still reaches the converter in exactly that one frame.
// A held key goes out in every frame. After it is released, one more frame still carries it, and
// only the frame after that clears it.
TEST(Sender, KeyPressedAndReleasedBetweenFramesIsSentExactlyOnce) {
    TRig rig;
    rig.engine.Queue().Clear();
    rig.terminal.PressKey(6); // Enter: byte 0, 0x08
    rig.terminal.ReleaseKey(6);
    rig.terminal.PressKey(4); // Down: byte 1, 0x01, held
    for (int i = 0; i < 3; ++i) rig.engine.SendNextRequest();
    EXPECT_EQ(rig.writer.Payload(0)[1], 0x08);
    EXPECT_EQ(rig.writer.Payload(1)[1], 0x00);
    EXPECT_EQ(rig.writer.Payload(2)[1], 0x00);
    // Key 4 sits in the second key byte (payload index 2), so it does not collide with Enter in
    // index 1.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(rig.writer.Payload(i)[2], 0x01) << i;
    rig.terminal.ReleaseKey(4);
    rig.engine.SendNextRequest();
    rig.engine.SendNextRequest();
    // The first frame after the release still shows Down; the second frame no longer does.
    EXPECT_EQ(rig.writer.Payload(3)[2], 0x01);
    EXPECT_EQ(rig.writer.Payload(4)[2], 0x00);
}

// A model with a few lines: 1 heading, 2 a number, 3 not transferable, 4 a two-word
// text, 5 a four-word text, 6 a text whose variables run past the table.
class ParameterRequestTest : public ::testing::Test {
protected:
    TRig rig;
    // The format number sits from bit 7 upward in the type word, so Format(3) is 0x0180.
    static std::uint16_t Format(unsigned f) { return static_cast<std::uint16_t>(f << 7); }
    void SetUp() override {
        auto& c = rig.converter;
        c.MenuTable.resize(7);
        c.ParamTable.resize(8);
        c.TextVariables.resize(8);
        // Each text variable gets a distinct value, 0x4100 + index, so an expected request shows
        // which variables a write took.
        for (std::uint16_t i = 0; i < 8; ++i) c.TextVariables[i].Value = static_cast<std::uint16_t>(0x4100 + i);
        const std::uint8_t T = TMenuFlag::Transferable;
        struct Line {
            std::uint8_t flags;
            std::uint16_t code, param, type, value, max;
        } lines[] = {
            {0, 0, 0, 0, 0, 0},
            {static_cast<std::uint8_t>(T | TMenuFlag::Heading), 0x1000, 0, 0, 0, 0},
            {T, 0x1108, 1, Format(3), 1500, 3000},
            {0, 0x1110, 2, Format(3), 7, 9},
            {T, 0x1118, 3, Format(13), 0, 2},
            {T, 0x1120, 4, Format(21), 0, 4},
            {T, 0x1128, 5, Format(21), 0, 6},
        };
        for (std::size_t i = 0; i < 7; ++i) {
            c.MenuTable[i].Flags = lines[i].flags;
            c.MenuTable[i].Code = lines[i].code;
            c.MenuTable[i].ParamWord = lines[i].param;
            c.ParamTable[lines[i].param].TypeWord = lines[i].type;
            c.ParamTable[lines[i].param].Value = lines[i].value;
            c.ParamTable[lines[i].param].Max = lines[i].max;
        }
        // The rig starts with an Identify queued; clearing it leaves the queue holding only what
        // the test adds.
        rig.engine.Queue().Clear();
    }
    // Flags are ORed in, so a second Mark keeps the first.
    void Mark(std::size_t line, std::uint8_t flag) { rig.converter.MenuTable[line].Flags |= flag; }
};

TEST_F(ParameterRequestTest, WritesTakeTheValueOrTheTextVariables) {
    ASSERT_TRUE(QueueParameterWrite(rig.converter, rig.engine.Queue(), 2, false));
    ASSERT_TRUE(QueueParameterWrite(rig.converter, rig.engine.Queue(), 4, false));
    ASSERT_TRUE(QueueParameterWrite(rig.converter, rig.engine.Queue(), 5, false));
    ASSERT_EQ(rig.engine.Queue().Size(), 3u);
    EXPECT_EQ(rig.engine.Queue()[0], (TRequest{1, 'x', 2, 0x1108, 1500, 0, 0, 0, 4}));
    EXPECT_EQ(rig.engine.Queue()[1], (TRequest{1, 'y', 4, 0x1118, 0x4102, 0x4103, 0, 0, 4}));
    EXPECT_EQ(rig.engine.Queue()[2], (TRequest{1, '{', 5, 0x1120, 0x4104, 0x4105, 0x4106, 0x4107, 4}));
}

// A read carries no data. The format alone picks the code: 3 gives 'p', 13 gives 'q', 21 gives
// 's'.
TEST_F(ParameterRequestTest, ReadsChooseTheCodeByFormat) {
    ASSERT_TRUE(QueueParameterRead(rig.converter, rig.engine.Queue(), 2, false));
    ASSERT_TRUE(QueueParameterRead(rig.converter, rig.engine.Queue(), 4, false));
    ASSERT_TRUE(QueueParameterRead(rig.converter, rig.engine.Queue(), 5, false));
    ASSERT_EQ(rig.engine.Queue().Size(), 3u);
    EXPECT_EQ(rig.engine.Queue()[0], (TRequest{1, 'p', 2, 0x1108, 0, 0, 0, 0, 4}));
    EXPECT_EQ(rig.engine.Queue()[1], (TRequest{1, 'q', 4, 0x1118, 0, 0, 0, 0, 4}));
    EXPECT_EQ(rig.engine.Queue()[2], (TRequest{1, 's', 5, 0x1120, 0, 0, 0, 0, 4}));
}

TEST_F(ParameterRequestTest, RefusedRequestsQueueNothing) {
    struct Case {
        const char* name;
        std::uint16_t line;
        bool only;
        bool write;
    } cases[] = {
        {"heading write", 1, false, true},
        {"heading read", 1, false, false},
        {"not transferable write", 3, false, true},
        {"not transferable read", 3, false, false},
        {"write of an unmodified line", 2, true, true},
        {"read of a line not changed at the converter", 2, true, false},
        {"line past the menu table", 7, false, true},
        {"read past the menu table", 700, false, false},
        {"text variables past their table", 6, false, true},
    };
    // The same cases run against one fixture, so an earlier refusal that queued a request would
    // make every later case fail its empty-queue check.
    for (const auto& c : cases) {
        const bool ok = c.write ? QueueParameterWrite(rig.converter, rig.engine.Queue(), c.line, c.only)
                                : QueueParameterRead(rig.converter, rig.engine.Queue(), c.line, c.only);
        EXPECT_FALSE(ok) << c.name;
        EXPECT_TRUE(rig.engine.Queue().Empty()) << c.name;
    }
    // With only set, a write needs the Modified flag and a read needs ChangedInConverter. Modified
    // alone is not enough for a read.
    Mark(2, TMenuFlag::Modified);
    EXPECT_TRUE(QueueParameterWrite(rig.converter, rig.engine.Queue(), 2, true));
    EXPECT_FALSE(QueueParameterRead(rig.converter, rig.engine.Queue(), 2, true));
    Mark(2, TMenuFlag::ChangedInConverter);
    EXPECT_TRUE(QueueParameterRead(rig.converter, rig.engine.Queue(), 2, true));
    EXPECT_EQ(rig.engine.Queue().Size(), 2u);
}

// Silence counts poll ticks with no data from the converter. Sixteen of them lose the connection
// exactly once.
TEST(PollTimer, SixteenSilentTicksLoseTheConnectionOnce) {
    TRig rig;
    // A zero send holdoff shows that the loss sets it to 5 below.
    rig.engine.SetSendHoldoff(0);
    rig.Display();
    rig.FeedPayload({msg::ProgTerminal});
    TLinkEngineProbe::State(rig.engine).IdentificationState = TIdentification::Identified;
    rig.engine.Queue().Clear();
    rig.engine.Queue().Append({1, req::WriteParam1, 2, 0x100, 5, 0, 0, 0, 4});
    rig.journal.entries.clear();

    // Fifteen ticks are still within the limit: no journal entry, and the converter is still
    // present.
    rig.Ticks(15);
    EXPECT_TRUE(rig.journal.entries.empty());
    EXPECT_EQ(rig.engine.LinkState().ConverterPresent, 1);
    rig.Ticks(1);
    EXPECT_EQ(rig.journal.entries, (std::vector<TEntry>{
                                       {TEntryKind::Message, "Megszakadt a kapcsolat a frekvenciaváltóval", colour::Blue},
                                       {TEntryKind::Separator, "", colour::Grey},
                                   }));
    EXPECT_EQ(rig.engine.LinkState().ConverterPresent, 0);
    EXPECT_EQ(rig.engine.LinkState().ProgTerminalCountdown, 0);
    EXPECT_EQ(rig.engine.LinkState().IdentificationState, TIdentification::None);
    // On the loss, the queued write is dropped and the queue starts again from Identify. Presence,
    // the prog-terminal countdown and the identification state are cleared.
    EXPECT_EQ(rig.engine.SendHoldoff(), 5);
    ASSERT_EQ(rig.engine.Queue().Size(), 1u);
    EXPECT_EQ(rig.engine.Queue().Front().Code, req::Identify);
    EXPECT_EQ(rig.status.panels, (std::map<int, std::string>{
                                     {1, "Nincs kapcsolat"}, {2, "Frekvenciaváltó: -"}, {3, "-"}, {4, "-"}}));
    // The seventeenth tick keeps counting but adds no second loss entry.
    rig.Ticks(1);
    EXPECT_EQ(rig.journal.entries.size(), 2u);
    EXPECT_EQ(rig.engine.SilenceCounter(), 17);

    // A chunk restarts the count.
    rig.Display();
    EXPECT_EQ(rig.engine.SilenceCounter(), 0);
}

// A readout becomes due on the 51st silent tick; fifty are not enough.
TEST(PollTimer, LongSilenceMakesAReadoutDue) {
    TRig rig;
    rig.engine.SetReadoutDue(false);
    rig.Ticks(50);
    EXPECT_EQ(rig.engine.LinkState().ReadoutDue, 0);
    rig.Ticks(1);
    EXPECT_EQ(rig.engine.LinkState().ReadoutDue, 1);
}

// In TableReadout and Transfer, silence is reported to the job, not only handled by the engine.
TEST(PollTimer, SilenceInABusyModeShowsItsPanelAndTheLostLineButLeavesTheJobItsQueue) {
    for (auto mode : {TBusyMode::TableReadout, TBusyMode::Transfer}) {
        TRig rig;
        rig.Display();
        rig.engine.SetBusyMode(mode);
        rig.engine.Queue().Clear();
        TRequest own;
        own.Active = 1;
        own.Code = req::ReadData;
        rig.engine.Queue().Append(own);
        // Eight silent ticks report nothing. Ticks 9 to 15 each report a lost panel for the
        // current mode, which gives seven entries.
        rig.Ticks(8);
        EXPECT_TRUE(rig.events.lostPanels.empty());
        rig.Ticks(7);
        EXPECT_EQ(rig.events.lostPanels, std::vector<TBusyMode>(7, mode));
        EXPECT_EQ(rig.journal.Count("Megszakadt a kapcsolat a frekvenciaváltóval"), 0);
        // Past the connection-lost time the line is shown lost, once, as when idle...
        rig.Ticks(5);
        EXPECT_EQ(rig.journal.Count("Megszakadt a kapcsolat a frekvenciaváltóval"), 1);
        EXPECT_EQ(rig.status.panels[1], "Nincs kapcsolat");
        EXPECT_EQ(rig.engine.LinkState().ConverterPresent, 0);
        // ...but the job keeps its requests until it ends.
        ASSERT_EQ(rig.engine.Queue().Size(), 1u);
        EXPECT_EQ(rig.engine.Queue().Front().Code, req::ReadData);
        // Ending the job (back to Dispatcher) is when the queue is reset to Identify and
        // identification is cleared. The journal line is not repeated.
        rig.engine.SetBusyMode(TBusyMode::Dispatcher);
        ASSERT_EQ(rig.engine.Queue().Size(), 1u);
        EXPECT_EQ(rig.engine.Queue().Front().Code, req::Identify);
        EXPECT_EQ(rig.engine.LinkState().IdentificationState, TIdentification::None);
        EXPECT_EQ(rig.journal.Count("Megszakadt a kapcsolat a frekvenciaváltóval"), 1);
    }
}

// With no converter, ticks 1 to 4 draw nothing and the fifth draws a status screen. Its rows
// depend on whether the port is open and whether a search is running. Each such screen also steps
// the search once.
TEST(PollTimer, StatusScreensEveryFiveTicksWithoutAConverter) {
    struct Case {
        bool open;
        bool search;
        std::string row2;
        std::string row3;
    } cases[] = {
        {true, false, "      Nincs", "  kommunikáció!"},
        {false, false, "   Nincs port", "   megnyitva!"},
        {false, true, "Frekvenciaváltó", "keresése...COM7"},
    };
    for (const auto& c : cases) {
        TRig rig;
        rig.writer.open = c.open;
        rig.search.enabled = c.search;
        rig.terminal.SetDisplayMode(TDisplayMode::Graphic);
        rig.Ticks(4);
        // Row 2 is still empty before the fifth tick; c.row2 only names the case.
        EXPECT_EQ(rig.terminal.Row(2), "") << c.row2;
        EXPECT_EQ(TLinkEngineProbe::ModeDetectionCountdown(rig.engine), 0);
        rig.Ticks(1);
        EXPECT_EQ(rig.terminal.Row(0), "   Tarvolinex");
        EXPECT_EQ(rig.terminal.Row(2), c.row2);
        EXPECT_EQ(rig.terminal.Row(3), c.row3);
        EXPECT_EQ(rig.terminal.DisplayMode(), TDisplayMode::Text);
        // The status screen switches the terminal back to Text mode. It also restarts mode
        // detection, with a countdown of 4 and the graphic mode as the candidate.
        EXPECT_EQ(TLinkEngineProbe::ModeDetectionCountdown(rig.engine), 4);
        EXPECT_TRUE(TLinkEngineProbe::GraphicCandidate(rig.engine));
        EXPECT_EQ(rig.search.steps, c.search ? 1 : 0);
        rig.Ticks(5);
        EXPECT_EQ(rig.search.steps, c.search ? 2 : 0);
    }

    // With a converter present nothing is shown and nothing searched.
    TRig present;
    present.search.enabled = true;
    present.Display("LIVE");
    present.Ticks(10);
    EXPECT_EQ(present.search.steps, 0);
    EXPECT_EQ(present.terminal.Row(0).substr(0, 4), "LIVE");
}

} // namespace
} // namespace tvx
