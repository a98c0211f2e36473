// Qt's own texts in Hungarian: the standard buttons, the file dialog and the
// line editor's context menu, once the catalogue is installed.
#include "app/ui/QtTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

#include <memory>

namespace tvx {
namespace {

TEST(QtTranslations, QtsOwnDialogsSpeakHungarian) {
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_hu.qm"))
        GTEST_SKIP() << "Qt's Hungarian catalogue is not installed (qt6-translations-l10n)";
    QTranslator* translator = InstallQtTranslations(*qApp);
    ASSERT_NE(translator, nullptr);
    {
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
        EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove('&'), QString::fromUtf8("Mégse"));
        EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text().remove('&'), QString::fromUtf8("Mentés"));

        QFileDialog dialog;
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.labelText(QFileDialog::FileName).remove('&'), QString::fromUtf8("Fájl neve:"));

        QLineEdit edit(QStringLiteral("x"));
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList items;
        for (QAction* action : menu->actions())
            items << action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
        EXPECT_TRUE(items.contains(QString::fromUtf8("Másolás"))) << items.join('|').toStdString();
    }
    // The other tests of this program see Qt as it was.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

} // namespace
} // namespace tvx
