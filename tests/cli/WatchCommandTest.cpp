// The companion's watch against tarvolinex-sim over a pseudo-terminal: the lines it
// prints, how it ends (a count, a duration, a signal, a lost line) and what it
// refuses. The runs that are ended from outside run in a child process of their
// own, with stdout on a pipe as a shell would give it.
#include "cli/CliCommand.h"
#include "protocol/FrameCodec.h"
#include "tests/cli/CliRun.h"
#include "tests/cli/CompanionFixture.h"
#include "tests/cli/SimProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tvx::cli {
namespace {

using clitest::Companion;
using clitest::Lines;
using clitest::TRun;
using clitest::TSimProcess;
using Clock = std::chrono::steady_clock;

// A guard against a hang, never a timing assertion: generous for a loaded machine
// and a sanitizer build, where the first table readout takes longest.
constexpr auto kGuard = std::chrono::seconds(120);

// The cells of one line, split at tabs.
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, '\t'))
        cells.push_back(cell);
    if (!line.empty() && line.back() == '\t') cells.emplace_back();
    return cells;
}

// A number as the companion prints it ("35.0", "-4").
double Number(const std::string& text) {
    std::size_t used = 0;
    const double value = std::stod(text, &used);
    EXPECT_EQ(used, text.size()) << text;
    return value;
}

// Every line has the header's number of cells, the output ends with a line break and
// the first column counts milliseconds from 0 upwards.
void ExpectWholeLines(const std::string& out, std::size_t columns) {
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n');
    const auto lines = Lines(out);
    std::uint64_t lastMs = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        ASSERT_EQ(Cells(lines[i]).size(), columns + 1);
        if (i == 0) continue;
        const auto ms = static_cast<std::uint64_t>(std::stoull(Cells(lines[i])[0]));
        if (i == 1) {
            EXPECT_EQ(ms, 0u);
        }
        EXPECT_GE(ms, lastMs);
        lastMs = ms;
    }
}

// The companion forked off this test, its stdout and stderr on pipes, so that it can
// be signalled and its output read as it comes.
class TWatchChild {
public:
    explicit TWatchChild(const std::vector<std::string>& words) {
        int outPipe[2], errPipe[2];
        if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) return;
        std::fflush(nullptr);
        std::cout.flush();
        std::cerr.flush();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(outPipe[1], 1);
            ::dup2(errPipe[1], 2);
            for (const int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
                ::close(fd);
            TIo io{std::cout, std::cerr};
            const int code = RunCli(words, io);
            std::cout.flush();
            std::cerr.flush();
            std::fflush(nullptr);
            ::_exit(code);
        }
        ::close(outPipe[1]);
        ::close(errPipe[1]);
        out_ = outPipe[0];
        err_ = errPipe[0];
    }
    ~TWatchChild() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
        if (err_ >= 0) ::close(err_);
    }
    bool Started() const { return pid_ > 0; }
    void Signal(int signal) { ::kill(pid_, signal); }

    // Reads stdout until it holds `count` whole lines (the header among them); false
    // when the child ended first or the guard ran out.
    bool WaitForLines(std::size_t count) {
        const auto guard = Clock::now() + kGuard;
        while (Lines(out).size() < count || out.back() != '\n') {
            if (Clock::now() >= guard || !ReadSome(out_, out, 200)) return false;
        }
        return true;
    }
    // Reads both pipes to their ends and waits for the child; its exit code, or -1
    // when it was killed by a signal or did not end within the guard.
    int Wait() {
        const auto guard = Clock::now() + kGuard;
        bool outOpen = true, errOpen = true;
        while ((outOpen || errOpen) && Clock::now() < guard) {
            if (outOpen) outOpen = ReadSome(out_, out, 50);
            if (errOpen) errOpen = ReadSome(err_, err, 50);
        }
        if (outOpen || errOpen) return -1;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string out;
    std::string err;

private:
    // False at the end of the pipe.
    static bool ReadSome(int fd, std::string& into, int waitMs) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0) return true;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        into.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    bool exited_ = false;
};

