// Not a test: the program's first start against the simulator, as a new user sees
// it, with a picture of every window. Everything it writes lives under WORK_FOLDER.
// Usage:
//   app_first_start_pictures WORK_FOLDER OUTPUT_FOLDER
#include "app/ui/Form_AboutBox.h"
#include "app/ui/Form_Help.h"
#include "app/ui/Form_MessageDialog.h"
#include "app/ui/Form_Tarvolinex.h"
#include "base/AppPaths.h"
#include "files/ui/Form_ParamSave.h"
#include "history/ui/Form_History.h"
#include "line/ui/Form_ParamDlRo.h"
#include "line/ui/Form_Readout.h"
#include "model/ui/Form_Entries.h"
#include "params/ui/Form_ParamMemory.h"
#include "params/ui/Form_ParamModify.h"
#include "params/ui/Form_ParamOpen.h"
#include "params/ui/Form_ParamSelect.h"
#include "params/ui/Form_Parameters.h"
#include "params/ui/MenuGrid.h"
#include "reports/ui/Form_ParamExport.h"
#include "reports/ui/Form_ParamPrint.h"
#include "session/Session.h"
#include "terminal/ui/Form_Terminal.h"
#include "trend/ui/Form_Trend.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

// Shows the window, lets the event loop run for 150 ms so it can be laid out and painted, then
// grabs it into OUTPUT_FOLDER/name.png. A failed save is only reported on stderr, so one missing
// picture does not stop the others.
void Save(QWidget& window, const QString& out, const char* name) {
    window.show();
    QTest::qWait(150);
    if (!window.grab().save(out + "/" + name + ".png")) std::fprintf(stderr, "could not save %s\n", name);
}

} // namespace

