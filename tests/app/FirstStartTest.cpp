// The first start (no settings file yet) on a screen of 1280 x 800, as the
// offscreen platform is told to have it: the default layout shows every window whole.
#include "app/ui/Form_Tarvolinex.h"

#include "model/ui/Form_Entries.h"
#include "params/ui/Form_Parameters.h"
#include "terminal/ui/Form_Terminal.h"
#include "tests/support/TestFolders.h"

#include <QMdiArea>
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

} // namespace
} // namespace tvx
