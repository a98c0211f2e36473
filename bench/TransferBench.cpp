// Whole-set download against tarvolinex-sim over a pseudo-terminal, at line pace:
// every parameter that a standing converter accepts gets a new value and the changed
// set is downloaded. Prints parameters per second against the simulator's own
// limit: one request per PC turn, its echo in the next display frame.
#include "bench/BenchSimulator.h"

#include "base/AppPaths.h"
#include "cli/CliSession.h"
#include "model/FrequencyConverter.h"
#include "sim/ConverterSim.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace tvx;

namespace {

// One PC turn as the simulator runs it: a display frame of 29 payload bytes, the
// PC's request of 8, both nibble-coded at 1920 bytes a second, and the 2 ms turnaround.
constexpr double kTurnSeconds = (2.0 * 29 + 5 + 2.0 * 8 + 5) / kSimLineBytesPerSecond + 0.002;

} // namespace

int main() {
    const auto dir = std::filesystem::temp_directory_path() / ("tvx-transfer-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    SetAppPaths(TAppPaths(dir / "tarvolinex", dir / "config"));
    const std::string link = (dir / "zym").string();
    const pid_t sim = bench::StartSimulator(link);
    int rc = 1;
    {
        std::ostringstream quiet;
        cli::TIo io{quiet, quiet};
        cli::TCliSession session(io);
        if (session.Open(link) && session.ReadTables()) {
            auto& c = session.Session().Converter();
            std::size_t count = 0;
            for (std::size_t i = 0; i < c.LineCount(); ++i) {
                TMenuEntry& e = c.MenuTable[i];
                if (!e.Has(TMenuFlag::Transferable) || e.Has(TMenuFlag::Heading) ||
                    e.HasAccess(TAccessFlag::SingleOnly) || e.HasAccess(TAccessFlag::RereadAfterTransfer))
                    continue;
                TParamEntry& p = c.ParamTable[e.ParamIndex()];
                if (p.IsTextFormat() || p.Max <= p.Min || e.ParamIndex() == 16 || e.ParamIndex() == 17) continue;
                p.Value = p.Value == p.Min ? static_cast<std::uint16_t>(p.Min + 1) : p.Min;
                e.Flags |= TMenuFlag::Modified;
                ++count;
            }
            const auto start = std::chrono::steady_clock::now();
            const bool clean = session.RunTransfer(TSelectionCode::FullChanged, true, 0);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double rate = static_cast<double>(count) / seconds;
            const double limit = 1.0 / kTurnSeconds;
            std::printf("whole-set download: %zu parameters in %.2f s, %.1f parameters/s; limit %.1f/s; ratio %.2f%s\n",
                        count, seconds, rate, limit, rate / limit, clean ? "" : " (problems logged)");
            if (!clean) std::cout << quiet.str();
            rc = clean ? 0 : 1;
        } else {
            std::cerr << quiet.str() << "transfer_bench: no converter\n";
        }
    }
    if (sim > 0) {
        ::kill(sim, SIGTERM);
        ::waitpid(sim, nullptr, 0);
    }
    std::filesystem::remove_all(dir);
    return rc;
}
