/*
 * Tests the main window as a whole. Each test builds it on a tarvolinex.ini in a fresh temporary
 * folder, works its menus by object name and checks widgets, status panels or the file written at
 * close. A missing settings file is the first start, which connects to the simulator. The tests
 * that write an empty Port start without that connection. Every modal dialog is answered by a
 * single-shot timer queued before the call that opens it: the dialog's own event loop runs the
 * timer while the call is blocked.
 */
#include "app/ui/Form_AboutBox.h"
#include "app/ui/Form_MessageDialog.h"
#include "app/ui/Form_Tarvolinex.h"

#include "base/IniFile.h"
#include "line/LinkEngine.h"
#include "link/PortThread.h"
#include "files/ParamFile.h"
#include "model/DataCache.h"
#include "model/PreparedSet.h"
#include "params/ui/Form_ParamOpen.h"
#include "params/ui/Form_ParamMemory.h"
#include "model/ui/Form_Entries.h"
#include "session/Session.h"
#include "terminal/ui/Form_Terminal.h"
#include "tests/support/SampleModel.h"
#include "tests/support/TestFolders.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QDeadlineTimer>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace tvx {
namespace {

using test::TTempFolder;

// Parses the whole file again on each call. It gives "(missing)" for a key that is absent, so a
// failed check shows that text instead of an empty value.
std::string Value(const std::filesystem::path& file, const char* section, const char* key) {
    return TIniDocument::Parse(TTempFolder::Read(file)).Value(section, key).value_or("(missing)");
}

TEST(FrameWindow, RestoresGeometryAndSavesItAtClose) {
    TTempFolder dir;
    const auto ini = dir / "tarvolinex.ini";
    TTempFolder::Write(ini, "[Tarvolinex]\nPort=ttyS3\nLeft=30\nTop=40\nWidth=700\nHeight=500\n[Print]\nMarginLeft=80\n");
    {
        // The block ends the frame's life before the file is read back, so everything the frame
        // writes at close is already on disk.
        TForm_Tarvolinex frame(ini.string());
        EXPECT_EQ(frame.windowTitle(), QString("Tarvolinex V9.1"));
        EXPECT_NE(frame.MdiArea(), nullptr);
        EXPECT_EQ(frame.Settings().Print.MarginLeft, 50) << "the record is read at creation";
        EXPECT_EQ(frame.ClientSize(), QSize(700, 500));
        EXPECT_EQ(frame.pos(), QPoint(30, 40));
        frame.show();
        // The new size and position are saved at close, together with Size=0 for a window that is
        // not maximized; the next test shows Size=1 for a maximized one.
        frame.SetClientSize(720, 530);
        frame.move(60, 70);
        frame.close();
    }
    EXPECT_EQ(Value(ini, "Tarvolinex", "Size"), "0");
    EXPECT_EQ(Value(ini, "Tarvolinex", "Width"), "720");
    EXPECT_EQ(Value(ini, "Tarvolinex", "Height"), "530");
    EXPECT_EQ(Value(ini, "Tarvolinex", "Left"), "60");
    EXPECT_EQ(Value(ini, "Tarvolinex", "Top"), "70");
    EXPECT_EQ(Value(ini, "Tarvolinex", "Port"), "ttyS3") << "closed before the remembered port was opened: it is kept";
    EXPECT_EQ(Value(ini, "Print", "MarginLeft"), "50");
}

TEST(FrameWindow, MaximizedCloseKeepsTheNormalGeometry) {
    TTempFolder dir;
    const auto ini = dir / "tarvolinex.ini";
    // Size=1 opens the window maximized. The 700x500 geometry at 30,40 is still what gets saved,
    // because it is the normal geometry that the window would restore to.
    TTempFolder::Write(ini, "[Tarvolinex]\nSize=1\nFindFreq=1\nPort=ttyS3\nLeft=30\nTop=40\nWidth=700\nHeight=500\n");
    {
        TForm_Tarvolinex frame(ini.string());
        frame.show();
        EXPECT_TRUE(frame.isMaximized());
        frame.close();
    }
    EXPECT_EQ(Value(ini, "Tarvolinex", "Size"), "1");
    EXPECT_EQ(Value(ini, "Tarvolinex", "Width"), "700");
    EXPECT_EQ(Value(ini, "Tarvolinex", "Height"), "500");
    EXPECT_EQ(Value(ini, "Tarvolinex", "Left"), "30");
    EXPECT_EQ(Value(ini, "Tarvolinex", "Top"), "40");
    EXPECT_EQ(Value(ini, "Tarvolinex", "Port"), "") << "searching: no port to reopen";
}

TEST(FrameWindow, FailedSaveAtCloseIsShownInTheMessageWindow) {
    TTempFolder dir;
    const auto ini = dir / "tarvolinex.ini";
    const std::string old = "[Tarvolinex]\nWidth=700\n";
    TTempFolder::Write(ini, old);
    // Making the file read-only for its owner makes the save at close fail, which brings up the
    // error dialog.
    std::filesystem::permissions(ini, std::filesystem::perms::owner_read);
    TForm_Tarvolinex frame(ini.string());
    frame.show();
    QString caption, title, line;
    // close blocks in the modal error dialog, so this timer reads the caption, title and first
    // line from inside it. It clicks the single button, and done(-1) covers a dialog that is still
    // open.
    QTimer::singleShot(0, &frame, [&] {
        auto& dialog = frame.MessageDialog();
        caption = dialog.windowTitle();
        if (dialog.TitleLabel()) title = dialog.TitleLabel()->text();
        if (!dialog.LineLabels().empty()) line = dialog.LineLabels()[0]->text();
        if (dialog.Buttons().size() == 1) QTest::mouseClick(dialog.Buttons()[0], Qt::LeftButton);
        if (dialog.isVisible()) dialog.done(-1);
    });
    frame.close();
    EXPECT_EQ(caption, QString("Hiba!"));
    EXPECT_EQ(title, QString("tarvolinex.ini"));
    EXPECT_EQ(line, QString("A fájl nem írható! (Lehet, hogy írásvédett)"));
    EXPECT_FALSE(frame.isVisible()) << "the program still closes";
    EXPECT_EQ(TTempFolder::Read(ini), old);
}

TEST(FrameWindow, RememberedPortThatCannotBeOpenedIsReported) {
    TTempFolder dir;
    const auto ini = dir / "tarvolinex.ini";
    const auto missing = dir / "no-such-tty";
    // A path that was never created, so opening it as a serial port fails.
    TTempFolder::Write(ini, "[Tarvolinex]\nPort=" + missing.string() + "\n");
    TForm_Tarvolinex frame(ini.string());
    frame.show();
    QString caption, title, line;
    // The reopen is queued at creation; this runs inside the dialog it shows.
    QTimer::singleShot(0, &frame, [&] {
        auto& dialog = frame.MessageDialog();
        caption = dialog.windowTitle();
        if (dialog.TitleLabel()) title = dialog.TitleLabel()->text();
        if (!dialog.LineLabels().empty()) line = dialog.LineLabels()[0]->text();
        if (dialog.isVisible()) dialog.done(-1);
    });
    // Runs the queued reopen; its error dialog runs the timer above before this call returns.
    QApplication::processEvents();
    EXPECT_EQ(caption, QString("Hiba!"));
    EXPECT_EQ(title, QString("Soros port hiba!"));
    EXPECT_EQ(line, QString("Nincs ilyen soros port"));
    EXPECT_FALSE(frame.PortThread().IsOpen());
    // The port stays closed but keeps the name it failed on.
    EXPECT_EQ(frame.PortThread().PortName(), missing.string());
    frame.close();
}

TEST(FrameWindow, MenusAndStatusBarAtStart) {
    TTempFolder dir;
    // The frame is never shown: the menus and panels are checked as they are built.
    TForm_Tarvolinex frame((dir / "tarvolinex.ini").string());
    struct Item {
        const char* name;
        const char* caption;
        bool enabled;
    };
    const Item items[] = {
        {"Menu_NewParameter", "Paraméter fájl...", true},
        {"Menu_OpenParameter", "Paraméter fájl", true},
        {"Menu_OpenParameterFile", "Paraméter fájl megnyitása...", true},
        {"Menu_Exit", "Kilépés", true},
        {"Menu_ShowTerminal", "Terminál mutatása", true},
        {"Menu_TerminalSizeSmall", "Kis méret", true},
        {"Menu_MemoryLoad", "Betöltés fájlból", true},
        {"Menu_MemorySave", "Mentés fájlba", false},
        {"Menu_MemoryClear", "Törlés", true},
        {"Menu_ShowParameters", "Paraméterek mutatása", true},
        {"Menu_HideParameters", "Paraméterek elrejtése", true},
        {"Menu_ShowParamMemory", "Memóriában tárolt paraméterek mutatása", false},
        {"Menu_HideParamMemory", "Memóriában tárolt paraméterek elrejtése", false},
        {"Menu_ShowEventLog", "Eseménynapló mutatása", false},
        {"Menu_HideErrorLog", "Hibanapló elrejtése", false},
        {"Menu_ShowEntries", "Üzenetek ablak mutatása", true},
        {"Menu_FindAvailablePorts", "Elérhető portok keresése", true},
        {"Menu_FindFrequencyConverter", "Frekvenciaváltó keresése", true},
        {"Menu_OtherPort", "Egyéb port...", true},
        {"Menu_ProgramSettings", "Program beállítások...", false},
        {"Menu_OpenHelp", "Témakörök", true},
        {"Menu_About", "Névjegy", true},
    };
    // ASSERT_NE returns from the whole test, so one missing action skips the rest of the entries.
    for (const auto& item : items) {
        SCOPED_TRACE(item.name);
        auto* action = frame.findChild<QAction*>(item.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(item.caption));
        EXPECT_EQ(action->isEnabled(), item.enabled);
    }
    EXPECT_TRUE(frame.findChild<QAction*>("Menu_TerminalSizeSmall")->isChecked());
    EXPECT_FALSE(frame.findChild<QAction*>("Menu_TerminalSizeBig")->isChecked());
    EXPECT_EQ(frame.findChild<QAction*>("Menu_OpenHelp")->shortcut(), QKeySequence(Qt::Key_F1));
    // The loop reads panels[i], so kStatusPanels must not exceed the six entries given here.
    const char* panels[] = {"", "Nincs kapcsolat", "Frekvenciaváltó: -", "-", "-", ""};
    for (int i = 0; i < TForm_Tarvolinex::kStatusPanels; ++i) EXPECT_EQ(frame.PanelText(i), panels[i]) << i;
}

TEST(FrameWindow, HelpTopicsShowOurOwnPage) {
    TTempFolder dir;
    TForm_Tarvolinex frame((dir / "tarvolinex.ini").string());
    // Triggering the help topics makes the help browser child visible even though the frame itself
    // was never shown.
    frame.findChild<QAction*>("Menu_OpenHelp")->trigger();
    auto* browser = frame.findChild<QTextBrowser*>("HelpBrowser");
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->isVisible());
    EXPECT_TRUE(browser->toPlainText().contains("Port kezelés")) << browser->toPlainText().toStdString();
}

