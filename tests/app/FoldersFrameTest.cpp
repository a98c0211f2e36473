// The main window's file dialogs start in the folder last used for their kind of
// file, as the settings file remembers it across runs, and a chosen file moves
// that folder. Real Qt file dialogs, answered from the event loop.
#include "app/ui/Form_MessageDialog.h"
#include "app/ui/Form_Tarvolinex.h"

#include "base/IniFile.h"
#include "tests/support/TestFolders.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace tvx {
namespace {

namespace fs = std::filesystem;
using test::TTempFolder;

// Answers the modal windows that come up while it lives: a file dialog by `answer`
// (after noting the folder it opened in), a message (a file that would not load)
// with its first button.
class TDialogWatch {
public:
    explicit TDialogWatch(std::function<void(QFileDialog&)> answer) : answer_(std::move(answer)) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                openedIn.push_back(files->directory().absolutePath().toStdString());
                answer_(*files);
            } else if (auto* message = qobject_cast<TForm_MessageDialog*>(modal)) {
                message->done(btn::Ok);
            }
        });
        timer_.start();
    }
    std::vector<std::string> openedIn;

private:
    std::function<void(QFileDialog&)> answer_;
    QTimer timer_;
};

TEST(FoldersFrame, EachKindOfFileDialogStartsInItsOwnLastFolder) {
    TTempFolder dir;
    const auto ini = dir / "tarvolinex.ini";
    for (const char* sub : {"par", "log", "mem", "par2", "log2", "mem2"})
        fs::create_directory(dir / sub);
    TTempFolder::Write(ini, "[Tarvolinex]\nPort=\n[Folders]\nParam=" + (dir / "par").string() +
                                "\nLog=" + (dir / "log").string() + "\nMemory=" + (dir / "mem").string() +
                                "\nLater=/kept/as/it/was\n");
    struct TCase {
        const char* item; // the menu item that opens the dialog
        const char* kind;
        const char* first;
        const char* chosen; // the folder of the file chosen in it
    } const cases[] = {
        {"Menu_OpenParameterFile", "Param", "par", "par2"},
        {"Menu_OpenLogFile", "Log", "log", "log2"},
        {"Menu_MemoryLoad", "Memory", "mem", "mem2"},
    };
    // Two runs: the first starts in the folders of the file and chooses a file
    // elsewhere; the second starts where the first run's choice was.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        TForm_Tarvolinex frame(ini.string());
        frame.show();
        QApplication::processEvents();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.item);
            // An existing file that is no such file: it is refused with a message, but was chosen.
            const fs::path file = dir / c.chosen / "valami.dat";
            TTempFolder::Write(file, "nem az");
            TDialogWatch watch([&](QFileDialog& dialog) {
                dialog.selectFile(QString::fromStdString(file.string()));
                static_cast<QDialog&>(dialog).accept(); // the dialog's own checks run
            });
            auto* item = frame.findChild<QAction*>(c.item);
            ASSERT_NE(item, nullptr);
            item->trigger();
            ASSERT_EQ(watch.openedIn.size(), 1u);
            EXPECT_EQ(watch.openedIn[0], (dir / (run == 0 ? c.first : c.chosen)).string());
            EXPECT_EQ(frame.Settings().Folders.ByKind.at(c.kind), (dir / c.chosen).string());
        }
        frame.close();
        const TIniDocument saved = TIniDocument::Parse(TTempFolder::Read(ini));
        for (const auto& c : cases)
            EXPECT_EQ(saved.Value("Folders", c.kind), (dir / c.chosen).string());
        EXPECT_EQ(saved.Value("Folders", "Later"), "/kept/as/it/was");
    }
}

TEST(FoldersFrame, AFolderThatIsGoneLeavesTheDialogWhereItWouldStart) {
    TTempFolder dir;
    const auto ini = dir / "tarvolinex.ini";
    TTempFolder::Write(ini, "[Tarvolinex]\nPort=\n[Folders]\nLog=" + (dir / "gone").string() + "\n");
    std::string unremembered;
    {
        // Where the dialog starts of itself, with nothing remembered.
        QFileDialog plain;
        unremembered = plain.directory().absolutePath().toStdString();
    }
    TForm_Tarvolinex frame(ini.string());
    frame.show();
    TDialogWatch watch([](QFileDialog& dialog) { dialog.reject(); });
    frame.findChild<QAction*>("Menu_OpenLogFile")->trigger();
    ASSERT_EQ(watch.openedIn.size(), 1u);
    EXPECT_EQ(watch.openedIn[0], unremembered);
    EXPECT_EQ(frame.Settings().Folders.ByKind.at("Log"), (dir / "gone").string())
        << "a cancelled dialog changes nothing";
    frame.close();
}

} // namespace
} // namespace tvx
