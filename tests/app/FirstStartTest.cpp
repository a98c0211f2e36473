// The first start (no settings file yet) on a screen of 1280 x 800, as the
// offscreen platform is told to have it: the default layout shows every window whole.
#include "app/ui/Form_Tarvolinex.h"

#include "model/ui/Form_Entries.h"
#include "params/ui/Form_Parameters.h"
#include "terminal/ui/Form_Terminal.h"
#include "tests/support/TestFolders.h"

#include "base/IniFile.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace tvx {
namespace {

std::string Text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

TEST(FirstStart, TheDefaultLayoutShowsEveryWindowWholeOnA1280x800Screen) {
    test::TTempFolder dir;
    TForm_Tarvolinex frame((dir / "tarvolinex.ini").string());
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));

    const QRect screen = frame.screen()->availableGeometry();
    ASSERT_EQ(screen.size(), QSize(1280, 800)) << "the screen the test platform was given";
    EXPECT_TRUE(screen.contains(frame.frameGeometry())) << Text(frame.frameGeometry());

    // The child windows live in the document area's viewport, in its coordinates.
    const QRect viewport = frame.MdiArea()->viewport()->rect();
    QWidget* const windows[] = {&frame.TerminalWindow(), &frame.ParametersWindow(), &frame.EntriesWindow()};
    for (QWidget* window : windows) {
        SCOPED_TRACE(window->objectName().toStdString());
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(viewport.contains(window->frameGeometry()))
            << Text(window->frameGeometry()) << " in " << Text(viewport);
    }
    frame.close();
}

// The parameters and entries windows follow the main window as it grows, where the
// user has not sized them; one the user has sized keeps its size, in this run and
// in the settings. A window that follows keeps the drawn size in the settings.
TEST(FirstStart, WindowsTheUserHasNotSizedFollowTheMainWindow) {
    test::TTempFolder dir;
    const auto ini = dir / "tarvolinex.ini";
    test::TTempFolder::Write(ini, "[Tarvolinex]\nPort=\n");
    TForm_Tarvolinex frame(ini.string());
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    TForm_Parameters& parameters = frame.ParametersWindow();
    TForm_Entries& entries = frame.EntriesWindow();
    const QSize parametersAtStart = parameters.widget()->size();
    const QSize entriesAtStart = entries.widget()->size();
    EXPECT_EQ(parametersAtStart.height(), 570) << "the drawn layout at the default size";

    frame.SetClientSize(1050, 740);
    QApplication::processEvents();
    ASSERT_EQ(frame.MdiArea()->viewport()->size(), QSize(1050, 740));
    EXPECT_EQ(parameters.widget()->size(), parametersAtStart + QSize(0, 100));
    // The parameters window stands beside it: the entries window grows downwards only.
    EXPECT_EQ(entries.widget()->size(), entriesAtStart + QSize(0, 100));
    EXPECT_LT(entries.geometry().right(), parameters.geometry().left());
    // With the parameters window hidden, it takes the room to the right as well.
    frame.findChild<QAction*>("Menu_HideParameters")->trigger();
    frame.FollowArea();
    EXPECT_EQ(entries.widget()->size(), entriesAtStart + QSize(200, 100));
    frame.findChild<QAction*>("Menu_ShowParameters")->trigger();
    frame.FollowArea();
    EXPECT_EQ(entries.widget()->size(), entriesAtStart + QSize(0, 100));

    // The user drags the entries window's frame: from then on it keeps its size.
    QWidget* window = &entries;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), window->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
    entries.resize(entries.size() + QSize(30, -40));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), window->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &release);
    ASSERT_TRUE(entries.UserSized());
    const QSize chosen = entries.widget()->size();
    frame.SetClientSize(1100, 780);
    QApplication::processEvents();
    EXPECT_EQ(entries.widget()->size(), chosen);
    EXPECT_EQ(parameters.widget()->size(), parametersAtStart + QSize(0, 140));
    EXPECT_FALSE(parameters.UserSized());

    frame.close();
    const auto value = [&](const char* section, const char* key) {
        return TIniDocument::Parse(test::TTempFolder::Read(ini)).Value(section, key).value_or("(missing)");
    };
    EXPECT_EQ(value("Parameters", "Height"), "570");
    EXPECT_EQ(value("Entries", "Width"), std::to_string(chosen.width()));
    EXPECT_EQ(value("Entries", "Height"), std::to_string(chosen.height()));
}

} // namespace
} // namespace tvx
