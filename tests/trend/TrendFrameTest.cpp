// The trend window in the program's frame: opened from "További ablakok" and by
// the parameters window's request, one at a time, the live trend alive exactly as
// long as the window is open, and the reason it waits said before the tables are in.
#include "session/Session.h"
#include "app/ui/Form_MessageDialog.h"
#include "app/ui/Form_Tarvolinex.h"
#include "params/ui/Form_Parameters.h"
#include "terminal/ui/Form_Terminal.h"
#include "tests/support/TestFolders.h"
#include "trend/ui/Form_Trend.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

namespace tvx {
namespace {

using test::TTempFolder;

TEST(TrendFrame, TheMenuOpensOneWindowAndTheTrendLivesAsLongAsIt) {
    TTempFolder dir;
    const auto ini = dir / "tarvolinex.ini";
    // No port to open at the start: no converter, no tables.
    TTempFolder::Write(ini, "[Tarvolinex]\nFindFreq=0\nPort=\n");
    TForm_Tarvolinex frame(ini.string());
    frame.show();
    QApplication::processEvents();

    auto* show = frame.findChild<QAction*>("Menu_ShowTrend");
    auto* hide = frame.findChild<QAction*>("Menu_HideTrend");
    ASSERT_TRUE(show && hide);
    EXPECT_EQ(show->text(), QString::fromUtf8("Trend ablak mutatása"));
    auto* submenu = frame.findChild<QMenu*>("Menu_Trend");
    ASSERT_TRUE(submenu);
    EXPECT_EQ(submenu->title(), "Trend");
    EXPECT_TRUE(frame.findChild<QMenu*>("Menu_MoreWindows")->actions().contains(submenu->menuAction()));
    EXPECT_FALSE(hide->isEnabled());
    EXPECT_EQ(frame.TrendWindow(), nullptr);
    EXPECT_EQ(frame.Session().Trend(), nullptr);

    show->trigger();
    TForm_Trend* window = frame.TrendWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Trend");
    EXPECT_NE(frame.Session().Trend(), nullptr);
    EXPECT_TRUE(hide->isEnabled());
    EXPECT_TRUE(window->StatusLabel()->text().contains(QString::fromUtf8(trendnotice::NoTables)));
    // All of it in the area, which has no scroll bars, buttons included.
    EXPECT_TRUE(frame.MdiArea()->viewport()->rect().contains(window->geometry()))
        << window->width() << "x" << window->height() << " in " << frame.MdiArea()->viewport()->width() << "x"
        << frame.MdiArea()->viewport()->height();
    show->trigger();
    EXPECT_EQ(frame.TrendWindow(), window) << "one trend window";
    EXPECT_EQ(frame.findChildren<TForm_Trend*>().size(), 1);

    // The parameters window's request reaches the trend window; without tables it says why nothing is drawn.
    QString caption, title;
    QTimer::singleShot(0, &frame, [&] {
        auto& dialog = frame.MessageDialog();
        caption = dialog.windowTitle();
        if (dialog.TitleLabel()) title = dialog.TitleLabel()->text();
        if (dialog.isVisible()) dialog.done(-1);
    });
    emit frame.ParametersWindow().TrendRequested(1);
    EXPECT_EQ(caption, QString::fromUtf8("Figyelem!"));
    EXPECT_EQ(title, QString::fromUtf8(trendnotice::NoTables));
    EXPECT_TRUE(frame.Session().Trend()->Series().empty());

    // Closed, the window goes and the trend with it.
    hide->trigger();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame.TrendWindow(), nullptr);
    EXPECT_EQ(frame.Session().Trend(), nullptr);
    EXPECT_FALSE(hide->isEnabled());

    // Opened again by the request alone, and left open when the program closes.
    QTimer::singleShot(0, &frame, [&] {
        if (frame.MessageDialog().isVisible()) frame.MessageDialog().done(-1);
    });
    emit frame.ParametersWindow().TrendRequested(1);
    EXPECT_NE(frame.TrendWindow(), nullptr);
    EXPECT_NE(frame.Session().Trend(), nullptr);
    frame.close();
}

// The trend is watched while the motor is started from the terminal: the window
// opens beside it, and where the user leaves it is where it opens next time, in
// this run and the next.
TEST(TrendFrame, OpensBesideTheTerminalAndWhereTheUserLeftIt) {
    TTempFolder dir;
    const auto ini = dir / "tarvolinex.ini";
    TTempFolder::Write(ini, "[Tarvolinex]\nFindFreq=0\nPort=\nWidth=1280\nHeight=800\n");
    QRect moved;
    {
        TForm_Tarvolinex frame(ini.string());
        frame.show();
        QApplication::processEvents();
        const QRect terminal = frame.TerminalWindow().geometry();
        ASSERT_TRUE(frame.TerminalWindow().isVisible());
        TForm_Trend& window = frame.ShowTrendWindow();
        QApplication::processEvents();
        EXPECT_FALSE(window.geometry().intersects(terminal))
            << "terminal " << terminal.x() << "," << terminal.width() << " trend " << window.x() << ","
            << window.width();
        EXPECT_TRUE(frame.MdiArea()->viewport()->rect().contains(window.geometry()));

        moved = QRect(120, 60, 700, 420);
        window.setGeometry(moved);
        QApplication::processEvents();
        frame.findChild<QAction*>("Menu_HideTrend")->trigger();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(frame.ShowTrendWindow().geometry(), moved) << "where it was left";
        frame.close();
    }
    EXPECT_NE(TTempFolder::Read(ini).find("[Trend]\nLeft=120\nTop=60\nWidth=700\nHeight=420\n"), std::string::npos)
        << TTempFolder::Read(ini);
    TForm_Tarvolinex again(ini.string());
    again.show();
    QApplication::processEvents();
    EXPECT_EQ(again.ShowTrendWindow().geometry(), moved) << "and in the next run";
    again.close();
}

} // namespace
} // namespace tvx
