// The desktop program.
#include "app/core/Session.h"
#include "app/ui/Form_Tarvolinex.h"
#include "app/ui/QtTranslations.h"
#include "base/AppPaths.h"
#include "base/Version.h"
#include "link/CrashRestore.h"
#include "protocol/ValueConversions.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace {

// For scripts/bench.sh: TVX_BENCH_EXIT=first-paint prints "painted" once the main
// window has been painted, =readout prints "rss <kB>" once the first table readout
// has filled the model and the line has then run idle for a few seconds (turns for
// the benchmark's turnaround sample); either then quits. Unset, the program runs as usual.
class TBenchExit final : public QObject {
public:
    TBenchExit(tvx::TForm_Tarvolinex& window, std::string mode) : window_(window), mode_(std::move(mode)) {
        if (mode_ == "first-paint") {
            window_.installEventFilter(this);
        } else if (mode_ == "readout") {
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this, timer] {
                auto& session = window_.Session();
                if (session.Converter().MenuCount == 0 || session.Readout().Running()) return;
                timer->stop();
                const double cpuBefore = CpuSeconds();
                QTimer::singleShot(kIdleMs, this, [this, cpuBefore] {
                    // And how busy the idle line keeps the program, in per cent of one core.
                    std::printf("rss %ld idle-cpu %.1f\n", ResidentKiB(),
                                (CpuSeconds() - cpuBefore) * 100.0 / (kIdleMs / 1000.0));
                    Quit();
                });
            });
            timer->start(20);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Quit only after this paint has gone through.
        if (watched == &window_ && event->type() == QEvent::Paint && !done_) {
            done_ = true;
            QTimer::singleShot(0, this, [this] {
                std::printf("painted\n");
                Quit();
            });
        }
        return false;
    }

private:
    static constexpr int kIdleMs = 5000;

    static double CpuSeconds() {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
        return seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }
    static long ResidentKiB() {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
        return -1;
    }
    void Quit() {
        std::fflush(stdout);
        window_.close();
        QApplication::quit();
    }

    tvx::TForm_Tarvolinex& window_;
    std::string mode_;
    bool done_ = false;
};

} // namespace

int main(int argc, char** argv) {
    // Answered before Qt starts, so that they work without a display.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--version") {
            std::printf("tarvolinex %s\n", TVX_VERSION);
            return 0;
        }
        if (arg == "--help" || arg == "-h") {
            std::printf("Használat: tarvolinex [--version | --help]\n\n"
                        "A ZyM frekvenciaváltók felügyeleti és üzembe helyezési programja.\n"
                        "A beállításokat a programon belül lehet megadni (Beállítások menü).\n"
                        "Parancssori társprogram: tarvolinex-cli; szimulátor: tarvolinex-sim.\n");
            return 0;
        }
    }
    tvx::InstallPortRestoreOnCrash();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tarvolinex");
    QGuiApplication::setDesktopFileName(QStringLiteral("tarvolinex"));
    tvx::InstallQtTranslations(app);
    // Values are shown and typed with the desktop's decimal separator.
    tvx::SetDecimalSeparator(QLocale().decimalPoint().toStdString());

    tvx::TForm_Tarvolinex mainWindow(tvx::AppPaths().SettingsFile().string());
    const char* benchExit = std::getenv("TVX_BENCH_EXIT");
    TBenchExit bench(mainWindow, benchExit ? benchExit : "");
    mainWindow.show();
    return QApplication::exec();
}
