/*
 * Runs the desktop program. The crash hook goes in before Qt starts. The application, its
 * translations and the decimal separator are then set up before the main window is made, so the
 * window is built with them in place. The exit code is that of Qt's event loop.
 */
#include "app/DesktopMain.h"

#include "app/ui/Form_Tarvolinex.h"
#include "app/ui/QtTranslations.h"
#include "base/AppPaths.h"
#include "link/CrashRestore.h"
#include "protocol/ValueConversions.h"

#include <QApplication>
#include <QLocale>

namespace tvx {

int RunDesktopProgram(int argc, char** argv, const std::function<void(TForm_Tarvolinex&)>& started) {
    InstallPortRestoreOnCrash();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tarvolinex");
    QGuiApplication::setDesktopFileName(QStringLiteral("tarvolinex"));
    InstallQtTranslations(app);
    // Values are shown and typed with the desktop's decimal separator.
    SetDecimalSeparator(QLocale().decimalPoint().toStdString());

    TForm_Tarvolinex mainWindow(AppPaths().SettingsFile().string());
    // The callback gets the window before it is shown and before the event loop processes
    // anything.
    if (started) started(mainWindow);
    mainWindow.show();
    return QApplication::exec();
}

} // namespace tvx
