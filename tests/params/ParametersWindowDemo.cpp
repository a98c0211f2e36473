// Shows the parameters window with the sample converter's tree and saves pictures
// of it: params_window_demo <folder>. Writes params-expanded.png (everything
// expanded, a parameter changed here and in the converter), params-collapsed.png
// (main menus 1, 3 and 5-1-1 collapsed, a line selected) and params-select.png
// (the selection dialog as the download words it), then quits.
#include "params/ui/Form_ParamModify.h"
#include "params/ui/Form_ParamSelect.h"
#include "params/ui/Form_Parameters.h"
#include "params/ui/MenuGrid.h"
#include "tests/support/SampleModel.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// Returns the index of the first menu row whose trimmed number cell equals number. It falls back
// to row 0 when there is no match, so the demo selects the top row instead of stopping.
int RowOf(tvx::TParamGrid& core, const std::string& number) {
    for (std::size_t r = 0; r < core.RowCount(); ++r)
        if (core.Row(r).IsMenuRow && tvx::testing::Trimmed(core.Cells(r).Text[1]) == number)
            return static_cast<int>(r);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Without an argument the pictures go to the current directory.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(".");

    QMainWindow frame;
    auto* area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    frame.resize(560, 700);
    frame.move(0, 0);

    tvx::TConsoleMessageDialog messages(std::cerr);
    tvx::TForm_ParamSelect select(messages, &frame);
    tvx::TFrequencyConverter model;
    tvx::TForm_ParamModify modify(model, messages, &frame);
    tvx::TForm_Parameters form(model, select, modify, nullptr, area);
    tvx::TParametersSettings settings;
    settings.Left = 5;
    settings.Top = 5;
    settings.Height = 600;
    form.ApplySettings(settings);
    frame.show();

    // BuildSampleModel returns an empty string on success; any other text is printed and the demo
    // exits with 1.
    const std::string error = tvx::testing::BuildSampleModel(model);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // A value changed here and one changed in the converter, as after a re-read.
    model.MenuTable[model.ParamTable[21].MenuIndex].Flags |= tvx::TMenuFlag::Modified;
    model.MenuTable[model.ParamTable[23].MenuIndex].Flags |= tvx::TMenuFlag::ChangedInConverter;
    model.MenuTable[model.ParamTable[24].MenuIndex].Flags |=
        tvx::TMenuFlag::Modified | tvx::TMenuFlag::ChangedInConverter;
    form.EnableCommands(true);
    form.BuildRows(0);
    form.Grid()->setEnabled(true);
    form.Grid()->SetCurrentRow(RowOf(form.Core(), "2-1-3"));

    // Each grab runs in a single-shot timer nested inside the one before it. This lets the window
    // repaint after each change and keeps the pictures in a fixed order.
    QTimer::singleShot(300, [&] {
        form.grab().save(folder + "/params-expanded.png");
        tvx::TParamGrid& core = form.Core();
        // Each number is looked up again just before its toggle, so the lookup sees the rows as
        // they are at that moment. The BuildRows call after the loop refreshes the view.
        for (const char* number : {"5-1-1", "3", "1"}) {
            core.ToggleExpanded(static_cast<std::size_t>(RowOf(core, number)));
        }
        form.BuildRows(0);
        form.Grid()->SetCurrentRow(RowOf(core, "4-1-2"));
        QTimer::singleShot(200, [&] {
            form.grab().save(folder + "/params-collapsed.png");
            // Selects the row directly after menu 12's row rather than a menu row.
            form.Grid()->SetCurrentRow(RowOf(core, "12") + 1);
            QTimer::singleShot(200, [&] {
                form.grab().save(folder + "/params-logrow.png");
                // Words the dialog as the download does, with single set, narrowing shown and All
                // unchecked.
                select.Configure("Paraméterek letöltése", "letöltése", true);
                select.Layout(true, false);
                select.show();
                QTimer::singleShot(300, [&] {
                    select.grab().save(folder + "/params-select.png");
                    // The click switches the group to Full before the last picture, then the
                    // application quits, which ends app.exec.
                    select.RadioFull()->click();
                    QTimer::singleShot(200, [&] {
                        select.grab().save(folder + "/params-select-full.png");
                        app.quit();
                    });
                });
            });
        });
    });
    return app.exec();
}
