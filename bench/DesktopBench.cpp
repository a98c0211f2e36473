// The desktop program with the benchmark's exit hook, for scripts/bench.sh (and the
// installation test, which needs a run that ends by itself). Built only with the
// benchmarks and never installed: the installed program has no such hook.
#include "app/DesktopMain.h"
#include "app/ui/Form_Tarvolinex.h"
#include "model/FrequencyConverter.h"
#include "session/Session.h"
#include "trend/ui/Form_Trend.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace {

// TVX_BENCH_EXIT=first-paint prints "painted" once the main window has been
// painted, =readout prints "rss <kB>" once the first table readout has filled the
// model and the line has then run idle for a few seconds (turns for the
// benchmark's turnaround sample); either then quits. =trend opens the trend window
// with 8 values once the tables are in, lets it settle for a few seconds, then
// plots for TVX_BENCH_TREND_S seconds (600 unless set) and prints
// "trend cpu <% of a core> rss-growth <kB> samples <rows>" before it quits. =idle
// waits for the tables as =readout does, lets the windows settle, then prints
// "idle cpu <% of a core> seconds <n>" after TVX_BENCH_IDLE_S seconds (60 unless set).
// Unset, the program runs as usual.
class TBenchExit final : public QObject {
public:
    TBenchExit(tvx::TForm_Tarvolinex& window, std::string mode)
        : QObject(&window), window_(window), mode_(std::move(mode)) {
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
        } else if (mode_ == "idle") {
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this, timer] {
                auto& session = window_.Session();
                if (session.Converter().MenuCount == 0 || session.Readout().Running()) return;
                timer->stop();
                MeasureIdle();
            });
            timer->start(20);
        } else if (mode_ == "trend") {
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this, timer] {
                auto& session = window_.Session();
                if (session.Converter().MenuCount == 0 || session.Readout().Running()) return;
                timer->stop();
                OpenTrend();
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
    static constexpr int kSettleMs = 5000;

    // Nobody touches the program: its CPU over TVX_BENCH_IDLE_S seconds (60 unless
    // set) once the windows have settled.
    void MeasureIdle() {
        const char* seconds = std::getenv("TVX_BENCH_IDLE_S");
        const int runMs = 1000 * (seconds ? std::max(1, std::atoi(seconds)) : 60);
        QTimer::singleShot(kSettleMs, this, [this, runMs] {
            const double cpuBefore = CpuSeconds();
            QTimer::singleShot(runMs, this, [this, runMs, cpuBefore] {
                std::printf("idle cpu %.2f seconds %d\n", (CpuSeconds() - cpuBefore) * 100.0 / (runMs / 1000.0),
                            runMs / 1000);
                Quit();
            });
        });
    }

    // The trend window with eight values: the default five, then the next numeric
    // lines of main menu 1.
    void OpenTrend() {
        window_.ShowTrendWindow().showMaximized();
        const auto& model = window_.Session().Converter();
        for (std::size_t i = 0; i < model.LineCount() && window_.Session().Trend()->Series().size() < 8; ++i)
            if (i < model.MenuTable.size() && model.MenuTable[i].Code >> 12 == 1 &&
                tvx::SeriesRefusalOf(model, i) == tvx::TSeriesRefusal::None)
                window_.Session().Trend()->AddSeries(i);
        const char* seconds = std::getenv("TVX_BENCH_TREND_S");
        const int runMs = 1000 * (seconds ? std::max(1, std::atoi(seconds)) : 600);
        QTimer::singleShot(kSettleMs, this, [this, runMs] {
            const double cpuBefore = CpuSeconds();
            const long rssBefore = ResidentKiB();
            const std::size_t rowsBefore = window_.Session().Trend()->Record().size();
            QTimer::singleShot(runMs, this, [this, runMs, cpuBefore, rssBefore, rowsBefore] {
                const auto* live = window_.Session().Trend();
                std::printf("trend cpu %.1f rss-growth %ld samples %zu series %zu\n",
                            (CpuSeconds() - cpuBefore) * 100.0 / (runMs / 1000.0), ResidentKiB() - rssBefore,
                            live ? live->Record().size() - rowsBefore : 0, live ? live->Series().size() : 0);
                Quit();
            });
        });
    }

    static double CpuSeconds() {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        auto seconds = [](const timeval& t) {
            return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
        };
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
    const char* mode = std::getenv("TVX_BENCH_EXIT");
    return tvx::RunDesktopProgram(argc, argv, [mode](tvx::TForm_Tarvolinex& window) {
        // Owned by the window: it goes when the window goes.
        new TBenchExit(window, mode ? mode : "");
    });
}
