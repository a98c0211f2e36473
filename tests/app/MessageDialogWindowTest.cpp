/*
 * Drives the real Qt message window through its modal loop and checks what the user sees: window
 * and widget geometry, captions, the result of every way out, the clearing of lines and widgets at
 * close, the refusal of a nested Show, and centring on an owner. ShowAnd posts a zero-delay timer
 * before calling Show, so each test's checks run while the dialog is modal, and then hands back
 * Show's result. Several tests reuse one dialog object across showings, as the program does, so
 * they also check that each showing starts with no labels, buttons or lines left from the one
 * before.
 */
#include "app/ui/Form_MessageDialog.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace tvx {
namespace {

// Shows the dialog and runs `whileShown` inside its modal loop. Should the step
// leave the dialog open (a failed expectation), the dialog is ended with -1 so
// that the test cannot hang.
int ShowAnd(TForm_MessageDialog& dialog, TIconKind icon, const std::string& caption, const std::string& title,
            std::uint16_t flags, const std::function<void()>& whileShown) {
    // The timer is posted before Show, so it can only fire from inside Show's modal loop. The
    // captures by reference stay valid because Show does not return until that loop ends.
    QTimer::singleShot(0, &dialog, [&] {
        whileShown();
        if (dialog.isVisible()) dialog.done(-1);
    });
    return dialog.Show(icon, caption, title, flags);
}

// Button texts in the dialog's own order, so a test can compare a whole button row with one
// vector.
std::vector<QString> Captions(const TForm_MessageDialog& dialog) {
    std::vector<QString> out;
    for (const auto* b : dialog.Buttons()) out.push_back(b->text());
    return out;
}

// One OK and no lines is the smallest message: 85 high, the icon at 10,10 in a 32 by 32 box, the
// bold title at 65,10, and a single 90 by 25 button at y 50.
TEST(MessageDialogWindow, NoLinesOneOkButton) {
    TForm_MessageDialog dialog;
    bool checked = false;
    const int result = ShowAnd(dialog, TIconKind::Information, "Információ", "Kész", btn::Ok, [&] {
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.windowTitle(), QString("Információ"));
        EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(dialog.height(), 85);
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "fixed border";
        ASSERT_NE(dialog.TitleLabel(), nullptr);
        EXPECT_EQ(dialog.TitleLabel()->text(), QString("Kész"));
        EXPECT_TRUE(dialog.TitleLabel()->font().bold());
        EXPECT_EQ(dialog.TitleLabel()->pos(), QPoint(65, 10));
        ASSERT_NE(dialog.IconBox(), nullptr);
        EXPECT_EQ(dialog.IconBox()->geometry(), QRect(10, 10, 32, 32));
        EXPECT_FALSE(dialog.IconBox()->pixmap().isNull());
        EXPECT_TRUE(dialog.LineLabels().empty());
        ASSERT_EQ(dialog.Buttons().size(), 1u);
        EXPECT_EQ(dialog.Buttons()[0]->text(), QString("OK"));
        // One button is centred on its own: a 110 wide window gives a left edge of (110 - 90) / 2
        // = 10.
        EXPECT_EQ(dialog.Buttons()[0]->geometry(), QRect((dialog.width() - 90) / 2, 50, 90, 25));
        checked = true;
        // The click ends the modal loop, so Show returns btn::Ok and ShowAnd's done(-1) fallback
        // finds the dialog already hidden.
        QTest::mouseClick(dialog.Buttons()[0], Qt::LeftButton);
    });
    EXPECT_TRUE(checked);
    EXPECT_EQ(result, btn::Ok);
    EXPECT_FALSE(dialog.isVisible());
}

