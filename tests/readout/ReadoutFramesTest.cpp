// The readout driven frame by frame: what it sends after each frame it receives.
#include "tests/readout/ReadoutTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tvx {
namespace {

using namespace readouttest;
using enginetest::Frame;
using enginetest::RowPayload;
using enginetest::WordsPayload;
using test::TTempFolder;

// Regions 0-2 of 10, 3 and 100 words: region starts 0x1000, 0x100A, 0x100D, 0x1071.
struct TFramesRig {
    TTempFolder folder;
    TReadoutRig rig{TCacheFolders::Under(folder.Path())};
    TFramesRig() {
        TWords dir(32, 0);
        dir[0] = 10;
        dir[1] = 3;
        dir[2] = 100;
        dir[24] = 0x0100;
        dir[26] = 0x0400;
        dir[28] = 0x1000;
        dir[30] = 0x7F60;
        rig.converter.SetDirectory(dir);
        rig.converter.Identity.Store(enginetest::IdentityBlock(rig.converter.IdentityLength, 8471, 5));
        rig.engine.SetReadoutDue(false);
        rig.engine.SetSendHoldoff(0);
    }
    void Display() { rig.FeedPayload(RowPayload(0, "")); }
    // How long the answer to the last request can still be on its way: the request,
    // one display frame of the converter (29 bytes) and the answer cross the line at
    // 19200 baud, 1920 bytes a second, and a margin of 60 ms covers the converter's turn.
    std::uint64_t AnswerWindowMs() const {
        const std::size_t request = rig.writer.frames.back().size();
        const std::size_t display = Frame(TBytes(29, 0)).size();
        const std::size_t answer = Frame(WordsPayload(msg::ConfigWords, TWords(LastCount()))).size();
        return (request + display + answer) * 1000 / 1920 + 60;
    }
    // Lets the time pass in which the answer to the last request could still come.
    void AnswerWindowPasses() { rig.clock.now += AnswerWindowMs(); }
    // The converter's answer to the last request: `count` words counting from the address.
    void Answer(std::uint8_t type, std::size_t count) {
        TWords words(count);
        for (std::size_t k = 0; k < count; ++k)
            words[k] = static_cast<std::uint16_t>(rig.readout.Progress().Request.Address + k);
        rig.FeedPayload(WordsPayload(type, words));
    }
    void BadFrame() {
        TBytes frame = Frame(RowPayload(0, ""));
        frame[frame.size() - 2] = static_cast<std::uint8_t>(0x30 | ((frame[frame.size() - 2] + 1) & 0x0F));
        rig.engine.OnChunk(frame);
    }
    std::uint16_t LastCount() const { return rig.SentCounts(rig.readout.Progress().Request.Code).back(); }
};

TEST(ReadoutFrames, BadFramesLowerTheChunkByFourDownToEight) {
    TFramesRig f;
    ASSERT_TRUE(f.rig.readout.StartReadout(TReadoutMode::Tables));
    EXPECT_EQ(f.rig.engine.BusyMode(), TBusyMode::TableReadout);
    f.Display();
    EXPECT_EQ(f.rig.SentCounts(req::ReadConfig), std::vector<std::uint16_t>{32});
    std::vector<std::uint16_t> counts;
    for (int i = 0; i < 7; ++i) {
        f.BadFrame();
        f.Display(); // the lost request is repeated
        counts.push_back(f.LastCount());
    }
    EXPECT_EQ(counts, (std::vector<std::uint16_t>{28, 24, 20, 16, 12, 8, 8}));
    EXPECT_EQ(f.rig.SentAddresses(req::ReadConfig), std::vector<std::uint32_t>(8, 0x1000));
    // The answer to the small request is stored word for word, and the next one follows at once.
    f.Answer(msg::ConfigWords, 8);
    EXPECT_EQ(f.rig.readout.Progress().Request.Address, 0x1008u);
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(f.rig.converter.TableImage[k], 0x1000 + k);
    EXPECT_EQ(f.rig.SentAddresses(req::ReadConfig).back(), 0x1008u);
}

TEST(ReadoutFrames, NoRepeatWhileTheAnswerCanStillComeAndNoneWhenItIsAlreadyHere) {
    TFramesRig f;
    ASSERT_TRUE(f.rig.readout.StartReadout(TReadoutMode::Tables));
    f.Display(); // the request for 0x1000
    // A display frame between the request and its late answer: no repeat yet.
    f.rig.clock.now += f.AnswerWindowMs() - 1;
    f.Display();
    EXPECT_EQ(f.rig.SentAddresses(req::ReadConfig), std::vector<std::uint32_t>{0x1000});
    f.Answer(msg::ConfigWords, 32);
    EXPECT_EQ(f.rig.SentAddresses(req::ReadConfig), (std::vector<std::uint32_t>{0x1000, 0x1020}));

    // A chunk holding a display frame and, after it, the answer: the display frame's
    // turn has passed and the answer is already here, so nothing is repeated.
    f.AnswerWindowPasses();
    TWords words(32);
    for (std::size_t k = 0; k < words.size(); ++k) words[k] = static_cast<std::uint16_t>(0x1020 + k);
    f.rig.engine.OnChunk(enginetest::Concat({Frame(RowPayload(0, "")), Frame(WordsPayload(msg::ConfigWords, words))}));
    EXPECT_EQ(f.rig.SentAddresses(req::ReadConfig), (std::vector<std::uint32_t>{0x1000, 0x1020, 0x1040}));
    for (std::size_t k = 0; k < 64; ++k) EXPECT_EQ(f.rig.converter.TableImage[k], 0x1000 + k) << k;
}

TEST(ReadoutFrames, SecondAnswerToARepeatedRequestIsNotStoredAsTheNextBlock) {
    TFramesRig f;
    ASSERT_TRUE(f.rig.readout.StartReadout(TReadoutMode::Tables));
    f.Display(); // request for 0x1000
    f.AnswerWindowPasses();
    f.Display(); // no answer in time: the request goes again
    EXPECT_EQ(f.rig.SentAddresses(req::ReadConfig), (std::vector<std::uint32_t>{0x1000, 0x1000}));
    f.Answer(msg::ConfigWords, 32); // the first answer: stored, the next request goes out
    ASSERT_EQ(f.rig.readout.Progress().Request.Address, 0x1020u);
    // The next request cannot have the repeat's length: its answer could not be told apart.
    EXPECT_NE(f.LastCount(), 32);
    TWords again(32);
    for (std::size_t k = 0; k < again.size(); ++k) again[k] = static_cast<std::uint16_t>(0x1000 + k);
    f.rig.FeedPayload(WordsPayload(msg::ConfigWords, again)); // the repeat's answer arrives next
    EXPECT_EQ(f.rig.readout.Progress().Request.Address, 0x1020u) << "the extra answer was taken for the next block";
    f.Answer(msg::ConfigWords, f.LastCount());
    const std::uint32_t after = f.rig.readout.Progress().Request.Address;
    EXPECT_GT(after, 0x1020u);
    for (std::size_t k = 0; k < after - 0x1000u; ++k) EXPECT_EQ(f.rig.converter.TableImage[k], 0x1000 + k) << k;

    // A lost answer (the request repeated, one answer) costs one repeat, and the
    // table area comes out exact.
    while (f.rig.readout.Progress().Request.Code == req::ReadConfig) {
        f.Display();
        f.AnswerWindowPasses();
        f.Display();
        f.Answer(msg::ConfigWords, f.LastCount());
    }
    for (std::size_t k = 0; k < f.rig.converter.TableImage.size(); ++k)
        EXPECT_EQ(f.rig.converter.TableImage[k], 0x1000 + k) << k;
}

TEST(ReadoutFrames, AnswersThatDoNotFitTheRequestAreNotStored) {
    struct TCase {
        std::string name;
        std::uint8_t type;
        std::size_t words;
        std::uint16_t countAfter;
    };
    for (const TCase& c : {TCase{"short answer", msg::ConfigWords, 20, 32},
                           TCase{"other kind of answer", msg::DataWords, 32, 32},
                           TCase{"extended answer", msg::ExtendedWords, 32, 32}}) {
        SCOPED_TRACE(c.name);
        TFramesRig f;
        ASSERT_TRUE(f.rig.readout.StartReadout(TReadoutMode::Tables));
        f.Display();
        const auto sent = f.rig.writer.frames.size();
        f.Answer(c.type, c.words);
        EXPECT_EQ(f.rig.readout.Progress().Request.Address, 0x1000u);
        EXPECT_EQ(f.rig.converter.TableImage, TWords(113, 0));
        EXPECT_EQ(f.rig.readout.Progress().Count(), c.countAfter);
        EXPECT_EQ(f.rig.writer.frames.size(), sent); // nothing sent until the next display frame
    }
}

TEST(ReadoutFrames, StepsFollowTheRegionsAndCatchUpWhenOneChunkPassesSeveral) {
    TFramesRig f;
    auto& v = f.rig.view;
    ASSERT_TRUE(f.rig.readout.StartReadout(TReadoutMode::Tables));
    EXPECT_EQ(v.steps[0], (TStepState{true, false}));
    f.Display();
    f.Answer(msg::ConfigWords, 32); // passes the starts of regions 1 and 2 (and the empty ones after 3)
    EXPECT_EQ(f.rig.readout.Progress().Step, 1);
    EXPECT_EQ(v.steps[0], (TStepState{true, false}));
    f.Answer(msg::ConfigWords, 32);
    EXPECT_EQ(f.rig.readout.Progress().Step, 2);
    EXPECT_EQ(v.steps[0], (TStepState{false, true}));
    EXPECT_EQ(v.steps[1], (TStepState{true, false}));
    f.Answer(msg::ConfigWords, 32);
    EXPECT_EQ(f.rig.readout.Progress().Request.Code, req::ReadConfig);
    EXPECT_EQ(f.rig.readout.Progress().Count(), 113 - 96); // the last table request stops at the area's end
    f.Answer(msg::ConfigWords, 17);
    EXPECT_EQ(f.rig.readout.Progress().Request.Code, req::ReadData);
    EXPECT_EQ(f.rig.readout.Progress().Request.Address, 0x0400u);
    EXPECT_EQ(f.rig.SentAddresses(req::ReadData), std::vector<std::uint32_t>{0x0400});
    // The RAM: the table steps left over catch up one per chunk.
    for (int i = 0; i < 32; ++i) f.Answer(msg::DataWords, 32);
    f.rig.AnswerConverterCheck(f.rig.converter.Identity.Words);
    EXPECT_FALSE(f.rig.readout.Running());
    EXPECT_EQ(v.steps, std::vector<TStepState>(13, TStepState{false, true}));
    EXPECT_EQ(v.progress, 113u + 1024u);
    EXPECT_EQ(v.progressMax, 113u + 1024u);
    for (std::size_t i = 0; i < 1024; ++i) ASSERT_EQ(f.rig.converter.RamImage[i], 0x0400 + i);
    EXPECT_EQ(f.rig.engine.BusyMode(), TBusyMode::Dispatcher);
}

TEST(ReadoutFrames, NothingReadIsUsedBeforeTheConverterIsIdentifiedOnceMore) {
    for (const bool same : {true, false}) {
        SCOPED_TRACE(same ? "same converter" : "another converter");
        TFramesRig f;
        const TWords identity = f.rig.converter.Identity.Words;
        ASSERT_TRUE(f.rig.readout.StartReadout(TReadoutMode::Tables));
        f.Display();
        for (std::size_t left = 113; left > 0; left -= f.LastCount()) f.Answer(msg::ConfigWords, f.LastCount());
        for (int i = 0; i < 32; ++i) f.Answer(msg::DataWords, 32);
        EXPECT_TRUE(f.rig.readout.Running());
        EXPECT_TRUE(f.rig.host.tables.empty());
        EXPECT_EQ(f.rig.host.tablesFailed, 0);
        EXPECT_TRUE(f.rig.dialog.Shown().empty());
        f.rig.AnswerConverterCheck(same ? identity : enginetest::IdentityBlock(identity.size(), 8471, 6));
        EXPECT_FALSE(f.rig.readout.Running());
        EXPECT_EQ(f.rig.readout.ConverterChanged(), !same);
        // (These small tables do not fit together: the same converter's end is a
        // failure of its own, told by its own message.)
        ASSERT_EQ(f.rig.dialog.Shown().size(), 1u);
        EXPECT_EQ(f.rig.dialog.Shown()[0].title == linktext::ConverterChanged, !same);
        if (!same) {
            // The tables read are not taken as this converter's, and never cached.
            EXPECT_TRUE(f.rig.host.tables.empty());
            EXPECT_EQ(f.rig.host.tablesFailed, 1);
            EXPECT_FALSE(f.rig.converter.Identity.Loaded);
            EXPECT_FALSE(std::filesystem::exists(f.folder.Path() / "data"));
        }
    }
}

TEST(ReadoutFrames, SendingWaitsForTheHoldoffAndTheOtherTerminal) {
    TFramesRig f;
    f.rig.engine.SetSendHoldoff(2);
    ASSERT_TRUE(f.rig.readout.StartReadout(TReadoutMode::Tables));
    f.Display();
    EXPECT_TRUE(f.rig.writer.frames.empty());
    f.Display();
    EXPECT_EQ(f.rig.writer.frames.size(), 1u); // the holdoff has run out
    // An operator terminal answers: display frames no longer send, its answers do.
    f.AnswerWindowPasses();
    f.rig.FeedPayload({msg::OperTerminal, 0, 0});
    EXPECT_EQ(f.rig.writer.frames.size(), 2u);
    f.Display();
    EXPECT_EQ(f.rig.writer.frames.size(), 2u);
    // Its answers stop: after three display frames it is gone and display frames send again.
    f.AnswerWindowPasses();
    f.Display();
    f.Display();
    EXPECT_EQ(f.rig.engine.LinkState().OperTerminalCountdown, 0);
    EXPECT_EQ(f.rig.journal.Count("Kezelői terminál lecsatlakoztatva"), 1);
    EXPECT_EQ(f.rig.writer.frames.size(), 3u);
}

TEST(ReadoutFrames, SecondStartIsRefusedWhileOneRuns) {
    TFramesRig f;
    ASSERT_TRUE(f.rig.readout.StartReadout(TReadoutMode::Tables));
    EXPECT_FALSE(f.rig.readout.StartReadout(TReadoutMode::Memories));
    EXPECT_FALSE(f.rig.readout.StartReadout(TReadoutMode::ErrorLog));
    EXPECT_EQ(f.rig.view.opened, 1);
}

} // namespace
} // namespace tvx
