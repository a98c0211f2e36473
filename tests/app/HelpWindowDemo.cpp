// Shows the frame window, presses F1 in the parameters window and saves pictures of
// the help window at a few pages, for looking at them. Usage:
//   app_help_demo OUTPUT_FOLDER [SETTINGS_FILE] [PAGE...]
#include "app/ui/Form_Help.h"
#include "app/ui/Form_Tarvolinex.h"
#include "params/ui/Form_Parameters.h"
#include "params/ui/MenuGrid.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: app_help_demo OUTPUT_FOLDER [SETTINGS_FILE] [PAGE...]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const std::string settings = argc > 2 ? argv[2] : "/tmp/tvx-help-demo.ini";
    tvx::TForm_Tarvolinex frame(settings);
    frame.show();
    // Let the simulator's converter fill the parameters window first.
    QDeadlineTimer deadline(20000);
    while (!frame.ParametersWindow().Grid()->isEnabled() && !deadline.hasExpired()) QTest::qWait(50);
    QTest::keyClick(frame.ParametersWindow().Grid(), Qt::Key_F1);
    tvx::TForm_Help* help = frame.HelpWindow();
    if (!help) return 1;
    help->move(frame.x() + 80, frame.y() + 60);
    QTest::qWait(300);
    help->grab().save(folder + "/help-f1-" + help->CurrentPage().section('.', 0, 0) + ".png");
    // The whole screen: the help window over the program.
    if (QScreen* screen = QGuiApplication::primaryScreen()) screen->grabWindow(0).save(folder + "/help-screen.png");
    for (int i = 3; i < argc; ++i) {
        const QString page = QString::fromLocal8Bit(argv[i]);
        help->ShowPage(page);
        QTest::qWait(200);
        // "parameterek.html#szinek" is saved as help-parameterek-szinek.png.
        QString name = page.section('#', 0, 0).section('.', 0, 0);
        if (page.contains('#')) name += "-" + page.section('#', 1);
        help->grab().save(folder + "/help-" + name + ".png");
    }
    return 0;
}