// Fifteen queued lines show only the first twelve, and the height grows by 15 per shown line: 85 +
// 12 * 15 = 265.
TEST(MessageDialogWindow, OnlyTwelveLinesShownAndQueueEmptiedAtClose) {
    TForm_MessageDialog dialog;
    for (int i = 0; i < 15; ++i) dialog.QueueLine("sor " + std::to_string(i));
    const int result = ShowAnd(dialog, TIconKind::Warning, "Figyelem!", "Sok sor", btn::Ok, [&] {
        EXPECT_EQ(dialog.height(), 265);
        ASSERT_EQ(dialog.LineLabels().size(), 12u);
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(dialog.LineLabels()[i]->text(), QString("sor %1").arg(i));
            // Line i sits at y 35 + 15 i, so the twelfth, with i = 11, is at 200.
            EXPECT_EQ(dialog.LineLabels()[i]->pos(), QPoint(65, i * 15 + 35));
        }
        // The button row follows the last line: 50 + 12 * 15 = 230.
        EXPECT_EQ(dialog.Buttons()[0]->y(), 12 * 15 + 50);
        // Lines queued while the dialog is up belong to no message.
        dialog.QueueLine("late");
        // Escape gives kDialogClosed rather than the flag of any button.
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(result, kDialogClosed);
    // After close the queue is empty, including the line queued during the showing. The widgets
    // are deleted as children, not just hidden, so findChildren finds none.
    EXPECT_TRUE(dialog.PendingLines().empty());
    EXPECT_TRUE(dialog.LineLabels().empty());
    EXPECT_TRUE(dialog.Buttons().empty());
    EXPECT_TRUE(dialog.findChildren<QPushButton*>().isEmpty());
    EXPECT_TRUE(dialog.findChildren<QLabel*>().isEmpty());
}

// Each way out of a four-button question, with the value Show must return. The flags 480 give Yes,
// Yes all, No and No all in that order, matching the button indices 0 to 3 below.
TEST(MessageDialogWindow, EveryWayOutGivesItsResult) {
    struct TCase {
        const char* name;
        std::function<void(TForm_MessageDialog&)> act;
        int expected;
    };
    const std::vector<TCase> cases = {
        {"first button", [](auto& d) { QTest::mouseClick(d.Buttons()[0], Qt::LeftButton); }, btn::Yes},
        {"second button", [](auto& d) { QTest::mouseClick(d.Buttons()[1], Qt::LeftButton); }, btn::YesAll},
        {"third button", [](auto& d) { QTest::mouseClick(d.Buttons()[2], Qt::LeftButton); }, btn::No},
        {"fourth button", [](auto& d) { QTest::mouseClick(d.Buttons()[3], Qt::LeftButton); }, btn::NoAll},
        {"space on the focused button", [](auto& d) { QTest::keyClick(d.Buttons()[0], Qt::Key_Space); }, btn::Yes},
        {"escape on the dialog", [](auto& d) { QTest::keyClick(&d, Qt::Key_Escape); }, kDialogClosed},
        {"escape on a button", [](auto& d) { QTest::keyClick(d.Buttons()[2], Qt::Key_Escape); }, kDialogClosed},
        {"close box", [](auto& d) { d.close(); }, kDialogClosed},
    };
    TForm_MessageDialog dialog; // one window for every showing, as in the program
    for (const auto& c : cases) {
        // The line is queued again on every round because closing empties the queue.
        dialog.QueueLine("Felülírja?");
        const int result = ShowAnd(dialog, TIconKind::Question, "Megerősítés", "adat.par", 480, [&] {
            ASSERT_EQ(Captions(dialog),
                      (std::vector<QString>{"Igen", "Igen, mindet", "Nem", "Nem, egyet sem"}))
                << c.name;
            // Four 90 wide buttons 95 apart span 4 * 95 - 5 = 375. Adding 10 on each side gives at
            // least 395, the width the layout test also expects for four buttons.
            EXPECT_GE(dialog.width(), 395);
            for (std::size_t k = 1; k < dialog.Buttons().size(); ++k)
                EXPECT_EQ(dialog.Buttons()[k]->x() - dialog.Buttons()[k - 1]->x(), 95);
            // Space activates the focused button like a click. Escape closes the dialog whether it
            // reaches the dialog itself or a button.
            c.act(dialog);
        });
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_FALSE(dialog.isVisible()) << c.name;
    }
}

// The window is as wide as the widest measured text plus 75, so a long line is never cut.
TEST(MessageDialogWindow, WidthFollowsTheWidestMeasuredText) {
    TForm_MessageDialog dialog;
    const std::string wide = "Árvíztűrő tükörfúrógép: a paraméter értéke a megengedett tartományon kívül esik.";
    dialog.QueueLine("rövid");
    dialog.QueueLine(wide);
    ShowAnd(dialog, TIconKind::Error, "Hiba!", "x", btn::Ok | btn::SkipAll, [&] {
        const int measured = QFontMetrics(dialog.font()).horizontalAdvance(QString::fromStdString(wide));
        EXPECT_EQ(dialog.width(), measured + 75);
        EXPECT_EQ(dialog.LineLabels()[1]->text(), QString::fromUtf8(wide.c_str()));
        EXPECT_GE(dialog.LineLabels()[1]->width(), measured) << "the line must not be cut";
        EXPECT_EQ(Captions(dialog), (std::vector<QString>{"OK", "Mind kihagyja"}));
        const int n = 2;
        // The buttons are centred as one group 5 narrower than n * 95. For n = 2 the group is 185
        // wide and starts at (width - 185) / 2.
        EXPECT_EQ(dialog.Buttons()[0]->x(), (dialog.width() - n * 95 + 5) / 2);
    });
    // The next showing starts from nothing.
    ShowAnd(dialog, TIconKind::Information, "Információ", "", btn::Ok, [&] {
        // The second showing has an empty title and no lines. Only one button exists, so the two
        // from before were removed.
        EXPECT_TRUE(dialog.LineLabels().empty());
        EXPECT_EQ(dialog.findChildren<QPushButton*>().size(), 1);
        EXPECT_EQ(dialog.height(), 85);
        // With no text to measure, the width comes from the single button: 90 plus 10 on each side
        // is 110.
        EXPECT_EQ(dialog.width(), 110);
    });
}

// What a message shows: caption, title, lines and buttons, as the user sees them.
struct TOnScreen {
    // A snapshot of one showing that compares as a whole, so a failed check prints every part at
    // once.
    QString caption, title;
    std::vector<QString> lines, buttons;
    bool operator==(const TOnScreen&) const = default;
};
// The title is left empty when no title label exists, so a dialog with no message up still gives a
// comparable value.
TOnScreen OnScreen(const TForm_MessageDialog& dialog) {
    TOnScreen s{dialog.windowTitle(), dialog.TitleLabel() ? dialog.TitleLabel()->text() : QString(), {},
                Captions(dialog)};
    for (const auto* label : dialog.LineLabels()) s.lines.push_back(label->text());
    return s;
}
// googletest calls this PrintTo overload to print a TOnScreen when an expectation on it fails.
void PrintTo(const TOnScreen& s, std::ostream* os) {
    *os << '"' << s.caption.toStdString() << "\" \"" << s.title.toStdString() << "\" lines:";
    for (const auto& line : s.lines) *os << " \"" << line.toStdString() << '"';
    *os << " buttons:";
    for (const auto& button : s.buttons) *os << " \"" << button.toStdString() << '"';
}

// The nested Show's timer is posted before the one in ShowAnd, and zero-delay timers fire in the
// order posted. So the nested Show runs first inside the modal loop and returns kDialogClosed at
// once, and the check step then finds the first message exactly as it was.
TEST(MessageDialogWindow, ASecondShowWhileOneIsUpIsRefusedAndLeavesItAlone) {
    TForm_MessageDialog dialog;
    dialog.QueueLine("Hozzáférés megtagadva");
    const TOnScreen expected{"Hiba!", "Soros port hiba!", {"Hozzáférés megtagadva"}, {"OK"}};
    int nested = -1;
    bool stillShown = false;
    // Another message from a timer that fires while the first is modal, as the port
    // search's did; it runs before the check below.
    QTimer::singleShot(0, &dialog, [&] {
        // This line is queued by the refused message. The last showing below confirms it is
        // dropped and never shown.
        dialog.QueueLine("Nincs ilyen soros port");
        nested = dialog.Show(TIconKind::Question, "Megerősítés", "Másik", btn::Yes | btn::No);
    });
    const int result = ShowAnd(dialog, TIconKind::Error, "Hiba!", "Soros port hiba!", btn::Ok, [&] {
        EXPECT_EQ(nested, kDialogClosed) << "the nested Show has run and returned";
        stillShown = dialog.isVisible();
        EXPECT_TRUE(dialog.Showing());
        // If this ASSERT fails it returns early, and ShowAnd's done(-1) still ends the loop.
        ASSERT_EQ(OnScreen(dialog), expected);
        QTest::mouseClick(dialog.Buttons()[0], Qt::LeftButton);
    });
    EXPECT_TRUE(stillShown);
    EXPECT_EQ(result, btn::Ok) << "the first message's own button ended it";
    EXPECT_FALSE(dialog.Showing());

    // The refused message's line does not turn up in the next one.
    dialog.QueueLine("Más eszköz használja a soros portot");
    // The next message shows its own line and nothing left over from the refused one.
    ShowAnd(dialog, TIconKind::Error, "Hiba!", "Soros port hiba!", btn::Ok, [&] {
        EXPECT_EQ(OnScreen(dialog).lines, std::vector<QString>{"Más eszköz használja a soros portot"});
    });
}

// Every button keeps the fixed 90 by 25 size, and each caption's size hint fits within 90, so none
// is clipped. The flags 0x3FF0 are expected to give ten buttons.
TEST(MessageDialogWindow, EveryCaptionFitsItsButton) {
    TForm_MessageDialog dialog;
    ShowAnd(dialog, TIconKind::Question, "Megerősítés", "x", 0x3FF0, [&] {
        ASSERT_EQ(dialog.Buttons().size(), 10u);
        for (const auto* b : dialog.Buttons()) {
            EXPECT_EQ(b->size(), QSize(90, 25));
            EXPECT_LE(b->sizeHint().width(), 90) << b->text().toStdString();
        }
    });
}

TEST(MessageDialogWindow, CentredOnItsOwner) {
    QWidget owner;
    owner.setGeometry(100, 120, 800, 600);
    owner.show();
    TForm_MessageDialog dialog(&owner);
    // The window system tells the frame's size at the first showing; the dialog is
    // reused, so every later showing is centred frame and all.
    ShowAnd(dialog, TIconKind::Information, "Információ", "Első", btn::Ok, [] {});
    // A tolerance of 2 in Manhattan length allows for halving odd sizes when the window is
    // centred.
    ShowAnd(dialog, TIconKind::Information, "Információ", "Középen", btn::Ok, [&] {
        const QPoint centre = dialog.frameGeometry().center();
        const QPoint expected = owner.frameGeometry().center();
        EXPECT_LE((centre - expected).manhattanLength(), 2) << centre.x() << "," << centre.y();
    });
}

} // namespace
} // namespace tvx
