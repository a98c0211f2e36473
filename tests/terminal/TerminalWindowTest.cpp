// The terminal window on the offscreen platform: rows and lamps from display
// frames, keys from the keyboard and the mouse, the two layouts, graphic mode.
#include "terminal/ui/Form_Terminal.h"

#include "terminal/TerminalMemoryFile.h"
#include "tests/support/TestFolders.h"
#include "tests/terminal/MemoryFileForge.h"

#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tvx {
namespace {

// Same frame as the window shows it: 'M', zero, status, then 16 text bytes cut or space-padded,
// which is why the expected row texts end in spaces.
TBytes DisplayLine(std::uint8_t status, const std::string& text) {
    TBytes payload{'M', 0, status};
    for (std::size_t i = 0; i < 16; ++i)
        payload.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ');
    return payload;
}

// Members are declared state, area, form, so the window goes first and the state it draws from
// lives longest; TearDown also resets the form before the area it was created in.
class TerminalWindow : public ::testing::Test {
protected:
    // Every test starts from the status screen and a window built with default settings, so the
    // welcome rows are already drawn.
    void SetUp() override {
        // What the program's session does before the window exists.
        state.ShowStatusScreen(0);
        Create(TTerminalSettings{});
    }

    // The old window is dropped before a new area and window are made on the same state, so two
    // windows never hold the state at once; 900 by 700 leaves room for the 320 by 500 big client.
    void Create(const TTerminalSettings& settings) {
        form.reset();
        area = std::make_unique<QMdiArea>();
        area->resize(900, 700);
        form = std::make_unique<TForm_Terminal>(state, settings, area.get());
        area->show();
    }
    void TearDown() override {
        form.reset();
        area.reset();
    }

