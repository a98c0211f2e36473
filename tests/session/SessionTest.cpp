// The session put together as the programs put it together: the poll timer's port
// search under a message, and the first status screen at start.
#include "session/Session.h"

#include "protocol/FrameCodec.h"
#include "sim/ConverterSim.h"
#include "sim/SampleConverter.h"
#include "sim/SimDescription.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace tvx {
namespace {

using TLines = std::vector<std::string>;

class TNoStatusBar final : public IStatusBar {
public:
    void SetPanel(int, const std::string&) override {}
};

// A serial device the user may not open (not in the dialout group).
class TRefusedLink final : public ISerialLink {
public:
    explicit TRefusedLink(std::string name) : name_(std::move(name)) {}
    TLinkKind Kind() const override { return TLinkKind::Serial; }
    TLinkOpenResult Open(const TLineSettings&, const TLinkTimeouts&, const TLinkQueueSizes&) override {
        return {false, EACCES, "Hozzáférés megtagadva: " + name_};
    }
    bool Close() override { return true; }
    bool IsOpen() const override { return false; }
    bool ReadWaiting(TBytes& out) override {
        out.clear();
        return false;
    }
    bool WaitForData(std::chrono::milliseconds) override { return false; } // never open
    void WakeWaiter() override {}
    bool Write(const std::uint8_t*, std::size_t) override { return false; }
    std::optional<TLineSettings> AppliedSettings() const override { return std::nullopt; }

private:
    std::string name_;
};

// The session as the programs create it, over two ports that refuse to open.
struct TSessionRig {
    TScriptedMessageDialog dialog;
    TPumpedMainThreadGate gate;
    TNoStatusBar statusBar;
    test::TTempFolder cache;
    TSession session{dialog, gate, statusBar, cache.Path(), [] { return TLines{"ttyS0", "ttyS1"}; }};

    TSessionRig() {
        session.Port().SetLinkFactory(
            [](const std::string& name) { return std::make_unique<TRefusedLink>(name); });
        session.Ports().Rebuild();
    }
};

TEST(SessionSearch, TimerTicksWhileAMessageIsUpStartNoSecondMessage) {
    TSessionRig rig;
    auto& engine = rig.session.Engine();
    rig.session.Ports().SetSearchEnabled(true);
    // The main window's timer goes on inside the message's modal loop: two seconds
    // of ticks, four search steps' worth, while each message is up.
    std::vector<std::size_t> refusedWhileUp;
    rig.dialog.SetWhileShown([&](const TShownMessage&) {
        for (int tick = 0; tick < 20; ++tick) engine.OnTimerTick();
        refusedWhileUp.push_back(rig.dialog.Refused());
    });

    // The first search step is due at the fifth tick: both ports fail, one message
    // each (the search starts after the first item).
    for (int tick = 0; tick < 5; ++tick) engine.OnTimerTick();
    const TShownMessage expected[] = {
        {TIconKind::Error, "Hiba!", "Soros port hiba!", {"Hozzáférés megtagadva: ttyS1"}, btn::Ok, btn::Ok},
        {TIconKind::Error, "Hiba!", "Soros port hiba!", {"Hozzáférés megtagadva: ttyS0"}, btn::Ok, btn::Ok},
    };
    ASSERT_EQ(rig.dialog.Shown().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const TShownMessage& shown = rig.dialog.Shown()[i];
        EXPECT_EQ(shown.icon, expected[i].icon) << i;
        EXPECT_EQ(shown.caption, expected[i].caption) << i;
        EXPECT_EQ(shown.title, expected[i].title) << i;
        EXPECT_EQ(shown.lines, expected[i].lines) << i;
        EXPECT_EQ(shown.flags, expected[i].flags) << i;
    }
    EXPECT_EQ(refusedWhileUp, (std::vector<std::size_t>{0, 0})) << "no search step tried to show a message";
    EXPECT_EQ(rig.session.Ports().ScanTries(), 2u);

    // Once no message is up the search goes on at its pace.
    rig.dialog.SetWhileShown({});
    for (int tick = 0; tick < 5; ++tick) engine.OnTimerTick();
    EXPECT_EQ(rig.dialog.Shown().size(), 4u);
    EXPECT_EQ(rig.dialog.Refused(), 0u);
}

// The sample converter on the other end of the line, emulated at no pace; its
// frames are cut here so that the test knows what it hands the session.
class TConverterLine {
public:
    TConverterLine() {
        TSimDescription description;
        std::string error;
        EXPECT_TRUE(ParseSimDescription(SampleConverterDescription(), description, error)) << error;
        TSimOptions options;
        options.paced = false;
        sim_ = TConverterSim::Create(description, options, [this](auto bytes) { Arrived(bytes); }, error);
        EXPECT_TRUE(sim_) << error;
    }