// A pseudo-terminal between the companion and the simulator that passes every byte
// on and keeps what the PC sent, to tell which data-words requests went out.
class TFrameTap {
public:
    struct TRead {
        std::uint16_t address;
        std::uint16_t count;
    };

    TFrameTap(const std::string& simLink, const std::string& link) : link_(link) {
        if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
        sim_ = ::open(simLink.c_str(), O_RDWR | O_NOCTTY);
        if (sim_ < 0 || !Raw(slave_) || !Raw(sim_) || ::symlink(::ptsname(master_), link.c_str()) != 0)
            return;
        // Nobody may be reading the companion's side: what does not fit there is dropped.
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        relay_ = std::thread([this] { Relay(); });
    }
    ~TFrameTap() {
        stop_ = true;
        if (relay_.joinable()) relay_.join();
        ::unlink(link_.c_str());
        for (const int fd : {master_, slave_, sim_})
            if (fd >= 0) ::close(fd);
    }
    bool Relaying() const { return relay_.joinable(); }

    // The data-words reads the PC has sent since the last call, in order.
    std::vector<TRead> TakeDataReads() {
        std::vector<std::uint8_t> bytes;
        {
            std::lock_guard lock(mutex_);
            bytes.swap(fromPc_);
        }
        std::vector<TRead> reads;
        TBytes payload;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] != kFrameStart) continue;
            if (DecodeFrame(std::span(bytes).subspan(i), payload) != msg::PcFrame || payload.size() < 8)
                continue;
            if (payload[3] != req::ReadData) continue;
            reads.push_back({static_cast<std::uint16_t>(payload[4] << 8 | payload[5]),
                             static_cast<std::uint16_t>(payload[6] << 8 | payload[7])});
        }
        return reads;
    }

private:
    static bool Raw(int fd) {
        termios t{};
        if (::tcgetattr(fd, &t) != 0) return false;
        ::cfmakeraw(&t);
        return ::tcsetattr(fd, TCSANOW, &t) == 0;
    }
    void Relay() {
        std::uint8_t buffer[4096];
        while (!stop_) {
            pollfd p[2] = {{master_, POLLIN, 0}, {sim_, POLLIN, 0}};
            if (::poll(p, 2, 20) <= 0) continue;
            if (p[0].revents & POLLIN) {
                const ssize_t n = ::read(master_, buffer, sizeof buffer);
                if (n > 0) {
                    {
                        std::lock_guard lock(mutex_);
                        fromPc_.insert(fromPc_.end(), buffer, buffer + n);
                    }
                    if (::write(sim_, buffer, static_cast<std::size_t>(n)) != n) return;
                }
            }
            if (p[1].revents & POLLIN) {
                const ssize_t n = ::read(sim_, buffer, sizeof buffer);
                if (n > 0 && ::write(master_, buffer, static_cast<std::size_t>(n)) < 0) {
                    // Full: nobody reads the companion's side now.
                }
            }
        }
    }

    std::string link_;
    int master_ = -1;
    int slave_ = -1; // held open, so the companion's side never hangs up
    int sim_ = -1;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::uint8_t> fromPc_;
    std::thread relay_;
};

// The table readout reads the RAM in one ascending pass, each read starting where
// the one before ended (or again at the same place, a retry); the status poll reads
// one word, which the trend never does. Any other data-words read is the trend's.
struct TDataReads {
    std::size_t readout = 0;
    std::size_t trend = 0;
};
TDataReads SortOut(const std::vector<TFrameTap::TRead>& reads) {
    TDataReads sorted;
    const TFrameTap::TRead* last = nullptr;
    for (const TFrameTap::TRead& r : reads) {
        if (r.count == 1) continue;
        const bool inPass = !last || r.address == last->address || r.address == last->address + last->count;
        ++(inPass && sorted.trend == 0 ? sorted.readout : sorted.trend);
        last = &r;
    }
    return sorted;
}