    // Only direct children of the panel are searched, so each named widget must sit right under
    // the panel; a missing name is reported with the name and null is returned.
    QWidget* Item(bool big, const char* name) const {
        auto* w = form->Panel(big)->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLabel* Row(bool big, int r) const {
        // qobject_cast gives null when the named child is not a QLabel.
        return qobject_cast<QLabel*>(Item(big, ("Row" + std::to_string(r)).c_str()));
    }

    TTerminalState state;
    std::unique_ptr<QMdiArea> area;
    std::unique_ptr<TForm_Terminal> form;
};

TEST_F(TerminalWindow, StartsWithTheWelcomeScreenInTheSettingsSmallLayout) {
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Terminál"));
    EXPECT_FALSE(form->IsBig());
    EXPECT_TRUE(form->isVisible());
    // Default settings put the window at (10, 10) in the small layout; the welcome rows are
    // checked in both panels because each layout keeps its own labels.
    EXPECT_EQ(form->pos(), QPoint(10, 10));
    EXPECT_EQ(Row(false, 1)->text(), QString("     TAVRON"));
    EXPECT_EQ(Row(true, 2)->text(), QString("   Tarvolinex"));
    // Only a close box.
    EXPECT_TRUE(form->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(TerminalWindow, ANewWindowDrawsTheStateWithoutResettingIt) {
    // A converter already in graphic mode when the window is made (again).
    state.SetDisplayMode(TDisplayMode::Graphic);
    TBytes payload = DisplayLine(0x02, "");
    // Cell 4 of row 2 gets code 7; the low two bits of the status byte pick the row in every frame
    // these tests send.
    payload[3 + 4] = 7;
    state.ShowDisplayLine(payload);
    state.ShowDisplayLine(DisplayLine(0x03, "Terheles 72%"));
    Create(TTerminalSettings{});
    EXPECT_EQ(state.DisplayMode(), TDisplayMode::Graphic);
    EXPECT_EQ(state.CellCode(2, 4), 7);
    for (bool big : {false, true}) {
        EXPECT_TRUE(Item(big, "Cell_2_4")->isVisibleTo(form->Panel(big))) << big;
        // Row 3 keeps its full 16-character text in graphic mode; only rows 0 to 2 carry cells.
        EXPECT_EQ(Row(big, 3)->text(), QString("Terheles 72%    ")) << big;
    }
}

TEST_F(TerminalWindow, TakesSizePositionAndVisibilityFromTheSettings) {
    TTerminalSettings settings;
    settings.Size = true;
    settings.Left = 123;
    settings.Top = 45;
    settings.Visible = false;
    Create(settings);
    EXPECT_TRUE(form->IsBig());
    // The big client is 320 by 500; the settings order, as the brace list below shows, is size,
    // left, top, visible.
    EXPECT_EQ(form->Client()->size(), QSize(320, 500));
    EXPECT_EQ(form->pos(), QPoint(123, 45));
    EXPECT_FALSE(form->isVisible());

    TTerminalSettings stored;
    form->StoreSettings(stored);
    EXPECT_EQ(stored, settings);

    // After moving and switching size, StoreSettings reports the live window, not the settings it
    // was made with.
    form->show();
    form->move(7, 8);
    form->SmallSizeClick();
    form->StoreSettings(stored);
    EXPECT_EQ(stored, (TTerminalSettings{false, 7, 8, true}));
}

TEST_F(TerminalWindow, ClosingHidesTheWindow) {
    QSignalSpy closed(form.get(), &TForm_Terminal::ClosedByUser);
    // Closing hides rather than destroys: the signal fires once, the shown setting turns false and
    // the labels stay bound to the state.
    form->close();
    EXPECT_TRUE(form->isHidden());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(form->ShownSetting());
    // It still draws: the state keeps its view.
    state.ShowDisplayLine(DisplayLine(0x00, "still here"));
    EXPECT_EQ(Row(false, 0)->text(), QString("still here      "));
}

TEST_F(TerminalWindow, DisplayFrameFillsRowAndLightsBothLamps) {
    // Status 0x0D is 0x0C|0x01, so it fills row 1 and both lamps; byte 0xF8 comes out as a degree
    // sign in the label.
    state.ShowDisplayLine(DisplayLine(0x0D, "Frekv. 50.0 Hz\xF8"));
    for (bool big : {false, true}) {
        EXPECT_EQ(Row(big, 1)->text(), QString::fromUtf8("Frekv. 50.0 Hz° ")) << big;
        auto* error = Item(big, "LED_Error");
        auto* run = Item(big, "LED_Run");
        // The lamps are drawn: sample the middle of each.
        const QImage errorImage = error->grab().toImage();
        const QImage runImage = run->grab().toImage();
        EXPECT_EQ(errorImage.pixelColor(errorImage.rect().center()), QColor(255, 0, 0)) << big;
        EXPECT_EQ(runImage.pixelColor(runImage.rect().center()), QColor(0, 128, 0)) << big;
    }
    // Same row without the 0x0C bits: both lamps return to the window's background colour.
    state.ShowDisplayLine(DisplayLine(0x01, "Frekv. 50.0 Hz\xF8"));
    for (bool big : {false, true}) {
        for (const char* lamp : {"LED_Error", "LED_Run"}) {
            const QImage image = Item(big, lamp)->grab().toImage();
            EXPECT_EQ(image.pixelColor(image.rect().center()), form->palette().color(QPalette::Window))
                << lamp;
        }
    }
}

TEST_F(TerminalWindow, RowsAreBoldMonospaceSilverOnGreen) {
    for (bool big : {false, true}) {
        QLabel* row = Row(big, 0);
        EXPECT_TRUE(row->font().bold());
        EXPECT_TRUE(QFontInfo(row->font()).fixedPitch());
        EXPECT_EQ(row->palette().color(QPalette::WindowText), QColor(192, 192, 192));
        // Big rows use 21-pixel text, small ones 15.
        EXPECT_EQ(row->font().pixelSize(), big ? 21 : 15);
        // Sixteen characters fit the label.
        EXPECT_GE(row->width(), QFontMetrics(row->font()).horizontalAdvance(QString(16, 'M')));
    }
}

TEST_F(TerminalWindow, KeyboardShortcutsPressAndReleaseKeys) {
    struct TCase {
        Qt::Key qtKey;
        int key;
    };
    // Each Qt key maps to a key index; Return and Enter both give key 6, letters give keys 2 and 7
    // to 10.
    const TCase cases[] = {
        {Qt::Key_Up, 0},   {Qt::Key_Left, 1},   {Qt::Key_D, 2},      {Qt::Key_Right, 3},
        {Qt::Key_Down, 4}, {Qt::Key_Escape, 5}, {Qt::Key_Return, 6}, {Qt::Key_Enter, 6},
        {Qt::Key_K, 7},    {Qt::Key_I, 8},      {Qt::Key_A, 9},      {Qt::Key_S, 10},
    };
    for (const auto& c : cases) {
        const auto& k = kTerminalKeys[static_cast<std::size_t>(c.key)];
        QTest::keyPress(form->Client(), c.qtKey);
        // kTerminalKeys gives each key a byte (0 or 1) and a mask; a press sets only that mask in
        // that byte and no release bits yet.
        EXPECT_EQ(k.keyByte == 0 ? state.KeyByte0() : state.KeyByte1(), k.mask) << c.qtKey;
        EXPECT_EQ(k.keyByte == 0 ? state.KeyByte1() : state.KeyByte0(), 0) << c.qtKey;
        EXPECT_EQ(state.ReleaseByte0() | state.ReleaseByte1(), 0) << c.qtKey;
        QTest::keyRelease(form->Client(), c.qtKey);
        // The release sets the mask in the matching release byte and clears KeyDown, while the key
        // byte stays set until ApplyKeyRelease clears it; the next case expects all four bytes
        // empty again.
        EXPECT_EQ(k.keyByte == 0 ? state.ReleaseByte0() : state.ReleaseByte1(), k.mask) << c.qtKey;
        EXPECT_FALSE(state.KeyDown(c.key));
        state.ApplyKeyRelease();
        EXPECT_EQ(state.KeyByte0() | state.KeyByte1(), 0) << c.qtKey;
    }
}

TEST_F(TerminalWindow, OtherKeysAndAutoRepeatAreIgnored) {
    for (Qt::Key qtKey :
         {Qt::Key_X, Qt::Key_B, Qt::Key_1, Qt::Key_Space, Qt::Key_Tab, Qt::Key_F1, Qt::Key_PageUp}) {
        QTest::keyPress(form->Client(), qtKey);
        QTest::keyRelease(form->Client(), qtKey);
    }
    EXPECT_EQ(state.KeyByte0() | state.KeyByte1() | state.ReleaseByte0() | state.ReleaseByte1(), 0);

    // A repeated key-up of a held key does not release it.
    QTest::keyPress(form->Client(), Qt::Key_A);
    // The final true marks this key-up as auto-repeat, which must be ignored so a held key stays
    // down.
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a", true);
    QCoreApplication::sendEvent(form->Client(), &repeatRelease);
    EXPECT_TRUE(state.KeyDown(9));
    EXPECT_EQ(state.ReleaseByte0(), 0);
    QTest::keyRelease(form->Client(), Qt::Key_A);
    // Key A is key 9, whose release shows as mask 0x01 in release byte 0.
    EXPECT_EQ(state.ReleaseByte0(), 0x01);
}

TEST_F(TerminalWindow, HidingReleasesAHeldKey) {
    // The key-up would go to another window and the key would be sent forever.
    QTest::keyPress(form->Client(), Qt::Key_Up);
    // Closing releases key 0 (Up) the same way a key-up would: release byte 1 gets mask 0x04 and
    // ApplyKeyRelease then clears the key byte.
    form->close();
    EXPECT_FALSE(state.KeyDown(0));
    EXPECT_EQ(state.ReleaseByte1(), 0x04);
    state.ApplyKeyRelease();
    EXPECT_EQ(state.KeyByte1(), 0);
}

TEST_F(TerminalWindow, MouseOnAKeyPicturePressesThatKey) {
    struct TKeyPlace {
        QPoint big, small;
    };
    // Top-left corners of the eleven key pictures in the big and small panels; the pictures are 60
    // and 40 pixels square.
    const TKeyPlace places[kTerminalKeyCount] = {
        {{130, 175}, {90, 125}}, {{60, 245}, {45, 170}},   {{130, 245}, {90, 170}},  {{200, 245}, {135, 170}},
        {{130, 315}, {90, 215}}, {{25, 345}, {20, 240}},   {{235, 345}, {160, 240}}, {{25, 415}, {20, 285}},
        {{95, 415}, {67, 285}},  {{165, 415}, {113, 285}}, {{235, 415}, {160, 285}},
    };
    for (bool big : {false, true}) {
        big ? form->BigSizeClick() : form->SmallSizeClick();
        const int side = big ? 60 : 40;
        for (int key = 0; key < kTerminalKeyCount; ++key) {
            const QPoint topLeft = big ? places[key].big : places[key].small;
            // Both inner corners and the middle of the picture belong to the key.
            for (QPoint at : {topLeft + QPoint(1, 1), topLeft + QPoint(side / 2, side / 2),
                              topLeft + QPoint(side - 2, side - 2)}) {
                QWidget* panel = form->Panel(big);
                // childAt returns the topmost child, so the check also proves nothing is stacked
                // over the key picture.
                QWidget* hit = panel->childAt(at);
                ASSERT_NE(hit, nullptr) << "key " << key << " big " << big;
                EXPECT_EQ(hit->objectName(), QString("Key%1").arg(key)) << "big " << big;
                // The click is sent to the hit widget itself, so the panel point is mapped into
                // its coordinates.
                const QPoint local = hit->mapFrom(panel, at);
                QTest::mousePress(hit, Qt::LeftButton, {}, local);
                const auto& k = kTerminalKeys[static_cast<std::size_t>(key)];
                EXPECT_EQ(k.keyByte == 0 ? state.KeyByte0() : state.KeyByte1(), k.mask) << key;
                EXPECT_TRUE(state.KeyDown(key));
                QTest::mouseRelease(hit, Qt::LeftButton, {}, local);
                EXPECT_EQ(k.keyByte == 0 ? state.ReleaseByte0() : state.ReleaseByte1(), k.mask) << key;
                EXPECT_FALSE(state.KeyDown(key));
                // Applying the release clears both bytes so the next point starts from an idle
                // keyboard.
                state.ApplyKeyRelease();
            }
            EXPECT_EQ(Item(big, ("Key" + std::to_string(key)).c_str())->geometry(),
                      QRect(topLeft, QSize(side, side)));
        }
    }
}

TEST_F(TerminalWindow, PressedKeyLooksPressedInBothSizes) {
    const QImage bigUp = Item(true, "Key4")->grab().toImage();
    const QImage smallUp = Item(false, "Key4")->grab().toImage();
    // Pressing through the state repaints both panels, including the hidden one, and releasing
    // restores the exact earlier image.
    state.PressKey(4);
    EXPECT_NE(Item(true, "Key4")->grab().toImage(), bigUp);
    EXPECT_NE(Item(false, "Key4")->grab().toImage(), smallUp);
    state.ReleaseKey(4);
    EXPECT_EQ(Item(true, "Key4")->grab().toImage(), bigUp);
    EXPECT_EQ(Item(false, "Key4")->grab().toImage(), smallUp);
}

TEST_F(TerminalWindow, LayoutOfBothSizes) {
    struct TLayoutCase {
        bool big;
        QSize client;
        QRect background, ledError, ledRun, sizeSwitch, cell00, cell2_12;
        int rowLeft, rowTop0, rowStep, graphicLeft;
    };
    // Cells step 13 pixels across and 20 down in the big panel (cell 2,12 at 56+156, 37+40), and 9
    // across and 15 down in the small one; graphic mode moves rows 0-2 to just past the last cell,
    // since 212+12 gives 224 and 225, and 146+8 gives 154 and 155.
    const TLayoutCase cases[] = {
        {true,
         {320, 500},
         {5, 15, 310, 480},
         {45, 175, 15, 16},
         {260, 175, 15, 16},
         {285, 1, 24, 13},
         {56, 37, 12, 18},
         {56 + 13 * 12, 37 + 40, 12, 18},
         56,
         36,
         20,
         225},
        {false,
         {220, 345},
         {5, 15, 210, 325},
         {32, 123, 10, 10},
         {178, 123, 10, 10},
         {186, 1, 24, 13},
         {38, 27, 8, 13},
         {38 + 9 * 12, 27 + 30, 8, 13},
         38,
         26,
         15,
         155},
    };
    for (const auto& c : cases) {
        c.big ? form->BigSizeClick() : form->SmallSizeClick();
        EXPECT_EQ(form->Client()->size(), c.client) << c.big;
        EXPECT_EQ(form->Panel(c.big)->geometry(), QRect(QPoint(0, 0), c.client)) << c.big;
        EXPECT_TRUE(form->Panel(c.big)->isVisible());
        EXPECT_FALSE(form->Panel(!c.big)->isVisible());
        // Fixed size.
        EXPECT_EQ(form->minimumSize(), form->maximumSize());
        EXPECT_EQ(Item(c.big, "Background")->geometry(), c.background);
        EXPECT_EQ(Item(c.big, "LED_Error")->geometry(), c.ledError);
        EXPECT_EQ(Item(c.big, "LED_Run")->geometry(), c.ledRun);
        EXPECT_EQ(Item(c.big, "SizeSwitch")->geometry(), c.sizeSwitch);
        EXPECT_EQ(Item(c.big, "Cell_0_0")->geometry(), c.cell00);
        EXPECT_EQ(Item(c.big, "Cell_2_12")->geometry(), c.cell2_12);
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(Row(c.big, r)->pos(), QPoint(c.rowLeft, c.rowTop0 + c.rowStep * r)) << r;
        state.SetDisplayMode(TDisplayMode::Graphic);
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(Row(c.big, r)->pos(),
                      QPoint(r < 3 ? c.graphicLeft : c.rowLeft, c.rowTop0 + c.rowStep * r))
                << r;
        // Back to text mode so the next case starts in the same state.
        state.SetDisplayMode(TDisplayMode::Text);
    }
}

TEST_F(TerminalWindow, SizeSwitchPictureChangesTheSize) {
    QSignalSpy chosen(form.get(), &TForm_Terminal::SizeChosen);
    // (12, 6) lies inside the 24 by 13 switch picture; each click flips the size and emits
    // SizeChosen with the new choice.
    QTest::mouseClick(Item(false, "SizeSwitch"), Qt::LeftButton, {}, QPoint(12, 6));
    EXPECT_TRUE(form->IsBig());
    EXPECT_EQ(form->Client()->size(), QSize(320, 500));
    QTest::mouseClick(Item(true, "SizeSwitch"), Qt::LeftButton, {}, QPoint(12, 6));
    EXPECT_FALSE(form->IsBig());
    EXPECT_EQ(form->Client()->size(), QSize(220, 345));
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.at(0).at(0).toBool(), true);
    EXPECT_EQ(chosen.at(1).at(0).toBool(), false);
}

TEST_F(TerminalWindow, GraphicModeShowsCellsAndMovesRows) {
    state.ShowDisplayLine(DisplayLine(0x00, "text before"));
    state.SetDisplayMode(TDisplayMode::Graphic);
    for (bool big : {false, true}) {
        EXPECT_TRUE(Item(big, "Cell_1_5")->isVisibleTo(form->Panel(big)));
        // Entering graphic mode empties row 0's label even though text was shown before.
        EXPECT_EQ(Row(big, 0)->text(), QString());
    }
    TBytes payload = DisplayLine(0x01, "");
    payload[3 + 5] = 6; // upper part
    payload[16] = 'O';
    payload[17] = 'K';
    payload[18] = '!';
    state.ShowDisplayLine(payload);
    for (bool big : {false, true})
        EXPECT_EQ(Row(big, 1)->text(), QString("OK!"));

    state.ShowDisplayLine(DisplayLine(0x03, "bottom row text"));
    for (bool big : {false, true})
        EXPECT_EQ(Row(big, 3)->text(), QString("bottom row text "));

    // The status screen leaves graphic mode: cells hide and row 0 returns to the text left edge of
    // 56 or 38.
    state.ShowStatusScreen(1);
    for (bool big : {false, true}) {
        EXPECT_FALSE(Item(big, "Cell_1_5")->isVisibleTo(form->Panel(big)));
        EXPECT_EQ(Row(big, 0)->pos().x(), big ? 56 : 38);
        EXPECT_EQ(Row(big, 2)->text(), QString("      Nincs"));
    }
}

// Silver pixels of a cell drawn with `code`, as a bounding box and a count.
struct TGlyphShape {
    // Smallest rectangle covering all silver pixels; stays empty when there are none.
    QRect box;
    // Number of silver pixels found.
    int silver = 0;
};
TGlyphShape Shape(QWidget* cell) {
    // Every pixel must be silver or green, so any other colour fails with its coordinates; each
    // silver pixel grows the box.
    const QImage image = cell->grab().toImage();
    TGlyphShape shape;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour == QColor(192, 192, 192)) {
                shape.box |= QRect(x, y, 1, 1);
                ++shape.silver;
            } else {
                EXPECT_EQ(colour, QColor(0, 128, 0)) << x << "," << y;
            }
        }
    }
    return shape;
}

