// The modify dialog on screen (offscreen), over the sample converter's model: its
// controls, how each value format family is shown, keystrokes undone in the field,
// the four menu lists, the results of OK, Letöltés and Mégse, and the messages.
#include "params/ParamSelection.h"
#include "params/ui/Form_ParamModify.h"
#include "tests/params/RecordingCommands.h"
#include "tests/support/DecimalSeparatorScope.h"
#include "tests/support/SampleModel.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace tvx {
namespace {

using testing::LineOf;
using testing::RecordingCommands;

// Builds a QString from UTF-8 bytes; it is used wherever an expected text has accented letters, so
// the comparison with the widget's text is made between QStrings.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// Collects every item text of a combo box in list order, so a whole list can be checked with one
// QStringList comparison; an empty combo gives an empty list.
QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

// Each test gets a fixture with a freshly built sample model and one dialog that is reused across
// every Open call. Members are built in declaration order. The decimal separator scope therefore
// exists before the dialog and is destroyed after it. The model and the message recorder exist
// before the dialog that is constructed with references to them.
struct ModifyDialog : ::testing::Test {
    void SetUp() override {
        // The test stops here unless the sample build reports nothing; every expected value below
        // comes from that sample.
        ASSERT_EQ(testing::BuildSampleModel(model_), "");
        // With the recording commands attached, a Letöltés shows up in commands_.transfers instead
        // of going anywhere else.
        dialog_.SetCommands(&commands_);
    }

    // Finds the menu line of a number, then the parameter index of that line, and returns a
    // reference into the model's table, so writes through it change what the dialog reads on the
    // next Open or ModelRebuilt.
    TParamEntry& Param(const char* number) {
        return model_.ParamTable[model_.ParamIndexOf(LineOf(model_, number), true)];
    }
    // Reads the Modified flag of the line's menu entry; the tests use it to tell a commit that
    // changed the value from one that did not.
    bool Modified(const char* number) { return model_.MenuTable[LineOf(model_, number)].Has(TMenuFlag::Modified); }

    // What the parameters window does: an edit of the line's value, then the dialog.
    void Open(const char* number) {
        // Starts an edit of the line's Value slot and hands it to the dialog. show() returns at
        // once, unlike a modal exec, so the test can type and click afterwards.
        dialog_.SetEdit(model_.BeginEdit(LineOf(model_, number), TValueSlot::Value));
        dialog_.show();
        // A fatal assertion inside a helper only returns from the helper, not from the calling
        // test.
        ASSERT_TRUE(dialog_.isVisible());
    }
    // isVisibleTo asks whether the named child would be visible relative to the dialog, which is
    // what matters once format-specific controls are hidden or shown.
    bool Shows(const char* name) { return dialog_.findChild<QWidget*>(name)->isVisibleTo(&dialog_); }
    QComboBox* Menu(int k) { return dialog_.ComboMenu(k); }
    // Enabled states of the four menu lists, in order 1 to 4, for comparison against a literal
    // array.
    std::array<bool, 4> MenusEnabled() {
        return {Menu(1)->isEnabled(), Menu(2)->isEnabled(), Menu(3)->isEnabled(), Menu(4)->isEnabled()};
    }

