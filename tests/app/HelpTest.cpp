// The help: its pages and links, a page for every window, and F1 opening the page
// of the window it is pressed in, modal dialogs included.
#include "app/ui/Form_Help.h"
#include "app/ui/Form_MessageDialog.h"
#include "app/ui/Form_Tarvolinex.h"
#include "app/ui/HelpTopics.h"

#include "model/ui/Form_Entries.h"
#include "params/ui/Form_ParamSelect.h"
#include "params/ui/Form_Parameters.h"
#include "params/ui/MenuGrid.h"
#include "session/Session.h"
#include "terminal/TerminalState.h"
#include "terminal/ui/Form_Terminal.h"
#include "tests/support/TestFolders.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <string>

namespace tvx {
namespace {

using test::TTempFolder;

// Reads a page from the Qt resource folder ":/help/". A page that cannot be opened yields an empty
// string. The checks on it then fail on the missing "<title>" and find no links.
QString PageText(const QString& file) {
    QFile page(QStringLiteral(":/help/") + file);
    if (!page.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(page.readAll());
}

// The targets of a page's links, without their anchors.
std::set<QString> LinkTargets(const QString& html) {
    std::set<QString> targets;
    // Group 1 stops at the first '#' or closing quote, so "parameterek.html#szinek" gives
    // "parameterek.html". Only double-quoted hrefs match. The regex is static, so it is compiled
    // once for all calls.
    static const QRegularExpression href(QStringLiteral("href\\s*=\\s*\"([^\"#]*)[^\"]*\""));
    for (auto it = href.globalMatch(html); it.hasNext();) {
        const QString target = it.next().captured(1);
        // A link to an anchor on the same page ("#x") captures nothing and is not counted as a
        // target.
        if (!target.isEmpty()) targets.insert(target);
    }
    return targets;
}

TEST(HelpPages, EveryPageIsReachableFromTheContentsAndEveryLinkResolves) {
    // entryList returns bare file names, so they compare directly with the relative link targets
    // and with THelpPage::file.
    const QStringList shipped = QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.html")}, QDir::Files);
    ASSERT_FALSE(shipped.isEmpty());
    ASSERT_TRUE(shipped.contains(QString::fromUtf8(kHelpContentsPage)));

    const std::set<QString> fromContents = LinkTargets(PageText(QString::fromUtf8(kHelpContentsPage)));
    for (const QString& page : shipped) {
        const QString html = PageText(page);
        EXPECT_TRUE(html.contains(QStringLiteral("<title>"))) << page.toStdString() << " has no title";
        if (page != QString::fromUtf8(kHelpContentsPage)) {
            EXPECT_TRUE(fromContents.count(page)) << page.toStdString() << " is not linked from the contents";
            EXPECT_TRUE(LinkTargets(html).count(QString::fromUtf8(kHelpContentsPage)))
                << page.toStdString() << " has no way back to the contents";
        }
        for (const QString& target : LinkTargets(html)) {
            // A colon would mean a scheme or a resource path such as "http:" or ":/...". Every
            // link must be a name relative to the help folder.
            EXPECT_FALSE(target.contains(QLatin1Char(':'))) << page.toStdString() << " links outside: " << target.toStdString();
            EXPECT_TRUE(QFile::exists(QStringLiteral(":/help/") + target))
                << page.toStdString() << " links to a missing page: " << target.toStdString();
        }
    }
    // The contents list shows every page, each once.
    std::set<QString> listed;
    for (const THelpPage& page : HelpPages()) {
        EXPECT_TRUE(shipped.contains(QString::fromUtf8(page.file))) << page.file;
        EXPECT_TRUE(listed.insert(QString::fromUtf8(page.file)).second) << page.file << " listed twice";
    }
    // Every listed file is shipped and none is listed twice. So equal sizes mean the list and the
    // folder hold the same pages. For example, 12 shipped pages and 12 distinct listed ones leave
    // no page out.
    EXPECT_EQ(listed.size(), static_cast<std::size_t>(shipped.size()));
}

// Every window and dialog the program creates names itself "Form_..." in its
// constructor; a new one without a help page fails here.
TEST(HelpPages, EveryWindowOfTheProgramHasAPage) {
    namespace fs = std::filesystem;
    std::set<std::string> windows;
    // Captures a quoted string literal that begins with "Form_", without its quotes.
    const std::regex formName("\"(Form_[A-Za-z0-9_]+)\"");
    for (auto it = fs::recursive_directory_iterator(TVX_SOURCE_ROOT); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& path = it->path();
        // Build folders and hidden folders hold no sources of ours.
        const std::string name = path.filename().string();
        // rfind(x, 0) == 0 is a starts-with test. disable_recursion_pending keeps the iterator
        // from descending into the folder.
        if (it->is_directory() && (name.rfind("build", 0) == 0 || name.rfind('.', 0) == 0)) {
            it.disable_recursion_pending();
            continue;
        }
        // Only .cpp files whose immediate folder is named "ui" are read. This file lives in
        // tests/app, so its own setObjectName("Form_Parameters") is not counted.
        if (!it->is_regular_file() || path.extension() != ".cpp" || path.parent_path().filename() != "ui") continue;
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            // Only lines that call setObjectName are matched. Form_ names used in findChild
            // lookups or comparisons are not taken for windows. The set drops names found twice.
            if (line.find("setObjectName(") == std::string::npos) continue;
            for (std::sregex_iterator m(line.begin(), line.end(), formName), end; m != end; ++m)
                windows.insert((*m)[1]);
        }
    }
    // The program has a window of each of these kinds; a scan that misses them is broken.
    for (const char* known : {"Form_Tarvolinex", "Form_Parameters", "Form_ParamSelect", "Form_EventLog", "Form_MessageDialog"})
        EXPECT_TRUE(windows.count(known)) << known;

    for (const std::string& window : windows) {
        const THelpTopic* topic = nullptr;
        // If several topics name the same window, the last one wins.
        for (const THelpTopic& t : HelpTopics())
            if (window == t.window) topic = &t;
        // ASSERT stops the test at the first window without a topic, so its page is not looked up
        // through a null pointer.
        ASSERT_NE(topic, nullptr) << window << " has no help page";
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/help/") + QString::fromUtf8(topic->page))) << window << ": " << topic->page;
    }
}

TEST(HelpPages, APageIsFoundFromAnyWidgetInsideAWindow) {
    QWidget window;
    window.setObjectName("Form_Parameters");
    QWidget inner(&window);
    QWidget focused(&inner);
    // Two levels below the named window, the page is still found from the window's name.
    EXPECT_EQ(HelpPageOf(&focused), "parameterek.html");
    // A widget's own page wins over its window's.
    inner.setProperty(kHelpPageProperty, "naplok.html");
    EXPECT_EQ(HelpPageOf(&focused), "naplok.html");
    QWidget stray;
    // A widget without a parent or a Form_ name, and a null widget, both fall back to the contents
    // page.
    EXPECT_EQ(HelpPageOf(&stray), QString::fromUtf8(kHelpContentsPage));
    EXPECT_EQ(HelpPageOf(nullptr), QString::fromUtf8(kHelpContentsPage));
}

TEST(HelpWindow, ContentsListBackForwardAndTheContentsButton) {
    TForm_Help help;
    help.show();
    EXPECT_EQ(help.CurrentPage(), QString::fromUtf8(kHelpContentsPage));
    // Right after opening on the contents page, Back is disabled.
    EXPECT_FALSE(help.findChild<QPushButton*>("Bt_Back")->isEnabled());

    // A link of the page is followed inside the window.
    help.Browser()->setSource(QUrl(QStringLiteral("parameterek.html")));
    EXPECT_EQ(help.CurrentPage(), "parameterek.html");
    EXPECT_TRUE(help.Browser()->toPlainText().contains(QString::fromUtf8("Alapbeállít.")));
    EXPECT_EQ(help.Contents()->currentItem()->data(Qt::UserRole).toString(), "parameterek.html");

    // Choosing from the list shows that page.
    for (int i = 0; i < help.Contents()->count(); ++i)
        if (help.Contents()->item(i)->data(Qt::UserRole).toString() == "naplok.html") help.Contents()->setCurrentRow(i);
    EXPECT_EQ(help.CurrentPage(), "naplok.html");
    EXPECT_TRUE(help.windowTitle().contains(QString::fromUtf8("Eseménynapló és hibanapló")));

    // History so far is contents, parameterek, naplok. Back returns one step, and Forward comes
    // back to naplok.
    help.findChild<QPushButton*>("Bt_Back")->click();
    EXPECT_EQ(help.CurrentPage(), "parameterek.html");
    help.findChild<QPushButton*>("Bt_Forward")->click();
    EXPECT_EQ(help.CurrentPage(), "naplok.html");
    // The Contents button jumps straight to the contents page, and the list selection follows it
    // too.
    help.findChild<QPushButton*>("Bt_Contents")->click();
    EXPECT_EQ(help.CurrentPage(), QString::fromUtf8(kHelpContentsPage));
    EXPECT_EQ(help.Contents()->currentItem()->data(Qt::UserRole).toString(), QString::fromUtf8(kHelpContentsPage));
}

class HelpKey : public ::testing::Test {
protected:
    // The frame is shown so that the F1 key clicks go to visible widgets.
    void SetUp() override { frame.show(); }