TEST_F(TerminalWindow, GlyphsFillTheirRectangles) {
    // Left, top, right, bottom (exclusive) as drawn, clipped to the cell.
    struct TGlyph {
        int code;
        QRect big, small;
    };
    // QRect(QPoint, QPoint) includes both corners, so big code 2 spans x 5 to 11 and y 0 to 17, 7
    // by 18, and the count check needs exactly 126 silver pixels, a solid rectangle with no gaps.
    const TGlyph glyphs[] = {
        {0, QRect(QPoint(5, 0), QPoint(11, 10)), QRect(QPoint(4, 0), QPoint(7, 6))},
        {1, QRect(QPoint(5, 8), QPoint(11, 17)), QRect(QPoint(4, 7), QPoint(7, 12))},
        {2, QRect(QPoint(5, 0), QPoint(11, 17)), QRect(QPoint(4, 0), QPoint(7, 12))},
        {3, QRect(QPoint(0, 0), QPoint(6, 10)), QRect(QPoint(0, 0), QPoint(4, 6))},
        {4, QRect(QPoint(0, 8), QPoint(6, 17)), QRect(QPoint(0, 7), QPoint(4, 12))},
        {5, QRect(QPoint(0, 0), QPoint(6, 17)), QRect(QPoint(0, 0), QPoint(4, 12))},
        {6, QRect(QPoint(0, 0), QPoint(11, 7)), QRect(QPoint(0, 0), QPoint(7, 5))},
        {7, QRect(QPoint(0, 11), QPoint(11, 17)), QRect(QPoint(0, 8), QPoint(7, 12))},
    };
    state.SetDisplayMode(TDisplayMode::Graphic);
    for (const auto& g : glyphs) {
        TBytes payload = DisplayLine(0x02, "");
        payload[3 + 7] = static_cast<std::uint8_t>(g.code);
        state.ShowDisplayLine(payload);
        for (bool big : {false, true}) {
            const TGlyphShape shape = Shape(Item(big, "Cell_2_7"));
            const QRect expected = big ? g.big : g.small;
            EXPECT_EQ(shape.box, expected) << "code " << g.code << " big " << big;
            EXPECT_EQ(shape.silver, expected.width() * expected.height())
                << "code " << g.code << " big " << big;
        }
    }
    // Codes past 7 leave the cell green.
    for (int code : {8, 32, 255}) {
        // The whole cell is still checked to be green, so no stray pixel is drawn for these codes.
        TBytes payload = DisplayLine(0x02, "");
        payload[3 + 7] = static_cast<std::uint8_t>(code);
        state.ShowDisplayLine(payload);
        for (bool big : {false, true})
            EXPECT_EQ(Shape(Item(big, "Cell_2_7")).silver, 0) << code;
    }
}

