// The export options dialog on screen (offscreen): its controls and settings, an
// export into a file through a replaced file dialog, "Mégse" during the export,
// and a file that cannot be created.
#include "reports/ui/Form_ParamExport.h"
#include "tests/support/DecimalSeparatorScope.h"
#include "tests/support/SampleModel.h"
#include "tests/support/TestFolders.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace tvx {
namespace {

// Each test gets one options dialog over the sample converter model. The scripted message dialog
// records every message instead of showing it, and the comma separator shapes both the progress
// label and the exported values.
class ExportDialog : public ::testing::Test {
protected:
    // BuildSampleModel returns an empty string on success; any other text is its error. The
    // assertion stops the test before the dialog is given a model that failed to build.
    void SetUp() override {
        ASSERT_EQ(testing::BuildSampleModel(model_), "");
        dialog_.SetExportedModel(model_);
    }
    // Runs the dialog as a caller does and presses "Exportálás" once it is up.
    int Run() {
        // A zero-delay timer fires only once RunModal's modal loop is running, so the click lands
        // on the dialog while it is shown. It is the same path a user's press takes.
        QTimer::singleShot(0, &dialog_, [this] { dialog_.ExportButton()->click(); });
        return dialog_.RunModal();
    }
    // What the job writes for the same choices, without the dialog.
    std::string Expected(const TExportSettings& choices, TExportFormat format) {
        // A fresh state for every reference export, so nothing from an earlier export (the
        // previous flags, the counts or a cancel) reaches the expected bytes.
        TExportState state;
        TStringSink sink;
        EXPECT_EQ(ExportParamSet(model_, choices, format, state, sink), TExportResult::Done);
        return sink.Bytes();
    }

