// The core message dialogs keep one message at a time: a Show from inside a showing
// (in the program a timer or a port event running in the modal loop) is refused.
#include "base/MessageDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <utility>

namespace tvx {
namespace {

using TLines = std::vector<std::string>;

// What the poll timer's port search did while a message was up: queue the open
// error's line and show it.
int NestedShow(IMessageDialog& dialog) {
    dialog.QueueLine("Hozzáférés megtagadva");
    return dialog.Show(TIconKind::Error, "Hiba!", "Soros port hiba!", btn::Ok);
}

TEST(MessageDialog, ScriptedRefusesAShowWhileOneIsShowing) {
    TScriptedMessageDialog dialog;
    std::optional<int> nested;
    bool showingInside = false;
    bool entered = false;
    dialog.SetWhileShown([&](const TShownMessage&) {
        if (std::exchange(entered, true)) return; // only the first message's loop runs it
        showingInside = dialog.Showing();
        nested = NestedShow(dialog);
    });
    dialog.QueueLine("adat.par");
    dialog.ScriptAnswer(btn::No);
    const int result = dialog.Show(TIconKind::Question, "Megerősítés", "Felülírja?", btn::Yes | btn::No);

    EXPECT_TRUE(showingInside);
    EXPECT_EQ(nested, kDialogClosed);
    EXPECT_EQ(dialog.Refused(), 1u);
    EXPECT_FALSE(dialog.Showing());
    EXPECT_EQ(result, btn::No) << "the refused Show took no scripted answer";
    ASSERT_EQ(dialog.Shown().size(), 1u);
    const TShownMessage& first = dialog.Shown()[0];
    EXPECT_EQ(first.title, "Felülírja?");
    EXPECT_EQ(first.lines, TLines{"adat.par"});
    EXPECT_EQ(first.flags, btn::Yes | btn::No);

    // The refused message's line does not turn up in the next one.
    dialog.SetWhileShown({});
    dialog.QueueLine("Nincs ilyen soros port");
    dialog.Show(TIconKind::Error, "Hiba!", "Soros port hiba!", btn::Ok);
    ASSERT_EQ(dialog.Shown().size(), 2u);
    EXPECT_EQ(dialog.Shown()[1].lines, TLines{"Nincs ilyen soros port"});
}

// Runs `during` once, at the first text written: the console message is being
// shown then.
class TReentrantBuffer : public std::stringbuf {
public:
    std::function<void()> during;

protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        if (during) std::exchange(during, nullptr)();
        return std::stringbuf::xsputn(text, count);
    }
    int overflow(int c) override {
        if (during) std::exchange(during, nullptr)();
        return std::stringbuf::overflow(c);
    }
};

TEST(MessageDialog, ConsoleRefusesAShowWhileOneIsShowing) {
    TReentrantBuffer buffer;
    std::ostream out(&buffer);
    TConsoleMessageDialog dialog(out);
    std::optional<int> nested;
    bool showingInside = false;
    buffer.during = [&] {
        showingInside = dialog.Showing();
        nested = NestedShow(dialog);
    };
    dialog.QueueLine("adat.par");
    EXPECT_EQ(dialog.Show(TIconKind::Question, "Megerősítés", "Felülírja?", btn::Yes | btn::No), btn::Yes);
    EXPECT_TRUE(showingInside);
    EXPECT_EQ(nested, kDialogClosed);
    EXPECT_FALSE(dialog.Showing());
    EXPECT_EQ(buffer.str(), "Megerősítés Felülírja?\n  adat.par\n");

    dialog.QueueLine("Nincs ilyen soros port");
    dialog.Show(TIconKind::Error, "Hiba!", "Soros port hiba!", btn::Ok);
    EXPECT_EQ(buffer.str(),
              "Megerősítés Felülírja?\n  adat.par\nHiba! Soros port hiba!\n  Nincs ilyen soros port\n");
}

} // namespace
} // namespace tvx
