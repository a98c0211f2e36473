// The converter's own set while its tables are read again: every command that
// would save, export, print, compare or load into it is refused with "Kiolvasás
// folyamatban!", from the parameters window, the memory window, a parameter file
// window and the dialogs that were open when the readout began. The frame runs on
// the simulator, as at a first start.
#include "app/ui/Form_MessageDialog.h"
#include "app/ui/Form_Tarvolinex.h"

#include "base/AppPaths.h"
#include "files/ParamFile.h"
#include "files/ui/Form_ParamSave.h"
#include "line/LinkEngine.h"
#include "params/ParamMemory.h"
#include "params/ui/Form_ParamMemory.h"
#include "params/ui/Form_ParamOpen.h"
#include "params/ui/Form_Parameters.h"
#include "reports/ui/Form_ParamExport.h"
#include "reports/ui/Form_ParamPrint.h"
#include "session/Session.h"
#include "tests/support/SampleModel.h"
#include "tests/support/TestFolders.h"
#include "tests/support/WaitFor.h"

#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tvx {
namespace {

using test::TTempFolder;

class LiveSetFrame : public ::testing::Test {
protected:
    void SetUp() override {
        // A known converter: each readout reads only its RAM.
        ASSERT_EQ(testing::WriteSampleCache(AppPaths().DataFolder()), "");
        frame_ = std::make_unique<TForm_Tarvolinex>((dir_ / "tarvolinex.ini").string());
        frame_->show();
        ASSERT_TRUE(ReadoutOver());
        frame_->findChild<TForm_ParamSave*>()->SetFileNameSource([this]() -> std::optional<QString> {
            ++fileDialogs_;
            if (onFileDialog_) onFileDialog_();
            return QString::fromStdString((dir_ / "mentett.par").string());
        });
        frame_->ExportDialog().SetTargetSource([this](const QString&) -> std::optional<TForm_ParamExport::TTarget> {
            ++fileDialogs_;
            return TForm_ParamExport::TTarget{QString::fromStdString((dir_ / "export.html").string()),
                                              TExportFormat::Html};
        });
        frame_->PrintDialog().SetPrintDialogRunner([this](QWidget*) -> std::unique_ptr<QPrinter> {
            ++fileDialogs_;
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(QString::fromStdString((dir_ / "nyomtatas.pdf").string()));
            return printer;
        });
    }
    void TearDown() override {
        if (frame_) frame_->close();
    }

    TSession& Session() { return frame_->Session(); }
    bool TablesIn() { return Session().Converter().MenuCount > 0 && !Session().TablesReading(); }

    // Has the converter's tables read again (the readout that follows a parameter
    // write that changes others) and waits until that readout runs.
    bool ReadTablesAgain() {
        if (Session().TablesReading()) return true;
        TLinkEngine& engine = Session().Engine();
        engine.SetReadoutDue(true);
        engine.Queue().ResetToIdentify();
        return test::WaitFor([&] { return Session().TablesReading(); }, 30000);
    }
    // Waits until the readout is over, so that the next command starts on a set at rest.
    bool ReadoutOver() { return test::WaitFor([&] { return TablesIn(); }, 60000); }

    // Runs `command` and returns what it showed: each message's caption, title and
    // lines (answered at once), and the name of each export or print dialog that
    // opened (closed at once).
    std::vector<std::string> Shown(const std::function<void()>& command) {
        std::vector<std::string> shown;
        QDialog* dialogs[] = {&frame_->ExportDialog(), &frame_->PrintDialog()};
        const bool openBefore[] = {dialogs[0]->isVisible(), dialogs[1]->isVisible()};
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            TForm_MessageDialog& message = frame_->MessageDialog();
            if (message.isVisible()) {
                shown.push_back(message.windowTitle().toStdString());
                shown.push_back(message.TitleLabel()->text().toStdString());
                for (QLabel* label : message.LineLabels()) shown.push_back(label->text().toStdString());
                message.done(btn::Ok);
            }
            for (int k = 0; k < 2; ++k)
                if (!openBefore[k] && dialogs[k]->isVisible()) {
                    shown.push_back(dialogs[k]->objectName().toStdString());
                    dialogs[k]->reject();
                }
        });
        watch.start();
        command();
        watch.stop();
        return shown;
    }

    const std::vector<std::string> busy_{"Figyelem!", "Kiolvasás folyamatban!", "A kiválasztott feladat nem hajtható végre."};
    TTempFolder dir_;
    std::unique_ptr<TForm_Tarvolinex> frame_;
    // The file, export file and print dialogs asked; what happens in the save's file dialog.
    int fileDialogs_ = 0;
    std::function<void()> onFileDialog_;
};

