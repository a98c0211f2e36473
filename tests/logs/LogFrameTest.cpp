// The log menu of the main window against the built-in emulated converter ("SIM"):
// reading from the menu through the readout, the busy guard, saving, and a log
// file's window with its menu entry.
#include "app/ui/Form_MessageDialog.h"
#include "app/ui/Form_Tarvolinex.h"
#include "link/sim/SimLink.h"
#include "logs/ui/LogGrid.h"
#include "base/AppPaths.h"
#include "session/Session.h"
#include "tests/support/SampleModel.h"
#include "tests/support/TestFolders.h"
#include "tests/support/WaitFor.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tvx {
namespace {

using test::TTempFolder;

using test::WaitFor;

// What the readout of a log reads from the converter: the status word and the
// entries 0 to its count.
TWords ReadableLog(TLogKind kind) {
    std::string error;
    auto bench = TSimBench::Shared(error);
    TWords words(kLogRingWords + 1, 0);
    if (!bench) return words;
    bench->WithSim([&](TConverterSim& sim) {
        const bool events = kind == TLogKind::Events;
        const std::uint16_t status = sim.ExtendedWord(events ? 5504 : 5505);
        const std::size_t base = events ? 6144 : 7168;
        // The readout fetches the count + 1 ring slots that end at the newest entry.
        const std::size_t count = status & 0xFFu;
        const std::size_t first = ((status >> 8) + 256u - count) % 256u;
        for (std::size_t n = 0; n <= count; ++n) {
            const std::size_t slot = (first + n) % 256u;
            for (std::size_t w = 0; w < 4; ++w) words[4 * slot + w] = sim.ExtendedWord(base + 4 * slot + w);
        }
        words[kLogRingWords] = status;
    });
    return words;
}

struct TMessage {
    QString caption, title;
    QStringList lines;
};

// Runs `action`, which shows one message; the message is read and closed.
TMessage ShownBy(TForm_Tarvolinex& frame, const std::function<void()>& action) {
    TMessage m;
    QTimer::singleShot(0, &frame, [&] {
        auto& dialog = frame.MessageDialog();
        m.caption = dialog.windowTitle();
        if (dialog.TitleLabel()) m.title = dialog.TitleLabel()->text();
        for (auto* label : dialog.LineLabels()) m.lines << label->text();
        if (dialog.isVisible()) dialog.done(-1);
    });
    action();
    return m;
}

QAction* Item(TForm_Tarvolinex& frame, const char* name) { return frame.findChild<QAction*>(name); }

TEST(LogMenu, ReadsFromTheMenuGuardsTheLineSavesAndOpensTheFile) {
    TTempFolder dir;
    ASSERT_EQ(testing::WriteSampleCache(AppPaths().DataFolder()), ""); // a known converter: only its RAM is read
    TForm_Tarvolinex frame((dir / "tarvolinex.ini").string()); // a first start: the port SIM
    frame.show();
    const std::string saved = (dir / "esemenyek.log").string();
    frame.SetLogFileNameSource([&](bool) { return std::optional<QString>(QString::fromStdString(saved)); });

    // The table readout enables the log items and, beside them, the parameter memory's.
    ASSERT_TRUE(WaitFor([&] { return Item(frame, "Menu_ShowEventLog")->isEnabled(); }, 120000));
    EXPECT_TRUE(Item(frame, "Menu_ShowErrorLog")->isEnabled());
    EXPECT_TRUE(Item(frame, "Menu_ShowParamMemory")->isEnabled());
    EXPECT_FALSE(Item(frame, "Menu_HideEventLog")->isEnabled());

    Item(frame, "Menu_ShowEventLog")->trigger();
    TForm_Log* events = frame.LogWindow(2);
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->windowTitle(), QString::fromUtf8("Eseménynapló"));
    EXPECT_EQ(events->Grid()->Titles()[4], "Esemény");
    EXPECT_TRUE(Item(frame, "Menu_HideEventLog")->isEnabled());
    ASSERT_TRUE(frame.Session().Readout().Running()) << "created from the menu, it reads at once";
    EXPECT_EQ(frame.Session().Readout().Mode(), TReadoutMode::EventLog);
    EXPECT_FALSE(events->Button("Bt_Read")->isEnabled());

    // The busy guard: no error log window while the event log is being read.
    const TMessage busy = ShownBy(frame, [&] { Item(frame, "Menu_ShowErrorLog")->trigger(); });
    EXPECT_EQ(busy.caption, QString("Figyelem!"));
    EXPECT_EQ(busy.title, QString::fromUtf8("Kiolvasás folyamatban!"));
    EXPECT_EQ(busy.lines, QStringList{QString::fromUtf8("A kiválasztott feladat nem hajtható végre.")});
    EXPECT_EQ(frame.LogWindow(3), nullptr);

    ASSERT_TRUE(WaitFor([&] { return !frame.Session().Readout().Running() && events->Button("Bt_Read")->isEnabled(); },
                        60000));
    TRawLog expected;
    TakeReadout(expected, ReadableLog(TLogKind::Events), TLogKind::Events);
    ASSERT_GT(expected.Count, 0);
    EXPECT_EQ(events->Grid()->Rows(), LogRows(DecodeLog(expected), frame.Session().Converter(), TLogKind::Events));
    ASSERT_GT(events->Grid()->Rows().size(), 1u);
    EXPECT_NE(events->Grid()->Rows()[1][1], "2000.00.00") << "the newest entry is a real one";
    EXPECT_EQ(frame.LogStore(), expected);
    EXPECT_EQ(frame.MdiArea()->activeSubWindow(), events) << "the window comes forward when the readout closes";