TEST_F(TerminalWindow, MemoryClearDisablesSaving) {
    QSignalSpy saving(form.get(), &TForm_Terminal::MemorySaveEnabledChanged);
    // A memory block frame with 16 data bytes; storing it enables saving and emits the first
    // signal.
    TBytes block{'M', 0, 0x10, 0x00, 0x20};
    for (std::uint8_t i = 0; i < 16; ++i)
        block.push_back(static_cast<std::uint8_t>(0xA0 + i));
    state.StoreMemoryBlock(block);
    EXPECT_TRUE(form->MemorySaveEnabled());
    form->MemoryClearClick();
    EXPECT_FALSE(form->MemorySaveEnabled());
    for (std::uint8_t b : state.Memory())
        ASSERT_EQ(b, 0);
    // Two signals: enabled by the store, disabled by the clear.
    ASSERT_EQ(saving.count(), 2);
    EXPECT_EQ(saving.at(1).at(0).toBool(), false);
}

TEST(MemoryFileDialog, FiltersExtensionAndModes) {
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        QFileDialog dialog;
        ConfigureMemoryFileDialog(dialog, save);
        EXPECT_EQ(dialog.acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.fileMode(), save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        EXPECT_EQ(dialog.nameFilters(), (QStringList{QString::fromUtf8("Terminál memória fájlok (*.mem)"),
                                                     QString::fromUtf8("Minden fájl (*)")}));
        EXPECT_EQ(dialog.selectedNameFilter(), QString::fromUtf8("Terminál memória fájlok (*.mem)"));
        EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("mem"));
        EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    }
}

