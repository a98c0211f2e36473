// The receive side: cutting frames out of chunks, display-mode detection, the
// devices on the line, identification, terminal memory and the status poll.
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tvx {
namespace {

using namespace enginetest;

// A fresh engine owes a table readout before it has heard anything, so its first identification is
// expected to start one; both terminal countdowns start at 0, so neither terminal counts as
// present.
TEST(Dispatcher, ANewEngineHasHeardNothingAndOwesATableReadout) {
    TRig rig;
    const TLinkState& s = rig.engine.LinkState();
    EXPECT_EQ(s.ReadoutDue, 1);
    EXPECT_EQ(s.IdentificationState, TIdentification::None);
    EXPECT_EQ(s.ConverterPresent, 0);
    EXPECT_EQ(s.ProgTerminalCountdown, 0);
    EXPECT_EQ(s.OperTerminalCountdown, 0);
}

TEST(Dispatcher, FrameSplitOverThreeChunksIsHandledWhenItsEndArrives) {
    TRig rig;
    const TBytes frame = Frame(RowPayload(1, "SPLIT"));
    // Integer division: a 23-byte frame gives chunks of 7, 7 and 9 bytes, with the last chunk
    // taking the remainder and the end of the frame.
    const std::size_t third = frame.size() / 3;
    rig.Feed(TBytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(third)));
    rig.Feed(TBytes(frame.begin() + static_cast<std::ptrdiff_t>(third),
                    frame.begin() + static_cast<std::ptrdiff_t>(2 * third)));
    // After two of three chunks the frame is only buffered, so nothing is shown and the converter
    // is not yet counted as present.
    EXPECT_EQ(rig.engine.LinkState().ConverterPresent, 0);
    EXPECT_EQ(rig.terminal.Row(1), "");
    // The holdoff keeps its starting value of 5 while the frame is incomplete. Handling the
    // completed frame lowers it to 4, so it counts handled frames, not chunks.
    EXPECT_EQ(rig.engine.SendHoldoff(), 5);
    rig.Feed(TBytes(frame.begin() + static_cast<std::ptrdiff_t>(2 * third), frame.end()));
    EXPECT_EQ(rig.engine.LinkState().ConverterPresent, 1);
    EXPECT_EQ(rig.terminal.Row(1).substr(0, 5), "SPLIT");
    EXPECT_EQ(rig.engine.SendHoldoff(), 4);
    // Once the frame is handled, none of its bytes are left in the buffer, and the journal holds
    // exactly one blue entry, the converter-connected message.
    EXPECT_TRUE(TLinkEngineProbe::ReceiveBuffer(rig.engine).empty());
    EXPECT_EQ(rig.journal.entries,
              (std::vector<TEntry>{{TEntryKind::Message, "Frekvenciaváltó csatlakoztatva", colour::Blue}}));
}

TEST(Dispatcher, EveryFrameOfAChunkIsHandledAtOnceInOrder) {
    TRig rig;
    // Two whole frames and a lone start byte arrive in one chunk. Both frames are handled within
    // this single Feed, first to last.
    rig.Feed(Concat({Frame(RowPayload(0, "FIRST")), Frame(RowPayload(1, "SECOND")), TBytes{kFrameStart}}));
    EXPECT_EQ(rig.terminal.Row(0).substr(0, 5), "FIRST");
    EXPECT_EQ(rig.terminal.Row(1).substr(0, 6), "SECOND");
    // 5 minus one per handled frame: two frames leave 3.
    EXPECT_EQ(rig.engine.SendHoldoff(), 3);
    // The start of a further frame waits.
    EXPECT_EQ(TLinkEngineProbe::ReceiveBuffer(rig.engine), TBytes{kFrameStart});
}

TEST(Dispatcher, ChunksArrivingWhileAFrameIsHandledWaitTheirTurn) {
    // A handler that shows a message lets the event loop deliver more chunks: they
    // are handled after the frames before them, never inside the handler. A message
    // left open for long keeps only the newest of what came meanwhile.
    for (const int backlog : {0, 400}) {
        SCOPED_TRACE(backlog);
        TRig rig;
        TRecJob job;
        rig.engine.SetReadoutJob(&job);
        rig.engine.SetBusyMode(TBusyMode::TableReadout);
        int depth = 0;
        int deepest = 0;
        // Records each frame the readout job gets and how deeply handlers are nested. A depth
        // above 1 would mean a chunk was handled inside the handler.
        job.onFrame = [&](std::uint8_t) {
            deepest = std::max(deepest, ++depth);
            // Only the first frame feeds more input, so the frames fed here cannot trigger further
            // feeding.
            if (job.types.size() == 1) {
                rig.Feed(Frame(WordsPayload(msg::ExtendedWords, {3})));
                for (int i = 0; i < backlog; ++i) rig.Feed(Frame(RowPayload(i % 4, "OLD")));
                rig.Feed(Frame(WordsPayload(msg::DataWords, {4})));
            }
            --depth;
        };
        // Both frames come in one chunk, so Configuration must still be handled before anything
        // fed during the ConfigWords handler.
        rig.Feed(Concat({Frame(WordsPayload(msg::ConfigWords, {1})), Frame(WordsPayload(msg::Configuration, {2}))}));
        // Handlers never nest, even though the handler fed new chunks while it was running.
        EXPECT_EQ(deepest, 1);
        EXPECT_TRUE(TLinkEngineProbe::ReceiveBuffer(rig.engine).empty());
        ASSERT_GE(job.types.size(), 2u);
        EXPECT_EQ(job.types.front(), msg::ConfigWords);
        EXPECT_EQ(job.types.back(), msg::DataWords);
        if (backlog == 0) {
            // With no backlog, the frames fed during the handler come after the rest of the first
            // chunk, in the order they were fed.
            EXPECT_EQ(job.types, (std::vector<std::uint8_t>{msg::ConfigWords, msg::Configuration, msg::ExtendedWords,
                                                            msg::DataWords}));
        } else {
            // The bounds only show that part of the 402 frames fed meanwhile is dropped and part
            // kept. The DataWords frame fed last always survives.
            EXPECT_LT(job.types.size(), 200u);
            EXPECT_GT(job.types.size(), 100u);
        }
    }
}

TEST(Dispatcher, OnlyTheNewestDisplayFrameOfABacklogIsAnswered) {
    // Display frames that came merged with later ones are past their turn: an answer
    // to them would reach the converter when it no longer waits for one. A terminal's
    // answer after a display frame does not end the turn.
    struct TCase {
        const char* name;
        std::vector<TBytes> payloads;
        std::size_t sent;
    };
    // An empty display line for row 0 and a bare programming-terminal answer are the building
    // blocks of each case below.
    const TBytes d = RowPayload(0, "");
    const TBytes k{msg::ProgTerminal, 0, 0};
    for (const TCase& c : {TCase{"three display frames", {d, d, d}, 1},
                           TCase{"display frame and a programming terminal's answer", {d, k}, 1},
                           TCase{"display frame, terminal, display frame", {d, k, d}, 1},
                           TCase{"display frame and a broken frame", {d, TBytes{}}, 0}}) {
        SCOPED_TRACE(c.name);
        TRig rig;
        // With the holdoff at 0, the number of written frames depends only on which display frame
        // is answered.
        rig.engine.SetSendHoldoff(0);
        std::vector<TBytes> frames;
        // An empty payload stands for the hand-built broken frame; every other payload is wrapped
        // by Frame.
        for (const TBytes& p : c.payloads) frames.push_back(p.empty() ? TBytes{0x35, kFrameEnd} : Frame(p));
        rig.Feed(Concat(frames));
        EXPECT_EQ(rig.writer.frames.size(), c.sent);
    }
}

TEST(Dispatcher, BytesBeforeTheStartByteMakeTheFrameInvalid) {
    TRig rig;
    rig.engine.SetSendHoldoff(0);
    // The three stray bytes have no end byte of their own, so they and the following frame are cut
    // out as one invalid frame.
    rig.Feed(Concat({TBytes{0x3A, 0x30, 0x41}, Frame(RowPayload(0, "LOST"))}));
    // An invalid frame sets the holdoff to 2 and is not shown or answered. The next handled frame
    // lowers it to 1.
    EXPECT_EQ(rig.engine.SendHoldoff(), 2);
    EXPECT_EQ(rig.terminal.Row(0), "");
    EXPECT_EQ(rig.engine.LinkState().ConverterPresent, 0);
    EXPECT_TRUE(rig.writer.frames.empty());
    // The junk went with it: the next frame is clean.
    rig.Display("CLEAN");
    EXPECT_EQ(rig.terminal.Row(0).substr(0, 5), "CLEAN");
    EXPECT_EQ(rig.engine.SendHoldoff(), 1);
}

TEST(Dispatcher, NoiseWithoutEndByteIsNotKeptBeyondOneFrameLength) {
    TRig rig;
    // 5000 bytes with no end byte arrive; the buffer must stay within one frame length throughout.
    for (int i = 0; i < 50; ++i) rig.Feed(TBytes(100, 0x35));
    EXPECT_LE(TLinkEngineProbe::ReceiveBuffer(rig.engine).size(), TLinkEngine::kMaxFrameBytes);
    rig.Feed(Frame(RowPayload(2, "AFTER")));
    // Starting from 5, the holdoff is set to 2, the same value an invalid frame gives when
    // starting from 0. It is set, not added to.
    EXPECT_EQ(rig.engine.SendHoldoff(), 2); // the noise went with the frame, as an invalid one
    rig.Display("NEXT", 2);
    EXPECT_EQ(rig.terminal.Row(2).substr(0, 4), "NEXT");
}

// Four display-line frames after the status screen decide the display mode.
TEST(Dispatcher, GraphicModeIsDetectedFromTheFourFramesAfterTheStatusScreen) {
    // Cell i lands at payload offset i + 3. Cells 0 to 12 are the tested offsets 3 to 15, and
    // cells 13 to 15 lie outside the test.
    const TBytes glyphs{0, 1, 2, 3, 4, 5, 6, 7, 0x20, 0, 1, 2, 3, 'V', '1', '2'}; // 3-15 glyphs, 16-18 text
    TBytes oneLetter = glyphs;
    oneLetter[12] = 'x'; // payload offset 15, the last tested byte
    TBytes letterAfter = glyphs;
    letterAfter[13] = 0x08; // payload offset 16 is not tested
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint8_t, TBytes>> frames; // status, cells
        bool graphic;
    } cases[] = {
        {"glyph rows and a text row 3", {{0, glyphs}, {1, glyphs}, {2, glyphs}, {3, TBytes(16, 'A')}}, true},
        {"one letter in row 1", {{0, glyphs}, {1, oneLetter}, {2, glyphs}, {3, glyphs}}, false},
        {"only the tested bytes count", {{0, letterAfter}, {1, glyphs}, {2, glyphs}, {3, glyphs}}, true},
        {"row 3 is not tested", {{3, TBytes(16, 'Z')}, {3, TBytes(16, 'Z')}, {0, glyphs}, {3, TBytes(16, 'Z')}}, true},
        {"a byte 0x08 prevents it", {{0, TBytes(16, 0x08)}, {1, glyphs}, {2, glyphs}, {0, glyphs}}, false},
        {"lamp bits do not change the row", {{0x0C, glyphs}, {0x0D, glyphs}, {0x0E, glyphs}, {0x0F, oneLetter}}, true},
    };
    for (const auto& c : cases) {
        TRig rig;
        // Showing the status screen arms detection: a countdown of 4 frames, with graphic mode
        // assumed until a tested byte rules it out.
        rig.engine.ShowLinkStatus(1);
        EXPECT_EQ(TLinkEngineProbe::ModeDetectionCountdown(rig.engine), 4) << c.name;
        EXPECT_TRUE(TLinkEngineProbe::GraphicCandidate(rig.engine)) << c.name;
        rig.engine.SetSendHoldoff(0);
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            // The mode changes only with the fourth frame.
            EXPECT_EQ(rig.terminal.DisplayMode(), TDisplayMode::Text) << c.name << " frame " << i;
            rig.FeedPayload(DisplayPayload(c.frames[i].first, c.frames[i].second));
        }
        // Every display frame counts down, whichever row it carries. Only rows 0 to 2 can spoil
        // the candidate, and the decision is made at the fourth frame.
        EXPECT_EQ(rig.terminal.DisplayMode(), c.graphic ? TDisplayMode::Graphic : TDisplayMode::Text) << c.name;
        // Switching to graphic mode sets the holdoff to 5. Without a switch, the holdoff stays at
        // 0, because handling a frame never lowers it below 0.
        EXPECT_EQ(rig.engine.SendHoldoff(), c.graphic ? 5 : 0) << c.name;
        EXPECT_EQ(TLinkEngineProbe::ModeDetectionCountdown(rig.engine), 0) << c.name;
    }
}