TEST(FrameWindow, FirstStartConnectsToTheSimulatorAndIdentifiesIt) {
    TTempFolder dir;
    TForm_Tarvolinex frame((dir / "tarvolinex.ini").string());
    frame.show();
    // The emulated converter runs at the line's pace; wait for it with a generous deadline.
    QDeadlineTimer deadline(20000);
    while (frame.PanelText(1) != "Kapcsolat rendben" && !deadline.hasExpired()) QTest::qWait(20);
    EXPECT_EQ(frame.PanelText(0), "SIM");
    EXPECT_EQ(frame.PanelText(1), "Kapcsolat rendben");
    // rfind with position 0 is a starts-with test: more text may follow the type name.
    EXPECT_EQ(frame.PanelText(2).rfind("Frekvenciaváltó: ZYM-T075", 0), 0u) << frame.PanelText(2);
    EXPECT_EQ(frame.PanelText(4), "8.47.1 (3127)");
    const auto* simItem = frame.findChild<QAction*>("Menu_Port_SIM");
    ASSERT_NE(simItem, nullptr);
    EXPECT_TRUE(simItem->isChecked());
    const QString journal = frame.EntriesWindow().Memo()->toPlainText();
    EXPECT_TRUE(journal.contains("Tarvolinex program elinditva"));
    EXPECT_TRUE(journal.contains("SIM port megnyitva"));
    EXPECT_TRUE(journal.contains("Frekvenciaváltó csatlakoztatva"));
    frame.close();
    // The port opened on the first start becomes the remembered port in the settings.
    EXPECT_EQ(Value(dir / "tarvolinex.ini", "Tarvolinex", "Port"), "SIM");
}