// The memory commands with the file dialog replaced by a chosen name.
class TerminalMemoryCommands : public TerminalWindow {
protected:
    void SetUp() override {
        TerminalWindow::SetUp();
        form->SetMemoryFile(&file);
        // The file dialog is replaced: each request records whether it was for saving, and an
        // empty chosen name acts like a cancelled dialog.
        form->SetFileNameSource([this](bool save) -> std::optional<QString> {
            asked.push_back(save);
            if (chosen.empty()) return std::nullopt;
            return QString::fromStdString(chosen);
        });
    }
    std::string Path(const std::string& name) const { return (folder / name).string(); }

    test::TTempFolder folder;
    TScriptedMessageDialog messages;
    // Declared after folder, which it uses for its default path; the base TearDown drops the
    // window holding a pointer to this file before these members are destroyed.
    TTerminalMemoryFile file{state, messages, folder / "Tarvolinex.mem"};
    std::string chosen;
    std::vector<bool> asked;
};

TEST_F(TerminalMemoryCommands, LoadAndSaveTheChosenFile) {
    QSignalSpy saving(form.get(), &TForm_Terminal::MemorySaveEnabledChanged);
    std::string bytes = test::ForgedMemoryFile(kTerminalMemorySize, 0);
    // The image starts 35 bytes into the file, so this byte lands at memory byte 4000.
    bytes[35 + 4000] = '\x42';
    test::TTempFolder::Write(Path("in.mem"), bytes);
    chosen = Path("in.mem");
    form->MemoryLoadClick();
    EXPECT_EQ(state.MemoryByte(4000), 0x42);
    EXPECT_TRUE(form->MemorySaveEnabled());
    ASSERT_EQ(saving.count(), 1);
    EXPECT_TRUE(saving.at(0).at(0).toBool());

    state.StoreMemoryBlock({'M', 0, 0x10, 0x00, 0x10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    chosen = Path("out.mem");
    form->MemorySaveClick();
    const std::string written = test::TTempFolder::Read(Path("out.mem"));
    // The saved file has the full file size and its image part equals the state's memory, with one
    // open request and then one save request.
    ASSERT_EQ(written.size(), kMemoryFileSize);
    EXPECT_EQ(written.substr(35), test::ImageBytes(state.Memory()));
    EXPECT_EQ(asked, (std::vector<bool>{false, true}));
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(TerminalMemoryCommands, CancelledDialogsDoNothing) {
    state.LoadMemory(test::PatternImage(8));
    form->MemoryLoadClick();
    form->MemorySaveClick();
    EXPECT_EQ(state.Memory(), test::PatternImage(8));
    // Neither command touches the state or writes any file when no name is given.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << "not even the default file is written";
    EXPECT_EQ(asked, (std::vector<bool>{false, true}));
}

TEST_F(TerminalMemoryCommands, ImageOfZerosDisablesSavingAndADamagedFileIsReported) {
    state.LoadMemory(test::PatternImage(8));
    ASSERT_TRUE(form->MemorySaveEnabled());
    // A file with only 100 image bytes is rejected: memory and save command stay as they were and
    // one message, titled with the file name, reports it.
    test::TTempFolder::Write(Path("short.mem"), test::ForgedMemoryFile(100, 0));
    chosen = Path("short.mem");
    form->MemoryLoadClick();
    EXPECT_TRUE(form->MemorySaveEnabled());
    EXPECT_EQ(state.Memory(), test::PatternImage(8));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].title, "short.mem");
    EXPECT_EQ(messages.Shown()[0].lines, std::vector<std::string>{"Hibás memória fájl!"});

    test::TTempFolder::Write(Path("zeros.mem"), test::ForgedMemoryFile(kTerminalMemorySize, 0));
    chosen = Path("zeros.mem");
    form->MemoryLoadClick();
    // A well-formed image of zeros loads and turns saving off, leaving memory equal to a
    // default-constructed one.
    EXPECT_FALSE(form->MemorySaveEnabled());
    EXPECT_EQ(state.Memory(), TTerminalMemory{});
}

TEST_F(TerminalWindow, ANewWindowTakesTheSaveCommandFromTheState) {
    state.LoadMemory(test::PatternImage(1));
    // A new window reads whether saving is allowed from the state's memory, not from the previous
    // window.
    Create(TTerminalSettings{});
    EXPECT_TRUE(form->MemorySaveEnabled());
    state.ClearMemory();
    Create(TTerminalSettings{});
    EXPECT_FALSE(form->MemorySaveEnabled());
}

} // namespace
} // namespace tvx