TEST(Dispatcher, LaterFramesNoLongerTestTheDisplayMode) {
    TRig rig;
    const TBytes glyphs(16, 0x01);
    // Without a status screen, detection is never armed, so even ten all-glyph frames leave text
    // mode.
    for (int i = 0; i < 10; ++i) rig.FeedPayload(DisplayPayload(0, glyphs)); // no status screen shown
    EXPECT_EQ(rig.terminal.DisplayMode(), TDisplayMode::Text);

    rig.engine.ShowLinkStatus(2);
    // The text frame spoils the candidate. After four frames the countdown is spent, so the glyph
    // frames that follow change nothing.
    rig.FeedPayload(DisplayPayload(0, TBytes(16, 'T')));
    for (int i = 0; i < 10; ++i) rig.FeedPayload(DisplayPayload(0, glyphs));
    EXPECT_EQ(rig.terminal.DisplayMode(), TDisplayMode::Text);
}

TEST(Dispatcher, ModeFramesSwitchBothWays) {
    const TBytes graphicBytes{0x00, 0x07, 0x1C, 0x1F, 0x00, 0x07, 0x1C, 0x1F, 0, 0, 0, 0, 0x1F, 0x1F, 0x07, 0x1C};
    TBytes oneOther = graphicBytes;
    // Changing only the last cell keeps the frame out of graphic mode, so here every one of the 16
    // cells takes part, unlike in the detection above.
    oneOther[15] = 0x1E;
    struct Case {
        TDisplayMode start;
        TBytes bytes;
        TDisplayMode expected;
        std::uint16_t holdoff;
    } cases[] = {
        {TDisplayMode::Text, graphicBytes, TDisplayMode::Graphic, 5},
        {TDisplayMode::Text, oneOther, TDisplayMode::Text, 0},
        {TDisplayMode::Graphic, oneOther, TDisplayMode::Text, 5},
        {TDisplayMode::Graphic, graphicBytes, TDisplayMode::Graphic, 0},
    };
    for (const auto& c : cases) {
        TRig rig;
        rig.terminal.SetDisplayMode(c.start);
        rig.engine.SetSendHoldoff(0);
        // Frames with the status byte 0x20 decide the mode on their own, in either direction,
        // without a status screen first.
        rig.FeedPayload(DisplayPayload(0x20, c.bytes));
        EXPECT_EQ(rig.terminal.DisplayMode(), c.expected);
        // Only an actual change of mode sets the holdoff to 5; a frame that confirms the current
        // mode leaves it at 0.
        EXPECT_EQ(rig.engine.SendHoldoff(), c.holdoff);
    }
}

