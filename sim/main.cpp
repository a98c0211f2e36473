// tarvolinex-sim: an emulated converter on a pseudo-terminal.
#include "base/AppPaths.h"
#include "base/Version.h"
#include "sim/ConverterSim.h"
#include "sim/SampleConverter.h"
#include "sim/SimPtyServer.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Set by the signal handlers and polled by the main loop; the handlers only set flags, and the
// work happens between steps.
std::atomic<bool> g_stop{false};
std::atomic<bool> g_toggleSilence{false};

extern "C" void OnStopSignal(int) { g_stop = true; }
extern "C" void OnSilenceSignal(int) { g_toggleSilence = true; }

// @SAMPLE@ is replaced when the help is printed, by the installed sample's path or by "built in".
const char* kHelp = R"(Usage: tarvolinex-sim [options]

Emulates a converter on a pseudo-terminal and prints the terminal's path.
Stop it with Ctrl+C (SIGINT) or SIGTERM; SIGUSR1 switches the converter silent and back.

  --desc FILE            converter description (default: the sample converter, @SAMPLE@)
  --seed N               seed of the emulation (default 1)
  --link PATH            also make a symbolic link PATH to the terminal
  --no-pacing            send as fast as possible instead of 1920 bytes a second
  --reply-window MS      how long the converter waits for an answer (default 40)
  --no-terminal-memory   no terminal-memory check at power-up
  --terminal-memory-every N
                         also copy values to the terminal's memory every N display frames
  --running              the motor runs from the start
  --password-level N     access level granted without a password (0-3)
  --no-reasons           the converter does not tell why it refuses a write
  --refuse P[:R]         refuse writes of parameter P with reason R (0-255: 1-5 are the
                         reasons the program names; default 2)
  --out-of-limits P      answer writes of parameter P with "out of limits"
  --busy-once P|all      answer the next write of P (or the first of every parameter) with "busy"
  --odd-result P:C[:THEN]
                         answer writes of parameter P with result code C, one that means
                         nothing (2, 4, 5 or 7-255); the code stays and the value is not
                         stored, unless THEN is MS (after MS milliseconds the converter
                         settles the write: the code turns into 0 and the value is stored)
                         or "stored" (the value is stored at once, the code stays)
  --never-echo           never echo parameter requests
  --corrupt F            break the checksum of this share of frames (0..1)
  --drop F               leave this share of answers unsent (0..1)
  --late F               answer this share of requests only after the next display frame (0..1)
  --bursts MS            hold the output and write it in bursts up to MS milliseconds apart
  --silent-after MS      fall silent after MS milliseconds
  --silent-for MS        ... and speak again after MS more milliseconds
  --prog-terminal        a programming terminal answers on the line
  --oper-terminal        an operator terminal answers on the line
  --change P=V@MS        change parameter P to V at the converter after MS milliseconds
  --journal FILE         write one line per parameter write: parameter, words, result
  --fault CODE@MS        trip with error CODE after MS milliseconds
  --help                 this text
  --version              the version
)";

// Base 0 accepts decimal, 0x hexadecimal and leading-0 octal, and the whole string must be
// consumed: "0x10" gives 16, while "12ms" and "" are rejected.
bool ToULong(const std::string& s, unsigned long& v) {
    char* end = nullptr;
    v = std::strtoul(s.c_str(), &end, 0);
    return !s.empty() && end && *end == '\0';
}

// Also limits the value to 0..1, and a NaN fails the comparisons, so "nan" is rejected. "0.25"
// passes and "1.5" does not.
bool ToDouble(const std::string& s, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0' && v >= 0 && v <= 1;
}

// One scheduled action, with `at` in simulator microseconds. When fault is set, param holds an
// error code. A non-fault entry with param 0 ends a silence; any other entry changes parameter
// param to value.
struct TTimed {
    std::uint64_t at;
    std::uint16_t param;
    std::uint16_t value;
    bool fault;
};

// An installed simulator reads the sample converter from its installed copy, the
// file the user is pointed to for reading and copying; a built one (or an
// installation without the file) uses the copy compiled in.
std::string InstalledSample() {
    // The error_code overload turns a missing or unreadable file into an empty result instead of
    // an exception, and the caller then falls back to the compiled-in copy.
    const auto file = tvx::TAppPaths::FromEnvironment().InstalledDataFolder() / "sample-converter.tvs";
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec) ? file.string() : std::string();
}

} // namespace

