// The session put together as the programs put it together: the poll timer's port
// search under a message, and the first status screen at start.
#include "app/core/Session.h"

#include "protocol/FrameCodec.h"
#include "sim/ConverterSim.h"
#include "sim/SampleConverter.h"
#include "sim/SimDescription.h"
#include "tests/app/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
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

} // namespace
} // namespace tvx
