// Every window at first start, in the test platform's font and in a font half as
// large again: no label, button, box title or option is narrower than its text.
#include "app/ui/Form_Tarvolinex.h"

#include "app/ui/Form_MessageDialog.h"
#include "base/ui/FitText.h"
#include "params/ParamFileLoad.h"
#include "params/ui/Form_ParamSelect.h"
#include "tests/support/TestFolders.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tvx {
namespace {

class TextFit : public ::testing::TestWithParam<double> {
protected:
    void SetUp() override {
        saved_ = QApplication::font();
        QFont font = saved_;
        font.setPointSizeF(saved_.pointSizeF() * GetParam());
        QApplication::setFont(font);
    }
    void TearDown() override { QApplication::setFont(saved_); }

private:
    QFont saved_;
};

std::vector<QWidget*> Windows(QWidget& frame) {
    std::vector<QWidget*> windows{&frame};
    for (QWidget* w : frame.findChildren<QWidget*>())
        if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w)) windows.push_back(w);
    return windows;
}

TEST_P(TextFit, NoTextIsWiderThanItsWidgetInAnyWindowAtFirstStart) {
    test::TTempFolder dir;
    test::TTempFolder::Write(dir / "tarvolinex.ini", "[Tarvolinex]\nPort=\n");
    TForm_Tarvolinex frame((dir / "tarvolinex.ini").string());
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const auto check = [&](const char* when) {
        for (QWidget* window : Windows(frame)) {
            SCOPED_TRACE(std::string(when) + ": " + window->objectName().toStdString());
            EXPECT_EQ(TextsCutOff(window).join("\n").toStdString(), "");
        }
    };
    check("at start");

    // And the windows opened on demand: the sample's set, the memories, the trend,
    // the history and the help.
    frame.SetNewSetChooser([](const QStringList& choices) { return static_cast<int>(choices.size()) - 1; });
    frame.findChild<QAction*>("Menu_NewParameter")->trigger();
    ASSERT_EQ(frame.ParamFileWindows().size(), 1u);
    frame.Menu_ShowParamMemoryClick();
    ASSERT_NE(frame.ParamMemoryWindow(), nullptr);
    frame.ShowTrendWindow();
    frame.ShowHistoryWindow();
    frame.ShowHelp("index.html");
    QApplication::processEvents();
    check("opened");

    // Closing asks whether to save the unsaved set: the question fits too; "Nem" drops it.
    QString question;
    QTimer::singleShot(0, &frame, [&] {
        auto& dialog = frame.MessageDialog();
        question = TextsCutOff(&dialog).join("\n");
        dialog.done(btn::No);
    });
    EXPECT_TRUE(frame.close());
    EXPECT_EQ(question.toStdString(), "");
}

// A log window, opened on its own: its read holds the line, so no other window
// that reads opens beside it.
TEST_P(TextFit, TheLogWindowFits) {
    test::TTempFolder dir;
    test::TTempFolder::Write(dir / "tarvolinex.ini", "[Tarvolinex]\nPort=\n");
    TForm_Tarvolinex frame((dir / "tarvolinex.ini").string());
    frame.show();
    frame.Menu_ShowEventLogClick();
    auto* log = frame.findChild<QMdiSubWindow*>("Form_EventLog");
    ASSERT_NE(log, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(TextsCutOff(log).join("\n").toStdString(), "");
    frame.close();
}

// The selection dialog's options carry the operation's verb: every operation fits.
TEST_P(TextFit, TheSelectionDialogFitsEveryOperation) {
    TForm_MessageDialog messages;
    TForm_ParamSelect dialog(messages);
    struct Operation {
        const char* caption;
        const char* verb;
        bool single;
        bool narrowing;
    };
    const Operation operations[] = {
        {"Paraméterek letöltése", "letöltése", false, true},
        {"Paraméterek kiolvasása", "kiolvasása", false, true},
        {filetext::LoadCaption, filetext::LoadVerb, false, true},
        {filetext::LoadCaption, filetext::LoadVerb, true, true},
        {"Alapérték beállítása", "", false, false},
        {"Alapérték beállítása", "", true, false},
    };
    int widest = 0;
    for (const Operation& operation : operations) {
        SCOPED_TRACE(std::string(operation.caption) + (operation.single ? ", one line" : ""));
        dialog.Configure(operation.caption, operation.verb, operation.single);
        dialog.Layout(operation.narrowing, false);
        EXPECT_EQ(TextsCutOff(&dialog).join("\n").toStdString(), "");
        widest = std::max(widest, dialog.width());
    }
    // Fitted afresh each time: a short operation after a long one is not left wide.
    dialog.Configure("Alapérték beállítása", "", true);
    dialog.Layout(false, false);
    EXPECT_LE(dialog.width(), widest);
    if (GetParam() == 1.0) {
        EXPECT_EQ(dialog.width(), TParamSelection::kClientWidth);
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, TextFit, ::testing::Values(1.0, 1.5),
                         [](const auto& font) { return font.param == 1.0 ? std::string("Default") : std::string("Larger"); });

} // namespace
} // namespace tvx