// Puts the main window through one fixed order of states and pictures each of them. Each dialog is
// hidden again after its picture, so it does not show in the last picture of the main window.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Exits with 2 before anything is made under WORK_FOLDER when either folder is missing.
    if (argc < 3) {
        std::fprintf(stderr, "usage: app_first_start_pictures WORK_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    using namespace tvx;
    const std::filesystem::path work = argv[1];
    const QString out = QString::fromLocal8Bit(argv[2]);
    // The frame's settings file is under work/bin, so that folder must exist before anything is
    // written there.
    std::filesystem::create_directories(work / "bin");
    SetAppPaths(TAppPaths(work / "bin" / "tarvolinex", work / "home"));
    // No settings file: the first start, which opens the simulator's port.
    TForm_Tarvolinex frame((work / "bin" / "tarvolinex.ini").string());
    frame.show();
    // Polls every 50 ms, for up to 30 s, until the parameters grid is enabled. The picture is
    // taken whether or not that happened before the deadline.
    QDeadlineTimer deadline(30000);
    while (!frame.ParametersWindow().Grid()->isEnabled() && !deadline.hasExpired()) QTest::qWait(50);
    QTest::qWait(500);
    frame.grab().save(out + "/main-window.png");
    // Made larger: the parameters and messages windows follow it.
    frame.SetClientSize(1260, 720);
    QTest::qWait(300);
    frame.grab().save(out + "/main-window-larger.png");
    // Goes back to a smaller client size before the child windows are pictured one by one.
    frame.SetClientSize(850, 640);
    QTest::qWait(300);
    Save(frame.TerminalWindow(), out, "terminal");
    Save(frame.ParametersWindow(), out, "parameters");
    Save(frame.EntriesWindow(), out, "messages");

    // The select dialog is looked up among the frame's children. The one dialog is configured
    // twice, and Layout runs again after each Configure so that the picture shows the new texts.
    auto* select = frame.findChild<TForm_ParamSelect*>();
    select->Configure("Paraméterek letöltése", "letöltése", false);
    select->Layout(true, false);
    Save(*select, out, "select-download");
    select->Configure("Paraméterek betöltése", "betöltése", false);
    select->Layout(true, false);
    Save(*select, out, "select-load");
    select->hide();

    auto* modify = frame.findChild<TForm_ParamModify*>();
    TFrequencyConverter& model = frame.Session().Converter();
    // Opens an edit on the value of the first line whose menu number text contains 2-1-1. If no
    // line matches, the modify dialog is pictured without an edit.
    for (std::size_t m = 0; m < model.LineCount(); ++m)
        if (model.MenuNumberText(m, true).find("2-1-1") != std::string::npos) {
            modify->SetEdit(model.BeginEdit(m, TValueSlot::Value));
            break;
        }
    Save(*modify, out, "modify");
    modify->hide();

    frame.ReadoutWindow().OpenSteps({"Táblázatok", "RAM", "Memóriák", "Naplók"});
    Save(frame.ReadoutWindow(), out, "readout");
    frame.ReadoutWindow().hide();
    frame.TransferWindow().Open("Paraméterek letöltése");
    frame.TransferWindow().AppendLog("2-1-1 Automatikus újraindítás: Ki → Be, a frekvenciaváltó elfogadta", 0);
    Save(frame.TransferWindow(), out, "transfer");
    frame.TransferWindow().hide();

    // Both dialogs get the connected converter's model before they are shown.
    frame.ExportDialog().SetExportedModel(model);
    Save(frame.ExportDialog(), out, "export");
    frame.ExportDialog().hide();
    frame.PrintDialog().SetPrintedModel(model);
    Save(frame.PrintDialog(), out, "print");
    frame.PrintDialog().hide();
    auto* save = frame.findChild<TForm_ParamSave*>();
    Save(*save, out, "save");
    save->hide();
    auto* about = frame.findChild<TForm_AboutBox*>();
    Save(*about, out, "about");
    about->hide();

    // Show is modal and does not return until the dialog closes. The grab is therefore queued on a
    // 300 ms timer, which runs inside the dialog's own loop, and done(btn::Ok) ends it.
    QTimer::singleShot(300, &frame, [&] {
        frame.MessageDialog().grab().save(out + "/message.png");
        frame.MessageDialog().done(btn::Ok);
    });
    frame.MessageDialog().Show(TIconKind::Warning, "Figyelem!", "Kiolvasás folyamatban!", btn::Ok);

    // The memory window is pictured only if the command made one, and only after the readout stops
    // or 30 s pass.
    frame.Menu_ShowParamMemoryClick();
    deadline = QDeadlineTimer(30000);
    while (frame.Session().Readout().Running() && !deadline.hasExpired()) QTest::qWait(50);
    if (frame.ParamMemoryWindow()) Save(*frame.ParamMemoryWindow(), out, "memory");
    // The chooser takes the last choice it is offered, so no question comes up: for three choices
    // it returns 2.
    frame.SetNewSetChooser([](const QStringList& choices) { return static_cast<int>(choices.size()) - 1; });
    frame.findChild<QAction*>("Menu_NewParameter")->trigger();
    if (!frame.ParamFileWindows().empty()) Save(*frame.ParamFileWindows()[0], out, "parameter-file");
    Save(frame.ShowTrendWindow(), out, "trend-opened");
    QTest::qWait(5000); // a few seconds of the converter's values
    Save(frame.ShowTrendWindow(), out, "trend");
    // Eight values, the most a trend draws: eight scales.
    for (std::size_t m = 0; m < model.LineCount(); ++m)
        for (const char* number : {"1-1-6", "1-1-7", "1-1-8"})
            if (model.MenuNumberText(m, true).find(number) != std::string::npos)
                frame.ShowTrendWindow().AddSeries(static_cast<std::uint16_t>(m));
    QTest::qWait(3000);
    Save(frame.ShowTrendWindow(), out, "trend-eight");
    Save(frame.ShowHistoryWindow(), out, "history");
    frame.ShowHelp("index.html");
    if (frame.HelpWindow()) Save(*frame.HelpWindow(), out, "help");
    QTest::qWait(300);
    frame.grab().save(out + "/main-window-all.png");
    // Closing can ask about the unsaved new parameter set. The zero-delay timer answers No inside
    // that question, so close goes through.
    QTimer::singleShot(0, &frame, [&] { frame.MessageDialog().done(btn::No); });
    frame.close();
    return 0;
}