TEST(FrameWindow, HidingAndShowingTheFixedWindowsFollowsTheMenu) {
    TTempFolder dir;
    const auto ini = dir / "tarvolinex.ini";
    TTempFolder::Write(ini, "[Tarvolinex]\nPort=\n");
    TForm_Tarvolinex frame(ini.string());
    frame.show();
    auto* hideTerminal = frame.findChild<QAction*>("Menu_HideTerminal");
    auto* showTerminal = frame.findChild<QAction*>("Menu_ShowTerminal");
    auto* hideEntries = frame.findChild<QAction*>("Menu_HideEntries");
    ASSERT_TRUE(hideTerminal && showTerminal && hideEntries);
    EXPECT_TRUE(hideTerminal->isEnabled());
    hideTerminal->trigger();
    EXPECT_FALSE(frame.TerminalWindow().isVisible());
    EXPECT_FALSE(hideTerminal->isEnabled());
    showTerminal->trigger();
    EXPECT_TRUE(frame.TerminalWindow().isVisible());
    EXPECT_TRUE(hideTerminal->isEnabled());
    hideEntries->trigger();
    EXPECT_FALSE(frame.EntriesWindow().isVisible());
    frame.close();
    // The saved visibility is the last state of each window: the terminal was shown again and the
    // entries window stayed hidden.
    EXPECT_EQ(Value(ini, "Terminal", "Visible"), "1");
    EXPECT_EQ(Value(ini, "Entries", "Visible"), "0");
}

