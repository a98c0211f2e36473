// The terminal memory file in the main window: the default file beside the settings
// file is loaded at start without a word and saved at exit, and the terminal's
// memory menu loads and saves chosen files.
#include "app/ui/Form_MessageDialog.h"
#include "app/ui/Form_Tarvolinex.h"

#include "session/Session.h"
#include "terminal/TerminalMemoryFile.h"
#include "terminal/ui/Form_Terminal.h"
#include "tests/support/TestFolders.h"
#include "tests/terminal/MemoryFileForge.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tvx {
namespace {

namespace fs = std::filesystem;
using test::TTempFolder;

// Every message window that comes up while it lives is recorded and closed with
// its first button, so a message nobody expected fails the test instead of
// waiting for a click.
class TMessageWatch {
public:
    TMessageWatch() {
        timer_.setInterval(0);
        // The zero-interval timer fires on every pass of whichever event loop is running,
        // including the loop of a modal dialog. That is how it reaches messages shown during
        // start-up or close.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<TForm_MessageDialog*>(QApplication::activeModalWidget());
            // Nothing is done when no modal window is up or the modal window is another kind of
            // dialog.
            if (!dialog) return;
            std::string text = dialog->windowTitle().toStdString();
            // Parts are joined with " | ", giving the "title | label | line" strings the tests
            // compare.
            if (dialog->TitleLabel()) text += " | " + dialog->TitleLabel()->text().toStdString();
            for (QLabel* line : dialog->LineLabels())
                text += " | " + line->text().toStdString();
            shown.push_back(text);
            dialog->done(btn::Ok);
        });
        timer_.start();
    }
    std::vector<std::string> shown;

private:
    // The timer stops when the watch is destroyed, so a watch only covers its own scope.
    QTimer timer_;
};

class MemoryFileFrame : public ::testing::Test {
protected:
    void SetUp() override {
        // No port to open, so that nothing but the file fills the memory.
        TTempFolder::Write(Ini(), "[Tarvolinex]\nPort=\n");
    }
    fs::path Ini() const { return folder / "tarvolinex.ini"; }
    fs::path DefaultFile() const { return folder / "Tarvolinex.mem"; }
    std::unique_ptr<TForm_Tarvolinex> Start() {
        auto frame = std::make_unique<TForm_Tarvolinex>(Ini().string());
        frame->show();
        // Delivers pending events so that work queued during start-up has run before the test
        // inspects the frame.
        QApplication::processEvents();
        return frame;
    }
    static QAction* Item(TForm_Tarvolinex& frame, const char* name) {
        auto* action = frame.findChild<QAction*>(name);
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_NE(action, nullptr) << name;
        return action;
    }

    TTempFolder folder;
};

