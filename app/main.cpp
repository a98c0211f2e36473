// The desktop program.
#include "base/AppPaths.h"
#include "app/ui/Form_Tarvolinex.h"
#include "link/CrashRestore.h"
#include "protocol/ValueConversions.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv) {
    tvx::InstallPortRestoreOnCrash();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tarvolinex");
    // Values are shown and typed with the desktop's decimal separator.
    tvx::SetDecimalSeparator(QLocale().decimalPoint().toStdString());

    tvx::TForm_Tarvolinex mainWindow(tvx::AppPaths().SettingsFile().string());
    mainWindow.show();
    return QApplication::exec();
}