TEST(Dispatcher, TerminalsAreReportedWhenTheyAppearAndAfterThreeFramesWithoutThem) {
    struct Case {
        std::uint8_t type;
        const char* connected;
        const char* disconnected;
    } cases[] = {
        {msg::ProgTerminal, "Programozó terminál csatlakoztatva", "Programozó terminál lecsatlakoztatva"},
        {msg::OperTerminal, "Kezelői terminál csatlakoztatva", "Kezelői terminál lecsatlakoztatva"},
    };
    for (const auto& c : cases) {
        TRig rig;
        rig.Display();
        // Each display frame here is followed by the terminal's answer, so the connection is
        // reported on first sight and never repeated.
        for (int i = 0; i < 3; ++i) { // answered turns: reported once
            rig.FeedPayload({c.type});
            rig.Display();
        }
        EXPECT_EQ(rig.journal.Count(c.connected), 1) << c.connected;
        EXPECT_EQ(rig.journal.Count(c.disconnected), 0) << c.connected;
        // The display frame at the end of the loop was the first one not followed by an answer;
        // this is the second.
        rig.Display();
        EXPECT_EQ(rig.journal.Count(c.disconnected), 0) << c.connected;
        rig.Display(); // third display frame without an answer
        EXPECT_EQ(rig.journal.Count(c.disconnected), 1) << c.connected;
        EXPECT_EQ(rig.journal.entries.back(), (TEntry{TEntryKind::Message, c.disconnected, colour::Blue}));
        rig.Display();
        // Once reported as gone, the terminal is not reported again on further silent frames. The
        // converter's own connection is reported only once in the whole run.
        EXPECT_EQ(rig.journal.Count(c.disconnected), 1) << c.connected;
        EXPECT_EQ(rig.journal.Count("Frekvenciaváltó csatlakoztatva"), 1) << c.connected;
    }
}

