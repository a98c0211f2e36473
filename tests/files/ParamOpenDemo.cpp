// Not a test: the desktop program's frame connected to the emulated converter,
// with a parameter file of another converter type and software opened beside the
// parameters window, compared, loaded (answering the menu-number and type
// questions) and downloaded. Saves pictures of
// each step into the given folder: param_open_demo <folder>.
#include "app/ui/Form_MessageDialog.h"
#include "app/ui/Form_Tarvolinex.h"
#include "base/AppPaths.h"
#include "files/ParamFile.h"
#include "params/ui/Form_ParamCompare.h"
#include "params/ui/Form_ParamOpen.h"
#include "line/ui/Form_ParamDlRo.h"
#include "params/ui/Form_Parameters.h"
#include "params/ui/MenuGrid.h"
#include "params/ui/SearchField.h"
#include "reports/ui/Form_ParamExport.h"
#include "reports/ui/Form_ParamPrint.h"
#include "tests/support/SampleModel.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QMdiArea>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <utility>

namespace {

using namespace tvx;

void Save(QWidget* widget, const QString& folder, const char* name) {
    widget->grab().save(folder + "/" + name);
    std::printf("%s/%s\n", folder.toLocal8Bit().constData(), name);
}

int RowOf(TParamGrid& grid, const std::string& number) {
    for (std::size_t r = 0; r < grid.RowCount(); ++r)
        if (grid.Row(r).IsMenuRow && testing::Trimmed(grid.Cells(r).Text[1]) == number) return static_cast<int>(r);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(".");
    QTemporaryDir dir;
    SetAppPaths(TAppPaths(dir.filePath("data").toStdString(), dir.filePath("config").toStdString()));

    // Last year's file of the same machine after its drive was replaced by one for
    // another supply voltage: a few values changed at commissioning.
    TFrequencyConverter source;
    if (const std::string error = testing::BuildSampleModel(source); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::pair<const char*, std::uint16_t> changes[] = {
        {"2-1-1", 600}, {"2-1-3", 425}, {"4-1-11", 275}, {"4-2-1", 1}, {"8-1-1", 180}, {"11-1-2", 0}};
    for (const auto& [number, value] : changes)
        source.ParamTable[source.ParamIndexOf(testing::LineOf(source, number), true)].Value = value;
    // Its software showed two parameters at each other's menu numbers: the
    // comparison marks them and the load asks before taking either.
    {
        const std::size_t i = testing::LineOf(source, "2-1-1");
        const std::size_t k = testing::LineOf(source, "2-1-3");
        std::swap(source.MenuTable[i], source.MenuTable[k]);
        std::swap(source.MenuTable[i].Code, source.MenuTable[k].Code);
        source.ParamTable[source.MenuTable[i].ParamIndex()].MenuIndex = static_cast<std::uint16_t>(i);
        source.ParamTable[source.MenuTable[k].ParamIndex()].MenuIndex = static_cast<std::uint16_t>(k);
    }
    TWords& id = source.Identity.Words;
    id[id.size() - 16 + 6] = 230;
    const std::string path = dir.filePath("szivattyu-2025.par").toStdString();
    TConsoleMessageDialog console(std::cerr);
    if (!WriteParamFile(path, source, console)) return 1;

    TForm_Tarvolinex frame(dir.filePath("tarvolinex.ini").toStdString());
    frame.resize(1120, 780);
    frame.show();
    // The first start connects to the emulated converter and reads its tables.
    QDeadlineTimer deadline(120000);
    auto& params = frame.ParametersWindow();
    while (!params.Grid()->isEnabled() && !deadline.hasExpired()) QTest::qWait(50);
    if (!params.Grid()->isEnabled()) {
        std::fprintf(stderr, "the table readout did not finish\n");
        return 1;
    }
    QTest::qWait(300);

    frame.SetParamFileNameSource([&] { return std::optional<QString>(QString::fromStdString(path)); });
    frame.Menu_OpenParameterFileClick();
    auto* file = frame.findChild<TForm_ParamOpen*>();
    if (!file) return 1;
    file->move(0, 0);
    params.move(510, 0);
    file->Grid()->SetCurrentRow(RowOf(file->Core(), "4-2-3"));
    file->Grid()->SetCurrentRow(RowOf(file->Core(), "4-1-11"));
    QTest::qWait(200);
    Save(&frame, folder, "file-window.png");
    file->Grid()->SetCurrentRow(RowOf(file->Core(), "11-2-1"));
    file->Grid()->SetCurrentRow(RowOf(file->Core(), "11-1-1"));
    QTest::qWait(200);
    Save(file, folder, "file-window-red.png");
    file->Grid()->SetCurrentRow(0);

    // Finding a parameter by a piece of its text typed without accents.
    file->SearchField()->setFocus();
    QTest::keyClicks(file->SearchField(), "aramk");
    QTest::qWait(200);
    Save(file, folder, "search.png");
    QTest::keyClicks(file->SearchField(), "xyz");
    QTest::qWait(100);
    Save(file, folder, "search-not-found.png");
    QTest::keyClick(file->SearchField(), Qt::Key_Escape);
    file->Grid()->SetCurrentRow(0);

    // The file against the converter's set, with last month's file open beside it:
    // the choice, then the list of differences with two of them ticked.
    source.ParamTable[source.ParamIndexOf(testing::LineOf(source, "8-1-1"), true)].Value = 200;
    const std::string older = dir.filePath("szivattyu-2024.par").toStdString();
    if (!WriteParamFile(older, source, console)) return 1;
    frame.SetParamFileNameSource([&] { return std::optional<QString>(QString::fromStdString(older)); });
    frame.Menu_OpenParameterFileClick();
    file->setFocus();
    QTimer choose;
    QObject::connect(&choose, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != "Form_CompareWith") return;
        Save(dialog, folder, "compare-choice.png");
        dialog->accept();
    });
    choose.start(200);
    file->SetCompareShower([&](TForm_ParamCompare& dialog) {
        dialog.show();
        dialog.Tick("2-1-1");
        dialog.Tick("8-1-1");
        QTest::qWait(300);
        Save(&dialog, folder, "compare.png");
        dialog.close();
    });
    file->Button("Bt_Compare")->click();
    choose.stop();
    for (auto* window : frame.findChildren<TForm_ParamOpen*>())
        if (window->Hint() == older) window->close();
    QTest::qWait(100);