int main(int argc, char** argv) {
    using namespace tvx;
    std::string descPath; // empty: the built-in sample converter
    std::string link;
    TSimOptions options;
    TSimFaults faults;
    bool running = false;
    bool noReasons = false;
    // 0 means the output is not held in bursts.
    std::uint32_t bursts = 0;
    // -1 means not given; silentAfter returns to -1 once it has been applied.
    long silentAfter = -1;
    long silentFor = -1;
    std::vector<TTimed> timed;
    std::string journalPath;

    std::vector<std::string> args(argv + 1, argv + argc);
    // Usage errors exit with 2; failures after the options are parsed exit with 1.
    auto fail = [](const std::string& what) {
        std::cerr << "tarvolinex-sim: " << what << " (see --help)\n";
        return 2;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Consumes the next argument by advancing i, so the loop skips it. It returns false when
        // the option is the last argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        unsigned long n = 0;
        if (a == "--help" || a == "-h") {
            const std::string sample = InstalledSample();
            std::string help = kHelp;
            // 8 is the length of "@SAMPLE@".
            help.replace(help.find("@SAMPLE@"), 8, sample.empty() ? "built in" : sample);
            std::cout << help;
            return 0;
        } else if (a == "--version") {
            std::cout << "tarvolinex-sim " TVX_VERSION "\n";
            return 0;
        } else if (a == "--desc") {
            if (!value(descPath)) return fail("--desc needs a file");
        } else if (a == "--seed") {
            if (!value(v) || !ToULong(v, n)) return fail("--seed needs a number");
            options.seed = n;
        } else if (a == "--link") {
            if (!value(link)) return fail("--link needs a path");
        } else if (a == "--journal") {
            if (!value(journalPath)) return fail("--journal needs a file");
        } else if (a == "--no-pacing") {
            options.paced = false;
        } else if (a == "--reply-window") {
            // Milliseconds become microseconds; the limit of 10000 gives at most 10,000,000, which
            // fits the 32-bit field.
            if (!value(v) || !ToULong(v, n) || n == 0 || n > 10000) return fail("--reply-window needs 1..10000");
            options.replyWindowMicros = static_cast<std::uint32_t>(n * 1000);
        } else if (a == "--no-terminal-memory") {
            options.terminalMemoryCheck = false;
        } else if (a == "--terminal-memory-every") {
            if (!value(v) || !ToULong(v, n) || n < 8 || n > 100000) return fail("--terminal-memory-every needs 8..100000");
            options.terminalMemoryPeriod = static_cast<std::uint32_t>(n);
        } else if (a == "--running") {
            running = true;
        } else if (a == "--password-level") {
            if (!value(v) || !ToULong(v, n) || n > 3) return fail("--password-level needs 0..3");
            faults.passwordLevel = static_cast<int>(n);
        } else if (a == "--no-reasons") {
            noReasons = true;
        } else if (a == "--refuse") {
            if (!value(v)) return fail("--refuse needs P[:R]");
            const auto colon = v.find(':');
            unsigned long reason = 2;
            // Without a colon, substr(0, npos) is the whole text and the reason stays 2. "17:4"
            // refuses parameter 17 with reason 4, and "17" refuses it with reason 2.
            if (!ToULong(v.substr(0, colon), n) || n > 1023 ||
                (colon != std::string::npos && (!ToULong(v.substr(colon + 1), reason) || reason > 255)))
                return fail("--refuse needs P[:R]");
            faults.refuse[static_cast<std::uint16_t>(n)] = TRefusalReason{static_cast<std::uint8_t>(reason)};
        } else if (a == "--out-of-limits") {
            if (!value(v) || !ToULong(v, n) || n > 1023) return fail("--out-of-limits needs a parameter");
            faults.outOfLimits.insert(static_cast<std::uint16_t>(n));
        } else if (a == "--busy-once") {
            if (!value(v)) return fail("--busy-once needs a parameter or 'all'");
            if (v == "all") faults.busyOnceEvery = true;
            else if (ToULong(v, n) && n <= 1023) faults.busyOnce.insert(static_cast<std::uint16_t>(n));
            else return fail("--busy-once needs a parameter or 'all'");
        } else if (a == "--odd-result") {
            // P comes before the first colon, C between the colons and THEN after the second.
            // "30:9:500" gives parameter 30 and code 9, settled after 500 ms; "30:9:stored" stores
            // the value at once.
            const char* usage = "--odd-result needs P:C[:MS|:stored] with C 2, 4, 5 or 7-255";
            if (!value(v)) return fail(usage);
            const auto first = v.find(':');
            if (first == std::string::npos) return fail(usage);
            const auto second = v.find(':', first + 1);
            const std::string codeText =
                v.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
            unsigned long code = 0;
            if (!ToULong(v.substr(0, first), n) || n > 1023 || !ToULong(codeText, code) || code > 255)
                return fail(usage);
            TSimOddResult odd;
            odd.code = TWriteResult{static_cast<std::uint8_t>(code)};
            // The four codes with a meaning are rejected, so only codes that mean nothing reach
            // the simulator.
            if (odd.code == TWriteResult::Accepted || odd.code == TWriteResult::Refused ||
                odd.code == TWriteResult::OutOfLimits || odd.code == TWriteResult::Busy)
                return fail(usage);
            if (second != std::string::npos) {
                const std::string then = v.substr(second + 1);
                unsigned long ms = 0;
                if (then == "stored")
                    odd.storedAtOnce = true;
                else if (ToULong(then, ms) && ms > 0 && ms <= 600000)
                    odd.settleAfterMs = static_cast<std::uint32_t>(ms);
                else
                    return fail(usage);
            }
            faults.oddResult[static_cast<std::uint16_t>(n)] = odd;
        } else if (a == "--never-echo") {
            faults.neverEcho = true;
        } else if (a == "--corrupt" || a == "--drop" || a == "--late") {
            double f = 0;
            if (!value(v) || !ToDouble(v, f) || f < 0 || f > 1) return fail(a + " needs a share between 0 and 1");
            (a == "--corrupt" ? faults.corruptFraction : a == "--drop" ? faults.dropFraction : faults.lateFraction) = f;
        } else if (a == "--bursts") {
            if (!value(v) || !ToULong(v, n) || n == 0 || n > 10000) return fail("--bursts needs 1..10000");
            bursts = static_cast<std::uint32_t>(n);
        } else if (a == "--silent-after" || a == "--silent-for") {
            if (!value(v) || !ToULong(v, n)) return fail(a + " needs milliseconds");
            (a == "--silent-after" ? silentAfter : silentFor) = static_cast<long>(n);
        } else if (a == "--prog-terminal") {
            faults.progTerminal = true;
        } else if (a == "--oper-terminal") {
            faults.operTerminal = true;
        } else if (a == "--change") {
            unsigned long p = 0, val = 0, ms = 0;
            if (!value(v)) return fail("--change needs P=V@MS");
            const auto eq = v.find('=');
            const auto at = v.find('@');
            // The '@' must follow the '='. Parameter 0 is rejected because a non-fault timed entry
            // with param 0 is read as the end of a silence.
            if (eq == std::string::npos || at == std::string::npos || at < eq || !ToULong(v.substr(0, eq), p) ||
                !ToULong(v.substr(eq + 1, at - eq - 1), val) || !ToULong(v.substr(at + 1), ms) || p == 0 || p > 1023 ||
                val > 0xFFFF)
                return fail("--change needs P=V@MS");
            // "12=500@2000" schedules parameter 12 to become 500 at 2,000,000 µs of simulator
            // time.
            timed.push_back({ms * 1000, static_cast<std::uint16_t>(p), static_cast<std::uint16_t>(val), false});
        } else if (a == "--fault") {
            unsigned long code = 0, ms = 0;
            if (!value(v)) return fail("--fault needs CODE@MS");
            const auto at = v.find('@');
            // Code 0 is rejected, and the code travels in param with fault set.
            if (at == std::string::npos || !ToULong(v.substr(0, at), code) || !ToULong(v.substr(at + 1), ms) || code == 0 ||
                code > 1023)
                return fail("--fault needs CODE@MS");
            timed.push_back({ms * 1000, static_cast<std::uint16_t>(code), 0, true});
        } else {
            return fail("unknown option " + a);
        }
    }

    // Without --desc, the installed sample file is read. When it is absent the path stays empty
    // and the compiled-in text is parsed.
    if (descPath.empty()) descPath = InstalledSample();
    TSimDescription description;
    std::string error;
    const bool loaded = descPath.empty() ? ParseSimDescription(SampleConverterDescription(), description, error)
                                         : LoadSimDescription(descPath, description, error);
    if (!loaded) {
        std::cerr << "tarvolinex-sim: " << error << "\n";
        return 1;
    }
    TSimPtyServer server;
    if (!server.Open(error)) {
        std::cerr << "tarvolinex-sim: " << error << "\n";
        return 1;
    }
    // The burst timing is seeded from the same --seed, so a run repeats its bursts.
    if (bursts > 0) server.SetBursts(bursts, options.seed);
    auto sim = TConverterSim::Create(description, options, server.Sink(), error);
    if (!sim) {
        std::cerr << "tarvolinex-sim: " << error << "\n";
        return 1;
    }
    // The parsed fault settings replace the simulator's settings in one assignment, after Create
    // and before any bytes are served.
    sim->Faults() = faults;
    std::ofstream journal;
    if (!journalPath.empty()) {
        journal.open(journalPath, std::ios::trunc);
        if (!journal) {
            std::cerr << "tarvolinex-sim: cannot write " << journalPath << "\n";
            return 1;
        }
        // Flushed line by line: a test reads it while the simulator still runs.
        sim->SetWriteObserver([&journal](std::uint16_t param, std::span<const std::uint16_t> values,
                                         TWriteResult result) {
            // One line per write, for example "write 12 500 result 0". The lambda captures the
            // stream by reference, and the stream lives until main returns.
            journal << "write " << param;
            for (const std::uint16_t w : values) journal << ' ' << w;
            journal << " result " << static_cast<unsigned>(result) << std::endl;
        });
    }
    if (noReasons) sim->SetReportReasons(false);
    if (running) sim->SetRunning(true);
    // The link is made only once everything else is set up. On failure the server's destructor
    // closes the pseudo-terminal.
    if (!link.empty() && !server.MakeLink(link, error)) {
        std::cerr << "tarvolinex-sim: " << error << "\n";
        return 1;
    }
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGUSR1, OnSilenceSignal);
    // Ignored, so a write to a closed pipe, such as stdout read by a script that has exited,
    // returns an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    // Only the slave path goes to stdout, flushed at once, so a calling script can read it; every
    // diagnostic goes to stderr.
    std::cout << server.SlavePath() << std::endl;
    std::cerr << "tarvolinex-sim: " << description.identity.typeName << " serving on " << server.SlavePath()
              << (link.empty() ? "" : " (" + link + ")") << (options.paced ? "" : ", unpaced") << "\n";

    while (!g_stop.load()) {
        server.Step(*sim, 5);
        const std::uint64_t now = sim->NowMicros();
        // exchange reads and clears the flag together. Each SIGUSR1 toggles once, and several
        // signals between two steps count as one toggle.
        if (g_toggleSilence.exchange(false)) sim->Faults().silent = !sim->Faults().silent;
        // Applied once. The end of the silence is measured from the step that found it due: with
        // --silent-after 1000 --silent-for 500, the converter is silent from about 1,000,000 µs
        // and speaks again at about 1,500,000 µs.
        if (silentAfter >= 0 && now >= static_cast<std::uint64_t>(silentAfter) * 1000) {
            sim->Faults().silent = true;
            if (silentFor >= 0) {
                timed.push_back({now + static_cast<std::uint64_t>(silentFor) * 1000, 0, 0, false});
            }
            silentAfter = -1;
        }
        // The entries need not be in time order: every due entry runs once and is erased. The
        // silence end added above is already in the list, so with --silent-for 0 it fires in the
        // same step.
        for (auto it = timed.begin(); it != timed.end();) {
            if (it->at > now) {
                ++it;
                continue;
            }
            if (it->fault) sim->TriggerFault(it->param);
            else if (it->param == 0) sim->Faults().silent = false; // end of a silence
            else sim->ChangeParameterAtConverter(it->param, it->value);
            it = timed.erase(it);
        }
    }
    // Closed before the final report so the link disappears at once; the destructor's later Close
    // then does nothing.
    server.Close();
    std::cerr << "tarvolinex-sim: stopped after " << sim->Counters().bytesSent << " bytes\n";
    return 0;
}
