// The save's progress window and the save-file dialog settings.
#include "files/ui/Form_ParamSave.h"
#include "tests/files/ParamFileFixture.h"
#include "tests/support/TestFolders.h"

#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

namespace tvx {
namespace {

TEST(ParamSaveDialog, FiltersExtensionAndOverwritePrompt) {
    QFileDialog dialog;
    ConfigureParamSaveDialog(dialog);
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.nameFilters(),
              (QStringList{QString::fromUtf8("Paraméter fájlok (*.par)"), QString::fromUtf8("Minden fájl (*)")}));
    EXPECT_EQ(dialog.selectedNameFilter(), QString::fromUtf8("Paraméter fájlok (*.par)"));
    // A name typed without an extension gets ".par" appended by the dialog.
    EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("par"));
    // With DontConfirmOverwrite left unset, the dialog asks before it replaces a file that already
    // exists.
    EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
}

TEST(ParamSaveWindow, CaptionSizeAndControls) {
    TScriptedMessageDialog messages;
    TForm_ParamSave form(messages);
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Paraméterkészlet mentése"));
    EXPECT_EQ(form.size(), QSize(290, 80));
    // Equal minimum and maximum sizes keep the window from being resized.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.Panel()->geometry(), QRect(10, 10, 271, 61));
    EXPECT_EQ(form.Panel()->frameShadow(), QFrame::Sunken);
    // The bar is a child of Panel, so its geometry below is measured from the panel's corner, not
    // the window's.
    EXPECT_EQ(form.ProgressBar()->parentWidget(), form.Panel());
    EXPECT_EQ(form.ProgressBar()->geometry(), QRect(10, 32, 251, 17));
    EXPECT_EQ(form.Label()->geometry().topLeft(), QPoint(10, 10));
    EXPECT_TRUE(form.Label()->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(form.Label()->text().isEmpty());
}

TEST(ParamSaveWindow, SaveWritesTheFileAndFillsTheBar) {
    test::TTempFolder folder;
    TScriptedMessageDialog messages;
    TForm_ParamSave form(messages);
    const TFrequencyConverter m = test::SmallModel();
    const QString path = QString::fromStdString((folder / "saved.par").string());
    // StartSave takes its target from this source instead of asking the user; the lambda captures
    // path by reference, so path must outlive the form's use of it.
    form.SetFileNameSource([&] { return std::optional<QString>(path); });
    form.StartSave(m);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(test::ReadBytes(path.toStdString()), test::FileBytes(m));
    EXPECT_EQ(form.ProgressBar()->maximum(), static_cast<int>(ParamSaveProgressMax(m)));
    // The bar is already full when StartSave returns, so the whole save runs inside that call.
    EXPECT_EQ(form.ProgressBar()->value(), form.ProgressBar()->maximum());
}

TEST(ParamSaveWindow, CancelWritesNothingAndFailuresAreShown) {
    test::TTempFolder folder;
    TScriptedMessageDialog messages;
    TForm_ParamSave form(messages);
    // An empty result from the source counts as a cancel: no file is written and no message is
    // shown.
    form.SetFileNameSource([] { return std::nullopt; });
    form.StartSave(test::SmallModel());
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
    EXPECT_TRUE(messages.Shown().empty());

    const QString path = QString::fromStdString((folder / "missing" / "x.par").string());
    // The parent folder "missing" does not exist, so SaveTo fails, and exactly one message reports
    // it with "Hiba!" as caption and only the file name as title.
    EXPECT_FALSE(form.SaveTo(path, test::SmallModel()));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].caption, "Hiba!");
    EXPECT_EQ(messages.Shown()[0].title, "x.par");
}

} // namespace
} // namespace tvx