    // The whole set, changed values only; the questions are pictured and answered.
    file->SetSelectionAsker([](TForm_ParamSelect&) { return 15; });
    int questions = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto& dialog = frame.MessageDialog();
        if (!dialog.isVisible()) return;
        // 2-1-1 comes first and may go to any type: its menu number is asked about;
        // the type question follows at the first line that needs the same type.
        ++questions;
        if (questions == 1) Save(&dialog, folder, "menu-number-question.png");
        if (questions == 2) Save(&dialog, folder, "type-question.png");
        dialog.done(questions <= 2 ? btn::YesAll : btn::Ok);
    });
    answer.start(100);
    file->Bt_LoadClick();
    params.Grid()->SetCurrentRow(RowOf(params.Core(), "2-1-1"));
    QTest::qWait(200);
    Save(&frame, folder, "loaded.png");

    params.SetSelectionAsker([](TForm_ParamSelect&) { return 15; });
    bool pictured = false;
    QTimer transfer;
    QObject::connect(&transfer, &QTimer::timeout, [&] {
        auto& window = frame.TransferWindow();
        if (!window.isVisible()) return;
        if (!pictured) Save(&window, folder, "download.png");
        pictured = true;
        auto* ok = window.findChild<QWidget*>("Bt_OK");
        if (ok && ok->isVisible()) QMetaObject::invokeMethod(ok, "click");
    });
    transfer.start(200);
    params.Bt_DownloadReadClick(true);
    QTest::qWait(500);
    Save(&frame, folder, "downloaded.png");

    // The file's set exported as a web page from the file window.
    auto& exporter = frame.ExportDialog();
    exporter.SetTargetSource([&](const QString&) {
        return std::optional<TForm_ParamExport::TTarget>({folder + "/szivattyu-2025.html", TExportFormat::Html});
    });
    QTimer::singleShot(300, &exporter, [&] {
        Save(&exporter, folder, "export-dialog.png");
        exporter.ExportButton()->click();
    });
    file->Button("Bt_Export")->click();

    // The print options over the file's set, pictured and closed.
    auto& printer = frame.PrintDialog();
    QTimer::singleShot(300, &printer, [&] {
        Save(&printer, folder, "print-dialog.png");
        printer.close();
    });
    file->Button("Bt_Print")->click();
    answer.stop();
    transfer.stop();
    frame.close();
    return 0;
}