class WatchCommand : public clitest::TCompanionTest {
protected:
    std::vector<std::string> Words(std::vector<std::string> rest) const {
        std::vector<std::string> words{"watch", "--port", Link()};
        words.insert(words.end(), rest.begin(), rest.end());
        return words;
    }
    TRun Watch(std::vector<std::string> rest) { return Companion(Words(std::move(rest))); }
};

// The motor ramps from standstill with the longest acceleration time to the highest
// maximum frequency (3000.0 s to 600 Hz: 0.2 Hz a second), so the frequency is still
// rising however long the first table readout takes.
const std::vector<std::string> kSlowRamp{"--running", "--change", "23=30000@0", "--change", "20=6000@0"};

TEST_F(WatchCommand, PrintsAHeaderAndOneLinePerSampleAsGetPrintsTheValues) {
    TSimProcess sim(Link(), kSlowRamp);
    ASSERT_TRUE(sim.Serving());
    // 1-1-1 and 2-1-3 lie in one block, 3-1-3 (parameter 42) in a second one: a line
    // is printed only when both have answered. A menu number is trimmed as get trims it.
    const TRun run = Watch({"1-1-1", "2-1-3 ", "3-1-3", "--count", "6", "--interval", "500"});
    ASSERT_EQ(run.code, kExitOk) << run.err;
    ExpectWholeLines(run.out, 3);
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 7u) << run.out; // the header and exactly the six samples
    EXPECT_EQ(lines[0], "ms\t1-1-1\t2-1-3\t3-1-3");

    // The frequency rises: never down, and up from the first sample to the last.
    std::vector<double> freq;
    for (std::size_t i = 1; i < lines.size(); ++i)
        freq.push_back(Number(Cells(lines[i])[1]));
    for (std::size_t i = 1; i < freq.size(); ++i)
        EXPECT_GE(freq[i], freq[i - 1]) << run.out;
    EXPECT_GT(freq.back(), freq.front()) << run.out;
    // The samples keep the interval asked for (at most one per 500 ms).
    EXPECT_GE(std::stoull(Cells(lines.back())[0]), 4u * 500u) << run.out;

    // The values that stand still read as get reads them, without the unit.
    for (const auto& [menu, column] : {std::pair{"2-1-3", 2}, std::pair{"3-1-3", 3}}) {
        const TRun get = Get(menu);
        ASSERT_EQ(get.code, kExitOk) << get.err;
        const std::string value = get.out.substr(0, get.out.find('\t'));
        for (std::size_t i = 1; i < lines.size(); ++i)
            EXPECT_EQ(Cells(lines[i])[static_cast<std::size_t>(column)], value);
    }
}

// The speed twice, once in each of two blocks: the sample converter with its rated
// speed (3-1-5, parameter 44) made a second live copy of the running speed (1-1-5,
// parameter 5). A round reads 1-1-5's block first, so while the motor speeds up a
// line of one round never shows 1-1-5 above 3-1-5; a line that pairs the second
// block of one round with the first of the next does as soon as the speed moved in
// between. The line loses answers (seeded), and the readout before goes on through them.
TEST_F(WatchCommand, ALostAnswerDropsItsRoundAndEveryLineIsOneRound) {
    std::string description = test::TTempFolder::Read(TVX_SIM_SAMPLE);
    const std::string rated = "min=100 max=30000 def=1460 run";
    const auto at = description.find(rated);
    ASSERT_NE(at, std::string::npos) << "3-1-5 of " << TVX_SIM_SAMPLE;
    description.replace(at, rated.size(), "min=0 max=30000 def=1460 live=speed");
    const std::filesystem::path desc = dir_ / "two-speeds.tvs";
    test::TTempFolder::Write(desc, description);

    // 0 to 600 Hz in 300 s: the speed moves about 6 rpm in each of the emulation's
    // 100 ms steps, and still rises however long the readout takes.
    TSimProcess sim(Link(), {"--desc", desc.string(), "--seed", "7", "--drop", "0.05", "--running", "--change",
                             "20=6000@0", "--change", "22=6000@0", "--change", "23=3000@0"});
    ASSERT_TRUE(sim.Serving());
    // Rounds at most every 30 ms: a round's two answers come close together, the
    // next round's first some way after its second.
    const TRun run = Watch({"1-1-5", "3-1-5", "--count", "100", "--interval", "30"});
    ASSERT_EQ(run.code, kExitOk) << run.err;
    ExpectWholeLines(run.out, 2);
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 101u) << run.out;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_LE(Number(Cells(lines[i])[1]), Number(Cells(lines[i])[2])) << "a line of two rounds";
    }
    // The speed rose while the lines were taken, or the check above tells nothing.
    EXPECT_GT(Number(Cells(lines.back())[1]), Number(Cells(lines[1])[2])) << run.out;
}