TEST(Dispatcher, ATerminalHeardBeforeAnyDisplayFrameReportsTheConverterOnce) {
    TRig rig;
    // Hearing any device reports the converter as connected, even when no display frame has been
    // seen yet, and only once.
    rig.FeedPayload({msg::ProgTerminal});
    rig.Display();
    EXPECT_EQ(rig.journal.Count("Frekvenciaváltó csatlakoztatva"), 1);
    EXPECT_EQ(rig.journal.entries.front().text, "Frekvenciaváltó csatlakoztatva");
}

TEST(Dispatcher, NewProgrammingTerminalInGraphicModeHoldsTheSenderBack) {
    TRig rig;
    rig.terminal.SetDisplayMode(TDisplayMode::Graphic);
    rig.engine.SetSendHoldoff(0);
    // In graphic mode a newly seen programming terminal sets the holdoff to 5. In text mode, as
    // the second rig shows, neither terminal changes it.
    rig.FeedPayload({msg::ProgTerminal});
    EXPECT_EQ(rig.engine.SendHoldoff(), 5);

    TRig text;
    text.engine.SetSendHoldoff(0);
    text.FeedPayload({msg::ProgTerminal});
    text.FeedPayload({msg::OperTerminal});
    EXPECT_EQ(text.engine.SendHoldoff(), 0);
}

TEST(Dispatcher, WhoAnswersDecidesWhenThePcSends) {
    TRig rig;
    rig.engine.SetSendHoldoff(0);
    // With the queue empty, only the timing of sends matters; an empty queue still sends on the
    // PC's turn.
    rig.engine.Queue().Clear();
    rig.Display();
    EXPECT_EQ(rig.writer.frames.size(), 1u); // nobody else: every display frame

    // With the operator terminal present, the PC's turn comes right after the terminal's answer,
    // not after the display frame.
    rig.FeedPayload({msg::OperTerminal}); // operator terminal: right after its answer
    EXPECT_EQ(rig.writer.frames.size(), 2u);
    rig.Display();
    EXPECT_EQ(rig.writer.frames.size(), 2u);
    rig.FeedPayload({msg::OperTerminal});
    EXPECT_EQ(rig.writer.frames.size(), 3u);

    // Once both terminals are answering, no turn is left for the PC, and the warning is logged
    // only once, in red.
    rig.FeedPayload({msg::ProgTerminal}); // both: never
    for (int i = 0; i < 2; ++i) {
        rig.Display();
        rig.FeedPayload({msg::ProgTerminal});
        rig.FeedPayload({msg::OperTerminal});
    }
    EXPECT_EQ(rig.writer.frames.size(), 3u);
    const std::string warning = "Programozó terminál és Kezelői terminál együttes használata mellett a Tarvolinex "
                                "program nem tud kommunikálni a frekvenciaváltóval!";
    EXPECT_EQ(rig.journal.Count(warning), 1);
    EXPECT_EQ(std::count(rig.journal.entries.begin(), rig.journal.entries.end(),
                         TEntry{TEntryKind::Warning, warning, colour::Red}),
              1);

    // The operator terminal goes quiet: the programming terminal alone lets the PC answer display frames.
    for (int i = 0; i < 3; ++i) {
        rig.Display();
        rig.FeedPayload({msg::ProgTerminal});
    }
    // The third display frame without an operator answer reports that terminal as gone. One frame
    // has gone out by then, and the next display frame sends another.
    EXPECT_EQ(rig.journal.Count("Kezelői terminál lecsatlakoztatva"), 1);
    EXPECT_EQ(rig.writer.frames.size(), 4u);
    rig.Display();
    EXPECT_EQ(rig.writer.frames.size(), 5u);
}