    testsupport::TDecimalSeparatorScope comma_{","};
    test::TTempFolder dir_;
    TFrequencyConverter model_;
    TScriptedMessageDialog messages_;
    // Declared after messages_ because it takes messages_ in its initializer, and members are
    // built in declaration order.
    TForm_ParamExport dialog_{messages_};
};

// ApplySettings copies the settings into the controls. SelectAll false selects Radio_NonDefault,
// MenuPoints false selects Radio_ParamsOnly, and Value false unticks Check_Value while
// Check_Default stays ticked. Radio_Macro and Radio_Current stay disabled either way.
TEST_F(ExportDialog, ControlsFollowTheSettingsAndKeepOneValueColumn) {
    EXPECT_EQ(dialog_.windowTitle(), QString::fromUtf8("Paraméterkészlet exportálása"));
    EXPECT_EQ(dialog_.size(), QSize(390, 314));
    EXPECT_FALSE(dialog_.Radio("Radio_Macro")->isEnabled());
    EXPECT_FALSE(dialog_.Radio("Radio_Current")->isEnabled());
    TExportSettings settings;
    settings.SelectAll = false;
    settings.Value = false;
    settings.MenuPoints = false;
    dialog_.ApplySettings(settings);
    EXPECT_TRUE(dialog_.Radio("Radio_Full")->isChecked());
    EXPECT_TRUE(dialog_.Radio("Radio_NonDefault")->isChecked());
    EXPECT_FALSE(dialog_.Check("Check_Value")->isChecked());
    EXPECT_TRUE(dialog_.Check("Check_Default")->isChecked());
    EXPECT_TRUE(dialog_.Radio("Radio_ParamsOnly")->isChecked());
    // Unticking one value column ticks the other.
    dialog_.Check("Check_Default")->setChecked(false);
    EXPECT_TRUE(dialog_.Check("Check_Value")->isChecked());
    // The rule works both ways. With Default unticked, unticking Value ticks Default again, so at
    // least one value column stays ticked.
    dialog_.Check("Check_Value")->setChecked(false);
    EXPECT_TRUE(dialog_.Check("Check_Default")->isChecked());
}

// For each format, the dialog asks its target source for a file, exports, closes with Accepted and
// stores the settings it ran with. The file must equal, byte for byte, what the job writes for the
// same settings.
TEST_F(ExportDialog, ExportWritesWhatTheJobWritesAndStoresTheChoices) {
    struct TCase {
        TExportFormat format;
        const char* typed;    // the name as typed in the file dialog
        const char* written;  // the file that appears
    };
    // A name typed without an extension gets the format's own (gep becomes gep.html or gep.csv). A
    // name that has an extension keeps it as typed, even one that does not match the format, such
    // as gep.szoveg for text.
    const TCase cases[] = {
        {TExportFormat::Html, "gep", "gep.html"},
        {TExportFormat::Worksheet, "gep.xls", "gep.xls"},
        {TExportFormat::Csv, "gep", "gep.csv"},
        {TExportFormat::Text, "gep.szoveg", "gep.szoveg"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.written);
        TExportSettings settings;
        settings.SelectAll = false;
        settings.Default = false;
        dialog_.ApplySettings(settings);
        QString proposed;
        // The target source replaces the file dialog. It receives the name the dialog proposes and
        // returns the path and format a user would have chosen.
        dialog_.SetTargetSource([&](const QString& p) -> std::optional<TForm_ParamExport::TTarget> {
            proposed = p;
            return TForm_ParamExport::TTarget{QString::fromStdString((dir_ / c.typed).string()), c.format};
        });
        EXPECT_EQ(Run(), QDialog::Accepted);
        EXPECT_EQ(dialog_.LastResult(), TExportResult::Done);
        EXPECT_EQ(test::TTempFolder::Read(dir_ / c.written), Expected(settings, c.format));
        EXPECT_EQ(dialog_.CurrentSettings(), settings);
        // After a complete run, the label shows the last position as 100,0%, with the comma
        // separator.
        EXPECT_EQ(dialog_.ProgressLabel()->text(), QString::fromUtf8("100,0% kész"));
        EXPECT_TRUE(messages_.Shown().empty());
        // Html is the first case and runs with no earlier export in this test, so its proposal is
        // not checked. Each later case is offered the previous file's name with the extension
        // removed, so gep.html is proposed as gep.
        if (c.format != TExportFormat::Html) {
            // The previous name is proposed without its extension.
            EXPECT_EQ(proposed.toStdString(), (dir_ / "gep").string());
        }
    }
}

// A target source that returns nullopt acts like a cancelled file dialog. The options dialog must
// still be visible right after the click; the test then rejects it, so RunModal returns Rejected.
TEST_F(ExportDialog, CancelledFileDialogLeavesTheOptionsOpen) {
    dialog_.SetTargetSource([](const QString&) { return std::nullopt; });
    QTimer::singleShot(0, &dialog_, [this] {
        dialog_.ExportButton()->click();
        EXPECT_TRUE(dialog_.isVisible());
        dialog_.reject();
    });
    EXPECT_EQ(dialog_.RunModal(), QDialog::Rejected);
}

// The between-rows hook presses "Mégse" on its 10th call. The export stops with Cancelled and
// shows one information message, yet the HTML document is still closed: the file is shorter than
// the full page but contains </html>. The dialog itself still ends with Accepted.
TEST_F(ExportDialog, CancelEndsAShorterCompleteDocument) {
    const auto path = dir_ / "gep.html";
    dialog_.SetTargetSource([&](const QString&) -> std::optional<TForm_ParamExport::TTarget> {
        return TForm_ParamExport::TTarget{QString::fromStdString(path.string()), TExportFormat::Html};
    });
    int rows = 0;
    dialog_.SetBetweenRows([&] {
        if (++rows == 10) dialog_.CancelButton()->click();
    });
    EXPECT_EQ(Run(), QDialog::Accepted);
    EXPECT_EQ(dialog_.LastResult(), TExportResult::Cancelled);
    ASSERT_EQ(messages_.Shown().size(), 1u);
    EXPECT_EQ(messages_.Shown()[0].caption, "Információ");
    EXPECT_EQ(messages_.Shown()[0].title, "Exportálás megszakítva!");
    const std::string page = test::TTempFolder::Read(path);
    // The reference is the whole page for default settings, which this dialog also runs with; only
    // the sizes are compared.
    const std::string whole = Expected(TExportSettings{}, TExportFormat::Html);
    EXPECT_LT(page.size(), whole.size());
    EXPECT_NE(page.find("</html>"), std::string::npos) << "the document is ended";
}

// The target path lies inside a folder that does not exist. The export fails and shows one error
// message titled with the bare file name. No file appears, and both the dialog and its
// "Exportálás" button stay visible until the test rejects it.
TEST_F(ExportDialog, AFileThatCannotBeCreatedIsReportedAndTheOptionsStayOpen) {
    const auto path = dir_ / "nincs" / "gep.html";
    dialog_.SetTargetSource([&](const QString&) -> std::optional<TForm_ParamExport::TTarget> {
        return TForm_ParamExport::TTarget{QString::fromStdString(path.string()), TExportFormat::Html};
    });
    QTimer::singleShot(0, &dialog_, [this] {
        dialog_.ExportButton()->click();
        EXPECT_TRUE(dialog_.isVisible());
        EXPECT_TRUE(dialog_.ExportButton()->isVisible());
        dialog_.reject();
    });
    dialog_.RunModal();
    EXPECT_EQ(dialog_.LastResult(), TExportResult::Failed);
    ASSERT_EQ(messages_.Shown().size(), 1u);
    EXPECT_EQ(messages_.Shown()[0].caption, "Hiba!");
    EXPECT_EQ(messages_.Shown()[0].title, "gep.html");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(dialog_.CurrentSettings(), TExportSettings{}) << "choices are stored only after an export";
}

// While the converter's tables are read the set handed over is being replaced:
// "Exportálás" is refused, before the file dialog or after it, and an export that
// is running stops; an old file stays, and the options stay open.
TEST_F(ExportDialog, ASetBeingReplacedIsNotExported) {
    // The three points at which reading begins: before the press, inside the target source, or at
    // the 10th between-rows call. fileDialogs counts how often the target source must be asked in
    // each case; it is zero when the press is refused up front.
    enum class TBegins { Before, InTheFileDialog, BetweenRows };
    const struct {
        const char* what;
        TBegins begins;
        int fileDialogs;
    } cases[] = {
        {"reading before the press", TBegins::Before, 0},
        {"reading begins while the file is chosen", TBegins::InTheFileDialog, 1},
        {"reading begins while the rows are written", TBegins::BetweenRows, 1},
    };
    const auto path = dir_ / "gep.html";
    // Every message shown: caption, title and lines.
    const auto Shown = [this] {
        std::vector<std::string> texts;
        for (const TShownMessage& m : messages_.Shown()) {
            texts.push_back(m.caption);
            texts.push_back(m.title);
            texts.insert(texts.end(), m.lines.begin(), m.lines.end());
        }
        return texts;
    };
    const std::vector<std::string> busy = {"Figyelem!", "Kiolvasás folyamatban!",
                                           "A kiválasztott feladat nem hajtható végre."};
    // The dialog polls this flag through the callback given to SetExportedModel. The hooks below
    // share it, so setting it anywhere in a run takes effect at the dialog's next check.
    bool reading = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case begins with the old file in place and no recorded messages, so the checks
        // after RunModal see only this case's effects.
        test::TTempFolder::Write(path, "old contents");
        messages_.Clear();
        reading = c.begins == TBegins::Before;
        dialog_.SetExportedModel(model_, [&] { return reading; });
        int fileDialogs = 0;
        dialog_.SetTargetSource([&](const QString&) -> std::optional<TForm_ParamExport::TTarget> {
            ++fileDialogs;
            if (c.begins == TBegins::InTheFileDialog) reading = true;
            return TForm_ParamExport::TTarget{QString::fromStdString(path.string()), TExportFormat::Html};
        });
        int rows = 0;
        dialog_.SetBetweenRows([&] {
            if (c.begins == TBegins::BetweenRows && ++rows == 10) reading = true;
        });
        // Visibility is recorded right after the click, inside the modal loop; after the reject
        // below it would be false in every case.
        bool open = false;
        QTimer::singleShot(0, &dialog_, [&] {
            dialog_.ExportButton()->click();
            open = dialog_.isVisible() && dialog_.ExportButton()->isVisible();
            dialog_.reject();
        });
        dialog_.RunModal();
        EXPECT_TRUE(open);
        EXPECT_EQ(fileDialogs, c.fileDialogs);
        // In every case exactly one message is shown, and it is the busy warning: its caption,
        // title and single line.
        EXPECT_EQ(Shown(), busy);
        EXPECT_EQ(test::TTempFolder::Read(path), "old contents");
    }
    // Only the final result is checked after the loop. It belongs to the between-rows case, where
    // an export that was already running ends as SetChanged.
    EXPECT_EQ(dialog_.LastResult(), TExportResult::SetChanged);
}

} // namespace
} // namespace tvx

