// The history window in the program's frame: opened from "További ablakok" over
// the history the program keeps beside its table cache, one at a time, with its
// own help page.
#include "app/ui/Form_Tarvolinex.h"
#include "base/AppPaths.h"
#include "app/ui/HelpTopics.h"
#include "history/HistoryRecorder.h"
#include "history/ui/Form_History.h"
#include "tests/support/SampleModel.h"
#include "tests/support/TestFolders.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QTableView>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace tvx {
namespace {

using test::TTempFolder;

TEST(HistoryFrame, TheMenuOpensOneWindowOverTheProgramsHistory) {
    TTempFolder dir;
    // A converter seen by an earlier run, in the program's data folder (this test's own).
    const std::filesystem::path data = AppPaths().DataFolder();
    ASSERT_EQ(testing::WriteSampleCache(data), "");
    {
        TFrequencyConverter converter;
        ASSERT_EQ(testing::BuildSampleModel(converter), "");
        THistoryStore store({"tarvolinex", "1.0"});
        ASSERT_TRUE(store.Open(data / "data" / historytext::FileName));
        THistoryRecorder recorder(store);
        recorder.SetRead(converter);
    }
    const auto ini = dir / "tarvolinex.ini";
    TTempFolder::Write(ini, "[Tarvolinex]\nFindFreq=0\nPort=\n");
    TForm_Tarvolinex frame(ini.string());
    frame.show();
    QApplication::processEvents();

    auto* show = frame.findChild<QAction*>("Menu_ShowHistory");
    auto* hide = frame.findChild<QAction*>("Menu_HideHistory");
    auto* submenu = frame.findChild<QMenu*>("Menu_History");
    ASSERT_TRUE(show && hide && submenu);
    EXPECT_EQ(submenu->title(), QString::fromUtf8("Előzmények"));
    EXPECT_TRUE(frame.findChild<QMenu*>("Menu_MoreWindows")->actions().contains(submenu->menuAction()));
    EXPECT_FALSE(hide->isEnabled());

    show->trigger();
    TForm_History* window = frame.HistoryWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Előzmények"));
    EXPECT_EQ(window->ConverterList()->topLevelItemCount(), 1);
    EXPECT_EQ(window->Timeline()->model()->rowCount(), 1) << "the set kept";
    EXPECT_TRUE(frame.MdiArea()->viewport()->rect().contains(window->geometry()));
    EXPECT_EQ(HelpPageOf(window), "elozmenyek.html");
    show->trigger();
    EXPECT_EQ(frame.HistoryWindow(), window) << "one history window";

    hide->trigger();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame.HistoryWindow(), nullptr);
    EXPECT_FALSE(hide->isEnabled());
}

} // namespace
} // namespace tvx