TEST(Dispatcher, UnansweredIdentifyIsSentAgainAtTheNextDisplayFrame) {
    TRig rig;
    rig.engine.SetSendHoldoff(0);
    rig.Display();
    ASSERT_EQ(rig.writer.frames.size(), 1u);
    // Byte 3 of the payload is the request code. The first turn carries the identify request
    // queued at start-up.
    EXPECT_EQ(rig.writer.Payload(0)[3], req::Identify);
    EXPECT_EQ(rig.engine.LinkState().IdentificationState, TIdentification::Requested);
    // Without an answer, identification stays Requested and the next display frame sends identify
    // again. It is sent directly, not left in the queue.
    rig.Display();
    ASSERT_EQ(rig.writer.frames.size(), 2u);
    EXPECT_EQ(rig.writer.Payload(1)[3], req::Identify);
    EXPECT_EQ(rig.engine.LinkState().IdentificationState, TIdentification::Requested);
    EXPECT_TRUE(rig.engine.Queue().Empty());

    // The directory answer asks for the identity block at once.
    rig.FeedPayload(WordsPayload(msg::Configuration, Directory(0x7F60, 0x0123)));
    ASSERT_EQ(rig.writer.frames.size(), 3u);
    // The directory names the identity start and the status address. 0x7F60 goes out as 0x7F,
    // 0x60, and the count of 32 as 0x00, 32, matching the status poll's 0x00, 0x01 for one word.
    EXPECT_EQ(rig.writer.Payload(2), (TBytes{'P', 0, 0, req::ReadConfig, 0x7F, 0x60, 0x00, 32}));
    EXPECT_EQ(rig.converter.StatusAddress, 0x0123);
    EXPECT_EQ(rig.converter.DirectoryWords, Directory(0x7F60, 0x0123));
    // The directory answer also sizes the table image to the table area length it gives.
    EXPECT_EQ(rig.converter.TableImage.size(), rig.converter.TableAreaLength);
    EXPECT_TRUE(rig.engine.Queue().Empty());
}

TEST(Dispatcher, LostIdentityAnswerAfterALateDirectoryAnswerIsAskedForAgain) {
    TRig rig;
    rig.engine.SetSendHoldoff(0);
    rig.Display(); // identify
    // Its answer comes late, after a display frame, in one chunk with it: the display
    // frame takes identification back to the start, the answer asks for the identity.
    rig.Feed(Concat({Frame(RowPayload(0, "")), Frame(WordsPayload(msg::Configuration, Directory()))}));
    ASSERT_EQ(rig.writer.frames.size(), 2u);
    EXPECT_EQ(rig.writer.Payload(1)[3], req::ReadConfig);
    // The identity answer is lost: the next display frame starts identification again.
    rig.Display();
    ASSERT_EQ(rig.writer.frames.size(), 3u);
    EXPECT_EQ(rig.writer.Payload(2)[3], req::Identify);
}

TEST(Dispatcher, BrokenDirectoryAnswersAreIgnored) {
    const TBytes cases[] = {
        WordsPayload(msg::Configuration, TWords(31, 0)),           // too short
        WordsPayload(msg::Configuration, Directory(0x7F81, 0x10)), // identity past its end
    };
    for (const auto& payload : cases) {
        TRig rig;
        rig.engine.Queue().Clear();
        rig.FeedPayload(payload);
        EXPECT_TRUE(rig.writer.frames.empty());
        EXPECT_TRUE(rig.engine.Queue().Empty());
        EXPECT_TRUE(rig.converter.DirectoryWords.empty());
    }
}

// The fixture gives the converter a directory and puts identification in Requested, the state an
// identify request leaves it in.
class IdentityTest : public ::testing::Test {
protected:
    TRig rig;
    void SetUp() override {
        rig.converter.SetDirectory(Directory());
        TLinkEngineProbe::State(rig.engine).IdentificationState = TIdentification::Requested;
    }
    // The identity read goes out, then its answer comes.
    void Answer(const TWords& block) {
        // The read must go out first, because only a ConfigWords answer to a read of exactly the
        // identity area identifies, as the test below shows.
        rig.SendRead(req::ReadConfig, rig.converter.IdentityStart, static_cast<std::uint16_t>(rig.converter.IdentityLength));
        rig.FeedPayload(WordsPayload(msg::ConfigWords, block));
    }
    void ExpectIdentifiedPanels() {
        EXPECT_EQ(rig.status.panels[1], "Kapcsolat rendben");
        EXPECT_EQ(rig.status.panels[2], "Frekvenciaváltó: " + rig.converter.TypeText());
        EXPECT_EQ(rig.status.panels[3], rig.converter.ManufacturerNumberText());
        EXPECT_EQ(rig.status.panels[4], rig.converter.SoftwareVersionText(true));
    }
};