TEST(FrameWindow, ParamMemoryWindowIsShownOnceAndRefusedWhileTheLineIsBusy) {
    TTempFolder dir;
    const auto ini = dir / "tarvolinex.ini";
    TTempFolder::Write(ini, "[Tarvolinex]\nPort=\n");
    TForm_Tarvolinex frame(ini.string());
    frame.show();
    auto* hide = frame.findChild<QAction*>("Menu_HideParamMemory");
    ASSERT_NE(hide, nullptr);
    auto& readout = frame.Session().Readout();
    auto& engine = frame.Session().Engine();
    // Deferred deletes are delivered first, so a closed window that is waiting for deleteLater is
    // not counted.
    const auto windows = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return frame.findChildren<TForm_ParamMemory*>().size();
    };
    // Runs the show command and reads the message it shows, if any.
    const auto show = [&] {
        QStringList message;
        QTimer::singleShot(0, &frame, [&] {
            auto& dialog = frame.MessageDialog();
            if (!dialog.isVisible()) return;
            message << dialog.windowTitle() << dialog.TitleLabel()->text();
            for (auto* label : dialog.LineLabels()) message << label->text();
            dialog.done(btn::Ok);
        });
        // The end of the table readout enables the menu item; the command itself does not depend on it.
        frame.Menu_ShowParamMemoryClick();
        QApplication::processEvents();
        return message;
    };
    // The expected result is the caption, then the title label, then the two lines of the refusal.
    const QStringList busy{"Figyelem!", "Kiolvasás folyamatban!", "A kiválasztott feladat nem hajtható végre."};

    // Created on demand; its read starts at once.
    EXPECT_TRUE(show().isEmpty());
    TForm_ParamMemory* window = frame.ParamMemoryWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // Checks that the frame places the window itself, instead of leaving it to the MDI area.
    EXPECT_EQ(window->pos(), QPoint(0, 0)) << "in view, not where the area finds free space";
    EXPECT_TRUE(hide->isEnabled());
    EXPECT_TRUE(readout.Running());
    EXPECT_EQ(readout.Mode(), TReadoutMode::Memories);
    // While it reads, the command is refused.
    EXPECT_EQ(show(), busy);
    EXPECT_EQ(windows(), 1);

    // Hiding closes the window, and its read with it.
    hide->trigger();
    EXPECT_EQ(frame.ParamMemoryWindow(), nullptr);
    EXPECT_FALSE(hide->isEnabled());
    EXPECT_FALSE(readout.Running());
    // Stopping the read gives the line back to the dispatcher.
    EXPECT_EQ(engine.BusyMode(), TBusyMode::Dispatcher);
    EXPECT_EQ(windows(), 0);

    // A parameter transfer on the line refuses it too, and no window is made.
    engine.SetBusyMode(TBusyMode::Transfer);
    EXPECT_EQ(show(), busy);
    EXPECT_EQ(windows(), 0);
    engine.SetBusyMode(TBusyMode::Dispatcher);

    // Once its read is over, showing it again brings the same window forward without a new read.
    EXPECT_TRUE(show().isEmpty());
    window = frame.ParamMemoryWindow();
    ASSERT_NE(window, nullptr);
    // The new read must stop before the next show, so that the window comes forward without
    // starting another read.
    ASSERT_TRUE(readout.Stop());
    EXPECT_TRUE(show().isEmpty());
    EXPECT_EQ(frame.ParamMemoryWindow(), window);
    // The window is compared with the active subwindow directly, so the memory window is itself
    // the MDI subwindow.
    EXPECT_EQ(frame.MdiArea()->activeSubWindow(), window);
    EXPECT_FALSE(readout.Running());
    EXPECT_EQ(windows(), 1);
    frame.close();
}