    // Shown again: brought forward, not read again.
    Item(frame, "Menu_ShowEventLog")->trigger();
    EXPECT_FALSE(frame.Session().Readout().Running());
    EXPECT_EQ(frame.LogWindow(2), events);

    QTest::mouseClick(events->Button("Bt_Save"), Qt::LeftButton);
    ASSERT_TRUE(std::filesystem::exists(saved));

    // Fájl / Megnyitás / Napló fájl: a file window with its menu entry.
    Item(frame, "Menu_OpenLog")->trigger();
    ASSERT_EQ(frame.LogFileWindows().size(), 1u);
    TForm_Log* file = frame.LogFileWindows()[0];
    EXPECT_EQ(file->windowTitle(), QString::fromUtf8("Eseménynapló - esemenyek.log"));
    EXPECT_EQ(file->Grid()->Rows(), events->Grid()->Rows());
    EXPECT_EQ(file->Button("Bt_Open")->y(), 5);
    EXPECT_EQ(file->Button("Bt_Export")->y(), 35);
    EXPECT_EQ(file->Button("Bt_Print")->y(), 65);
    EXPECT_FALSE(file->Button("Bt_Read")->isVisibleTo(file));
    const auto entries = [&] {
        QList<QAction*> items;
        for (QAction* a : frame.LogsMenu()->actions())
            if (!a->data().toString().isEmpty()) items << a;
        return items;
    };
    ASSERT_EQ(entries().size(), 1);
    EXPECT_EQ(entries()[0]->text(), QString("esemenyek.log"));
    EXPECT_EQ(entries()[0]->toolTip(), QString::fromStdString(saved));
    EXPECT_EQ(frame.LogsMenu()->actions().indexOf(entries()[0]), frame.LogsMenu()->actions().size() - 1)
        << "after the last separator";

    // The same file again: the window comes forward, also from minimised; the menu
    // entry brings it forward too.
    file->showMinimized();
    frame.MdiArea()->setActiveSubWindow(events);
    Item(frame, "Menu_OpenLogFile")->trigger();
    EXPECT_EQ(frame.LogFileWindows().size(), 1u);
    EXPECT_EQ(entries().size(), 1);
    EXPECT_EQ(frame.MdiArea()->activeSubWindow(), file);
    EXPECT_FALSE(file->isMinimized());
    frame.MdiArea()->setActiveSubWindow(events);
    entries()[0]->trigger();
    EXPECT_EQ(frame.MdiArea()->activeSubWindow(), file);

    file->close();
    EXPECT_TRUE(frame.LogFileWindows().empty());
    EXPECT_TRUE(entries().isEmpty());

    // A file that cannot be read leaves no window and no entry, and the store as it was.
    const auto bad = dir / "rossz.log";
    TTempFolder::Write(bad, std::string("TAVRON - Tarvolinex log file\xA4\x12\x07\x00", 32)); // kind 7
    const TRawLog before = frame.LogStore();
    frame.SetLogFileNameSource([&](bool) { return std::optional<QString>(QString::fromStdString(bad.string())); });
    const TMessage refused = ShownBy(frame, [&] { Item(frame, "Menu_OpenLogFile")->trigger(); });
    EXPECT_EQ(refused.caption, QString("Hiba!"));
    EXPECT_EQ(refused.title, QString("rossz.log"));
    EXPECT_EQ(refused.lines, QStringList{QString::fromUtf8("Hibás file!")});
    EXPECT_TRUE(frame.LogFileWindows().empty());
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_EQ(frame.LogStore(), before);

    Item(frame, "Menu_HideEventLog")->trigger();
    EXPECT_EQ(frame.LogWindow(2), nullptr);
    EXPECT_FALSE(Item(frame, "Menu_HideEventLog")->isEnabled());
    frame.close();
}

TEST(LogMenu, ClosingTheWindowDuringItsReadStopsTheReadout) {
    TTempFolder dir;
    ASSERT_EQ(testing::WriteSampleCache(AppPaths().DataFolder()), ""); // a known converter: only its RAM is read
    TForm_Tarvolinex frame((dir / "tarvolinex.ini").string()); // a first start: the port SIM
    frame.show();
    ASSERT_TRUE(WaitFor([&] { return Item(frame, "Menu_ShowErrorLog")->isEnabled(); }, 60000));
    Item(frame, "Menu_ShowErrorLog")->trigger();
    TForm_Log* errors = frame.LogWindow(3);
    ASSERT_NE(errors, nullptr);
    ASSERT_TRUE(frame.Session().Readout().Running());
    errors->close();
    EXPECT_FALSE(frame.Session().Readout().Running());
    EXPECT_EQ(frame.Session().Engine().BusyMode(), TBusyMode::Dispatcher);
    EXPECT_EQ(frame.LogWindow(3), nullptr);
    // The line is free again: the error log can be read anew.
    Item(frame, "Menu_ShowErrorLog")->trigger();
    ASSERT_NE(frame.LogWindow(3), nullptr);
    EXPECT_TRUE(frame.Session().Readout().Running());
    frame.close();
}

} // namespace
} // namespace tvx