namespace tvx {
namespace {

// With a folder-settings object attached, the real file dialog opens in the folder stored under
// "Export", and after the export the chosen file's folder replaces that entry.
TEST_F(ExportDialog, TheFileDialogStartsInTheExportsLastFolderAndMovesIt) {
    TFolderSettings folders;
    std::filesystem::create_directory(dir_ / "exportok");
    std::filesystem::create_directory(dir_ / "masik");
    folders.ByKind["Export"] = (dir_ / "exportok").string();
    dialog_.SetFolders(&folders);
    QString openedIn;
    // The real QFileDialog is modal and would block the test. A zero-interval timer polls for it
    // as the active modal widget, selects a name and accepts it; ticks that find no file dialog
    // just return.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!files) return;
        openedIn = files->directory().absolutePath();
        // "lista" has no extension, so the dialog's starting format supplies one. The existence
        // check below expects .txt.
        files->selectFile(QString::fromStdString((dir_ / "masik" / "lista").string()));
        static_cast<QDialog*>(files)->accept();
    });
    watch.start();
    EXPECT_EQ(Run(), QDialog::Accepted);
    watch.stop();
    EXPECT_EQ(openedIn.toStdString(), (dir_ / "exportok").string());
    EXPECT_TRUE(std::filesystem::exists(dir_ / "masik" / "lista.txt"));
    EXPECT_EQ(folders.ByKind.at("Export"), (dir_ / "masik").string());
}

} // namespace
} // namespace tvx