TEST(FrameWindow, OneParameterFileWindowPerPathWithItsEntryInTheParameterMenu) {
    TTempFolder dir;
    const auto ini = dir / "tarvolinex.ini";
    TTempFolder::Write(ini, "[Tarvolinex]\nPort=\n");
    TFrequencyConverter model;
    // BuildSampleModel returns an empty string on success and an error text otherwise.
    ASSERT_EQ(testing::BuildSampleModel(model), "");
    TScriptedMessageDialog messages;
    const QString first = QString::fromStdString((dir / "a.par").string());
    const QString second = QString::fromStdString((dir / "b.par").string());
    ASSERT_TRUE(WriteParamFile(first.toStdString(), model, messages));
    ASSERT_TRUE(WriteParamFile(second.toStdString(), model, messages));

    TForm_Tarvolinex frame(ini.string());
    frame.show();
    QString chosen;
    // Replaces the file dialog: each open command takes whatever path chosen holds when it asks.
    frame.SetParamFileNameSource([&]() -> std::optional<QString> { return chosen; });
    // Only the per-file entries of the parameters menu carry data; their tooltip is the full path.
    const auto entries = [&] {
        QStringList hints;
        for (QAction* item : frame.ParametersMenu()->actions())
            if (!item->data().toString().isEmpty()) hints << item->toolTip();
        return hints;
    };
    const auto windows = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return frame.findChildren<TForm_ParamOpen*>().size();
    };

    chosen = first;
    frame.Menu_OpenParameterFileClick();
    chosen = second;
    // The file menu's command uses the same name source as Menu_OpenParameterFileClick.
    frame.findChild<QAction*>("Menu_OpenParameter")->trigger(); // the file menu's command
    ASSERT_EQ(windows(), 2);
    EXPECT_EQ(entries(), (QStringList{first, second}));
    // Each new window is wholly in view, whatever the area's own placement chose.
    const QRect area = frame.MdiArea()->viewport()->rect();
    for (const auto* window : frame.findChildren<TForm_ParamOpen*>()) {
        ASSERT_LE(window->height(), area.height());
        EXPECT_TRUE(area.contains(window->geometry())) << window->geometry().y() << " in " << area.height();
    }
    // The last entry is the most recently opened file, shown by its file name.
    EXPECT_EQ(frame.ParametersMenu()->actions().back()->text(), "b.par");

    // Opening the first path again brings its window forward instead of making another.
    chosen = first;
    frame.Menu_OpenParameterFileClick();
    EXPECT_EQ(windows(), 2);
    ASSERT_NE(frame.MdiArea()->activeSubWindow(), nullptr);
    auto* active = qobject_cast<TForm_ParamOpen*>(frame.MdiArea()->activeSubWindow());
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->Hint(), first.toStdString());

    // The menu entry switches to its window; closing the window removes the entry.
    frame.ParametersMenu()->actions().back()->trigger();
    active = qobject_cast<TForm_ParamOpen*>(frame.MdiArea()->activeSubWindow());
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->Hint(), second.toStdString());
    active->close();
    EXPECT_EQ(windows(), 1);
    EXPECT_EQ(entries(), QStringList{first});

    // A file that is not a parameter file makes no window and no entry.
    chosen = QString::fromStdString((dir / "tarvolinex.ini").string());
    QStringList shown;
    QTimer::singleShot(0, &frame, [&] {
        auto& dialog = frame.MessageDialog();
        if (!dialog.isVisible()) return;
        shown << dialog.windowTitle();
        for (auto* label : dialog.LineLabels()) shown << label->text();
        dialog.done(btn::Ok);
    });
    frame.Menu_OpenParameterFileClick();
    EXPECT_EQ(shown, (QStringList{"Hiba!", QString::fromUtf8("Nem Tarvolinex paraméter fájl!")}));
    EXPECT_EQ(windows(), 1);
    EXPECT_EQ(entries(), QStringList{first});
    frame.close();
}

