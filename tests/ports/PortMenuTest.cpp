/*
 * Tests TPortMenu as it drives a TPortThread whose link factory makes bench links, so no device is
 * touched. The fixture records every open attempt, every status-panel write, every journal entry,
 * every dialog and every change notification. The menu takes its items from the `list` callback on
 * each Rebuild. Choosing, scanning and reopening all open through the thread, which writes the
 * name to panel 0, or "-" on failure. Journal lines appear only after MarkStartupFinished.
 */
#include "base/MessageDialog.h"
#include "link/MainThreadGate.h"
#include "link/PortList.h"
#include "link/PortMenu.h"
#include "link/PortThread.h"
#include "link/posix/PosixSerialLink.h"
#include "tests/link/LinkTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tvx {
namespace {

using Names = std::vector<std::string>;

// A line that opens when its name is on the bench, and fails like a missing device
// otherwise; `pulled` (when given) says its device has gone while open.
class TBenchLink final : public ISerialLink {
public:
    // `present` is fixed when the link is made, so later edits to the fixture's set do not change
    // a link that already exists. `pulled` is shared by reference, so one flag can mark every open
    // link as lost at once.
    explicit TBenchLink(bool present, const std::atomic<bool>* pulled = nullptr, int refusal = ENOENT)
        : present_(present), pulled_(pulled), refusal_(refusal) {}
    TLinkKind Kind() const override { return TLinkKind::Serial; }
    TLinkOpenResult Open(const TLineSettings&, const TLinkTimeouts&, const TLinkQueueSizes&) override {
        // The failure is built from the errno, so a test picks the reason the thread reports by
        // putting that errno in `refusals`.
        if (!present_) return SerialOpenFailure(refusal_);
        open_ = true;
        return {true, 0, {}};
    }
    bool Close() override {
        open_ = false;
        return true;
    }
    bool IsOpen() const override { return open_; }
    bool ReadWaiting(TBytes& out) override {
        out.clear();
        return open_;
    }
    // Nothing ever arrives: the wait lasts until woken or its limit.
    bool WaitForData(std::chrono::milliseconds limit) override {
        // A closed link returns at once. An open one blocks until WakeWaiter or the limit, and
        // reports no data either way.
        if (open_) waiter_.Wait(limit);
        return false;
    }
    void WakeWaiter() override { waiter_.Wake(); }
    bool Write(const std::uint8_t*, std::size_t) override { return open_; }
    std::optional<TLineSettings> AppliedSettings() const override { return std::nullopt; }
    // With no flag given, the link is never lost. With one, it counts as lost for as long as the
    // flag is set, whether or not it is open.
    bool Lost() const override { return pulled_ && pulled_->load(); }

private:
    TLinkWaiter waiter_;
    bool present_;
    const std::atomic<bool>* pulled_;
    int refusal_;
    bool open_ = false;
};

// Keeps every SetPanel call in order, so a test can check the whole sequence of writes as well as
// the latest one.
struct TPanels final : IStatusBar {
    std::vector<std::pair<int, std::string>> writes;
    void SetPanel(int panel, const std::string& text) override { writes.emplace_back(panel, text); }
    // Walks backwards so that the most recent write to panel 0 wins. It returns "<unset>" when
    // panel 0 was never written.
    std::string Panel0() const {
        for (auto it = writes.rbegin(); it != writes.rend(); ++it)
            if (it->first == 0) return it->second;
        return "<unset>";
    }
};

// The defaulted == lets a test compare the whole journal against an expected vector.
struct TEntry {
    TEntryKind kind;
    std::string text;
    std::uint32_t colour;
    bool operator==(const TEntry&) const = default;
};
struct TJournalRecorder final : IJournal {
    std::vector<TEntry> entries;
    void AddEntry(TEntryKind kind, const std::string& text, std::uint32_t c) override {
        // Separators are stored with empty text, so expectations need not know what text the menu
        // passes for them.
        entries.push_back({kind, kind == TEntryKind::Separator ? std::string{} : text, c});
    }
};

// Members are built in declaration order. The dialog and the gate exist before the thread, and the
// thread and the recorders exist before the menu that holds references to them.
struct PortMenu : ::testing::Test {
    TScriptedMessageDialog dialog;
    TPumpedMainThreadGate gate;
    TPortThread thread{dialog, gate};
    TPanels panels;
    TJournalRecorder journal;
    Names list;
    std::set<std::string> present;
    // Looked up when the factory runs. A name listed here but also in `present` still opens.
    std::map<std::string, int> refusals; // why a name that is not present fails; ENOENT unless said
    Names attempts; // every open, in order
    int processed = 0;
    std::vector<TPortMenuChange> changes;
    // The list callback returns `list` as it is at call time, so a test changes `list` and then
    // calls Rebuild. The second callback counts in `processed` how many times the menu invoked it.
    TPortMenu menu{thread, panels, &journal, [this] { return list; }, [this] { ++processed; }};

