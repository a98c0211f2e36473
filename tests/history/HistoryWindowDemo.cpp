// Runs the program against the simulator's converter with a history in which two
// of its settings stood otherwise when the set was last kept, so that the start
// reports them as changed at the converter; then saves pictures of the history
// window and the whole screen, for looking at them. Everything it writes lives
// under WORK_FOLDER. Usage:
//   history_window_demo WORK_FOLDER OUTPUT_FOLDER
#include "app/ui/Form_Tarvolinex.h"
#include "base/AppPaths.h"
#include "history/HistoryRecorder.h"
#include "history/ui/Form_History.h"
#include "params/ui/Form_Parameters.h"
#include "params/ui/MenuGrid.h"
#include "tests/support/SampleModel.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: history_window_demo WORK_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path work = argv[1];
    const QString out = QString::fromLocal8Bit(argv[2]);
    std::filesystem::create_directories(work / "bin");
    tvx::SetAppPaths(tvx::TAppPaths(work / "bin" / "tarvolinex", work / "home"));
    const std::filesystem::path data = tvx::AppPaths().DataFolder();
    if (const std::string failure = tvx::testing::WriteSampleCache(data); !failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }
    {
        tvx::TFrequencyConverter converter;
        tvx::testing::BuildSampleModel(converter);
        tvx::THistoryStore store({"tarvolinex", "demo"});
        if (!store.Open(data / "data" / tvx::historytext::FileName)) return 1;
        // The set as it stood a week ago: two settings otherwise than the simulator holds them.
        int doctored = 0;
        for (std::size_t m = 0; m < converter.LineCount() && doctored < 2; ++m) {
            const tvx::TMenuEntry& e = converter.MenuTable[m];
            if (e.Has(tvx::TMenuFlag::Heading) || !e.Has(tvx::TMenuFlag::Transferable) ||
                tvx::testing::Trimmed(converter.MenuNumberText(m, true)).rfind("2-", 0) != 0)
                continue;
            tvx::TParamEntry& p = converter.ParamTable[e.ParamIndex()];
            if (p.Format() > 2 || p.Max <= p.Min) continue;
            p.Value = p.Value == p.Max ? p.Min : p.Max;
            ++doctored;
        }
        tvx::THistoryRecorder(store).SetRead(converter);
    }
    const auto ini = work / "bin" / "tarvolinex.ini";
    std::ofstream(ini) << "[Tarvolinex]\nFindFreq=0\nPort=SIM\n";
    tvx::TForm_Tarvolinex frame(ini.string());
    frame.resize(1280, 800);
    frame.show();
    QDeadlineTimer deadline(30000);
    while (!frame.ParametersWindow().Grid()->isEnabled() && !deadline.hasExpired()) QTest::qWait(50);
    QTest::qWait(500);
    tvx::TForm_History& window = frame.ShowHistoryWindow();
    window.move(40, 40);
    QTest::qWait(200);
    window.grab().save(out + "/history-window.png");
    window.ApplyFilter(QString::fromUtf8("2-"));
    QTest::qWait(200);
    window.grab().save(out + "/history-window-param.png");
    if (QScreen* screen = QGuiApplication::primaryScreen()) screen->grabWindow(0).save(out + "/history-screen.png");
    return 0;
}