TEST(FrameWindow, ANewSetOfASeenTypeOrTheSampleOpensUntitledUntilSaved) {
    TTempFolder dir;
    const auto ini = dir / "tarvolinex.ini";
    TTempFolder::Write(ini, "[Tarvolinex]\nPort=\n");
    TFrequencyConverter seen;
    ASSERT_EQ(testing::BuildSampleModel(seen), "");
    TForm_Tarvolinex frame(ini.string());
    frame.show();
    // Saving the sample model to the session's cache makes its type a seen type, so the chooser
    // offers it ahead of the sample.
    ASSERT_TRUE(SaveCache(seen, frame.Session().CacheFolders()));
    QStringList offered;
    int pick = 0;
    // The chooser records what it is offered and returns pick as an index into that list.
    frame.SetNewSetChooser([&](const QStringList& choices) {
        offered = choices;
        return pick;
    });
    const auto windows = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<TForm_ParamOpen*> list = frame.ParamFileWindows();
        return list;
    };

    frame.findChild<QAction*>("Menu_NewParameter")->trigger();
    ASSERT_EQ(offered.size(), 2);
    EXPECT_TRUE(offered[0].startsWith(QString::fromStdString(seen.TypeText()))) << offered[0].toStdString();
    EXPECT_EQ(offered[1], QString::fromUtf8("Minta frekvenciaváltó (szimulátor)"));
    ASSERT_EQ(windows().size(), 1u);
    TForm_ParamOpen* made = windows()[0];
    EXPECT_TRUE(made->Untitled());
    EXPECT_EQ(made->windowTitle(), QString::fromUtf8("Paraméterek - Névtelen*"));
    EXPECT_EQ(made->PanelText(1), "előkészített");
    TFrequencyConverter& set = made->FileModel();
    for (std::size_t m = 1; m < set.LineCount(); ++m) {
        if (!set.MenuTable[m].Has(TMenuFlag::Heading)) {
            EXPECT_TRUE(set.EqualsDefault(m, true)) << m;
        }
    }

    // A second new set gets a name of its own.
    pick = 1;
    frame.Menu_NewParameterFileClick();
    ASSERT_EQ(windows().size(), 2u);
    EXPECT_EQ(windows()[1]->windowTitle(), QString::fromUtf8("Paraméterek - Névtelen 2*"));

    // "Mentés" of an untitled set asks for a name; the file is what the writer makes of the same cache.
    const std::string path = (dir / "elokeszitett.par").string();
    // Replaces the save-as question: the proposed name comes from the untitled title, and the
    // returned path is where the file is written.
    made->SetSaveAsker([&](const std::string& proposed) {
        EXPECT_EQ(proposed, "Névtelen.par");
        return path;
    });
    ASSERT_TRUE(made->Bt_SaveClick());
    EXPECT_FALSE(made->Untitled());
    EXPECT_EQ(made->windowTitle(), QString::fromUtf8("Paraméterek - elokeszitett.par"));
    EXPECT_NE(frame.Session().Documents().Find(TOpenFileKind::ParamFile, path), nullptr);
    TFrequencyConverter expected;
    // The expected bytes are built from the same cache file through the prepared set and the file
    // image.
    ASSERT_EQ(PreparedSetFromCache(FindCacheFile(seen, frame.Session().CacheFolders()), expected), "");
    TParamFileImage image;
    ASSERT_TRUE(BuildParamFileImage(expected, image));
    const TBytes bytes = ParamFileBytes(image);
    EXPECT_EQ(TTempFolder::Read(path), std::string(bytes.begin(), bytes.end()));

    // The other one was never saved: closing the program asks, and "Nem" drops it.
    QStringList asked;
    // Only the sample set is still unsaved, so close asks once. No drops it and close returns
    // true.
    QTimer::singleShot(0, &frame, [&] {
        auto& dialog = frame.MessageDialog();
        for (auto* label : dialog.LineLabels()) asked << label->text();
        dialog.done(btn::No);
    });
    EXPECT_TRUE(frame.close());
    EXPECT_EQ(asked, (QStringList{QString::fromUtf8("A fájl módosításai nincsenek mentve."),
                                  QString::fromUtf8("Menti a módosításokat?")}));
}