TEST_F(IdentityTest, FirstIdentityIsStoredAndStartsTheReadout) {
    const TWords block = IdentityBlock(32, 8471, 1234);
    Answer(block);
    EXPECT_EQ(rig.engine.LinkState().IdentificationState, TIdentification::Identified);
    EXPECT_TRUE(rig.converter.Identity.Loaded);
    EXPECT_EQ(rig.converter.Identity.Words, block);
    // Identifying the converter for the first time consumes the readout that was due and announces
    // a table readout, with no focus event.
    EXPECT_EQ(rig.engine.LinkState().ReadoutDue, 0);
    EXPECT_EQ(rig.events.readouts, std::vector<TReadoutMode>{TReadoutMode::Tables});
    EXPECT_EQ(rig.events.focus, 0);
    ExpectIdentifiedPanels();
    EXPECT_NE(rig.status.panels[4], "");
}

TEST_F(IdentityTest, KnownIdentityStartsAReadoutOnlyWhenOneIsDue) {
    const TWords block = IdentityBlock(32, 8471, 1234);
    rig.converter.Identity.Store(block);
    for (std::uint8_t due : {std::uint8_t{0}, std::uint8_t{1}}) {
        rig.events = {};
        rig.status.panels.clear();
        // Due 0: no readout is announced and one focus event is sent instead. Due 1: a table
        // readout with no focus. The engine stays in dispatcher mode either way.
        rig.engine.SetReadoutDue(due);
        TLinkEngineProbe::State(rig.engine).IdentificationState = TIdentification::Requested;
        Answer(block);
        EXPECT_EQ(rig.engine.LinkState().IdentificationState, TIdentification::Identified);
        EXPECT_EQ(rig.events.readouts,
                  due ? std::vector<TReadoutMode>{TReadoutMode::Tables} : std::vector<TReadoutMode>{});
        EXPECT_EQ(rig.events.focus, due ? 0 : 1);
        EXPECT_EQ(rig.engine.BusyMode(), TBusyMode::Dispatcher);
        ExpectIdentifiedPanels();
    }
}

TEST_F(IdentityTest, DifferentConverterReplacesTheIdentityAndStartsTheReadout) {
    rig.converter.Identity.Store(IdentityBlock(32, 8471, 1234));
    // A readout is also due here, so this case shows the identity replaced and the due flag
    // consumed.
    rig.engine.SetReadoutDue(true);
    const TWords other = IdentityBlock(32, 8502, 999);
    Answer(other);
    EXPECT_EQ(rig.events.readouts, std::vector<TReadoutMode>{TReadoutMode::Tables});
    EXPECT_EQ(rig.engine.LinkState().ReadoutDue, 0);
    // The words that identify the converter are the block's last ones: they must be the new converter's.
    EXPECT_EQ(rig.converter.Identity.Words, other);
    // Word 0 of the stored identity now carries the new block's 8502, not the earlier 8471.
    EXPECT_EQ(rig.converter.Identity.Word(0), 8502);
    ExpectIdentifiedPanels();

    // Seen again, it is the same converter.
    TLinkEngineProbe::State(rig.engine).IdentificationState = TIdentification::Requested;
    // The second answer matches the stored identity and nothing is due any more, so no second
    // readout is announced, only a focus event.
    Answer(other);
    EXPECT_EQ(rig.events.readouts, std::vector<TReadoutMode>{TReadoutMode::Tables});
    EXPECT_EQ(rig.events.focus, 1);
}

TEST(Identity, OnlyTheAnswerToTheIdentityReadIdentifies) {
    struct TCase {
        const char* name;
        std::function<void(TRig&)> send; // what the PC asked for
        TWords answer;
    };
    const auto identityRead = [](std::uint32_t address, std::uint16_t count) {
        // Address 0 stands for the identity start, so a case reads either exactly the identity
        // area or another address with the same count.
        return [=](TRig& r) { r.SendRead(req::ReadConfig, address == 0 ? r.converter.IdentityStart : address, count); };
    };
    for (const TCase& c : {
             TCase{"short answer", identityRead(0, 32), TWords(20, 7)},
             TCase{"nothing asked", [](TRig&) {}, IdentityBlock(32, 8471, 1)},
             TCase{"late answer to a table read of the same length", identityRead(0x1000, 32), IdentityBlock(32, 8471, 1)},
         }) {
        SCOPED_TRACE(c.name);
        TRig rig;
        rig.converter.SetDirectory(Directory());
        ASSERT_EQ(rig.converter.IdentityLength, 32u);
        TLinkEngineProbe::State(rig.engine).IdentificationState = TIdentification::Requested;
        c.send(rig);
        rig.FeedPayload(WordsPayload(msg::ConfigWords, c.answer));
        // In every case the answer is ignored: identification stays Requested, nothing is stored,
        // announced or shown.
        EXPECT_EQ(rig.engine.LinkState().IdentificationState, TIdentification::Requested);
        EXPECT_FALSE(rig.converter.Identity.Loaded);
        EXPECT_TRUE(rig.events.readouts.empty());
        EXPECT_TRUE(rig.status.panels.empty());
    }
}