TEST_F(WatchCommand, EndsByItselfAfterTheDuration) {
    TSimProcess sim(Link(), {"--running"});
    ASSERT_TRUE(sim.Serving());
    // The tables first, so that the duration below is the sampling's alone.
    ASSERT_EQ(Get("1-1-1").code, kExitOk);
    const auto start = Clock::now();
    const TRun run = Watch({"1-1-1", "1-1-2", "--duration", "2", "--interval", "100"});
    const auto elapsed = Clock::now() - start;
    ASSERT_EQ(run.code, kExitOk) << run.err;
    ExpectWholeLines(run.out, 2);
    EXPECT_GE(Lines(run.out).size(), 2u) << run.out;
    EXPECT_GE(elapsed, std::chrono::seconds(2));
}

TEST_F(WatchCommand, ASignalEndsItWithExitZeroAndWholeLines) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        TSimProcess sim(Link(), {"--running"});
        ASSERT_TRUE(sim.Serving());
        TWatchChild watch(Words({"1-1-1", "1-1-2", "1-1-3", "1-1-4", "1-1-5"}));
        ASSERT_TRUE(watch.Started());
        // Lines reach the pipe as they are printed, not when the program ends.
        ASSERT_TRUE(watch.WaitForLines(20)) << watch.out << watch.err;
        watch.Signal(signal);
        EXPECT_EQ(watch.Wait(), kExitOk) << watch.err;
        ExpectWholeLines(watch.out, 5);
        EXPECT_EQ(Lines(watch.out)[0], "ms\t1-1-1\t1-1-2\t1-1-3\t1-1-4\t1-1-5");
    }
}

TEST_F(WatchCommand, ALostConnectionEndsItWithExitOneAndSaysSo) {
    auto sim = std::make_unique<TSimProcess>(Link(), std::vector<std::string>{"--running"});
    ASSERT_TRUE(sim->Serving());
    TWatchChild watch(Words({"1-1-1", "--interval", "50"}));
    ASSERT_TRUE(watch.Started());
    ASSERT_TRUE(watch.WaitForLines(5)) << watch.out << watch.err;
    sim.reset();
    EXPECT_EQ(watch.Wait(), kExitFailed) << watch.out;
    EXPECT_FALSE(watch.err.empty());
    EXPECT_EQ(watch.err.back(), '\n');
    ExpectWholeLines(watch.out, 1);
}