    TConverterSim& Sim() { return *sim_; }

    // Runs the converter until it has put its next frame on the line; empty after
    // a simulated minute of silence.
    TBytes NextFrame() {
        for (int ms = 0; frames_.empty() && ms < 60000; ++ms) sim_->AdvanceMs(1);
        if (frames_.empty()) return {};
        TBytes frame = std::move(frames_.front());
        frames_.pop_front();
        return frame;
    }
    static TBytes PayloadOf(const TBytes& frame) {
        TBytes payload;
        if (DecodeFrame(std::span<const std::uint8_t>(frame), payload) != msg::Display) payload.clear();
        return payload;
    }
    static bool IsModeFrame(const TBytes& payload) { return payload.size() > 2 && payload[2] >> 4 == 2; }
    static bool IsDisplayLine(const TBytes& payload) { return payload.size() >= 19 && payload[2] >> 4 <= 1; }

    // Lets frames go by until one whose payload passes; false when none does soon.
    bool SkipPast(bool (*wanted)(const TBytes& payload)) {
        for (int frames = 0; frames < 1000; ++frames)
            if (wanted(PayloadOf(NextFrame()))) return true;
        return false;
    }

    // A key pressed on the converter's own keypad: it acts once, on the PC's turn.
    void PressKey(const TSimKey& key) {
        const std::uint8_t k0 = key.byte == 0 ? key.mask : 0;
        const std::uint8_t k1 = key.byte == 1 ? key.mask : 0;
        for (const TBytes& payload : {BuildIdlePayload(k0, k1), BuildIdlePayload(0, 0)}) {
            ASSERT_TRUE(SkipPast(IsDisplayLine));
            sim_->OnBytesFromPc(EncodeFrame(payload));
        }
    }

private:
    void Arrived(std::span<const std::uint8_t> bytes) {
        rx_.insert(rx_.end(), bytes.begin(), bytes.end());
        for (auto end = std::find(rx_.begin(), rx_.end(), kFrameEnd); end != rx_.end();
             end = std::find(rx_.begin(), rx_.end(), kFrameEnd)) {
            frames_.emplace_back(rx_.begin(), end + 1);
            rx_.erase(rx_.begin(), end + 1);
        }
    }

    std::unique_ptr<TConverterSim> sim_;
    TBytes rx_;
    std::deque<TBytes> frames_;
};

TEST(SessionStart, AConverterAlreadyInGraphicModeIsDrawnInGraphicModeFromItsFirstLines) {
    TConverterLine converter;
    converter.Sim().SetRunning(true);
    ASSERT_NO_FATAL_FAILURE(converter.PressKey(simkey::K));
    ASSERT_TRUE(converter.Sim().GraphicMode());
    converter.Sim().AdvanceMs(2000); // the bars rise with the frequency
    // The session listens from just after a mode frame: the next one comes only
    // after seven display lines, so the engine has to tell the mode by itself.
    ASSERT_TRUE(converter.SkipPast(TConverterLine::IsModeFrame));

    TSessionRig rig;
    auto& engine = rig.session.Engine();
    const TTerminalState& terminal = rig.session.Terminal();
    EXPECT_EQ(terminal.Row(1), "     TAVRON") << "the start screen";
    std::vector<TBytes> lines;
    while (lines.size() < 7) {
        const TBytes frame = converter.NextFrame();
        ASSERT_FALSE(frame.empty());
        const TBytes payload = TConverterLine::PayloadOf(frame);
        ASSERT_FALSE(TConverterLine::IsModeFrame(payload)) << "after " << lines.size() << " lines";
        if (TConverterLine::IsDisplayLine(payload)) lines.push_back(payload);
        engine.OnChunk(frame);
    }

    // The first four lines tell the mode; the three after them are drawn as cells.
    EXPECT_EQ(terminal.DisplayMode(), TDisplayMode::Graphic);
    int bars = 0;
    for (std::size_t i = 4; i < lines.size(); ++i) {
        const int row = lines[i][2] & 3;
        ASSERT_LT(row, kGraphicRows);
        for (int c = 0; c < kGraphicColumns; ++c) {
            EXPECT_EQ(terminal.CellCode(row, c), lines[i][3 + static_cast<std::size_t>(c)]) << row << "," << c;
            bars += terminal.CellCode(row, c) == 7;
        }
        EXPECT_EQ(terminal.Row(row).size(), 3u) << "only the value after the bar is text: " << terminal.Row(row);
    }
    EXPECT_GT(bars, 0) << "the running converter's bars show";
}

} // namespace
} // namespace tvx