TEST(Dispatcher, MemoryReadRequestIsAnsweredWithTheMemoryBytes) {
    struct Case {
        std::uint16_t address;
        std::uint8_t first, second;
    } cases[] = {{0x0123, 0xAB, 0xCD}, {0x1FFF, 0x5A, 0x00}, {0x2000, 0x00, 0x00}};
    for (const auto& c : cases) {
        TRig rig;
        if (c.address < kTerminalMemorySize) rig.terminal.Memory()[c.address] = c.first;
        if (c.address + 1u < kTerminalMemorySize) rig.terminal.Memory()[c.address + 1u] = c.second;
        rig.engine.Queue().Clear();
        // A holdoff of 2 keeps the answer in the queue while the request frame itself is handled,
        // so the next display frame is the one that sends it.
        rig.engine.SetSendHoldoff(2); // the request waits for the next turn
        // The request rides on a display frame whose row is still shown, here row 2, before the
        // request is queued.
        rig.FeedPayload(DisplayPayload(0xF2, TBytes(16, 'm'), c.address));
        EXPECT_EQ(rig.terminal.Row(2).substr(0, 3), "mmm");
        ASSERT_EQ(rig.engine.Queue().Size(), 1u);
        EXPECT_TRUE(rig.writer.frames.empty());
        rig.Display();
        ASSERT_EQ(rig.writer.frames.size(), 1u);
        // The address goes out high byte first, then the two memory bytes: 0x0123 gives 0x01,
        // 0x23, 0xAB, 0xCD.
        EXPECT_EQ(rig.writer.Payload(0), (TBytes{'P', 0, 0, req::MemoryAnswer, static_cast<std::uint8_t>(c.address >> 8),
                                                 static_cast<std::uint8_t>(c.address), c.first, c.second}));
    }
}

TEST(Dispatcher, MemoryWriteStoresTheBlockAndEmptiesTheQueue) {
    // The payload's address bytes 0x04, 0x10 give 0x0410, where the 16 bytes 0xA0 to 0xAF must be
    // stored.
    TBytes p{msg::Display, 0, 0xE0, 0x04, 0x10};
    for (int i = 0; i < 16; ++i) p.push_back(static_cast<std::uint8_t>(0xA0 + i));
    p.insert(p.end(), {0, 0});
    // An unidentified line keeps (or gets back) its identify request.
    for (TIdentification state : {TIdentification::None, TIdentification::Identified}) {
        TRig rig;
        TLinkEngineProbe::State(rig.engine).IdentificationState = state;
        // Three display frames and the write frame handle four frames, so a holdoff of 10 stays
        // above 0 and nothing is sent.
        rig.engine.SetSendHoldoff(10); // nothing is sent in this test
        for (int i = 0; i < 3; ++i) rig.Display(); // the poll divider runs
        rig.engine.Queue().Append({1, req::ReadData, 0, 0x100, 1, 0, 0, 0, 0});
        rig.FeedPayload(p);
        // The write empties the queue. An unidentified line is left with a single identify
        // request, so identification still starts.
        if (state == TIdentification::Identified) {
            EXPECT_TRUE(rig.engine.Queue().Empty());
        } else {
            ASSERT_EQ(rig.engine.Queue().Size(), 1u);
            EXPECT_EQ(rig.engine.Queue().Front().Code, req::Identify);
        }
        // The display frames have moved the poll divider, and the write sets it back to 10.
        EXPECT_EQ(TLinkEngineProbe::PollDivider(rig.engine), 10);
        for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(rig.terminal.MemoryByte(0x0410 + i), 0xA0 + i);
    }
}

TEST(Dispatcher, EveryTenthDisplayFramePollsTheStatusWordWhenNothingElseWaits) {
    TRig rig;
    rig.converter.SetDirectory(Directory(0x7F60, 0x0155));
    rig.engine.Queue().Clear();
    rig.engine.SetSendHoldoff(0);
    for (int i = 0; i < 9; ++i) rig.Display();
    // Nine empty turns carry request code 0. The tenth carries a one-word ReadData of status
    // address 0x0155.
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(rig.writer.Payload(i)[3], 0) << i; // idle
    rig.Display();
    EXPECT_EQ(rig.writer.Payload(9), (TBytes{'P', 0, 0, req::ReadData, 0x01, 0x55, 0x00, 0x01}));

    // With a request waiting, the poll is skipped.
    rig.engine.SetSendHoldoff(20);
    for (int i = 0; i < 9; ++i) rig.Display();
    rig.engine.Queue().Append({1, req::ReadConfig, 0, 0x200, 4, 0, 0, 0, 0});
    rig.Display();
    EXPECT_EQ(rig.engine.Queue().Size(), 1u);
}