    // Empty before the first F1, while the frame has no help window yet.
    QString ShownPage() const { return frame.HelpWindow() ? frame.HelpWindow()->CurrentPage() : QString(); }

    int HelpWindowCount() const {
        int count = 0;
        // Help windows are counted across the whole application by object name. This proves that
        // F1 reuses one window rather than opening new ones.
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == "Form_Help") ++count;
        return count;
    }

    // Runs `inside` while `dialog` runs modally, then closes it.
    void WhileModal(QDialog& dialog, const std::function<void()>& inside) {
        // The zero-delay timer fires once exec() has started the dialog's own event loop. Using
        // the dialog as context drops the call if the dialog is destroyed. reject() then ends
        // exec().
        QTimer::singleShot(0, &dialog, [&] {
            inside();
            dialog.reject();
        });
        dialog.exec();
    }

    TTempFolder dir;
    // Members are built in declaration order, so the temp folder exists before the frame writes
    // its settings file there, and it outlives the frame.
    TForm_Tarvolinex frame{(dir / "tarvolinex.ini").string()};
};

TEST_F(HelpKey, OpensThePageOfTheWindowItIsPressedIn) {
    struct TCase {
        const char* where;
        std::function<QWidget*(TForm_Tarvolinex&)> widget;
        const char* page;
    };
    const TCase cases[] = {
        {"main window", [](TForm_Tarvolinex& f) -> QWidget* { return f.MdiArea(); }, "foablak.html"},
        {"parameters grid", [](TForm_Tarvolinex& f) -> QWidget* { return f.ParametersWindow().Grid(); }, "parameterek.html"},
        {"entries text", [](TForm_Tarvolinex& f) -> QWidget* { return f.EntriesWindow().findChild<QTextEdit*>("Memo_Entries"); },
         "uzenetek.html"},
        {"terminal", [](TForm_Tarvolinex& f) -> QWidget* { return f.TerminalWindow().Client(); }, "terminal.html"},
    };
    for (const TCase& c : cases) {
        QWidget* widget = c.widget(frame);
        ASSERT_NE(widget, nullptr) << c.where;
        // keyClick sends both the press and the release of F1 to that widget.
        QTest::keyClick(widget, Qt::Key_F1);
        ASSERT_NE(frame.HelpWindow(), nullptr) << c.where;
        EXPECT_TRUE(frame.HelpWindow()->isVisible()) << c.where;
        EXPECT_EQ(ShownPage(), c.page) << c.where;
    }
    // One window, reused.
    EXPECT_EQ(HelpWindowCount(), 1);
    // The terminal sends no key for F1.
    const TTerminalState& terminal = frame.Session().Terminal();
    // The OR is zero only if all four bytes are zero. So the terminal recorded neither a press nor
    // a release.
    EXPECT_EQ(terminal.KeyByte0() | terminal.KeyByte1() | terminal.ReleaseByte0() | terminal.ReleaseByte1(), 0);
    // The menu item still shows the contents.
    frame.findChild<QAction*>("Menu_OpenHelp")->trigger();
    EXPECT_EQ(ShownPage(), QString::fromUtf8(kHelpContentsPage));
    EXPECT_EQ(HelpWindowCount(), 1);
}

TEST_F(HelpKey, OpensOverAModalDialogWithThatDialogsPage) {
    auto* select = frame.findChild<TForm_ParamSelect*>("Form_ParamSelect");
    ASSERT_NE(select, nullptr);
    select->Configure("Paraméterek letöltése", "letöltése", true);
    // ASSERT inside the lambda returns only from the lambda. The result is therefore carried out
    // in this flag and checked after exec() returns.
    bool shownOverIt = false;
    WhileModal(*select, [&] {
        QTest::keyClick(select->findChild<QPushButton*>("Bt_Start"), Qt::Key_F1);
        ASSERT_NE(frame.HelpWindow(), nullptr);
        EXPECT_EQ(ShownPage(), "kivalasztas.html");
        EXPECT_TRUE(frame.HelpWindow()->isVisible());
        // A modal dialog blocks every window but its own children.
        shownOverIt = frame.HelpWindow()->parentWidget() == select;
    });
    EXPECT_TRUE(shownOverIt);
    // The dialog ends with the result its reject() gives. If F1 had clicked the focused Start
    // button, the dialog would not end Cancelled.
    EXPECT_EQ(select->result(), static_cast<int>(sel::Cancelled)) << "F1 pressed nothing in the dialog";

    // The message dialog, shown through the message interface.
    int answer = -1;
    // Runs inside the modal loop that Show() starts, while the message dialog is the active modal
    // widget.
    QTimer::singleShot(0, &frame, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The immediately invoked lambda confines a failed ASSERT to itself. The done() call below
        // still runs, so Show() returns instead of waiting for a click.
        [&] {
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->objectName(), "Form_MessageDialog");
            // With no focused child, the key goes to the dialog itself.
            QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_F1);
            EXPECT_EQ(ShownPage(), "uzenetablak.html");
            EXPECT_EQ(frame.HelpWindow()->parentWidget(), dialog);
        }();
        // done(btn::No) is the value Show() must return; F1 must not have closed the dialog with
        // another answer.
        if (dialog) dialog->done(btn::No);
    });
    answer = frame.MessageDialog().Show(TIconKind::Question, "Megerősítés", "Próba", btn::Yes | btn::No);
    EXPECT_EQ(answer, btn::No) << "F1 answered nothing";

    // Back in the main window the same help window moves back to it.
    QTest::keyClick(frame.ParametersWindow().Grid(), Qt::Key_F1);
    // Pressed outside any dialog, the same help window is reparented back to the frame.
    EXPECT_EQ(frame.HelpWindow()->parentWidget(), &frame);
    EXPECT_EQ(ShownPage(), "parameterek.html");
    EXPECT_EQ(HelpWindowCount(), 1);
}

} // namespace
} // namespace tvx
