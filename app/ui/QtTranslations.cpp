#include "app/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tvx {

QTranslator* InstallQtTranslations(QCoreApplication& app) {
    // The program's own texts are all Hungarian whatever the desktop's language
    // is, so Qt's are loaded in Hungarian too rather than by the locale: a dialog
    // half in one language and half in another would be worse than either.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_hu"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

} // namespace tvx