TEST(Dispatcher, StatusPollAnswerMarksParametersChangedAtTheConverter) {
    struct Case {
        const char* name;
        std::uint16_t word;
        std::uint16_t lastSeen;
        std::uint16_t version;
        bool marked;
        std::uint16_t lastSeenAfter;
    } cases[] = {
        {"nothing changed", 0, 0, 8471, false, 0},
        {"the PC's own write", 5, 5, 8471, false, 5},
        {"changed at the converter", 5, 0, 8471, true, 0},
        {"another one than the PC's", 5, 6, 8471, true, 6},
        {"newer software forgets the own write", 5, 5, 8500, false, 0},
        {"past the parameter table", 40, 0, 8471, false, 0},
        {"shown on no line", 7, 0, 8471, false, 0},
    };
    for (const auto& c : cases) {
        TRig rig;
        // Version 8471 is the software of most cases; the status read below makes the answer count
        // as the poll's own.
        rig.converter.Identity.Store(IdentityBlock(32, c.version, 1));
        rig.converter.MenuTable.resize(10);
        rig.converter.ParamTable.resize(12);
        rig.converter.ParamTable[5].MenuIndex = 3;
        rig.converter.ParamTable[7].MenuIndex = 0;
        rig.engine.NoteOwnWrite(c.lastSeen);
        rig.SendRead(req::ReadData, rig.converter.StatusAddress, 1);
        rig.FeedPayload(WordsPayload(msg::DataWords, {c.word}));
        EXPECT_EQ(rig.converter.MenuTable[3].Has(TMenuFlag::ChangedInConverter), c.marked) << c.name;
        EXPECT_EQ(rig.events.changed, c.marked ? std::vector<std::uint16_t>{3} : std::vector<std::uint16_t>{})
            << c.name;
        EXPECT_EQ(TLinkEngineProbe::LastSeenChangedParameter(rig.engine), c.lastSeenAfter) << c.name;
        EXPECT_FALSE(rig.converter.MenuTable[0].Has(TMenuFlag::ChangedInConverter)) << c.name;
    }
}

TEST(Dispatcher, OnlyTheStatusPollsAnswerNamesAChangedParameter) {
    // A late one-word RAM answer, or any data answer nobody asked for, is not the status word.
    TRig rig;
    rig.converter.Identity.Store(IdentityBlock(32, 8471, 1));
    rig.converter.MenuTable.resize(10);
    rig.converter.ParamTable.resize(12);
    rig.converter.ParamTable[5].MenuIndex = 3;
    // Neither an answer nobody asked for, nor a one-word answer to a read of 0x0400, nor a
    // two-word answer to the status read names a changed parameter.
    rig.FeedPayload(WordsPayload(msg::DataWords, {5}));
    rig.SendRead(req::ReadData, 0x0400, 1);
    rig.FeedPayload(WordsPayload(msg::DataWords, {5}));
    rig.SendRead(req::ReadData, rig.converter.StatusAddress, 1);
    rig.FeedPayload(WordsPayload(msg::DataWords, {5, 5}));
    EXPECT_FALSE(rig.converter.MenuTable[3].Has(TMenuFlag::ChangedInConverter));
    EXPECT_TRUE(rig.events.changed.empty());
}

TEST(Dispatcher, BusyModesHandEveryFrameToTheirJobUntilTheLineIsGivenBack) {
    TRig rig;
    TRecJob readout, transfer;
    rig.engine.SetReadoutJob(&readout);
    rig.engine.SetTransferJob(&transfer);
    // The readout gives the line back after its second frame, as a closing readout does:
    // the rest of the same chunk is the dispatcher's.
    readout.onFrame = [&](std::uint8_t) {
        // After its second frame the readout hands the line back, so the third frame in the same
        // chunk goes to the dispatcher and row 2 is shown.
        if (readout.types.size() == 2) rig.engine.SetBusyMode(TBusyMode::Dispatcher);
    };
    rig.Ticks(3);
    rig.engine.SetBusyMode(TBusyMode::TableReadout);
    rig.Feed(Concat({Frame(RowPayload(0, "A")), Frame(WordsPayload(msg::DataWords, {1})), Frame(RowPayload(2, "C"))}));
    // The three ticks leave no count behind: a received frame resets the silence counter, even
    // when a job handles it.
    EXPECT_EQ(rig.engine.SilenceCounter(), 0);
    EXPECT_EQ(readout.types, (std::vector<std::uint8_t>{msg::Display, msg::DataWords}));
    // Frames taken by a job are not shown, so row 0 stays empty while row 2, handled by the
    // dispatcher, shows C.
    EXPECT_EQ(rig.terminal.Row(0), "");
    EXPECT_EQ(rig.terminal.Row(2).substr(0, 1), "C");

    rig.engine.SetBusyMode(TBusyMode::Transfer);
    // In transfer mode the job also gets the stray bytes, as an invalid frame. The start of an
    // unfinished frame stays in the buffer for the next chunk.
    rig.Feed(Concat({TBytes{0x30, kFrameEnd}, Frame(RowPayload(1, "B")), TBytes{kFrameStart, 0x30}}));
    EXPECT_EQ(transfer.types, (std::vector<std::uint8_t>{kInvalidFrame, msg::Display}));
    EXPECT_EQ(rig.terminal.Row(1), "");
    EXPECT_EQ(TLinkEngineProbe::ReceiveBuffer(rig.engine), (TBytes{kFrameStart, 0x30}));
}

} // namespace
} // namespace tvx