    // Shown numbers use a comma as decimal separator while this object lives, which is why
    // expectations read "35,0" rather than "35.0".
    testsupport::TDecimalSeparatorScope comma_{","};
    // Records each message the dialog would show, so the tests can check its lines, icon and
    // buttons without a real message box.
    TScriptedMessageDialog messages_;
    RecordingCommands commands_;
    TFrequencyConverter model_;
    TForm_ParamModify dialog_{model_, messages_};
};

// The minimum size equals the maximum size, so the dialog cannot be resized.
TEST_F(ModifyDialog, FixedDialogWithItsControls) {
    EXPECT_EQ(dialog_.windowTitle(), Q("Paraméter módosítása"));
    EXPECT_TRUE(dialog_.isModal());
    EXPECT_EQ(dialog_.minimumSize(), QSize(291, 151));
    EXPECT_EQ(dialog_.maximumSize(), QSize(291, 151));
    EXPECT_EQ(dialog_.findChild<QWidget*>("Panel_Parameter")->geometry(), QRect(10, 10, 191, 131));
    EXPECT_EQ(dialog_.EditParameter()->geometry(), QRect(35, 40, 116, 21));
    EXPECT_EQ(dialog_.ComboSelect()->geometry().topLeft(), QPoint(35, 40));
    // The lists sit at x = 15 + 40·(k−1): 15, 55, 95, 135. Each is 41 wide, so neighbouring lists
    // overlap by one pixel (15 + 41 = 56).
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(Menu(k)->geometry(), QRect(15 + 40 * (k - 1), 40, 41, 21)) << k;
    EXPECT_EQ(dialog_.LabelMeasure()->pos(), QPoint(152, 42));
    // Each row pairs a caption text, its value label and the row's top; before any edit is loaded,
    // every value label reads "-".
    const struct {
        const char* caption;
        QLabel* value;
        int top;
    } limits[] = {{"Alapbeállítás:", dialog_.LabelDefaultValue(), 75},
                  {"Minimum:", dialog_.LabelMinValue(), 90},
                  {"Maximum:", dialog_.LabelMaxValue(), 105}};
    for (const auto& l : limits) {
        EXPECT_EQ(l.value->pos(), QPoint(80, l.top));
        EXPECT_EQ(l.value->text(), "-");
        // The captions have no accessors, so every label is scanned and the match must agree on
        // both text and y.
        bool captionFound = false;
        for (const QLabel* label : dialog_.findChildren<QLabel*>())
            captionFound |= label->text() == Q(l.caption) && label->y() == l.top;
        EXPECT_TRUE(captionFound) << l.caption;
    }
    EXPECT_EQ(dialog_.ButtonOK()->text(), "OK");
    EXPECT_EQ(dialog_.ButtonDownload()->text(), Q("Letöltés"));
    EXPECT_EQ(dialog_.ButtonCancel()->text(), Q("Mégse"));
    EXPECT_EQ(dialog_.ButtonOK()->pos(), QPoint(210, 10));
    EXPECT_EQ(dialog_.ButtonDownload()->pos(), QPoint(210, 45));
    EXPECT_EQ(dialog_.ButtonCancel()->pos(), QPoint(210, 80));
    // Bold at 13 pixels is the title's full size; LongTitlesAreNotCutOff checks that a shrunken
    // title comes back to it.
    EXPECT_TRUE(dialog_.LabelParameter()->font().bold());
    EXPECT_EQ(dialog_.LabelParameter()->font().pixelSize(), 13);
}

TEST_F(ModifyDialog, ShowsEachFormatFamilyAndStartsAfreshEveryTime) {
    // A number: the field, its unit and limits.
    Open("2-1-3");
    EXPECT_EQ(dialog_.LabelParameter()->text(), Q("2-1-3  Alapjel"));
    EXPECT_TRUE(Shows("Edit_Parameter"));
    EXPECT_FALSE(Shows("Combo_Select"));
    EXPECT_FALSE(Shows("Combo_Menu1"));
    // The whole value is selected on opening, so the first keystroke replaces it, which
    // BadKeystrokesAreUndone relies on.
    EXPECT_EQ(dialog_.EditParameter()->text(), "35,0");
    EXPECT_EQ(dialog_.EditParameter()->selectedText(), "35,0");
    EXPECT_EQ(dialog_.EditParameter()->maxLength(), 8);
    // The last accepted text starts equal to the text shown in the field.
    EXPECT_EQ(dialog_.LastAccepted(), "35,0");
    EXPECT_TRUE(Shows("Label_Measure"));
    EXPECT_EQ(dialog_.LabelMeasure()->text(), "Hz");
    EXPECT_EQ(dialog_.LabelDefaultValue()->text(), "25,0");
    EXPECT_EQ(dialog_.LabelMinValue()->text(), "0,0");
    EXPECT_EQ(dialog_.LabelMaxValue()->text(), "600,0");
    EXPECT_TRUE(dialog_.LabelMaxValue()->isEnabled());
    EXPECT_TRUE(dialog_.findChild<QLabel*>("Label_Max")->isEnabled());
    // The view keeps the upper limit as a decimal value, while the label shows it formatted with
    // the comma separator.
    EXPECT_EQ(dialog_.View().MaxValue, TDecimal::FromScaled(600, 0));
    EXPECT_EQ(dialog_.focusWidget(), dialog_.EditParameter());
    // The same dialog instance is reopened below, so each section also checks that nothing from
    // the previous showing remains.
    dialog_.reject();

    // A selector: the available options, the current one chosen.
    Param("2-3-2").Value = 2;
    Open("2-3-2");
    EXPECT_EQ(dialog_.LabelParameter()->text(), Q("2-3-2  Parancs forrás"));
    EXPECT_FALSE(Shows("Edit_Parameter"));
    EXPECT_TRUE(Shows("Combo_Select"));
    EXPECT_FALSE(Shows("Combo_SelectTmp"));
    EXPECT_FALSE(Shows("Label_Measure"));
    EXPECT_EQ(Items(dialog_.ComboSelect()), (QStringList{Q("Terminál"), "Kapcsok", "Soros", "Busz"}));
    EXPECT_EQ(dialog_.ComboSelect()->currentText(), "Soros");
    EXPECT_EQ(dialog_.LabelDefaultValue()->text(), "Kapcsok");
    EXPECT_EQ(dialog_.LabelMinValue()->text(), "-");
    EXPECT_EQ(dialog_.LabelMaxValue()->text(), "-");
    // For a selector, the limit rows are greyed together with their captions, yet the default row
    // still shows the option text.
    EXPECT_FALSE(dialog_.LabelDefaultValue()->isEnabled());
    EXPECT_FALSE(dialog_.findChild<QLabel*>("Label_Default")->isEnabled());
    EXPECT_EQ(dialog_.focusWidget(), dialog_.ComboSelect());
    dialog_.reject();

    // A selector with unavailable options: offered are only the available ones.
    Open("5-1-1-1");
    // The hidden list holds all 16 options, while the visible list holds the 14 available ones;
    // the two "Tartalék" options make up the difference.
    EXPECT_EQ(dialog_.ComboSelectTmp()->count(), 16);
    EXPECT_EQ(dialog_.ComboSelect()->count(), 14);
    EXPECT_FALSE(Items(dialog_.ComboSelect()).contains(Q("Tartalék")));
    EXPECT_EQ(dialog_.ComboSelect()->currentText(), "Start");
    dialog_.reject();

    // A four-character text.
    Open("6-2-2");
    EXPECT_EQ(dialog_.LabelParameter()->text(), Q("6-2-2  Hely kód"));
    EXPECT_TRUE(Shows("Edit_Parameter"));
    EXPECT_EQ(dialog_.EditParameter()->text(), "A1");
    EXPECT_EQ(dialog_.EditParameter()->selectedText(), "A1");
    EXPECT_GT(dialog_.EditParameter()->maxLength(), 4) << "a paste is not cut; typing stops at 4 by the filter";
    EXPECT_EQ(dialog_.LabelDefaultValue()->text(), "A1");
    EXPECT_EQ(dialog_.LabelMaxValue()->text(), "-");
    EXPECT_FALSE(dialog_.LabelMaxValue()->isEnabled());
    EXPECT_FALSE(Shows("Label_Measure"));
    dialog_.reject();

    // A menu reference: four lists for the line the value names.
    Open("11-22-1");
    EXPECT_FALSE(Shows("Edit_Parameter"));
    for (int k = 1; k <= 4; ++k) EXPECT_TRUE(Menu(k)->isVisibleTo(&dialog_)) << k;
    EXPECT_EQ(Menu(1)->currentText(), "1");
    EXPECT_EQ(Menu(2)->currentText(), "1");
    EXPECT_EQ(Menu(3)->currentText(), "1");
    EXPECT_EQ(Menu(4)->count(), 0);
    EXPECT_EQ(MenusEnabled(), (std::array<bool, 4>{true, true, true, false}));
    // A disabled list is painted in the button colour instead of the base colour, so it reads as
    // inactive.
    const QPalette app = QApplication::palette();
    EXPECT_EQ(Menu(1)->palette().color(QPalette::Base), app.color(QPalette::Base));
    EXPECT_EQ(Menu(4)->palette().color(QPalette::Base), app.color(QPalette::Button));
    // The default word is shown as a menu code.
    const std::uint16_t defaultWord = Param("11-22-1").DefaultValue;
    // The default is compared with the model's menu code text trimmed of surrounding spaces.
    EXPECT_EQ(dialog_.LabelDefaultValue()->text().toStdString(),
              testing::Trimmed(TFrequencyConverter::MenuCodeText(defaultWord)));
    EXPECT_EQ(dialog_.LabelMinValue()->text(), "-");
    EXPECT_FALSE(dialog_.LabelMinValue()->isEnabled());
    EXPECT_EQ(dialog_.focusWidget(), Menu(1));
    dialog_.reject();

    // A number again: nothing of the other showings stays.
    Open("1-2-2");
    EXPECT_TRUE(Shows("Edit_Parameter"));
    EXPECT_FALSE(Shows("Combo_Menu1"));
    EXPECT_FALSE(Shows("Combo_Select"));
    EXPECT_EQ(dialog_.EditParameter()->maxLength(), 8);
    EXPECT_EQ(dialog_.EditParameter()->text(), "N");
    EXPECT_EQ(dialog_.LabelMaxValue()->text(), "3000,0");
    EXPECT_EQ(dialog_.LabelMeasure()->text(), "MWh");
    EXPECT_TRUE(dialog_.LabelMaxValue()->isEnabled());
}

// A title too wide for its label is shrunk until it fits, but not below 10 pixels and always in
// bold.
TEST_F(ModifyDialog, LongTitlesAreNotCutOff) {
    QLabel* title = dialog_.LabelParameter();
    for (const char* number : {"10-4-3", "4-2-2", "1-1-1"}) {
        SCOPED_TRACE(number);
        Open(number);
        // Fitting means the text's horizontal advance in the label's current font is no wider than
        // the label itself.
        EXPECT_LE(QFontMetrics(title->font()).horizontalAdvance(title->text()), title->width());
        EXPECT_GE(title->font().pixelSize(), 10);
        EXPECT_TRUE(title->font().bold());
        dialog_.reject();
    }
    // The last title opened fits at full size, so returning to 13 shows that the shrink from an
    // earlier opening is not carried over.
    EXPECT_EQ(title->font().pixelSize(), 13) << "a short title keeps its size";
}

TEST_F(ModifyDialog, BadKeystrokesAreUndone) {
    // With the limit set to 100.0, a keystroke that would push the value above it is undone.
    Param("2-1-3").Max = 1000; // 100.0
    Open("2-1-3");
    QLineEdit* edit = dialog_.EditParameter();
    // Trace: "12.34" replaces the selected "35,0". The 4 would add a second decimal, so it is
    // undone, leaving "12.3" with the cursor at its end. A dot is accepted as well as the comma.
    QTest::keyClicks(edit, "12.34"); // replaces the selected value
    EXPECT_EQ(edit->text(), "12.3");
    EXPECT_EQ(edit->cursorPosition(), 4);
    edit->setCursorPosition(1);
    // Inserting 9 at position 1 would make 192.3, which is over 100.0, so the text and the cursor
    // both go back.
    QTest::keyClick(edit, '9'); // 192.3
    EXPECT_EQ(edit->text(), "12.3");
    EXPECT_EQ(edit->cursorPosition(), 1);
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(edit->text(), "12.3");
    edit->selectAll();
    // The lone minus stays in the field; OK then refuses it as "no number", as
    // RefusedEntriesAreToldAndTheDialogStaysOpen shows.
    QTest::keyClicks(edit, "-");
    EXPECT_EQ(edit->text(), "-") << "a lone minus where negatives are allowed";
    dialog_.reject();

    Open("2-2-3"); // format 9
    // A lowercase letter typed here is shown as a capital.
    QTest::keyClicks(dialog_.EditParameter(), "n");
    EXPECT_EQ(dialog_.EditParameter()->text(), "N");
    dialog_.reject();

    Param("5-1-1-2").Value = 20;
    Open("5-1-1-2"); // format 25
    QTest::keyClicks(dialog_.EditParameter(), "-");
    // The stored 20 shows as "2,0"; the refused minus leaves the cursor at the start, where it
    // was.
    EXPECT_EQ(dialog_.EditParameter()->text(), "2,0");
    EXPECT_EQ(dialog_.EditParameter()->cursorPosition(), 0);
    dialog_.reject();

    Open("6-2-1"); // a text takes any character; typing stops at its length
    // Nine characters are typed. Letters, minus and dots are all kept, and only the ninth, "%", is
    // dropped at the length of 8.
    QTest::keyClicks(dialog_.EditParameter(), "x-1.5.5N%");
    EXPECT_EQ(dialog_.EditParameter()->text(), "x-1.5.5N");
}

TEST_F(ModifyDialog, MinusInFormats24To26OnlyWithANegativeMinimum) {
    // 3-2-3: format 26, -50.00..50.00. The minus is typed and stored.
    Open("3-2-3");
    QTest::keyClicks(dialog_.EditParameter(), "-25");
    EXPECT_EQ(dialog_.EditParameter()->text(), "-25");
    dialog_.ButtonOK()->click();
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(dialog_.result(), TForm_ParamModify::kApplied);
    // −25 with two decimals is −2500, stored as its 16-bit two's complement, 65536 − 2500 = 63036,
    // so the comparison uses the same cast.
    EXPECT_EQ(Param("3-2-3").Value, static_cast<std::uint16_t>(-2500));
    EXPECT_TRUE(Modified("3-2-3"));

    // A negative value the converter holds is shown, and confirmed as shown.
    ASSERT_EQ(testing::BuildSampleModel(model_), "");
    Param("3-2-3").Value = static_cast<std::uint16_t>(-1234);
    Open("3-2-3");
    EXPECT_EQ(dialog_.EditParameter()->text(), "-12,34");
    EXPECT_EQ(dialog_.LabelMinValue()->text(), "-50,00");
    // The unchanged value passes the limit check, so OK applies without any message.
    dialog_.ButtonOK()->click();
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(dialog_.result(), TForm_ParamModify::kApplied);
    EXPECT_TRUE(messages_.Shown().empty());
    EXPECT_EQ(Param("3-2-3").Value, static_cast<std::uint16_t>(-1234));

    // Below the minimum: the limit message, as for any value.
    Open("3-2-3");
    QTest::keyClicks(dialog_.EditParameter(), "-60");
    dialog_.ButtonOK()->click();
    EXPECT_TRUE(dialog_.isVisible());
    ASSERT_EQ(messages_.Shown().size(), 1u);
    EXPECT_EQ(messages_.Shown()[0].lines, std::vector<std::string>{"Határértéken kívüli érték!"});
    // A refused commit leaves the stored value as it was before the dialog opened.
    EXPECT_EQ(Param("3-2-3").Value, static_cast<std::uint16_t>(-1234));
    dialog_.reject();

    // The same parameter with a minimum of 0: the minus key is undone.
    Param("7-3-2").Min = 0;
    // With no decimals, the value 5 shows as "5".
    Param("7-3-2").Value = 5;
    Open("7-3-2");
    QTest::keyClicks(dialog_.EditParameter(), "-");
    EXPECT_EQ(dialog_.EditParameter()->text(), "5");
    dialog_.reject();
}

// Each case pastes a text the field keeps whole; OK must then refuse it with its own message
// rather than shorten it. "ÁRBOC" has five characters against a limit of four.
TEST_F(ModifyDialog, ATextThatDoesNotFitIsRefusedNotCut) {
    const struct {
        const char* number;
        const char* pasted;
        const char* message;
    } cases[] = {
        {"6-2-1", "ABCDEFGHIJ", "A szöveg túl hosszú: legfeljebb 8 karakter."},
        {"6-2-2", "ÁRBOC", "A szöveg túl hosszú: legfeljebb 4 karakter."},
        {"6-2-2", "ЖЖ", "A szöveg olyan karaktert tartalmaz, amelyet a frekvenciaváltó nem tud megjeleníteni."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        // Rebuilding and clearing per case keeps the message count and the text from earlier cases
        // out of each check.
        ASSERT_EQ(testing::BuildSampleModel(model_), "");
        messages_.Clear();
        const std::uint16_t param = model_.ParamIndexOf(LineOf(model_, c.number), true);
        // The stored text is captured through the model so it can be compared after the refused
        // OK.
        const std::string before = model_.TextVariableText(param, TValueSlot::Value, false);
        Open(c.number);
        QApplication::clipboard()->setText(Q(c.pasted));
        // Selecting everything first makes the paste replace the value instead of inserting into
        // it.
        dialog_.EditParameter()->selectAll();
        QTest::keySequence(dialog_.EditParameter(), QKeySequence::Paste);
        EXPECT_EQ(dialog_.EditParameter()->text(), Q(c.pasted)) << "kept whole";
        dialog_.ButtonOK()->click();
        EXPECT_TRUE(dialog_.isVisible());
        ASSERT_EQ(messages_.Shown().size(), 1u);
        EXPECT_EQ(messages_.Shown()[0].lines, std::vector<std::string>{c.message});
        EXPECT_EQ(model_.TextVariableText(param, TValueSlot::Value, false), before);
        EXPECT_FALSE(Modified(c.number));
        dialog_.reject();
    }
}

TEST_F(ModifyDialog, MenuListsFollowTheChoiceAndEnterMovesOn) {
    // The value names line "12", which has no second level, so only the first list is filled and
    // enabled.
    Param("11-22-1").Value = static_cast<std::uint16_t>(LineOf(model_, "12"));
    Open("11-22-1");
    EXPECT_EQ(Menu(1)->currentText(), "12");
    EXPECT_EQ(MenusEnabled(), (std::array<bool, 4>{true, false, false, false}));
    for (int k = 2; k <= 4; ++k) {
        EXPECT_EQ(Menu(k)->count(), 0) << k;
        EXPECT_EQ(Menu(k)->currentIndex(), -1) << k;
    }

    // Choosing "5" fills list 2 with that group's entries and picks the first, "0", which enables
    // list 2 and nothing further.
    Menu(1)->setCurrentIndex(Menu(1)->findText("5"));
    EXPECT_EQ(Items(Menu(2)), (QStringList{"0", "1", "2"}));
    EXPECT_EQ(Menu(2)->currentText(), "0");
    EXPECT_EQ(MenusEnabled(), (std::array<bool, 4>{true, true, false, false}));
    Menu(2)->setCurrentIndex(Menu(2)->findText("1"));
    EXPECT_EQ(Menu(3)->count(), 9);
    EXPECT_EQ(Menu(3)->currentText(), "0");
    EXPECT_EQ(MenusEnabled(), (std::array<bool, 4>{true, true, true, false}));
    Menu(3)->setCurrentIndex(Menu(3)->findText("2"));
    EXPECT_EQ(Items(Menu(4)), (QStringList{"0", "1", "2", "3"}));
    EXPECT_EQ(Menu(4)->currentText(), "0");
    EXPECT_EQ(MenusEnabled(), (std::array<bool, 4>{true, true, true, true}));
    // On a new first choice the lists keep their chosen positions wherever the new branch has
    // them. Here, 2-1-2 keeps "1" and "2", but list 4 goes disabled because that group has no
    // items.
    Menu(1)->setCurrentIndex(Menu(1)->findText("2")); // 2-1-2: that group has no items
    EXPECT_EQ(Menu(3)->currentText(), "2");
    EXPECT_EQ(MenusEnabled(), (std::array<bool, 4>{true, true, true, false}));

    QTest::keyClick(Menu(1), Qt::Key_Return);
    EXPECT_EQ(dialog_.focusWidget(), Menu(2));
    QTest::keyClick(Menu(2), Qt::Key_Return);
    EXPECT_EQ(dialog_.focusWidget(), Menu(3));
    EXPECT_TRUE(dialog_.isVisible());
    QTest::keyClick(Menu(3), Qt::Key_Return); // the next list is disabled: OK
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(dialog_.result(), TForm_ParamModify::kApplied);
    EXPECT_EQ(Param("11-22-1").Value, LineOf(model_, "2-1-2"));
    EXPECT_TRUE(Modified("11-22-1"));
}

// Each case starts from a rebuilt model in which 2-1-3 holds 350, shown as "35,0". Typing "12,5"
// or "12.5" gives 125. Results are 1 for OK and Enter, 17 for Letöltés, and 2 for Mégse and
// Escape.
TEST_F(ModifyDialog, ResultsOfOkLetoltesAndMegse) {
    const std::size_t line = LineOf(model_, "2-1-3");
    const struct {
        const char* name;
        const char* number;
        std::function<void(TForm_ParamModify&)> act;
        int result;
        std::uint16_t value; // afterwards
        bool modified;
        bool downloaded;
    } cases[] = {
        {"OK", "2-1-3",
         [](auto& d) {
             QTest::keyClicks(d.EditParameter(), "12,5");
             d.ButtonOK()->click();
         },
         1, 125, true, false},
        {"Enter in the field", "2-1-3",
         [](auto& d) {
             QTest::keyClicks(d.EditParameter(), "12.5");
             QTest::keyClick(d.EditParameter(), Qt::Key_Return);
         },
         1, 125, true, false},
        {"Letöltés", "2-1-3",
         [](auto& d) {
             QTest::keyClicks(d.EditParameter(), "12,5");
             d.ButtonDownload()->click();
         },
         17, 125, true, true},
        {"Letöltés of the value as it was: downloaded, not marked", "2-1-3",
         [](auto& d) { d.ButtonDownload()->click(); }, 17, 350, false, true},
        {"Mégse", "2-1-3",
         [](auto& d) {
             QTest::keyClicks(d.EditParameter(), "12,5");
             d.ButtonCancel()->click();
         },
         2, 350, false, false},
        {"Escape in the field", "2-1-3",
         [](auto& d) {
             QTest::keyClicks(d.EditParameter(), "12,5");
             QTest::keyClick(d.EditParameter(), Qt::Key_Escape);
         },
         2, 350, false, false},
        {"Escape on a button", "2-1-3",
         [](auto& d) {
             QTest::keyClicks(d.EditParameter(), "12,5");
             QTest::keyClick(d.ButtonDownload(), Qt::Key_Escape);
         },
         2, 350, false, false},
        {"Enter in the option list", "2-3-2",
         [](auto& d) {
             // "Busz" is the fourth item, so Enter stores 3; with Escape the sample's 1 stays.
             d.ComboSelect()->setCurrentIndex(d.ComboSelect()->findText("Busz"));
             QTest::keyClick(d.ComboSelect(), Qt::Key_Return);
         },
         1, 3, true, false},
        {"Escape in the option list", "2-3-2",
         [](auto& d) {
             d.ComboSelect()->setCurrentIndex(d.ComboSelect()->findText("Busz"));
             QTest::keyClick(d.ComboSelect(), Qt::Key_Escape);
         },
         2, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(testing::BuildSampleModel(model_), "");
        // Only the transfers are cleared between cases. The messages never are, so a message in
        // any case would also fail the empty-message checks of every later case.
        commands_.transfers.clear();
        Open(c.number);
        c.act(dialog_);
        EXPECT_FALSE(dialog_.isVisible());
        EXPECT_EQ(dialog_.result(), c.result);
        EXPECT_EQ(Param(c.number).Value, c.value);
        EXPECT_EQ(Modified(c.number), c.modified);
        // A download is recorded as exactly one transfer for the edited line.
        const std::vector<RecordingCommands::TTransfer> transfers{
            {sel::SelectedChanged, true, static_cast<std::uint16_t>(line)}};
        EXPECT_EQ(commands_.transfers, c.downloaded ? transfers : std::vector<RecordingCommands::TTransfer>{});
        EXPECT_TRUE(messages_.Shown().empty());
    }
}

// Every case clicks both OK and Letöltés. Each click must show the message and keep the dialog
// open, so two messages are expected. The value, the Modified flag and the transfers must stay
// untouched, which means Letöltés is refused before anything is sent.
TEST_F(ModifyDialog, RefusedEntriesAreToldAndTheDialogStaysOpen) {
    const struct {
        const char* name;
        const char* number;
        std::uint16_t value; // before
        std::function<void(ModifyDialog&)> act;
        const char* message;
    } cases[] = {
        {"no number", "2-1-3", 350, [](auto& t) { QTest::keyClicks(t.dialog_.EditParameter(), "-"); },
         "Hibás érték!"},
        {"below the minimum", "2-2-1", 100, [](auto& t) { QTest::keyClicks(t.dialog_.EditParameter(), "0"); },
         "Határértéken kívüli érték!"},
        {"the current option is unavailable and nothing is chosen", "5-1-1-1", 13,
         [](auto& t) { EXPECT_EQ(t.dialog_.ComboSelect()->currentIndex(), -1); }, "Határértéken kívüli érték!"},
        {"the chosen option became unavailable meanwhile", "5-1-1-1", 0,
         [](auto& t) {
             // Availability is a bit per option in the word at SelectorTable[4 · group]. Clearing
             // bit 1 after "Start" is chosen makes the commit-time check find the chosen option no
             // longer available.
             t.dialog_.ComboSelect()->setCurrentIndex(t.dialog_.ComboSelect()->findText("Start"));
             std::uint16_t& availability = t.model_.SelectorTable[4 * t.Param("5-1-1-1").SelectorGroup()];
             availability = static_cast<std::uint16_t>(availability & ~(1u << 1));
         },
         "Nem választható érték!"},
        {"a menu number no line has (0 in the first list)", "11-22-1",
         static_cast<std::uint16_t>(LineOf(model_, "1-1-1")),
         [](auto& t) {
             // No line has 0 as its first number, so the further lists stay disabled and OK has no
             // line to store.
             t.Menu(1)->setCurrentIndex(t.Menu(1)->findText("0"));
             EXPECT_FALSE(t.Menu(2)->isEnabled());
         },
         "Nem választható érték!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(testing::BuildSampleModel(model_), "");
        messages_.Clear();
        // The value is set after the rebuild and before Open, so the dialog shows it.
        Param(c.number).Value = c.value;
        Open(c.number);
        c.act(*this);
        for (QPushButton* button : {dialog_.ButtonOK(), dialog_.ButtonDownload()}) {
            button->click();
            EXPECT_TRUE(dialog_.isVisible());
        }
        ASSERT_EQ(messages_.Shown().size(), 2u);
        const TShownMessage& shown = messages_.Shown()[0];
        EXPECT_EQ(shown.icon, TIconKind::Error);
        EXPECT_EQ(shown.caption, "Hiba!");
        // The message's title is the dialog's own title text, so it names the parameter being
        // edited.
        EXPECT_EQ(shown.title, dialog_.LabelParameter()->text().toStdString());
        EXPECT_EQ(shown.lines, std::vector<std::string>{c.message});
        EXPECT_EQ(shown.flags, btn::Ok);
        EXPECT_EQ(messages_.Shown()[1].lines, std::vector<std::string>{c.message});
        EXPECT_EQ(Param(c.number).Value, c.value);
        EXPECT_FALSE(Modified(c.number));
        EXPECT_TRUE(commands_.transfers.empty());
        dialog_.reject();
    }
}

// Two options share the text "Tartalék", so the dialog must map a choice by its place in the list,
// not by its text.
TEST_F(ModifyDialog, OptionsSharingATextAreChosenByTheirPlaceInTheList) {
    // Options 13 and 14 of 5-1-1-1 are both "Tartalék"; the sample offers neither.
    const struct {
        const char* name;
        unsigned offered;    // options made available
        int tartalek;        // which "Tartalék" of the list is chosen, from 0
        std::uint16_t value; // stored
    } cases[] = {
        {"the first unavailable: the one listed is option 14", 1u << 14, 0, 14},
        {"both offered: the first one listed", (1u << 13) | (1u << 14), 0, 13},
        {"both offered: the second one listed", (1u << 13) | (1u << 14), 1, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(testing::BuildSampleModel(model_), "");
        std::uint16_t& availability = model_.SelectorTable[4 * Param("5-1-1-1").SelectorGroup()];
        // The offered bits are ORed into the group's availability word; the sample offers neither
        // option.
        availability = static_cast<std::uint16_t>(availability | c.offered);
        Open("5-1-1-1");
        const QStringList items = Items(dialog_.ComboSelect());
        // Each further indexOf starts one past the last hit, so after k rounds, index is the
        // (k+1)-th "Tartalék" in the list.
        qsizetype index = items.indexOf(Q("Tartalék"));
        for (int k = 0; k < c.tartalek; ++k)
            index = items.indexOf(Q("Tartalék"), index + 1);
        ASSERT_GE(index, 0);
        dialog_.ComboSelect()->setCurrentIndex(static_cast<int>(index));
        dialog_.ButtonOK()->click();
        EXPECT_FALSE(dialog_.isVisible());
        EXPECT_TRUE(messages_.Shown().empty());
        EXPECT_EQ(Param("5-1-1-1").Value, c.value);
        EXPECT_TRUE(Modified("5-1-1-1"));

        // Opened again, the stored option is the one selected, not its namesake.
        Open("5-1-1-1");
        // On reopening, the stored option must select the same position; a lookup by text would
        // land on the first namesake instead.
        EXPECT_EQ(dialog_.ComboSelect()->currentIndex(), static_cast<int>(index));
        dialog_.reject();
    }
}

// A readout that ends while the dialog is open: the same converter and the same
// parameter keep the dialog, what was typed, and the limits as they are now;
// another converter or another parameter on the line closes it with the reason.
TEST_F(ModifyDialog, AReadoutKeepsTheDialogForTheSameParameterAndOtherwiseSaysWhyItClosed) {
    Open("2-1-3");
    QTest::keyClicks(dialog_.EditParameter(), "12,5");
    // The limit is changed under the open dialog, and the label then reads "40,0" while the typed
    // "12,5" stays.
    Param("2-1-3").Max = 400; // read anew: the converter has another upper limit now
    dialog_.ModelRebuilt();
    EXPECT_TRUE(dialog_.isVisible());
    EXPECT_EQ(dialog_.EditParameter()->text(), "12,5");
    EXPECT_EQ(dialog_.LabelMaxValue()->text(), "40,0");
    EXPECT_TRUE(messages_.Shown().empty());
    dialog_.ButtonOK()->click();
    EXPECT_EQ(Param("2-1-3").Value, 125) << "the typed value lands on its own parameter";

    // A selector keeps the option chosen.
    Param("2-3-2").Value = 2;
    Open("2-3-2");
    // Index 3 is "Busz", which must survive the rebuild.
    dialog_.ComboSelect()->setCurrentIndex(3);
    dialog_.ModelRebuilt();
    EXPECT_TRUE(dialog_.isVisible());
    EXPECT_EQ(dialog_.ComboSelect()->currentText(), "Busz");
    dialog_.reject();

    const struct {
        const char* name;
        std::function<void(ModifyDialog&)> change;
        std::string reason;
    } cases[] = {
        {"another converter",
         [](ModifyDialog& t) { t.model_.Identity.Words[t.model_.Identity.Words.size() - kIdentificationWords + 5] += 1; },
         modifytext::OtherConverter},
        {"another format on the line",
         [](ModifyDialog& t) { t.Param("2-1-3").TypeWord ^= static_cast<std::uint16_t>(1u << 7); },
         modifytext::OtherParameter("2-1-3")},
        {"another menu number on the line",
         [](ModifyDialog& t) { t.model_.MenuTable[LineOf(t.model_, "2-1-3")].Code += 1; },
         modifytext::OtherParameter("2-1-3")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The model is copied before each change and restored after it, so the next case starts
        // again from the same converter, parameter and values.
        TFrequencyConverter saved = model_;
        messages_.Clear();
        Open("2-1-3");
        QTest::keyClicks(dialog_.EditParameter(), "33");
        TParamEntry& edited = Param("2-1-3");
        // The value is captured before the change so the check after closing shows that the typed
        // "33" was never committed.
        const std::uint16_t before = edited.Value;
        c.change(*this);
        dialog_.ModelRebuilt();
        EXPECT_FALSE(dialog_.isVisible());
        EXPECT_EQ(dialog_.result(), TForm_ParamModify::kCancelled);
        ASSERT_EQ(messages_.Shown().size(), 1u);
        EXPECT_EQ(messages_.Shown()[0].title, modifytext::Closed);
        EXPECT_EQ(messages_.Shown()[0].lines, std::vector<std::string>{c.reason});
        EXPECT_EQ(edited.Value, before) << "nothing committed";
        model_ = saved;
    }
}

} // namespace
} // namespace tvx
