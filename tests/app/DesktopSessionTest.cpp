// The desktop program's start and end without its windows: the settings and the
// terminal memory file read at start and written at the end, and the port a
// start opens (the simulator on a first start).
#include "app/core/DesktopSession.h"

#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvx {
namespace {

class TNoStatusBar final : public IStatusBar {
public:
    void SetPanel(int, const std::string&) override {}
};

// The program's session over a settings file in a folder of the test's own; the
// ports are listed but never opened.
struct TDesktopRig {
    explicit TDesktopRig(const std::filesystem::path& settings)
        : desktop(settings.string(), dialog, gate, statusBar, settings.parent_path(), [] {
              return std::vector<std::string>{"ttyS0", "ttyS1"};
          }) {}

    TScriptedMessageDialog dialog;
    TPumpedMainThreadGate gate;
    TNoStatusBar statusBar;
    TDesktopSession desktop;
};

TEST(DesktopSession, TheStartPortIsTheSimulatorOnlyOnAFirstStart) {
    struct TCase {
        const char* name;
        const char* settingsText; // null: no settings file yet
        bool firstStart;
        std::string port;
    };
    const TCase cases[] = {
        {"first start", nullptr, true, TDesktopSession::kFirstStartPort},
        {"remembered port", "[Tarvolinex]\nPort=ttyS1\n", false, "ttyS1"},
        {"no port remembered", "[Tarvolinex]\nPort=\n", false, ""},
        {"an empty file is no first start", "", false, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TTempFolder dir;
        const auto ini = dir / "tarvolinex.ini";
        if (c.settingsText) test::TTempFolder::Write(ini, c.settingsText);
        TDesktopRig rig(ini);
        EXPECT_EQ(rig.desktop.FirstStart(), c.firstStart);
        EXPECT_EQ(rig.desktop.Start(), c.port);
        EXPECT_EQ(rig.desktop.Session().Ports().CurrentPortName(), c.port) << "chosen before it opens";
        EXPECT_FALSE(rig.desktop.Session().Port().IsOpen()) << "opened only once the windows are up";
    }
}

TEST(DesktopSession, SettingsAndMemoryFileRoundTrip) {
    test::TTempFolder dir;
    const auto ini = dir / "tarvolinex.ini";
    for (const bool search : {false, true}) {
        SCOPED_TRACE(search ? "search on" : "search off");
        {
            TDesktopRig rig(ini);
            rig.desktop.Start();
            rig.desktop.Settings().Print.MarginLeft = 50;
            rig.desktop.Session().Terminal().Memory()[100] = search ? 0x5A : 0xA5;
            rig.desktop.Session().Ports().SetSearchEnabled(search);
            rig.desktop.Session().Ports().SetCurrentPortName("ttyS1");
            EXPECT_TRUE(rig.desktop.Finish());
            EXPECT_TRUE(rig.dialog.Shown().empty());
        }
        TDesktopRig again(ini);
        EXPECT_FALSE(again.desktop.FirstStart());
        EXPECT_EQ(again.desktop.Settings().Print.MarginLeft, 50);
        EXPECT_EQ(again.desktop.Settings().Tarvolinex.FindFreq, search)
            << "as the port menu had it at the end";
        EXPECT_EQ(again.desktop.Session().Terminal().Memory()[100], search ? 0x5A : 0xA5);
        // A searching program finds its port again instead of opening the last one.
        EXPECT_EQ(again.desktop.Start(), search ? "" : "ttyS1");
        EXPECT_EQ(again.desktop.Session().Ports().SearchEnabled(), search);
    }
}

TEST(DesktopSession, ADamagedMemoryFileAtStartIsIgnoredSilently) {
    test::TTempFolder dir;
    test::TTempFolder::Write(dir / std::string(kDefaultMemoryFileName), "not a memory file");
    TDesktopRig rig(dir / "tarvolinex.ini");
    EXPECT_TRUE(rig.dialog.Shown().empty());
    EXPECT_EQ(rig.desktop.Session().Terminal().Memory(), TTerminalMemory{});
}

// The history beside the table cache: made at a start; a damaged one is said once,
// left as it was, and the program goes on without history.
TEST(DesktopSession, TheHistoryOpensAtStartAndADamagedOneIsSaidOnceAndLeftAlone) {
    {
        test::TTempFolder dir;
        TDesktopRig rig(dir / "tarvolinex.ini");
        rig.desktop.Start();
        EXPECT_TRUE(rig.dialog.Shown().empty());
        EXPECT_NE(rig.desktop.Session().History(), nullptr);
        EXPECT_TRUE(std::filesystem::exists(dir / "data" / historytext::FileName));
    }
    test::TTempFolder dir;
    std::filesystem::create_directories(dir / "data");
    const auto file = dir / "data" / historytext::FileName;
    const std::string damaged(8192, '\x17');
    test::TTempFolder::Write(file, damaged);
    TDesktopRig rig(dir / "tarvolinex.ini");
    rig.dialog.ScriptAnswer(btn::Ok);
    rig.desktop.Start();
    ASSERT_EQ(rig.dialog.Shown().size(), 1u);
    EXPECT_EQ(rig.dialog.Shown()[0].caption, historytext::Caption);
    ASSERT_FALSE(rig.dialog.Shown()[0].lines.empty());
    EXPECT_EQ(rig.dialog.Shown()[0].lines[0].rfind("Az előzmények adatbázisa sérült", 0), 0u);
    EXPECT_EQ(rig.desktop.Session().History(), nullptr);
    rig.desktop.Start(); // a second start of the same session says nothing more
    EXPECT_EQ(rig.dialog.Shown().size(), 1u);
    EXPECT_EQ(test::TTempFolder::Read(file), damaged);
}

} // namespace
} // namespace tvx
