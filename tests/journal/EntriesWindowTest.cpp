/*
 * Checks the message window as a child of an MDI frame, fed through a TJournal whose clock always
 * returns 08:00:01. The tests cover its caption and frame buttons, a read-only text that wraps and
 * follows the newest line, and lines in the journal's colours and styles. They also cover focus
 * moving to a one-pixel edit, a close that only hides, and position and size settings with a
 * minimum size.
 */
#include "model/ui/Form_Entries.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextEdit>
#include <QTest>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace tvx {
namespace {

// Each test gets a frame with an MDI area, a window created in it and a journal attached, so
// AddEntry writes straight into the window's text.
struct EntriesWindow : ::testing::Test {
    QMainWindow frame;
    QMdiArea* area = new QMdiArea(&frame);
    TForm_Entries* form = nullptr;
    // Built with no view; SetUp attaches the window with SetView once the window exists.
    TJournal journal{nullptr, [] { return TClockTime{8, 0, 1}; }};

    void SetUp() override {
        frame.setCentralWidget(area);
        frame.resize(900, 700);
        form = new TForm_Entries(area);
        journal.SetView(form);
        frame.show();
        form->show();
    }
};

TEST_F(EntriesWindow, ChildOfTheFrameWithItsCaptionAndBoxes) {
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Üzenetek"));
    EXPECT_EQ(form->mdiArea(), area);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    QTextEdit* memo = form->Memo();
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->geometry(), form->widget()->rect()) << "the text fills the window";

    // A line longer than the window wraps at its edge: read whole, never scrolled to.
    journal.AddEntry(TEntryKind::Message, "Adatok kiolvasása a frekvenciaváltóból befejeződött, minden tábla rendben",
                     colour::Green);
    // Layout runs on events, so processing them first lets the document width and the line count
    // reflect the wrap.
    QApplication::processEvents();
    EXPECT_LE(memo->document()->size().width(), memo->viewport()->width());
    EXPECT_EQ(memo->horizontalScrollBar()->maximum(), 0);
    // More than one layout line in the last block shows the long text wrapped rather than widened.
    EXPECT_GT(memo->document()->lastBlock().layout()->lineCount(), 1);
}

TEST_F(EntriesWindow, LinesAppearInOrderWithTheirColoursAndStyles) {
    journal.AddEntry(TEntryKind::Message, "ttyS1 port megnyitva", colour::Blue);
    journal.AddEntry(TEntryKind::Warning, "Ismeretlen", colour::Red);
    journal.AddEntry(TEntryKind::Separator, {}, colour::Grey);

    QTextDocument* doc = form->Memo()->document();
    // Four blocks, because a warning writes two lines: the bold, underlined FIGYELEM! header, then
    // its text. The separator writes its dashes without a time.
    ASSERT_EQ(doc->blockCount(), 4);
    const struct {
        QString text;
        QColor colour;
        bool bold;
        bool underline;
    } expected[] = {
        {QString::fromUtf8("08:00:01\tttyS1 port megnyitva"), QColor(0, 0, 255), false, false},
        {"FIGYELEM!", QColor(255, 0, 0), true, true},
        {"Ismeretlen", QColor(255, 0, 0), false, false},
        {"--------------", QColor(128, 128, 128), false, false},
    };
    for (int i = 0; i < 4; ++i) {
        const QTextBlock block = doc->findBlockByNumber(i);
        EXPECT_EQ(block.text(), expected[i].text) << i;
        const QTextCharFormat format = block.begin().fragment().charFormat();
        EXPECT_EQ(format.foreground().color(), expected[i].colour) << i;
        EXPECT_EQ(format.fontWeight() == QFont::Bold, expected[i].bold) << i;
        EXPECT_EQ(format.fontUnderline(), expected[i].underline) << i;
    }
}

TEST_F(EntriesWindow, MarkupInATextIsShownAsItStands) {
    // Tags, the ampersand and the image source must arrive as literal characters after the time
    // stamp, not as formatting or an image.
    journal.AddEntry(TEntryKind::Message, "<b>x</b> & <img src=y>", colour::Black);
    EXPECT_EQ(form->Memo()->document()->findBlockByNumber(0).text(),
              QString::fromUtf8("08:00:01\t<b>x</b> & <img src=y>"));
}

TEST_F(EntriesWindow, ScrollsToTheNewestLine) {
    // Two hundred lines overflow the window, so the scroll bar has a range and must sit at its
    // end.
    for (int i = 0; i < 200; ++i)
        journal.AddEntry(TEntryKind::Message, "sor " + std::to_string(i), colour::Black);
    QScrollBar* bar = form->Memo()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(EntriesWindow, FocusPassesToTheHiddenEdit) {
    frame.activateWindow();
    // Focus given to the text by a mouse click must end on the 1x1 sink edit instead.
    form->Memo()->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(form->Memo()->hasFocus());
    EXPECT_TRUE(form->FocusSink()->hasFocus());
    EXPECT_EQ(form->FocusSink()->size(), QSize(1, 1));
}

TEST_F(EntriesWindow, ClosingOnlyHides) {
    QSignalSpy hidden(form, &TForm_Entries::Hidden);
    journal.AddEntry(TEntryKind::Message, "x", colour::Black);
    EXPECT_FALSE(form->close()) << "the close is refused: the window is only hidden";
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(hidden.count(), 1);
    // The sub-window stays in the area, so showing it again finds the same text with its one line.
    EXPECT_EQ(area->subWindowList().size(), 1);
    form->show();
    EXPECT_EQ(form->Memo()->document()->blockCount(), 1) << "the journal survives the close";
}

TEST_F(EntriesWindow, SettingsRoundTripAndMinimumSize) {
    const struct {
        TEntriesSettings in;
        TEntriesSettings out;
    } cases[] = {
        {{20, 30, 400, 250, true}, {20, 30, 400, 250, true}},
        {{5, 6, 100, 80, true}, {5, 6, TForm_Entries::kMinWidth, TForm_Entries::kMinHeight, true}},
        {{40, 50, 350, 220, false}, {40, 50, 350, 220, false}},
    };
    for (const auto& c : cases) {
        form->ApplySettings(c.in);
        QApplication::processEvents();
        EXPECT_EQ(form->CurrentSettings(), c.out) << c.in.Width << "x" << c.in.Height;
    }
}

// Settings given before the window is first shown must survive that first show and leave the text
// filling the window.
TEST(EntriesWindowStart, SettingsAppliedBeforeTheFirstShow) {
    // The program applies the settings to a window that has not been shown yet.
    QMainWindow frame;
    auto* area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    frame.resize(900, 700);
    auto* form = new TForm_Entries(area);
    const TEntriesSettings wanted{15, 25, 420, 230, true};
    form->ApplySettings(wanted);
    frame.show();
    QApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->CurrentSettings(), wanted);
    EXPECT_EQ(form->Memo()->geometry(), form->widget()->rect());
}

} // namespace
} // namespace tvx