    // Only the bench links read this. Tests set it to simulate a pulled adapter and clear it
    // before anything is reopened.
    std::atomic<bool> pulled{false}; // the device of every open link is gone

    void SetUp() override {
        // Every link the thread asks for passes through here. That makes `attempts` a complete,
        // ordered record of opens, including reopens and scan tries.
        thread.SetLinkFactory([this](const std::string& name) {
            attempts.push_back(name);
            const auto refusal = refusals.find(name);
            return std::make_unique<TBenchLink>(present.count(name) > 0, &pulled,
                                                refusal == refusals.end() ? ENOENT : refusal->second);
        });
        menu.SetChangeHandler([this](TPortMenuChange c) { changes.push_back(c); });
    }

    // Separators come out as "-" so that the result compares directly with a `list` written in the
    // same form.
    Names ItemNames() const {
        Names out;
        for (const auto& item : menu.Items())
            out.push_back(item.IsSeparator() ? "-" : item.name);
        return out;
    }
};

TEST_F(PortMenu, RebuildTakesTheListWithSeparatorsAsUnnamedItems) {
    list = {"ttyS1", "ttyS3", "-", "USB1", "-", "SIM"};
    menu.Rebuild();
    EXPECT_EQ(ItemNames(), list);
    EXPECT_TRUE(menu.Items()[2].name.empty());
    // PortCount includes separator items: 6 here, for four names and two separators.
    EXPECT_EQ(menu.PortCount(), 6u);
    EXPECT_EQ(menu.ScanIndex(), 0u);
    EXPECT_EQ(menu.CheckedIndex(), std::nullopt);
    // Exactly one Items notification is expected for a rebuild, with nothing opened and nothing
    // checked.
    EXPECT_EQ(changes, std::vector<TPortMenuChange>{TPortMenuChange::Items});
    EXPECT_TRUE(attempts.empty()) << "a closed port is not opened by a rebuild";
}

TEST_F(PortMenu, ChoosingAPortThatOpens) {
    list = {"ttyS0", "ttyUSB0"};
    present = {"ttyUSB0"};
    menu.Rebuild();

    menu.ChoosePort(1);
    EXPECT_TRUE(thread.IsOpen());
    EXPECT_EQ(thread.PortName(), "ttyUSB0");
    EXPECT_TRUE(thread.ReportOpenErrors());
    EXPECT_EQ(menu.CurrentPortName(), "ttyUSB0");
    // The checked index is the item's position in the menu: 1 for "ttyUSB0".
    EXPECT_EQ(menu.CheckedIndex(), 1u);
    EXPECT_EQ(panels.Panel0(), "ttyUSB0");
    EXPECT_GE(processed, 1);
    EXPECT_TRUE(journal.entries.empty()) << "nothing is written before start-up has finished";

    menu.MarkStartupFinished();
    menu.ChoosePort(1);
    // Choosing the port that is already open is not ignored. It produces a second attempt on the
    // same name.
    EXPECT_EQ(attempts, (Names{"ttyUSB0", "ttyUSB0"})) << "the open port is closed and opened again";
    EXPECT_EQ(journal.entries, (std::vector<TEntry>{{TEntryKind::Message, "ttyUSB0 port megnyitva", colour::Blue},
                                                    {TEntryKind::Separator, "", colour::Grey}}));
    EXPECT_TRUE(dialog.Shown().empty());
}

TEST_F(PortMenu, ADeviceTheMenuDoesNotListIsOpenedWithNoItemChecked) {
    list = {"ttyS0", "-", "SIM"};
    present = {"/tmp/zym", "SIM"};
    menu.Rebuild();
    menu.ChooseDevice("SIM");
    // ChooseDevice with a name the menu lists checks that item, here SIM at index 2. The next call
    // shows that an unlisted path opens but checks nothing.
    EXPECT_EQ(menu.CheckedIndex(), 2u) << "a listed name is the menu's own item";
    menu.ChooseDevice("/tmp/zym");
    EXPECT_TRUE(thread.IsOpen());
    EXPECT_EQ(thread.PortName(), "/tmp/zym");
    EXPECT_EQ(menu.CurrentPortName(), "/tmp/zym");
    EXPECT_EQ(menu.CheckedIndex(), std::nullopt);
    EXPECT_EQ(panels.Panel0(), "/tmp/zym");
    menu.ChooseDevice("/tmp/missing");
    EXPECT_FALSE(thread.IsOpen());
    // A failed ChooseDevice leaves the thread closed and sets panel 0 to "-".
    EXPECT_EQ(panels.Panel0(), "-");
    EXPECT_EQ(attempts, (Names{"SIM", "/tmp/zym", "/tmp/missing"}));
}

TEST_F(PortMenu, ChoosingAPortThatFails) {
    list = {"ttyS0", "ttyUSB0"};
    present = {"ttyUSB0"};
    menu.Rebuild();
    menu.MarkStartupFinished();
    menu.ChoosePort(1);
    // Clearing the recorders here leaves only the effects of the failing choice to check.
    journal.entries.clear();
    panels.writes.clear();

    menu.ChoosePort(0);
    EXPECT_FALSE(thread.IsOpen()) << "the open port was closed for the new one";
    EXPECT_EQ(menu.CheckedIndex(), std::nullopt);
    // The panel shows the chosen name first, then "-" once the open fails.
    EXPECT_EQ(panels.writes, (std::vector<std::pair<int, std::string>>{{0, "ttyS0"}, {0, "-"}}));
    ASSERT_EQ(dialog.Shown().size(), 1u);
    EXPECT_EQ(dialog.Shown()[0].title, "Soros port hiba!");
    EXPECT_EQ(dialog.Shown()[0].lines, Names{"Nincs ilyen soros port"});
    // The failure is the dialog's to tell: the journal does not claim the port opened.
    EXPECT_TRUE(journal.entries.empty());
}

TEST_F(PortMenu, SeparatorsAndBadIndexesAreNotChoices) {
    list = {"ttyS0", "-", "SIM"};
    present = {"ttyS0"};
    menu.Rebuild();
    // Index 1 is a separator and index 7 is past the end. Neither leads to an open attempt.
    menu.ChoosePort(1);
    menu.ChoosePort(7);
    EXPECT_TRUE(attempts.empty());
    // ChoosePortByName reports whether the name matched a real item. A separator name or an
    // unknown name returns false.
    EXPECT_FALSE(menu.ChoosePortByName("-"));
    EXPECT_FALSE(menu.ChoosePortByName("ttyS9"));
    EXPECT_TRUE(menu.ChoosePortByName("ttyS0"));
    EXPECT_TRUE(thread.IsOpen());
}

TEST_F(PortMenu, RebuildWhileOpenReopensThePortAndKeepsItChecked) {
    list = {"ttyS0", "ttyUSB0"};
    present = {"ttyUSB0"};
    menu.Rebuild();
    menu.ChoosePort(1);
    // Two choices of the open port give two attempts, which are cleared so that only the rebuild's
    // reopen remains.
    menu.ChoosePort(1); // and a second choice, as a user might
    attempts.clear();

    list = {"ttyACM0", "ttyS0", "ttyUSB0"}; // an adapter was plugged in
    menu.Rebuild();
    // The rebuild reopens the open port exactly once. The check follows the name to its new
    // position, 2, and the scan position resets to 0.
    EXPECT_EQ(attempts, Names{"ttyUSB0"});
    EXPECT_TRUE(thread.IsOpen());
    EXPECT_EQ(menu.CheckedIndex(), 2u);
    EXPECT_EQ(menu.ScanIndex(), 0u);
}

TEST_F(PortMenu, ScanTriesEveryOtherPortOnceStartingAtTheSecond) {
    list = {"ttyS0", "ttyS1", "-", "USB1", "-", "SIM"};
    menu.Rebuild();
    menu.ScanStep();
    // Starting after ScanIndex 0, the scan tries index 1, skips index 2, tries 3, skips 4 and SIM,
    // then wraps to index 0. That makes three opens, all failing.
    EXPECT_EQ(attempts, (Names{"ttyS1", "USB1", "ttyS0"})) << "never a separator, never SIM";
    EXPECT_EQ(menu.ScanTries(), 6u);
    EXPECT_EQ(menu.ScanIndex(), 0u);
    EXPECT_FALSE(thread.IsOpen());
    EXPECT_EQ(menu.CurrentPortName(), "");
    EXPECT_EQ(dialog.Shown().size(), 3u) << "each failed open is reported during the search";
    // One dialog and one processed call are expected per failed open: three each here.
    EXPECT_EQ(processed, 3);
}

TEST_F(PortMenu, ScanStopsAtTheFirstPortThatOpensAndGoesOnFromThereNextTime) {
    list = {"A", "B", "C", "D"};
    present = {"C", "A"};
    menu.Rebuild();
    menu.MarkStartupFinished();

    const struct {
        Names attempts;
        std::string open;
        std::size_t index;
    } steps[] = {
        {{"B", "C"}, "C", 2},
        {{"D", "A"}, "A", 0},
        {{"B", "C"}, "C", 2},
    };
    for (const auto& step : steps) {
        attempts.clear();
        panels.writes.clear();
        menu.ScanStep();
        EXPECT_EQ(attempts, step.attempts);
        EXPECT_TRUE(thread.IsOpen());
        EXPECT_EQ(thread.PortName(), step.open);
        EXPECT_EQ(menu.CurrentPortName(), step.open);
        EXPECT_EQ(menu.CheckedIndex(), step.index);
        EXPECT_EQ(menu.ScanIndex(), step.index);
        EXPECT_EQ(panels.Panel0(), step.open);
    }
    // These steps run after MarkStartupFinished, so the absence of journal lines is down to the
    // scan itself and not to start-up.
    EXPECT_TRUE(journal.entries.empty()) << "the search itself writes no journal lines";
}

TEST_F(PortMenu, ScanClosesTheOpenPortFirstAndMayOpenItAgainLast) {
    list = {"A", "B", "C"};
    present = {"A"};
    menu.Rebuild();
    menu.ChoosePort(0);
    attempts.clear();
    menu.ScanStep();
    // The scan starts after the open port's index 0, tries B and C, and reaches A last. A opens
    // again and stays checked at 0.
    EXPECT_EQ(attempts, (Names{"B", "C", "A"}));
    EXPECT_TRUE(thread.IsOpen());
    EXPECT_EQ(menu.CheckedIndex(), 0u);
}

TEST_F(PortMenu, ScanOverAnEmptyOrSimOnlyMenuDoesNothing) {
    for (const Names& l : {Names{}, Names{"-", "SIM"}}) {
        list = l;
        // SIM is present but never scanned, so even a SIM-only menu yields no attempts.
        present = {"SIM"};
        menu.Rebuild();
        menu.ScanStep();
        EXPECT_TRUE(attempts.empty());
        EXPECT_FALSE(thread.IsOpen());
    }
}

TEST_F(PortMenu, ToggleSearchFlipsAndNotifies) {
    EXPECT_FALSE(menu.SearchEnabled());
    menu.ToggleSearch();
    EXPECT_TRUE(menu.SearchEnabled());
    menu.ToggleSearch();
    EXPECT_FALSE(menu.SearchEnabled());
    // Setting the value it already has produces no notification, so only the two toggles appear in
    // `changes`.
    menu.SetSearchEnabled(false);
    EXPECT_EQ(changes, (std::vector<TPortMenuChange>{TPortMenuChange::Search, TPortMenuChange::Search}));
    EXPECT_TRUE(attempts.empty()) << "toggling does not touch the port";
}

TEST_F(PortMenu, WithoutAJournalChoosingStillWorks) {
    // Built with a null journal and without the processed callback. Choosing must still open the
    // port after start-up, when the menu would otherwise journal.
    TPortMenu bare(thread, panels, nullptr, [] { return Names{"X"}; });
    present = {"X"};
    bare.Rebuild();
    bare.MarkStartupFinished();
    bare.ChoosePort(0);
    EXPECT_TRUE(thread.IsOpen());
}

TEST_F(PortMenu, APulledAdapterIsReportedOnceAndOpenedAgainWhenItReturns) {
    list = {"ttyS0", "ttyUSB0"};
    present = {"ttyUSB0"};
    menu.Rebuild();
    menu.MarkStartupFinished();
    for (const bool searching : {false, true}) {
        SCOPED_TRACE(searching ? "search on" : "search off");
        // Each pass starts with the search off, so the manual ChoosePort runs without a scan in
        // between.
        menu.SetSearchEnabled(false);
        menu.ChoosePort(1);
        ASSERT_TRUE(thread.IsOpen());
        EXPECT_FALSE(menu.ReopenPending());
        dialog.Clear();
        journal.entries.clear();

        present.erase("ttyUSB0");
        // Only the flag makes the open link report loss. Erasing the name just makes the next link
        // fail to open.
        pulled = true;
        ASSERT_TRUE(test::PumpUntil(gate, [&] { return !thread.IsOpen(); })) << "the port thread saw the loss";
        // Cleared before any reopen, so a link made once the adapter returns is not lost at once.
        pulled = false;
        ASSERT_EQ(dialog.Shown().size(), 1u);
        EXPECT_EQ(dialog.Shown()[0].title, "Soros port hiba!");
        ASSERT_FALSE(dialog.Shown()[0].lines.empty());
        EXPECT_NE(dialog.Shown()[0].lines[0].find("ttyUSB0"), std::string::npos);
        EXPECT_TRUE(menu.ReopenPending());

        // The poll timer's steps while the adapter is away: tried again, never reported again.
        menu.SetSearchEnabled(searching);
        for (int i = 0; i < 3; ++i)
            searching ? menu.ScanStep() : menu.ReopenStep();
        EXPECT_FALSE(thread.IsOpen());
        EXPECT_EQ(dialog.Shown().size(), searching ? 1u + 3u : 1u)
            << "only the ports that were never lost are reported by the search";
        for (std::size_t i = 1; i < dialog.Shown().size(); ++i)
            EXPECT_EQ(dialog.Shown()[i].lines, Names{"Nincs ilyen soros port"}) << "ttyS0's own failure";

        present.insert("ttyUSB0");
        searching ? menu.ScanStep() : menu.ReopenStep();
        ASSERT_TRUE(thread.IsOpen());
        EXPECT_EQ(thread.PortName(), "ttyUSB0");
        EXPECT_EQ(menu.CheckedIndex(), 1u);
        EXPECT_FALSE(menu.ReopenPending());
        if (!searching) {
            // The search's own opens are not journalled; the quiet reopen tells that the port is back.
            ASSERT_FALSE(journal.entries.empty());
            EXPECT_EQ(journal.entries.front(), (TEntry{TEntryKind::Message, "ttyUSB0 port megnyitva", colour::Blue}));
        }
    }
}

// Both ports are present, so only the pulled flag makes the first one go away.
TEST_F(PortMenu, ALostPortIsForgottenWhenTheUserChoosesAnother) {
    list = {"ttyS0", "ttyUSB0"};
    present = {"ttyS0", "ttyUSB0"};
    menu.Rebuild();
    menu.ChoosePort(1);
    pulled = true;
    ASSERT_TRUE(test::PumpUntil(gate, [&] { return !thread.IsOpen(); }));
    pulled = false;
    menu.ChoosePort(0);
    EXPECT_TRUE(thread.IsOpen());
    // The port is closed by hand so that ReopenPending is tested with nothing open. It must stay
    // false because the manual choice dropped the pending reopen.
    thread.Close();
    EXPECT_FALSE(menu.ReopenPending()) << "a port chosen by hand replaces the one waited for";
}

// "Egyéb port...": a path the list does not show is opened; once it opened it is
// remembered, listed after the system's ports and checked; one that fails says why
// and is not remembered; the search never tries such a path.
TEST_F(PortMenu, AnOtherPortIsRememberedListedAfterTheSystemsAndNeverSearched) {
    list = {"ttyS0", "-", "SIM"};
    present = {"/tmp/zym", "/dev/pts/7"};
    refusals = {{"/dev/ttyUSB9", EACCES}, {"/dev/ttyACM0", EBUSY}};
    menu.Rebuild();
    menu.MarkStartupFinished();

    // The surrounding spaces are trimmed before opening and remembering: the thread and OtherPorts
    // both see "/tmp/zym".
    EXPECT_TRUE(menu.OpenOtherPort("  /tmp/zym "));
    EXPECT_EQ(thread.PortName(), "/tmp/zym");
    EXPECT_EQ(menu.OtherPorts(), Names{"/tmp/zym"});
    EXPECT_EQ(ItemNames(), (Names{"ttyS0", "-", "SIM", "-", "/tmp/zym"}));
    // A remembered path sits after an added separator at index 4, is marked `other`, and is
    // checked while open.
    EXPECT_TRUE(menu.Items()[4].other);
    EXPECT_EQ(menu.CheckedIndex(), 4u);
    EXPECT_EQ(journal.entries.at(0).text, "/tmp/zym port megnyitva");

    // Refused, each with its reason, and nothing remembered.
    struct TCase {
        const char* path;
        Names lines;
    } cases[] = {
        {"/tmp/missing", {"Nincs ilyen soros port"}},
        {"/dev/ttyACM0", {"Más eszköz használja a soros portot"}},
        {"/dev/ttyUSB9", {}},
    };
    Names denied{"Az eszköz nem nyitható meg"};
    for (const std::string& line : AccessDeniedLines(TLinkKind::Serial)) denied.push_back(line);
    cases[2].lines = denied;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.path);
        dialog.Clear();
        EXPECT_FALSE(menu.OpenOtherPort(c.path));
        ASSERT_EQ(dialog.Shown().size(), 1u);
        EXPECT_EQ(dialog.Shown()[0].lines, c.lines);
        EXPECT_EQ(menu.OtherPorts(), Names{"/tmp/zym"});
        EXPECT_EQ(menu.CheckedIndex(), std::nullopt);
    }
    // The access-denied text is expected to include the shell command for adding the user to the
    // dialout group.
    EXPECT_NE(std::find(denied.begin(), denied.end(), "sudo usermod -aG dialout $USER"), denied.end());

    // The latest first; one opened again moves to the front; a listed port stays the system's.
    EXPECT_TRUE(menu.OpenOtherPort("/dev/pts/7"));
    EXPECT_TRUE(menu.OpenOtherPort("/tmp/zym"));
    EXPECT_EQ(menu.OtherPorts(), (Names{"/tmp/zym", "/dev/pts/7"}));
    present.insert("ttyS0");
    // A name already in the system list opens as that item, checked at 0, and is not added to
    // OtherPorts.
    EXPECT_TRUE(menu.OpenOtherPort("ttyS0"));
    EXPECT_EQ(menu.CheckedIndex(), 0u);
    EXPECT_EQ(menu.OtherPorts(), (Names{"/tmp/zym", "/dev/pts/7"}));

    // The search passes them by, though they would open.
    present.erase("ttyS0");
    attempts.clear();
    menu.Rebuild();
    EXPECT_EQ(ItemNames(), (Names{"ttyS0", "-", "SIM", "-", "/tmp/zym", "/dev/pts/7"}));
    // Cleared a second time because the rebuild reopens ttyS0, which is now absent. Only the
    // scan's own tries remain.
    attempts.clear();
    menu.ScanStep();
    EXPECT_EQ(attempts, Names{"ttyS0"});
    EXPECT_FALSE(thread.IsOpen());

    // Remembered paths from the settings: blanks, doubles and separators left out, eight at most.
    menu.SetOtherPorts({" /a ", "/a", "-", "", "/b", "/c", "/d", "/e", "/f", "/g", "/h", "/i"});
    EXPECT_EQ(menu.OtherPorts(), (Names{"/a", "/b", "/c", "/d", "/e", "/f", "/g", "/h"}));
}

} // namespace
} // namespace tvx