TEST_F(LiveSetFrame, CommandsOverTheConvertersSetAreRefusedWhileItsTablesAreRead) {
    // A memory window with the memories read, and a file window of the converter's set.
    frame_->Menu_ShowParamMemoryClick();
    TForm_ParamMemory* memory = frame_->ParamMemoryWindow();
    ASSERT_NE(memory, nullptr);
    ASSERT_TRUE(test::WaitFor([&] { return memory->Core().HasWords() && !Session().Engine().LineBusy(); }, 60000));
    TScriptedMessageDialog quiet;
    const std::string file = (dir_ / "gep.par").string();
    ASSERT_TRUE(WriteParamFile(file, Session().Converter(), quiet));
    frame_->SetParamFileNameSource([&]() -> std::optional<QString> { return QString::fromStdString(file); });
    frame_->Menu_OpenParameterFileClick();
    ASSERT_EQ(frame_->ParamFileWindows().size(), 1u);
    TForm_ParamOpen* open = frame_->ParamFileWindows().front();

    int selections = 0;
    int compares = 0;
    const auto select = [&](TForm_ParamSelect&) {
        ++selections;
        return 0;
    };
    open->SetSelectionAsker(select);
    memory->SetSelectionAsker(select);
    open->SetCompareShower([&](TForm_ParamCompare&) { ++compares; });
    open->SetCompareChooser([](const std::vector<QString>&) { return 0; }); // the converter's set

    TForm_Parameters& parameters = frame_->ParametersWindow();
    const struct {
        const char* what;
        std::function<void()> command;
    } cases[] = {
        {"save from the parameters window", [&] { parameters.Button("Bt_Save")->click(); }},
        {"export from the parameters window", [&] { parameters.Button("Bt_Export")->click(); }},
        {"print from the parameters window", [&] { parameters.Button("Bt_Print")->click(); }},
        {"load from a memory", [&] { memory->Bt_LoadClick(); }},
        {"export of a memory", [&] { memory->Button("Bt_Export")->click(); }},
        {"print of a memory", [&] { memory->Button("Bt_Print")->click(); }},
        {"comparison of a file with the converter", [&] { open->Bt_CompareClick(); }},
        {"load from a file", [&] { open->Bt_LoadClick(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ReadTablesAgain());
        EXPECT_EQ(Shown(c.command), busy_);
    }
    EXPECT_EQ(fileDialogs_, 0);
    EXPECT_EQ(selections, 0);
    EXPECT_EQ(compares, 0);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "mentett.par"));
}

// A dialog opened over the converter's set before the readout began: its command
// is refused once it has.
TEST_F(LiveSetFrame, ADialogOpenWhenTheReadoutBeginsRefusesItsCommand) {
    std::vector<std::string> shown;
    bool reading = false;
    // Inside the export and print dialogs: the readout begins, then the button is pressed.
    const auto pressOnceReading = [&](QDialog& dialog, QPushButton* button) {
        QTimer::singleShot(0, &dialog, [&, button] {
            reading = ReadTablesAgain();
            shown = Shown([button] { button->click(); });
            dialog.reject();
        });
    };
    pressOnceReading(frame_->ExportDialog(), frame_->ExportDialog().ExportButton());
    frame_->ParametersWindow().Button("Bt_Export")->click();
    EXPECT_TRUE(reading);
    EXPECT_EQ(shown, busy_);

    ASSERT_TRUE(ReadoutOver());
    shown.clear();
    reading = false;
    pressOnceReading(frame_->PrintDialog(), frame_->PrintDialog().BtPrint());
    frame_->ParametersWindow().Button("Bt_Print")->click();
    EXPECT_TRUE(reading);
    EXPECT_EQ(shown, busy_);
    EXPECT_EQ(fileDialogs_, 0);

    // The save's file dialog is open when the readout begins.
    ASSERT_TRUE(ReadoutOver());
    onFileDialog_ = [&] { reading = ReadTablesAgain(); };
    reading = false;
    shown = Shown([&] { frame_->ParametersWindow().Button("Bt_Save")->click(); });
    EXPECT_TRUE(reading);
    EXPECT_EQ(fileDialogs_, 1);
    EXPECT_EQ(shown, busy_);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "mentett.par"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "export.html"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "nyomtatas.pdf"));
}

} // namespace
} // namespace tvx