// No simulator listens: a run that opened the port would fail with 1, so 2 shows
// that it stopped before.
TEST_F(WatchCommand, WordsThatCannotBeRightAreUsageErrorsBeforeThePortOpens) {
    struct TCase {
        std::vector<std::string> words;
        const char* says; // a part of stderr
    };
    const std::vector<std::string> nine{"1-1-1", "1-1-2", "1-1-3", "1-1-4", "1-1-5",
                                        "1-1-6", "1-1-7", "1-1-8", "1-2-1"};
    const TCase cases[] = {
        {{"watch", "--port", Link(), "1-x"}, "Hibás menüszám: 1-x"},
        {{"watch", "--port", Link(), "frekvencia"}, "Hibás menüszám"},
        {{"watch", "--port", Link(), "1--1"}, "Hibás menüszám"},
        {{"watch", "--port", Link(), "1-1-1", "-1"}, "Hibás menüszám"},
        {{"watch", "--port", Link()}, "Használat: tarvolinex-cli watch"},
        {{"watch", "1-1-1"}, "Használat: tarvolinex-cli watch"},
        {{"watch", "--port", Link(), "1-1-1", "--count", "3", "--duration", "2"}, "--count"},
        {{"watch", "--port", Link(), "1-1-1", "--count", "0"}, "Hibás szám: --count 0"},
        {{"watch", "--port", Link(), "1-1-1", "--duration", "0"}, "Hibás szám: --duration 0"},
        {{"watch", "--port", Link(), "1-1-1", "--interval", "0"}, "Hibás szám: --interval 0"},
        {{"watch", "--port", Link(), "1-1-1", "--count", "-3"}, "Hibás szám: --count -3"},
        {{"watch", "--port", Link(), "1-1-1", "--duration", "1.5"}, "Hibás szám: --duration 1.5"},
        {{"watch", "--port", Link(), "1-1-1", "--count"}, "hiányzik az érték: --count"},
        {{"watch", "--port", Link(), "1-1-1", "--every", "3"}, "ismeretlen kapcsoló: --every"},
        {{}, "Legfeljebb 8 érték rajzolható!"},
    };
    for (TCase c : cases) {
        if (c.words.empty()) {
            c.words = {"watch", "--port", Link()};
            c.words.insert(c.words.end(), nine.begin(), nine.end());
        }
        SCOPED_TRACE(testing::PrintToString(c.words));
        const TRun run = Companion(c.words);
        EXPECT_EQ(run.code, kExitUsage) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// A line that names no number can be told only from the tables: refused after the
// readout, before the trend's first request, so not even the header is printed.
TEST_F(WatchCommand, ALineThatIsNoNumberIsAUsageErrorAfterTheTables) {
    TSimProcess sim(Link(), {"--running"});
    ASSERT_TRUE(sim.Serving());
    const std::string tapped = (dir_ / "tap").string();
    TFrameTap tap(Link(), tapped);
    ASSERT_TRUE(tap.Relaying());
    const auto watch = [&](std::vector<std::string> numbers) {
        std::vector<std::string> words{"watch", "--port", tapped};
        words.insert(words.end(), numbers.begin(), numbers.end());
        return Companion(words);
    };
    // The tap tells the trend's reads from the readout's: a watch that runs sends them.
    const TRun runs = watch({"1-1-1", "--count", "2"});
    ASSERT_EQ(runs.code, kExitOk) << runs.err;
    EXPECT_GT(SortOut(tap.TakeDataReads()).trend, 0u);

    struct TCase {
        std::vector<std::string> numbers;
        const char* says;
    };
    const TCase cases[] = {
        {{"1-1"}, "1-1: Ez a paraméter nem számérték!"},              // a heading
        {{"1-1-1", "2-3-2"}, "2-3-2: Ez a paraméter nem számérték!"}, // a selector after a number
        {{"6-2-2"}, "6-2-2: Ez a paraméter nem számérték!"},          // a text
        {{"11-22-1"}, "11-22-1: Ez a paraméter nem számérték!"},      // a menu reference
        {{"1-1-99"}, "Nincs 1-1-99 menüszámú paraméter."},            // no such line
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.says);
        const TRun run = watch(c.numbers);
        EXPECT_EQ(run.code, kExitUsage) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        // The readout's reads came through the tap, and nothing after them.
        const TDataReads reads = SortOut(tap.TakeDataReads());
        EXPECT_GT(reads.readout, 0u);
        EXPECT_EQ(reads.trend, 0u);
    }
}

} // namespace
} // namespace tvx::cli
