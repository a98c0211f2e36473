// "Beállítások → Port kezelés → Egyéb port...": a device the port menu does not
// list (here a pseudo-terminal) is opened by its path, listed and checked, and
// remembered in the settings for the next start; a path that cannot be opened
// says why and is not listed.
#include "app/ui/Form_MessageDialog.h"
#include "app/ui/Form_Tarvolinex.h"
#include "link/PortThread.h"
#include "tests/support/TestFolders.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace tvx {
namespace {

using test::TTempFolder;

QAction* PortItem(TForm_Tarvolinex& frame, const std::string& path) {
    return frame.findChild<QAction*>(QString::fromStdString("Menu_Port_" + path));
}

TEST(OtherPortFrame, APathIsOpenedListedAndRememberedAndARefusedOneSaysWhy) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string device = ::ptsname(master);

    TTempFolder dir;
    const auto ini = dir / "tarvolinex.ini";
    TTempFolder::Write(ini, "[Tarvolinex]\nFindFreq=0\nPort=\n");
    {
        TForm_Tarvolinex frame(ini.string());
        frame.show();
        QApplication::processEvents();
        auto* other = frame.findChild<QAction*>("Menu_OtherPort");
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->text(), QString::fromUtf8("Egyéb port..."));
        EXPECT_TRUE(other->isEnabled());

        std::vector<std::string> offered;
        std::string answer = device;
        frame.SetOtherPortAsker([&](const std::vector<std::string>& suggestions) -> std::optional<std::string> {
            offered = suggestions;
            return answer;
        });
        other->trigger();
        EXPECT_TRUE(frame.PortThread().IsOpen());
        EXPECT_EQ(frame.PortThread().PortName(), device);
        QAction* item = PortItem(frame, device);
        ASSERT_NE(item, nullptr) << "listed in the port menu";
        EXPECT_TRUE(item->isChecked());

        // A path that is not there: the reason, and the menu as it was.
        answer = (dir / "no-such-tty").string();
        QString title, line;
        QTimer::singleShot(0, &frame, [&] {
            auto& dialog = frame.MessageDialog();
            if (dialog.TitleLabel()) title = dialog.TitleLabel()->text();
            if (!dialog.LineLabels().empty()) line = dialog.LineLabels()[0]->text();
            if (dialog.isVisible()) dialog.done(-1);
        });
        other->trigger();
        EXPECT_EQ(title, QString("Soros port hiba!"));
        EXPECT_EQ(line, QString("Nincs ilyen soros port"));
        EXPECT_EQ(PortItem(frame, answer), nullptr);
        EXPECT_NE(PortItem(frame, device), nullptr);

        // Chosen again from the menu, it is the port the next start opens.
        PortItem(frame, device)->trigger();
        EXPECT_TRUE(frame.PortThread().IsOpen());
        EXPECT_TRUE(PortItem(frame, device)->isChecked());

        // Offered again the next time, first.
        answer.clear();
        frame.SetOtherPortAsker([&](const std::vector<std::string>& suggestions) -> std::optional<std::string> {
            offered = suggestions;
            return std::nullopt;
        });
        other->trigger();
        ASSERT_FALSE(offered.empty());
        EXPECT_EQ(offered[0], device);
        frame.close();
    }
    EXPECT_NE(TTempFolder::Read(ini).find("[OtherPorts]\n1=" + device + "\n"), std::string::npos)
        << TTempFolder::Read(ini);

    // The next start lists it and opens it again.
    TForm_Tarvolinex again(ini.string());
    again.show();
    QApplication::processEvents();
    ASSERT_NE(PortItem(again, device), nullptr);
    EXPECT_TRUE(again.PortThread().IsOpen());
    EXPECT_EQ(again.PortThread().PortName(), device);
    EXPECT_TRUE(PortItem(again, device)->isChecked());
    again.close();
    ::close(master);
}

} // namespace
} // namespace tvx