TEST_F(MemoryFileFrame, StartLoadsTheDefaultFileAndIgnoresADamagedOneSilently) {
    std::string lastByteSet = test::ForgedMemoryFile(kTerminalMemorySize, 0);
    lastByteSet.back() = '\x01';
    TTerminalMemory lastByteImage{};
    lastByteImage.back() = 1;
    struct TCase {
        const char* what;
        // Together these cases show that an all-zero image leaves Save disabled, while a single
        // nonzero byte enables it.
        std::optional<std::string> file;  // none: a folder stands in its place
        TTerminalMemory image;
        bool saveEnabled;
    };
    const TCase cases[] = {
        {"sound file", test::ForgedMemoryFile(0, 0) + test::ImageBytes(test::PatternImage(7)), test::PatternImage(7),
         true},
        {"image of zeros", test::ForgedMemoryFile(kTerminalMemorySize, 0), {}, false},
        {"only the last byte set", lastByteSet, lastByteImage, true},
        {"image cut short", test::ForgedMemoryFile(kTerminalMemorySize - 1, 0x55), {}, false},
        {"wrong header", test::ForgedMemoryFile(kTerminalMemorySize, 0x55, test::kPlainMemoryHeader), {}, false},
        {"empty file", std::string(), {}, false},
        {"a folder in its place", std::nullopt, {}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes whatever the previous case left, whether a file or a folder.
        fs::remove_all(DefaultFile());
        if (c.file) test::TTempFolder::Write(DefaultFile().string(), *c.file);
        else fs::create_directory(DefaultFile());
        // Created before Start so that any message shown during start-up is caught.
        TMessageWatch watch;
        auto frame = Start();
        EXPECT_EQ(frame->Session().Terminal().Memory(), c.image);
        EXPECT_EQ(Item(*frame, "Menu_MemorySave")->isEnabled(), c.saveEnabled);
        EXPECT_TRUE(Item(*frame, "Menu_MemoryLoad")->isEnabled());
        // The streamed message is evaluated only when the check fails. So front() is reached only
        // when the vector is not empty.
        EXPECT_TRUE(watch.shown.empty()) << watch.shown.front();
        // Not closed: the exit's save is another test's.
    }
}

TEST_F(MemoryFileFrame, ExitSavesTheImageBesideTheSettingsFile) {
    auto frame = Start();
    frame->Session().Terminal().StoreMemoryBlock(
        {'M', 0, 0x10, 0x1F, 0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    EXPECT_TRUE(Item(*frame, "Menu_MemorySave")->isEnabled());
    TMessageWatch watch;
    frame->close();
    EXPECT_TRUE(watch.shown.empty());
    const std::string bytes = test::TTempFolder::Read(DefaultFile().string());
    ASSERT_EQ(bytes.size(), kMemoryFileSize);
    EXPECT_EQ(bytes.substr(0, 35), test::ForgedMemoryFile(0, 0));
    EXPECT_EQ(bytes.substr(35), test::ImageBytes(frame->Session().Terminal().Memory()));
    // The 35-byte header is followed by the image, so the sixteenth byte stored at 0x1FF0 is at 35
    // + 0x1FF0 + 15 = 8226.
    EXPECT_EQ(static_cast<unsigned char>(bytes[35 + 0x1FF0 + 15]), 16u);
}

TEST_F(MemoryFileFrame, FailedSaveAtExitIsReportedAndTheProgramStillCloses) {
    // The folder is in place before start, so loading also meets it and, as in the first test,
    // says nothing.
    fs::create_directory(DefaultFile());
    auto frame = Start();
    TMessageWatch watch;
    frame->close();
    EXPECT_EQ(watch.shown,
              std::vector<std::string>{"Hiba! | Tarvolinex.mem | A fájl nem írható! (Lehet, hogy írásvédett)"});
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(fs::is_directory(DefaultFile()));
}

TEST_F(MemoryFileFrame, MemoryMenuLoadsSavesAndClears) {
    auto frame = Start();
    std::string chosen;
    frame->TerminalWindow().SetFileNameSource(
        [&](bool) { return std::optional<QString>(QString::fromStdString(chosen)); });
    test::TTempFolder::Write((folder / "in.mem").string(),
                         test::ForgedMemoryFile(0, 0) + test::ImageBytes(test::PatternImage(12)));
    QAction* save = Item(*frame, "Menu_MemorySave");
    // With an empty Port and no default file, the memory starts empty and Save is disabled.
    ASSERT_FALSE(save->isEnabled());

    chosen = (folder / "in.mem").string();
    Item(*frame, "Menu_MemoryLoad")->trigger();
    EXPECT_EQ(frame->Session().Terminal().Memory(), test::PatternImage(12));
    EXPECT_TRUE(save->isEnabled());

    chosen = (folder / "out.mem").string();
    save->trigger();
    // The saved file must be byte for byte the file that was loaded.
    EXPECT_EQ(test::TTempFolder::Read(chosen), test::TTempFolder::Read((folder / "in.mem").string()));

    Item(*frame, "Menu_MemoryClear")->trigger();
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(frame->Session().Terminal().Memory(), TTerminalMemory{});
}

} // namespace
} // namespace tvx