TEST(FrameWindow, AboutBoxFromTheHelpMenu) {
    TTempFolder dir;
    TForm_Tarvolinex frame((dir / "tarvolinex.ini").string());
    frame.show();
    QAction* about = frame.findChild<QAction*>("Menu_About");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text(), QString("Névjegy"));
    bool seen = false;
    // The about box is modal. An ASSERT in this lambda leaves only the lambda, so seen stays false
    // and the check below fails.
    QTimer::singleShot(0, &frame, [&] {
        auto* box = frame.findChild<TForm_AboutBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->windowTitle(), QString("Névjegy"));
        EXPECT_EQ(box->size(), QSize(360, 170));
        QStringList texts;
        for (auto* label : box->findChildren<QLabel*>()) texts << label->text();
        EXPECT_TRUE(texts.contains("Tarvolinex ZyM"));
        EXPECT_TRUE(texts.contains("Verzió: V9.1"));
        EXPECT_TRUE(texts.contains("8.42-es, vagy újabb szoftver verzióval rendelkező frekvenciaváltókhoz."));
        seen = true;
        auto* ok = box->findChild<QPushButton*>("Button_OK");
        if (ok) QTest::mouseClick(ok, Qt::LeftButton);
        // reject closes the box if the OK button did not, so that trigger returns.
        if (box->isVisible()) box->reject();
    });
    about->trigger();
    EXPECT_TRUE(seen);
}

} // namespace
} // namespace tvx
