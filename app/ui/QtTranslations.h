#pragma once
// Qt's own texts (file and print dialogs, standard buttons, context menus) in
// Hungarian, to match the program's own.
class QCoreApplication;
class QTranslator;

namespace tvx {

// Loads Qt's Hungarian catalogue from Qt's translations folder and installs it
// into `app`, which owns it; nullptr when the catalogue is not there (Qt then
// stays in English).
QTranslator* InstallQtTranslations(QCoreApplication& app);

} // namespace tvx
