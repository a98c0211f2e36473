// The whole benchmark: every figure of scripts/bench.sh in one table, each beside
// its limit. The line cases run tarvolinex-sim at line pace on a pseudo-terminal
// and reach it through a relay that timestamps every byte, so the PC's turnaround
// is measured on the line itself; the rest runs in this process or starts the
// desktop program. Every case runs several times; the table shows the median and
// the spread (min-max). Nothing here is asserted: the figures are for people.
#include "base/AppPaths.h"
#include "base/MessageDialog.h"
#include "base/Settings.h"
#include "base/TextTrim.h"
#include "bench/BenchSimulator.h"
#include "cli/CliSession.h"
#include "files/ParamFile.h"
#include "history/HistoryStore.h"
#include "history/HistoryTimeline.h"
#include "history/ui/Form_History.h"
#include "line/TrendSampler.h"
#include "model/FrequencyConverter.h"
#include "params/ParamGrid.h"
#include "params/ParamSetEdits.h"
#include "protocol/ValueFormat.h"
#include "protocol/FrameCodec.h"
#include "reports/ExportJob.h"
#include "sim/ConverterSim.h"
#include "sim/SampleConverter.h"
#include "sim/SimDescription.h"
#include "sim/SimImage.h"
#include "sim/model/SimModel.h"
#include "trend/TrendSeries.h"

#include <QApplication>
#include <QPixmap>
#include <QTableView>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tvx;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Converts any duration of the clock to seconds as a double: 1500 µs gives 0.0015.
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// ------------------------------------------------------------------ figures

struct TFigure {
    // One entry per run of a case, in the unit that case measured: seconds for most cases, a rate
    // or a ratio for others.
    std::vector<double> runs;
    // Sorts a copy, so `runs` keeps the order the runs were taken in. An even count averages the
    // two middle values: {3, 1, 4, 2} sorts to {1, 2, 3, 4} and gives (2 + 3) / 2 = 2.5.
    double Median() const {
        auto v = runs;
        std::sort(v.begin(), v.end());
        // An empty figure reports 0, as Min and Max do, so a case that never ran prints zeros
        // instead of failing.
        if (v.empty()) return 0;
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
    double Min() const { return runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end()); }
    double Max() const { return runs.empty() ? 0 : *std::max_element(runs.begin(), runs.end()); }
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    // The clamp keeps a p above 1 inside the vector.
    return v[std::min(i, v.size() - 1)];
}

// One line of the printed table, every cell already formatted as text; an empty string leaves its
// cell blank.
struct TRow {
    std::string what;
    std::string runs;
    std::string measured; // median
    std::string spread;
    std::string limit;
    std::string ratio;
    std::string target;
};

// Formats one double with a printf format; snprintf cuts a longer result to the 63 characters the
// buffer holds.
std::string Fmt(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// A figure where lower is better, in `unit` after scaling by `scale`.
TRow LowerIsBetter(const std::string& what, const TFigure& f, double limit, const char* unit, double scale,
                   const char* format, const std::string& target) {
    // `scale` multiplies median, min, max and limit alike (1e3 shows seconds as ms), but the ratio
    // divides the unscaled median by the unscaled limit, so below 1 means within it: a median of
    // 0.004 s against a 0.005 s limit gives 0.80. A limit of 0 or less shows "-".
    const std::string u = std::string(" ") + unit;
    return {what,
            std::to_string(f.runs.size()),
            Fmt(format, f.Median() * scale) + u,
            Fmt(format, f.Min() * scale) + "-" + Fmt(format, f.Max() * scale),
            Fmt(format, limit * scale) + u,
            limit > 0 ? Fmt("%.2f", f.Median() / limit) : "-",
            target};
}

// Widths come first from the header and from every row, then the header, a dashed rule and the
// rows are printed. Each rule segment is two wider than its column, for the space on each side of
// a cell.
void PrintTable(const std::vector<TRow>& rows) {
    const std::vector<std::string> head{"case", "runs", "median", "spread (min-max)", "limit", "ratio", "target"};
    std::vector<std::size_t> w(head.size());
    auto cells = [](const TRow& r) {
        return std::vector<std::string>{r.what, r.runs, r.measured, r.spread, r.limit, r.ratio, r.target};
    };
    // Widths count characters, not bytes (the units hold 'µ').
    auto width = [](const std::string& s) {
        // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "µs" counts as 2
        // characters although it is 3 bytes.
        return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    };
    for (std::size_t i = 0; i < head.size(); ++i)
        w[i] = width(head[i]);
    for (const auto& r : rows) {
        const auto c = cells(r);
        for (std::size_t i = 0; i < c.size(); ++i)
            w[i] = std::max(w[i], width(c[i]));
    }
    auto line = [&](const std::vector<std::string>& c) {
        std::string s = "|";
        for (std::size_t i = 0; i < c.size(); ++i)
            s += " " + c[i] + std::string(w[i] - width(c[i]), ' ') + " |";
        std::puts(s.c_str());
    };
    line(head);
    std::string sep = "|";
    for (const auto n : w)
        sep += std::string(n + 2, '-') + "|";
    std::puts(sep.c_str());
    for (const auto& r : rows)
        line(cells(r));
}

// ------------------------------------------------------------------ the relay

// A child's chatter on stderr would break up the table's progress lines.
void Quiet() {
    // Only stderr is redirected; when /dev/null cannot be opened, the child keeps the stderr it
    // inherited.
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 2);
}

// Raw mode turns off line editing, echo and byte translation, so every frame byte passes through
// unchanged; both speeds are set to 19200 baud. Returns false when the descriptor's attributes
// cannot be read or set, as for a descriptor that is not a terminal.
bool MakeRaw(int fd) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return false;
    cfmakeraw(&t);
    cfsetispeed(&t, B19200);
    cfsetospeed(&t, B19200);
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

// Cuts frames out of one direction of the line.
class TFrameCutter {
public:
    // Calls `done(type, size)` for every complete frame among `bytes`.
    template <typename F> void Feed(const std::uint8_t* bytes, std::size_t n, F&& done) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t b = bytes[i];
            // Bytes before a start byte are dropped, so after garbage the cutter picks up again at
            // the next frame start.
            if (buf_.empty() && b != kFrameStart) continue;
            buf_.push_back(b);
            if (b == kFrameEnd) {
                // The end byte may also be a length or checksum byte: only a frame that decodes ends here.
                TBytes payload;
                // The whole buffer, from its start byte, is decoded again at each end byte; when
                // it does not decode, the buffer keeps growing and is tried again at the next end
                // byte.
                const std::uint8_t type = DecodeFrame(std::span<const std::uint8_t>(buf_), payload);
                if (type != kInvalidFrame) {
                    // `size` is the frame's length on the wire, start and end bytes included,
                    // which is what the line counts add up.
                    done(type, payload, buf_.size());
                    buf_.clear();
                }
            }
            // A buffer that never decodes is dropped after 600 bytes, so a corrupted frame cannot
            // make it grow without bound; cutting then waits for the next start byte.
            if (buf_.size() > 600) buf_.clear();
        }
    }

private:
    // The bytes of the frame in progress, from its start byte on; empty between frames. It carries
    // over between Feed calls, so a frame split across two reads is still cut whole.
    TBytes buf_;
};

struct TLineCounts {
    std::size_t answerBytes = 0;  // converter's answers to requests
    std::size_t displayBytes = 0; // display frames and the rest the converter sends
    std::size_t requestBytes = 0; // PC frames that ask for something
    std::size_t idleBytes = 0;    // PC frames that only answer a turn
    std::size_t turns = 0;        // display frames
    std::size_t missedTurns = 0;  // display frames the PC left unanswered

    // The counts only grow, so a later snapshot minus an earlier one is what the line carried in
    // between; each case takes Counts() before and after its work.
    TLineCounts operator-(const TLineCounts& o) const {
        return {answerBytes - o.answerBytes, displayBytes - o.displayBytes, requestBytes - o.requestBytes,
                idleBytes - o.idleBytes,     turns - o.turns,               missedTurns - o.missedTurns};
    }
    // The least time the exchange could take: only answers and requests carry the data, so display
    // and idle frames are left out. For example, 3840 bytes at 1920 bytes a second would give 2 s.
    double MinimumSeconds() const {
        return static_cast<double>(answerBytes + requestBytes) / kSimLineBytesPerSecond;
    }
};

// Sits between the simulator's terminal and a terminal of its own that the PC
// side opens: forwards both ways at once and notes when each display frame ended
// and when the PC's answer began.
class TRelay {
public:
    // Opens the simulator's terminal non-blocking and raw, then a new pseudo-terminal whose slave
    // name becomes the path the PC side opens. On any failure it returns false, and the destructor
    // closes whatever was opened.
    bool Start(const std::string& simPath) {
        sim_ = ::open(simPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (sim_ < 0 || !MakeRaw(sim_)) return false;
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return false;
        if (!MakeRaw(slave_)) return false;
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        path_ = name;
        // The thread is started last, once every descriptor that Run polls is open.
        thread_ = std::thread([this] { Run(); });
        return true;
    }
    // Stops and joins the thread before closing the descriptors it polls; the thread sees stop_
    // within one 50 ms poll timeout.
    ~TRelay() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (int fd : {sim_, master_, slave_})
            if (fd >= 0) ::close(fd);
    }
    const std::string& Path() const { return path_; }
    // Only while connected does the converter's output reach the PC's terminal;
    // otherwise it falls off the wire, as with no PC on the line.
    void SetConnected(bool connected) {
        std::lock_guard lock(mutex_);
        connected_ = connected;
        // connectedAt_ only dates the slow-turn notes on stderr.
        connectedAt_ = Clock::now();
        // A turn or answer still awaited at the switch is dropped, so no turnaround spans a change
        // of connection.
        awaiting_ = false;
        awaitingAfterAnswer_ = false;
        // On disconnecting, bytes still queued on the slave are discarded in both directions, so
        // the next session does not read what the last one left behind.
        if (!connected) ::tcflush(slave_, TCIOFLUSH);
    }
    TLineCounts Counts() {
        // Counts and the lists below are copied under the lock, because the relay thread keeps
        // adding to them while the bench thread reads.
        std::lock_guard lock(mutex_);
        return counts_;
    }
    std::vector<double> Turnarounds() {
        std::lock_guard lock(mutex_);
        return turnarounds_;
    }
    // From the end of an answer frame to the PC's next frame, where the PC asks at once.
    std::vector<double> AnswerTurnarounds() {
        std::lock_guard lock(mutex_);
        return answerTurnarounds_;
    }
    // Turns over 5 ms: from the display frame's end to the answer.
    std::vector<std::pair<Clock::time_point, Clock::time_point>> SlowTurns() {
        std::lock_guard lock(mutex_);
        return slowTurns_;
    }
    // Names what runs now, for the notes on slow turns.
    void SetPhase(std::string phase) {
        std::lock_guard lock(mutex_);
        phase_ = std::move(phase);
    }

private:
    // Polls both sides with a 50 ms timeout and forwards each read of up to 4096 bytes at once.
    // When both sides are readable, the converter's side is handled first.
    void Run() {
        std::uint8_t buf[4096];
        while (!stop_) {
            pollfd p[2] = {{sim_, POLLIN, 0}, {master_, POLLIN, 0}};
            // A timeout, an interrupted poll or a poll error simply loops again and checks stop_.
            if (::poll(p, 2, 50) <= 0) continue;
            if (p[0].revents & POLLIN) {
                const ssize_t n = ::read(sim_, buf, sizeof buf);
                if (n > 0) FromConverter(buf, static_cast<std::size_t>(n));
            }
            if (p[1].revents & POLLIN) {
                const ssize_t n = ::read(master_, buf, sizeof buf);
                if (n > 0) FromPc(buf, static_cast<std::size_t>(n));
            }
        }
    }
    // The lock also covers the forwarding, so SetConnected cannot switch between the check and the
    // write. Every frame ending in this read shares one timestamp, taken after the forwarding.
    void FromConverter(const std::uint8_t* bytes, std::size_t n) {
        std::lock_guard lock(mutex_);
        if (connected_) WriteAll(master_, bytes, n);
        const auto now = Clock::now();
        // Any start byte from the converter opens a new turn: a display frame still awaiting the
        // PC counts as missed, and both waits end. This runs before the cutter, so a display frame
        // that starts and ends in the same read still leaves awaiting_ set.
        if (std::find(bytes, bytes + n, kFrameStart) != bytes + n) {
            if (awaiting_) ++counts_.missedTurns;
            awaiting_ = false;
            awaitingAfterAnswer_ = false;
        }
        fromConverter_.Feed(bytes, n, [&](std::uint8_t type, const TBytes&, std::size_t size) {
            if (type == msg::Display) {
                counts_.displayBytes += size;
                ++counts_.turns;
                displayEnd_ = now;
                // Only a connected PC is expected to answer; unconnected, the converter's frames
                // go nowhere and no turn is owed.
                awaiting_ = connected_;
            } else if (type == msg::Configuration || type == msg::ConfigWords ||
                       type == msg::DataWords || type == msg::ExtendedWords) {
                counts_.answerBytes += size;
                answerEnd_ = now;
                // The PC's next bytes after an answer frame are timed as an answer turnaround,
                // separately from display turns.
                awaitingAfterAnswer_ = connected_;
            } else {
                // Every other frame from the converter counts with the display bytes, as its own
                // traffic rather than answers.
                counts_.displayBytes += size;
            }
        });
    }
    void FromPc(const std::uint8_t* bytes, std::size_t n) {
        // The time is taken before the lock, so waiting for the lock does not add to the
        // turnaround.
        const auto now = Clock::now();
        std::lock_guard lock(mutex_);
        // A turnaround runs from the read that ended the display frame to the first PC read after
        // it: a frame ended at 10.0000 s and PC bytes at 10.0013 s give 1.3 ms, well under the 5
        // ms note.
        if (awaiting_) {
            const double t = Seconds(now - displayEnd_);
            turnarounds_.push_back(t);
            if (t > 0.005) {
                std::fprintf(stderr, "bench: slow turn %.1f ms during %s, %.2f s after connecting\n", t * 1e3,
                             phase_.c_str(), Seconds(now - connectedAt_));
                slowTurns_.emplace_back(displayEnd_, now);
            }
            awaiting_ = false;
        }
        if (awaitingAfterAnswer_) {
            answerTurnarounds_.push_back(Seconds(now - answerEnd_));
            awaitingAfterAnswer_ = false;
        }
        // The PC's bytes always reach the simulator, connected or not; SetConnected only gates the
        // converter's direction.
        WriteAll(sim_, bytes, n);
        fromPc_.Feed(bytes, n, [&](std::uint8_t, const TBytes& payload, std::size_t size) {
            // Offset 3 is the request code; the idle frame and memory answers ask for nothing.
            const bool asks = payload.size() > 3 && payload[3] != req::MemoryAnswer;
            (asks ? counts_.requestBytes : counts_.idleBytes) += size;
        });
    }
    // Loops over partial writes. On EAGAIN it waits up to 100 ms for room and gives up if none
    // comes; on any other error except EINTR it gives up at once. Either way the rest of the bytes
    // are dropped.
    static void WriteAll(int fd, const std::uint8_t* bytes, std::size_t n) {
        std::size_t done = 0;
        while (done < n) {
            const ssize_t w = ::write(fd, bytes + done, n - done);
            if (w > 0) {
                done += static_cast<std::size_t>(w);
            } else if (w < 0 && errno == EAGAIN) {
                pollfd p{fd, POLLOUT, 0};
                if (::poll(&p, 1, 100) <= 0) return;
            } else if (!(w < 0 && errno == EINTR)) {
                return;
            }
        }
    }

    // -1 marks a descriptor not opened; the destructor skips those.
    int sim_ = -1, master_ = -1, slave_ = -1;
    std::string path_;
    std::thread thread_;
    // Written by the destructor and read by the relay thread without the lock.
    std::atomic<bool> stop_{false};
    // Guards what the relay thread and the bench thread share: the connection, the waits, their
    // times, the counts and the lists.
    std::mutex mutex_;
    bool connected_ = false;
    // Set when a display frame ended while connected and the PC has not sent a byte since.
    bool awaiting_ = false;
    bool awaitingAfterAnswer_ = false;
    Clock::time_point displayEnd_{};
    Clock::time_point answerEnd_{};
    Clock::time_point connectedAt_{};
    std::string phase_;
    std::vector<double> answerTurnarounds_;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> slowTurns_;
    // One cutter per direction, because each keeps its own partial frame between reads.
    TFrameCutter fromConverter_, fromPc_;
    TLineCounts counts_;
    std::vector<double> turnarounds_;
};

// The machine's own share of a slow turn: a thread that only sleeps 1 ms at a time
// and notes how late it wakes. When it wakes 70 ms late, so does any port thread.
class TStallWatch {
public:
    // The thread starts in the member initializer; thread_ is declared last, so stop_, the mutex
    // and both lists are built before it first runs.
    TStallWatch()
        : thread_([this] {
              while (!stop_) {
                  const auto t0 = Clock::now();
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  const auto woke = Clock::now();
                  // `late` is the oversleep beyond 1 ms. A sleep that took 3.4 ms gives 2.4 ms,
                  // over the 2 ms mark, so the span from 2.4 ms before waking up to waking up is
                  // kept as a stall.
                  const double late = Seconds(woke - t0) - 0.001;
                  std::lock_guard lock(mutex_);
                  late_.push_back(late);
                  if (late > 0.002) stalls_.push_back({woke - std::chrono::duration_cast<Clock::duration>(
                                                                   std::chrono::duration<double>(late)),
                                                       woke});
              }
          }) {}
    ~TStallWatch() {
        stop_ = true;
        thread_.join();
    }
    // Holds one entry per wake since construction, about one a millisecond, so a run of minutes
    // returns a list of that many.
    std::vector<double> Late() {
        std::lock_guard lock(mutex_);
        return late_;
    }
    // How many of the spans overlap a stall of this thread by at least half their length.
    std::size_t Explained(const std::vector<std::pair<Clock::time_point, Clock::time_point>>& spans) {
        std::lock_guard lock(mutex_);
        std::size_t n = 0;
        for (const auto& [from, to] : spans)
            for (const auto& [stallFrom, stallTo] : stalls_) {
                const auto overlap = std::min(to, stallTo) - std::max(from, stallFrom);
                if (overlap * 2 >= to - from) {
                    ++n;
                    break;
                }
            }
        return n;
    }

private:
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<double> late_;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> stalls_; // over 2 ms late
    std::thread thread_;
};

// Builds one table cell: the p99 and the maximum of the oversleeps in ms, then how many woke over
// 5 ms late, as in "0.120 / 7.3 ms, 2 of 60000 over 5 ms".
std::string StallSummary(const std::vector<double>& late) {
    std::size_t over5 = 0;
    for (const double l : late)
        if (l > 0.005) ++over5;
    return Fmt("%.3f", Percentile(late, 0.99) * 1e3) + " / " + Fmt("%.1f", Percentile(late, 1.0) * 1e3) + " ms, " +
           std::to_string(over5) + " of " + std::to_string(late.size()) + " over 5 ms";
}

// ------------------------------------------------------------------ line cases

struct TLineFigures {
    // Cold is a run's first connection, made in a fresh folder with no table cache; warm is the
    // second connection, in the same folder. Each ratio divides the measured seconds by that
    // connection's MinimumSeconds.
    TFigure coldRatio, coldSeconds, coldMinimum;
    TFigure warmRatio, warmSeconds, warmMinimum;
    TFigure coldLineRatio, warmLineRatio; // against every byte the converter sent, display frames included
    // Parameters a second over the whole-set download of the warm session.
    TFigure downloadRate;
    std::size_t downloadCount = 0;
    // The PC's turns during a download with the history kept, and in the same
    // download by a session without it.
    std::vector<double> historyOnTurns, historyOffTurns;
    TFigure historyOnRate, historyOffRate;
    TFigure trendRatio;     // samples against the turns the status poll leaves
    TFigure trendPerSecond; // samples a second
    std::size_t trendSeries = 0;
    std::vector<double> turnarounds;
    std::vector<double> answerTurnarounds;
    std::vector<double> stalls; // how late a 1 ms sleep woke meanwhile
    std::size_t slowTurns = 0, slowTurnsInStalls = 0;
    // The relay's totals over every line case, read once at the end.
    TLineCounts all;
    // Cleared by any failure; the line rows are printed only while it holds.
    bool ok = true;
};

// Gives every parameter a standing converter accepts a new value; returns how many.
std::size_t ChangeWholeSet(TFrequencyConverter& c) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < c.LineCount(); ++i) {
        TMenuEntry& e = c.MenuTable[i];
        if (!e.Has(TMenuFlag::Transferable) || e.Has(TMenuFlag::Heading) || e.HasAccess(TAccessFlag::SingleOnly) ||
            e.HasAccess(TAccessFlag::RereadAfterTransfer))
            continue;
        TParamEntry& p = c.ParamTable[e.ParamIndex()];
        // 16 and 17 are the password and the change enable: changing them locks the set.
        if (p.IsTextFormat() || p.Max <= p.Min || e.ParamIndex() == 16 || e.ParamIndex() == 17) continue;
        p.Value = p.Value == p.Min ? static_cast<std::uint16_t>(p.Min + 1) : p.Min;
        e.Flags |= TMenuFlag::Modified;
        ++count;
    }
    return count;
}

// Counts the trend's samples; their values do not matter here.
class TTrendCount final : public ITrendSink {
public:
    // Counts samples only. A gap counted by TrendGap makes RunTrendCase drop its figure.
    void TrendSample(std::uint64_t, std::span<const std::uint16_t>, std::span<const std::uint16_t>) override {
        ++samples;
    }
    void TrendGap(std::uint64_t) override { ++gaps; }
    void TrendPaused(bool) override {}
    std::size_t samples = 0, gaps = 0;
};

// The default trend on a connected session for `seconds`: every display frame is a
// turn of the PC, and all but the status poll's (every tenth) may carry a sample.
void RunTrendCase(cli::TCliSession& session, TRelay& relay, int seconds, TLineFigures& out) {
    TSession& s = session.Session();
    std::vector<std::uint16_t> params;
    for (const TTrendSeries& series : DefaultTrendSeries(s.Converter()))
        params.push_back(series.ParamIndex);
    out.trendSeries = params.size();
    TTrendCount count;
    TTrendSampler trend(s.Converter(), s.Engine(), count);
    if (!trend.Start(params)) {
        std::cerr << "bench: no values for a trend\n";
        return;
    }
    // The first round starts on the next turn; count whole turns from there.
    session.RunUntil([&] { return count.samples > 0; }, 5000);
    // Counting starts only after the first sample, so the figure holds whole rounds.
    const TLineCounts before = relay.Counts();
    const std::size_t samplesBefore = count.samples;
    const auto t0 = Clock::now();
    // The predicate never ends the loop, so the session runs for the full `seconds`.
    session.RunUntil([] { return false; }, seconds * 1000);
    const double elapsed = Seconds(Clock::now() - t0);
    const TLineCounts used = relay.Counts() - before;
    const auto samples = static_cast<double>(count.samples - samplesBefore);
    trend.Stop();
    if (used.turns == 0 || count.gaps != 0) {
        std::cerr << "bench: the trend saw no turns or lost the line\n";
        return;
    }
    std::fprintf(stderr, "bench: trend %.1f s: %.0f samples in %zu turns\n", elapsed, samples, used.turns);
    // Every tenth turn belongs to the status poll, so 0.9 of the turns can carry a sample: 1000
    // samples in 1200 turns give 1000 / 1080 ≈ 0.926.
    out.trendRatio.runs.push_back(samples / (0.9 * static_cast<double>(used.turns)));
    out.trendPerSecond.runs.push_back(samples / elapsed);
}

// One PC turn as the simulator runs it: a display frame of 29 payload bytes, the
// PC's request of 8, both nibble-coded at 1920 bytes a second, and its 2 ms turnaround.
constexpr double kTurnSeconds = (2.0 * 29 + 5 + 2.0 * 8 + 5) / kSimLineBytesPerSecond + 0.002;

// One simulator and relay serve every run. Each run reads the tables cold and then warm from a
// fresh folder, downloads the whole set and plots the trend on the warm session, then repeats the
// download on a session without history. Turnarounds and counts pile up in the relay across all of
// this and are read once at the end.
void RunLineCases(const fs::path& dir, int runs, std::size_t minTurns, TLineFigures& out) {
    const pid_t sim = bench::StartSimulator((dir / "zym").string());
    TRelay relay;
    // A fork failure gives -1. The relay opens the simulator's link only after StartSimulator has
    // seen it report ready.
    if (sim <= 0 || !relay.Start((dir / "zym").string())) {
        std::cerr << "bench: the simulator did not start\n";
        out.ok = false;
        return;
    }
    // The sessions' output goes into a string stream, which is printed only when a step fails.
    std::ostringstream quiet;
    cli::TIo io{quiet, quiet};
    // The stall watch starts here, so it covers every line case, including the idle connection at
    // the end.
    TStallWatch stalls;
    // The simulator paces only its own output; the PC's bytes reach it at once.
    auto lineSeconds = [](const TLineCounts& c) {
        // This counts every byte the converter sent, display frames included; the *LineRatio
        // figures compare against it.
        return static_cast<double>(c.answerBytes + c.displayBytes) / kSimLineBytesPerSecond;
    };
    for (int run = 0; run < runs && out.ok; ++run) {
        // A fresh folder: no table cache, so the first connection reads the tables.
        const fs::path home = dir / ("run" + std::to_string(run));
        fs::create_directories(home);
        // Every session made below keeps its settings and cache under this run's folder.
        SetAppPaths(TAppPaths(home / "tarvolinex", home / "config"));
        // Cold comes first, then warm: the warm session opens the same folder right after the cold
        // one.
        for (const bool warm : {false, true}) {
            cli::TCliSession session(io);
            relay.SetPhase(std::string(warm ? "warm" : "cold") + " readout " + std::to_string(run + 1));
            // Connected before Open, so the session's first turn is already timed.
            relay.SetConnected(true);
            const TLineCounts before = relay.Counts();
            const auto start = Clock::now();
            if (!session.Open(relay.Path()) || !session.ReadTables()) {
                std::cerr << quiet.str() << "bench: readout failed\n";
                out.ok = false;
                break;
            }
            const double seconds = Seconds(Clock::now() - start);
            const TLineCounts used = relay.Counts() - before;
            std::fprintf(stderr,
                         "bench: %s readout %.2f s: answers %zu B, requests %zu B, display frames and the rest %zu B, "
                         "idle frames %zu B, %zu turns\n",
                         warm ? "warm" : "cold", seconds, used.answerBytes, used.requestBytes, used.displayBytes,
                         used.idleBytes, used.turns);
            (warm ? out.warmSeconds : out.coldSeconds).runs.push_back(seconds);
            (warm ? out.warmMinimum : out.coldMinimum).runs.push_back(used.MinimumSeconds());
            (warm ? out.warmRatio : out.coldRatio).runs.push_back(seconds / used.MinimumSeconds());
            (warm ? out.warmLineRatio : out.coldLineRatio).runs.push_back(seconds / lineSeconds(used));
            if (warm) {
                relay.SetPhase("download " + std::to_string(run + 1));
                // The count is written again on every run, so the row names the last run's count.
                out.downloadCount = ChangeWholeSet(session.Session().Converter());
                // Only the turnarounds recorded after this index belong to the download.
                const std::size_t from = relay.Turnarounds().size();
                const auto t0 = Clock::now();
                const bool clean = session.RunTransfer(TSelectionCode::FullChanged, true, 0);
                const double s = Seconds(Clock::now() - t0);
                if (!clean) std::cerr << quiet.str() << "bench: the download logged problems\n";
                out.downloadRate.runs.push_back(static_cast<double>(out.downloadCount) / s);
                // The warm session keeps the history, so its download rate is also the "with
                // history" figure.
                out.historyOnRate.runs.push_back(static_cast<double>(out.downloadCount) / s);
                const auto turns = relay.Turnarounds();
                out.historyOnTurns.insert(out.historyOnTurns.end(), turns.begin() + static_cast<std::ptrdiff_t>(from),
                                          turns.end());
                relay.SetPhase("trend " + std::to_string(run + 1));
                RunTrendCase(session, relay, 15, out);
            }
            session.Session().Port().Close();
            // Disconnecting after the port is closed flushes the PC terminal's queues and ends any
            // open wait, so no turnaround spans two sessions.
            relay.SetConnected(false);
        }
        // The same download by a session that keeps no history: the line must not tell them apart.
        if (out.ok) {
            cli::TCliSession plain(io, false);
            relay.SetPhase("download without history " + std::to_string(run + 1));
            relay.SetConnected(true);
            if (!plain.Open(relay.Path()) || !plain.ReadTables()) {
                std::cerr << quiet.str() << "bench: readout failed\n";
                out.ok = false;
            } else {
                // The same changes on the plain session's own freshly read model, so both
                // downloads send the same kind of set.
                const std::size_t count = ChangeWholeSet(plain.Session().Converter());
                const std::size_t from = relay.Turnarounds().size();
                const auto t0 = Clock::now();
                if (!plain.RunTransfer(TSelectionCode::FullChanged, true, 0))
                    std::cerr << quiet.str() << "bench: the download logged problems\n";
                out.historyOffRate.runs.push_back(static_cast<double>(count) / Seconds(Clock::now() - t0));
                const auto turns = relay.Turnarounds();
                out.historyOffTurns.insert(out.historyOffTurns.end(),
                                           turns.begin() + static_cast<std::ptrdiff_t>(from), turns.end());
            }
            plain.Session().Port().Close();
            relay.SetConnected(false);
        }
    }
    // Enough turns for the turnaround's tail: an idle connection answers every display frame.
    if (out.ok && relay.Turnarounds().size() < minTurns) {
        cli::TCliSession session(io);
        relay.SetPhase("idle connection");
        relay.SetConnected(true);
        // Waits at most 600 s for the missing turns; a failed Open skips the wait.
        if (session.Open(relay.Path()))
            session.RunUntil([&] { return relay.Turnarounds().size() >= minTurns; }, 600000);
        session.Session().Port().Close();
        relay.SetConnected(false);
    }
    out.turnarounds = relay.Turnarounds();
    out.answerTurnarounds = relay.AnswerTurnarounds();
    out.stalls = stalls.Late();
    out.slowTurns = relay.SlowTurns().size();
    // Each slow turn is matched against the stalls recorded during the whole line run.
    out.slowTurnsInStalls = stalls.Explained(relay.SlowTurns());
    out.all = relay.Counts();
    ::kill(sim, SIGTERM);
    ::waitpid(sim, nullptr, 0);
}

// ------------------------------------------------------------------ in-process cases

template <typename F> TFigure Time(int runs, F&& f) {
    // Runs `f` `runs` times and keeps each wall time in seconds. `f` must check its own results,
    // because only the times are kept.
    TFigure fig;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        f();
        fig.runs.push_back(Seconds(Clock::now() - t0));
    }
    return fig;
}

// The sample converter grown to `count` parameters (fewer when the numbers below
// `below` run out): a main menu of plain numeric parameters on the free numbers.
std::string LargeConverterDescription(std::size_t count, std::uint16_t below) {
    // Starts from the sample description and builds and loads it once, only to learn which
    // parameter numbers its non-heading lines use. A parse or build failure returns an empty text,
    // which BuildImage reports.
    std::string text(SampleConverterDescription());
    TSimDescription sample;
    std::string error;
    if (!ParseSimDescription(text, sample, error)) return {};
    TConverterImage image;
    if (!BuildConverterImage(sample, 1, image, error)) return {};
    std::set<std::uint16_t> used;
    std::size_t have = 0;
    TFrequencyConverter m;
    LoadConverterImage(image, m);
    for (std::size_t i = 0; i < m.LineCount(); ++i)
        if (!m.MenuTable[i].Has(TMenuFlag::Heading)) {
            used.insert(m.MenuTable[i].ParamIndex());
            ++have;
        }
    std::ostringstream block;
    // Menu codes allow 31 submenus, 15 groups and 7 lines: 14-sub-group-line.
    block << "14 - \"Tartalék\"\n";
    std::uint16_t next = 1;
    int sub = 0, group = 15, item = 7;
    for (std::size_t added = have; added < count; ++added) {
        while (used.count(next)) ++next;
        if (next >= below) break;
        // After 7 lines a new group opens, and after 15 groups a new submenu, so 105 parameters
        // fill a submenu: the 106th goes to 14-2-1-1.
        if (item == 7) {
            item = 0;
            if (group == 15) {
                group = 0;
                ++sub;
                block << "14-" << sub << " - \"Csoport " << sub << "\"\n";
            }
            ++group;
            block << "14-" << sub << '-' << group << " - \"Alcsoport " << group << "\"\n";
        }
        ++item;
        // Each added line has format 0, limits 0 to 1000 and a default of number % 7; parameter
        // 40, for example, gets def=5.
        block << "14-" << sub << '-' << group << '-' << item << ' ' << next << " fmt=0 min=0 max=1000 def="
              << next % 7 << " \"Paraméter " << next << "\"\n";
        used.insert(next);
    }
    // The block goes right after the [menu] section, before the next line that starts with "[";
    // with no later section, it is appended at the end.
    const auto menu = text.find("[menu]");
    const auto after = text.find("\n[", menu + 1);
    text.insert(after == std::string::npos ? text.size() : after + 1, block.str());
    return text;
}

struct TOfflineFigures {
    std::size_t params = 0, rows = 0, fileParams = 0;
    TFigure build, save, saveBytes, open;
    TFigure editOpen, editValue, editSave; // a set edited with no converter behind it
    std::vector<std::pair<std::string, TFigure>> exports;
    std::vector<std::pair<std::string, TFigure>> exportBytes; // into memory: no file, no flush
    bool ok = true;
};

// Counts the menu's non-heading lines; this is what the figures call parameters.
std::size_t ParameterLines(const TFrequencyConverter& m) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < m.LineCount(); ++i)
        if (!m.MenuTable[i].Has(TMenuFlag::Heading)) ++n;
    return n;
}

// On success `image` holds the grown converter. On failure the parse or build error is printed and
// false is returned.
bool BuildImage(std::size_t count, std::uint16_t below, TConverterImage& image) {
    TSimDescription description;
    std::string error;
    const std::string text = LargeConverterDescription(count, below);
    if (!text.empty() && ParseSimDescription(text, description, error) &&
        BuildConverterImage(description, 1, image, error))
        return true;
    std::cerr << "bench: the large converter does not build: " << error << '\n';
    return false;
}

// A file window's work on the set at `par`: opened for editing (read, its bytes
// kept, the opened state captured), one value changed by the modify dialog's rules
// (one undo step), and the edited set saved.
void RunOfflineEditCases(const std::string& par, int runs, TOfflineFigures& out) {
    // The scripted dialog records anything that would be shown; any message shown fails the case
    // at the end.
    TScriptedMessageDialog messages;
    std::vector<std::unique_ptr<TFrequencyConverter>> models;
    std::vector<std::unique_ptr<TParamSetEdits>> opened;
    // One model and one byte buffer per run are made beforehand, so the timed open only reads the
    // file and captures the edit state.
    std::vector<TBytes> bytes(static_cast<std::size_t>(runs));
    for (int i = 0; i < runs; ++i) models.push_back(std::make_unique<TFrequencyConverter>());
    std::size_t k = 0;
    out.editOpen = Time(runs, [&] {
        if (!ReadParamFile(par, *models[k], messages, &bytes[k])) out.ok = false;
        opened.push_back(std::make_unique<TParamSetEdits>(*models[k]));
        ++k;
    });
    if (!out.ok || opened.empty()) return;
    // Only the first opened set is edited and saved; the other models exist only for the open
    // timing.
    TFrequencyConverter& model = *models.front();
    TParamSetEdits& edits = *opened.front();
    // A number line whose limits differ: its lowest and highest value, typed in turn.
    std::optional<std::size_t> line;
    std::string texts[2];
    // Takes the first line that qualifies: a transferable numeric parameter whose Min is below its
    // Max.
    for (std::size_t m = 0; m < model.LineCount() && !line; ++m) {
        const TMenuEntry& e = model.MenuTable[m];
        if (e.Has(TMenuFlag::Heading) || !e.Has(TMenuFlag::Transferable) || e.ParamIndex() >= model.ParamTable.size())
            continue;
        TParamEntry& p = model.ParamTable[e.ParamIndex()];
        if (!valueformat::IsNumber(p.Format()) || p.Min >= p.Max) continue;
        // The value is set to each limit only to render its text, then restored, so the model is
        // unchanged before the timed edits.
        const std::uint16_t was = p.Value;
        p.Value = p.Min;
        // Value texts are padded to their width; trimmed, they read as a user would type them.
        texts[0] = Trim(model.ValueText(m, TValueSlot::Value, true));
        p.Value = p.Max;
        texts[1] = Trim(model.ValueText(m, TValueSlot::Value, true));
        p.Value = was;
        line = m;
    }
    if (!line) {
        std::cerr << "bench: no number line to edit\n";
        out.ok = false;
        return;
    }
    // Consecutive edits alternate between the lowest and the highest value: run 0 types the
    // minimum, run 1 the maximum, and so on.
    int turn = 0;
    out.editValue = Time(runs, [&] {
        const std::string& text = texts[turn++ % 2];
        if (const TEntryMessage refused = edits.SetValue(*line, text); refused != TEntryMessage::None) {
            std::cerr << "bench: " << model.MenuNumberText(*line, true) << " refused '" << text << "' ("
                      << static_cast<int>(refused) << ")\n";
            out.ok = false;
        }
    });
    const std::string saved = par + ".edited.par";
    out.editSave = Time(runs, [&] {
        // Every save starts from the first read's bytes and the state captured at open; Saved()
        // runs after each write, inside the timing.
        if (!WriteParamSet(saved, model, bytes.front(), edits.AtOpenedState(), messages)) out.ok = false;
        edits.Saved();
    });
    if (!messages.Shown().empty() || !out.ok) {
        std::cerr << "bench: editing the parameter file failed\n";
        out.ok = false;
    }
}

void RunOfflineCases(const fs::path& dir, int runs, TOfflineFigures& out) {
    TConverterImage image;
    // A parameter file holds parameter numbers below 672 only (the user macros' bit
    // sets), so its case uses the largest converter a file can hold.
    TConverterImage fileImage;
    // Both images ask for 900 parameters; under 672 fewer free numbers may exist, and the figures
    // report what was actually built.
    if (!BuildImage(900, 1024, image) || !BuildImage(900, 672, fileImage)) {
        out.ok = false;
        return;
    }
    // Build plus rows, as the readout's end does: the model from the read words, then the grid.
    std::vector<std::unique_ptr<TFrequencyConverter>> models;
    std::vector<std::unique_ptr<TParamGrid>> grids;
    // One model and one grid per run are made before the timing, so each timed build loads into an
    // empty model.
    for (int i = 0; i < runs; ++i) {
        models.push_back(std::make_unique<TFrequencyConverter>());
        grids.push_back(std::make_unique<TParamGrid>(*models.back()));
    }
    std::size_t k = 0;
    out.build = Time(runs, [&] {
        LoadConverterImage(image, *models[k]);
        grids[k++]->BuildRows(0);
    });
    TFrequencyConverter& model = *models.front();
    out.params = ParameterLines(model);
    out.rows = grids.front()->RowCount();

    TFrequencyConverter fileModel;
    LoadConverterImage(fileImage, fileModel);
    out.fileParams = ParameterLines(fileModel);
    TScriptedMessageDialog messages;
    const std::string par = (dir / "set.par").string();
    // The file saved here is what the open and edit cases then read.
    out.save = Time(runs, [&] { WriteParamFile(par, fileModel, messages); });
    // Builds the file's words and bytes in memory only, which separates the save's own work from
    // the disk's.
    out.saveBytes = Time(runs, [&] {
        TParamFileImage fileImageWords;
        if (!BuildParamFileImage(fileModel, fileImageWords) || ParamFileBytes(fileImageWords).empty()) out.ok = false;
    });
    // Each read goes into a fresh model and must yield as many parameter lines as were saved.
    out.open = Time(runs, [&] {
        TFrequencyConverter read;
        if (!ReadParamFile(par, read, messages) || ParameterLines(read) != out.fileParams) out.ok = false;
    });
    if (!messages.Shown().empty() || !out.ok) {
        std::cerr << "bench: the parameter file save or open failed\n";
        out.ok = false;
    }
    RunOfflineEditCases(par, runs, out);
    const std::pair<const char*, TExportFormat> formats[] = {{"text", TExportFormat::Text},
                                                            {"csv", TExportFormat::Csv},
                                                            {"xls", TExportFormat::Worksheet},
                                                            {"html", TExportFormat::Html}};
    for (const auto& [name, format] : formats) {
        TExportSettings all;
        all.SelectAll = true;
        TExportState state;
        const std::string path = (dir / (std::string("set.") + ExportExtension(format))).string();
        // Exports the large model, not the file model: first to a file for each format, then the
        // same export into a memory sink.
        out.exports.emplace_back(name, Time(runs, [&] {
                                     if (ExportParamSetToFile(path, model, all, format, state, messages) !=
                                         TExportResult::Done)
                                         out.ok = false;
                                 }));
        out.exportBytes.emplace_back(name, Time(runs, [&] {
                                         TStringSink sink;
                                         if (ExportParamSet(model, all, format, state, sink) != TExportResult::Done ||
                                             sink.Bytes().empty())
                                             out.ok = false;
                                     }));
    }
}

// ------------------------------------------------------------------ the history

struct THistoryFigures {
    TFigure snapshot, write;
    // The timeline figure also fills `events`, which the window figure checks its row count
    // against.
    TFigure timeline; // the converters and one's timeline, over a large history
    TFigure window;   // the history window opened over it and drawn once
    std::size_t events = 0;
    double bytesPerSnapshot = 0;
    bool ok = true;
};

// The history window's host in the program: the store open, no converter on the line.
class TBenchHistoryHost final : public IHistoryHost, IMainCommands {
public:
    // Every command is disabled and every action does nothing, so the window can only read the
    // store. Converter() is an empty model, meaning no converter is on the line.
    TBenchHistoryHost(THistoryStore& store, const fs::path& dir) : store_(store), folders_(TCacheFolders::Under(dir)) {}
    THistoryStore* Store() override { return &store_; }
    TCacheFolders Folders() const override { return folders_; }
    TFrequencyConverter& Converter() override { return converter_; }
    IMainCommands& Commands() override { return *this; }
    void ShowCompare(TFrequencyConverter&, const std::string&, TFrequencyConverter&, const std::string&, bool) override {}
    void WorkingSetLoaded() override {}
    bool CommandEnabled(TMainCommand) const override { return false; }
    void RunCommand(TMainCommand) override {}
    bool TablesReading() const override { return false; }
    bool LineBusy() const override { return false; }
    bool TablesIn() const override { return false; }
    void SetSendHoldoff(int) override {}
    void StartTransfer(TSelectionCode, bool, std::uint16_t) override {}
    void ShowExport(TFrequencyConverter&) override {}
    void ShowPrint(TFrequencyConverter&) override {}

private:
    THistoryStore& store_;
    TCacheFolders folders_;
    TFrequencyConverter converter_;
};

// A converter of 1024 parameters and 400 text words: sets kept one after another,
// each with one setting changed, and writes with their endings, each in its own
// transaction as the programs keep them.
void RunHistoryCases(const fs::path& dir, int runs, THistoryFigures& out) {
    const fs::path file = dir / "history.sqlite";
    // Held by pointer so it can be closed at a chosen point (reset below); `store` names it only
    // until then.
    auto owned = std::make_unique<THistoryStore>(THistoryProgram{"bench", "0"});
    THistoryStore& store = *owned;
    if (!store.Open(file)) {
        std::cerr << "bench: " << store.TakeProblem().value_or("history") << "\n";
        out.ok = false;
        return;
    }
    TKArray identity;
    identity.Words = TWords(kIdentificationWords, 1);
    const auto unit = store.ConverterSeen(identity);
    if (!unit) {
        out.ok = false;
        return;
    }
    // 1024 parameters of i·13 (parameter 3 holds 39) and 400 text words that are all alike.
    TWords params(1024), texts(400, 0x2020);
    for (std::size_t i = 0; i < params.size(); ++i) params[i] = static_cast<std::uint16_t>(i * 13);
    // At least 200 sets and 200 writes, whatever `runs` asks for.
    const int sets = std::max(runs, 200);
    std::uint16_t turn = 0;
    out.snapshot = Time(sets, [&] {
        // Only parameter 100 changes, so each set differs from the last in one setting.
        params[100] = ++turn;
        if (!store.StoreSnapshot(*unit, TSnapshotCause::Readout, identity, params, texts)) out.ok = false;
    });
    out.write = Time(sets, [&] {
        const auto id = store.WriteQueued(*unit, 1, {"2-1-3", 22, std::uint16_t{350}, 300, {300}});
        if (!id || !store.WriteEnded(*id, TWriteEnding::Accepted)) out.ok = false;
    });
    // A problem kept by the store fails the case even when every call returned success.
    if (store.TakeProblem()) out.ok = false;
    owned.reset();
    // Closed, the store folds its log into the file: the file's growth is what a set costs.
    const auto keepMore = [&](int count) {
        // Each call opens the file, keeps `count` more sets, and closes the file when `more` goes
        // out of scope, so the file's size afterwards includes them.
        THistoryStore more({"bench", "0"});
        if (!more.Open(file)) return false;
        for (int i = 0; i < count; ++i) {
            params[100] = ++turn;
            if (!more.StoreSnapshot(*unit, TSnapshotCause::Readout, identity, params, texts)) return false;
        }
        return true;
    };
    std::error_code ec;
    // An open and close with nothing kept: the baseline size is then taken after a close, just
    // like the measured size.
    if (!keepMore(0)) out.ok = false;
    const auto before = fs::file_size(file, ec);
    if (!keepMore(100)) out.ok = false;
    // A growth of 512 000 bytes over the 100 sets would give 5120 bytes a set.
    out.bytesPerSnapshot = static_cast<double>(fs::file_size(file, ec) - before) / 100;

    // Years of use: 10 000 sets and 100 000 writes of one converter.
    {
        THistoryStore large({"bench", "0"});
        if (!large.Open(dir / "large.sqlite")) {
            out.ok = false;
            return;
        }
        const auto id = large.ConverterSeen(identity);
        // 10 000 sets, each followed by 10 writes, give the 100 000 writes. Failures inside the
        // loop surface only through TakeProblem below.
        for (int i = 0; i < 10000 && id; ++i) {
            params[100] = ++turn;
            large.StoreSnapshot(*id, TSnapshotCause::Readout, identity, params, texts);
            for (int k = 0; k < 10; ++k) {
                const auto w = large.WriteQueued(*id, 1, {"2-1-3", 22, std::uint16_t{350}, 300, {300}});
                if (w) large.WriteEnded(*w, TWriteEnding::Accepted);
            }
        }
        if (!id || large.TakeProblem()) out.ok = false;
    }
    // At least 3 runs. Each run opens the large file again, lists its converters and builds the
    // first converter's timeline.
    out.timeline = Time(std::max(runs, 3), [&] {
        THistoryStore opened({"bench", "0"});
        if (!opened.Open(dir / "large.sqlite")) {
            out.ok = false;
            return;
        }
        const auto converters = opened.Converters();
        if (converters.empty()) out.ok = false;
        else out.events = HistoryTimeline(opened, converters.front().Id).size();
    });
    // The window over the history the program opened at its start: made, shown, drawn once.
    THistoryStore opened({"bench", "0"});
    if (!opened.Open(dir / "large.sqlite")) {
        out.ok = false;
        return;
    }
    // QApplication keeps argc by reference and argv for its lifetime, so both live until this
    // function returns.
    int argc = 1;
    char name[] = "bench_suite";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    TScriptedMessageDialog dialog;
    out.window = Time(std::max(runs, 3), [&] {
        // Each run builds a new window on its own host over the same open store, shows it and
        // grabs it, which draws it once; the timeline's row count must match the events counted
        // above.
        TForm_History window(std::make_unique<TBenchHistoryHost>(opened, dir), dialog);
        window.show();
        const QPixmap drawn = window.grab();
        if (drawn.isNull() || static_cast<std::size_t>(window.Timeline()->model()->rowCount()) != out.events)
            out.ok = false;
    });
}

// ------------------------------------------------------------------ the desktop program

// Starts the desktop program from a folder of its own (its settings and cache go
// beside it) and returns the seconds until it printed a line starting with
// `expect`, with the line; nothing when it did not.
std::optional<std::pair<double, std::string>> RunDesktop(const fs::path& folder, const std::string& mode,
                                                        const std::string& expect) {
    int out[2];
    if (::pipe(out) != 0) return std::nullopt;
    const std::string exe = (folder / "tarvolinex").string();
    // The clock starts before fork, so the figure includes the program's exec and start.
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        // Runs in the child before exec, so the program's stderr goes to /dev/null while its
        // stdout reaches the pipe.
        Quiet();
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("TVX_BENCH_EXIT", mode.c_str(), 1);
        ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c = 0;
    std::optional<std::pair<double, std::string>> result;
    // Reads one byte at a time and keeps the time of the first whole line starting with `expect`;
    // earlier lines are dropped. When no such line comes, the child's exit closes the pipe and
    // ends the loop.
    while (::read(out[0], &c, 1) == 1) {
        if (c != '\n') {
            line += c;
            continue;
        }
        if (line.rfind(expect, 0) == 0) {
            result.emplace(Seconds(Clock::now() - start), line);
            // Stops reading at the match. The benchmark hook quits right after printing its line,
            // so waitpid below returns.
            break;
        }
        line.clear();
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return result;
}

struct TDesktopFigures {
    TFigure firstPaint;
    // The program prints kB; this is that value divided by 1024.
    TFigure residentMiB;
    TFigure idleCpu; // per cent of one core while the line runs idle
    std::vector<double> turnarounds;
    std::vector<double> stalls;
    std::size_t slowTurns = 0, slowTurnsInStalls = 0;
    bool ok = true;
};

void RunDesktopCases(const fs::path& dir, int runs, TDesktopFigures& out) {
    const fs::path folder = dir / "desktop";
    fs::create_directories(folder);
    // A copy of its own: the program keeps its settings and table cache beside itself.
    fs::copy_file(TVX_DESKTOP_PROGRAM, folder / "tarvolinex", fs::copy_options::overwrite_existing);
    const pid_t sim = bench::StartSimulator((dir / "zym-desktop").string());
    TRelay relay;
    if (sim <= 0 || !relay.Start((dir / "zym-desktop").string())) {
        out.ok = false;
        return;
    }
    TSettings settings;
    settings.Tarvolinex.FindFreq = false;
    TScriptedMessageDialog messages;
    const std::string ini = (folder / "tarvolinex.ini").string();
    relay.SetPhase("desktop program");
    TStallWatch stalls;
    // In each run the program starts twice, each time from an empty data folder and freshly saved
    // settings that name the relay's terminal: first until its first paint, then through a full
    // readout and its idle time.
    for (int i = 0; i < runs && out.ok; ++i) {
        // Its converter on the line and no table cache: the readout reads everything.
        fs::remove_all(folder / "data");
        SaveSettings(ini, settings, relay.Path(), messages);
        relay.SetConnected(true);
        // Connected only while the program runs; between its runs the converter's frames are
        // dropped and no turn is awaited.
        const auto paint = RunDesktop(folder, "first-paint", "painted");
        relay.SetConnected(false);
        fs::remove_all(folder / "data");
        SaveSettings(ini, settings, relay.Path(), messages);
        relay.SetConnected(true);
        const auto rss = RunDesktop(folder, "readout", "rss ");
        relay.SetConnected(false);
        if (!paint || !rss) {
            std::cerr << "bench: the desktop program did not report\n";
            out.ok = false;
            break;
        }
        out.firstPaint.runs.push_back(paint->first);
        char* rest = nullptr;
        // The line reads "rss <kB> idle-cpu <%>". strtod after the 4-character "rss " yields the
        // kB, so 65536 gives 64 MiB, and it leaves `rest` at " idle-cpu …".
        out.residentMiB.runs.push_back(std::strtod(rss->second.c_str() + 4, &rest) / 1024.0);
        // cpu + 9 skips the 9 characters of "idle-cpu ".
        if (const char* cpu = std::strstr(rest, "idle-cpu ")) out.idleCpu.runs.push_back(std::strtod(cpu + 9, nullptr));
    }
    // Turnarounds pooled over every start of the program, both the paint runs and the readout
    // runs.
    out.turnarounds = relay.Turnarounds();
    out.stalls = stalls.Late();
    out.slowTurns = relay.SlowTurns().size();
    out.slowTurnsInStalls = stalls.Explained(relay.SlowTurns());
    ::kill(sim, SIGTERM);
    ::waitpid(sim, nullptr, 0);
}

// The desktop program plotting the trend window's 8 values at the full rate
// against the paced simulator with its motor running (tarvolinex-bench's trend
// mode): its CPU and the growth of its resident memory over the run.
struct TTrendFigures {
    double cpu = 0;        // per cent of one core
    double rssGrowthMiB = 0;
    std::size_t samples = 0;
    std::size_t series = 0;
    int seconds = 0;
    // Set only when the program's line parsed and showed 8 series with samples.
    bool ok = false;
};

void RunDesktopTrend(const fs::path& dir, TTrendFigures& out) {
    const fs::path folder = dir / "desktop-trend";
    fs::create_directories(folder);
    fs::copy_file(TVX_DESKTOP_PROGRAM, folder / "tarvolinex", fs::copy_options::overwrite_existing);
    const std::string link = (dir / "zym-trend").string();
    const pid_t sim = bench::StartSimulator(link, true);
    // No relay here: the program opens the simulator's link directly, so no turnarounds are
    // recorded.
    if (sim <= 0) return;
    TSettings settings;
    settings.Tarvolinex.FindFreq = false;
    TScriptedMessageDialog messages;
    SaveSettings((folder / "tarvolinex.ini").string(), settings, link, messages);
    const char* seconds = std::getenv("TVX_BENCH_TREND_S");
    // Clamped to at least 1 as the program does, so both agree: "0" gives 1 s in each.
    out.seconds = seconds ? std::max(1, std::atoi(seconds)) : 600;
    // The program reads the same variable; the run's own length comes on top of its start and readout.
    const auto result = RunDesktop(folder, "trend", "trend ");
    ::kill(sim, SIGTERM);
    ::waitpid(sim, nullptr, 0);
    if (!result) {
        std::cerr << "bench: the desktop program did not report its trend\n";
        return;
    }
    long growthKiB = 0;
    // All four fields must parse; otherwise `ok` stays false.
    if (std::sscanf(result->second.c_str(), "trend cpu %lf rss-growth %ld samples %zu series %zu", &out.cpu,
                    &growthKiB, &out.samples, &out.series) != 4)
        return;
    out.rssGrowthMiB = static_cast<double>(growthKiB) / 1024.0;
    out.ok = out.series == 8 && out.samples > 0;
}

// The desktop program left alone against the paced simulator (motor stopped) with
// the terminal, parameters and messages windows open, once the tables are read
// (tarvolinex-bench's idle mode): its CPU over TVX_BENCH_IDLE_S seconds.
struct TIdleFigures {
    double cpu = 0; // per cent of one core
    int seconds = 0;
    bool ok = false;
};

void RunDesktopIdle(const fs::path& dir, TIdleFigures& out) {
    const fs::path folder = dir / "desktop-idle";
    fs::create_directories(folder);
    fs::copy_file(TVX_DESKTOP_PROGRAM, folder / "tarvolinex", fs::copy_options::overwrite_existing);
    const std::string link = (dir / "zym-idle").string();
    const pid_t sim = bench::StartSimulator(link);
    if (sim <= 0) return;
    TSettings settings;
    settings.Tarvolinex.FindFreq = false;
    settings.Terminal.Visible = settings.Parameters.Visible = settings.Entries.Visible = true;
    TScriptedMessageDialog messages;
    SaveSettings((folder / "tarvolinex.ini").string(), settings, link, messages);
    const auto result = RunDesktop(folder, "idle", "idle ");
    ::kill(sim, SIGTERM);
    ::waitpid(sim, nullptr, 0);
    if (!result) {
        std::cerr << "bench: the desktop program did not report its idle time\n";
        return;
    }
    // `ok` holds only when both the CPU and the seconds parsed.
    out.ok = std::sscanf(result->second.c_str(), "idle cpu %lf seconds %d", &out.cpu, &out.seconds) == 2;
}

} // namespace

int main(int argc, char** argv) {
    // Each timed case runs this many times; the offline cases run at least 11 times, and the
    // history cases at least 3 or 200.
    int runs = 3;
    std::size_t minTurns = 2000;
    bool withLine = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // --runs or --turns given 0, a negative number or garbage becomes 1, because atoi yields 0
        // for garbage.
        if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--turns" && i + 1 < argc) minTurns = static_cast<std::size_t>(std::max(1, std::atoi(argv[++i])));
        else if (a == "--no-line") withLine = false;
        else {
            // Any unknown argument or a flag missing its value ends the program with status 2.
            std::cerr << "usage: bench_suite [--runs N] [--turns N] [--no-line]\n";
            return 2;
        }
    }
    // The process id keeps two benchmarks running at once in separate folders.
    const fs::path dir = fs::temp_directory_path() / ("tvx-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);

    std::cerr << "bench: offline cases...\n";
    TOfflineFigures offline;
    RunOfflineCases(dir, std::max(runs, 11), offline);
    std::cerr << "bench: history...\n";
    THistoryFigures history;
    RunHistoryCases(dir, runs, history);
    std::cerr << "bench: desktop program...\n";
    TDesktopFigures desktop;
    RunDesktopCases(dir, runs, desktop);
    std::cerr << "bench: desktop program left alone (TVX_BENCH_IDLE_S seconds, 60 unless set)...\n";
    TIdleFigures idle;
    RunDesktopIdle(dir, idle);
    std::cerr << "bench: desktop program plotting a trend (TVX_BENCH_TREND_S seconds, 600 unless set)...\n";
    TTrendFigures trend;
    RunDesktopTrend(dir, trend);
    TLineFigures line;
    if (withLine) {
        std::cerr << "bench: line cases (at line pace, this takes minutes)...\n";
        // Line cases run last, because they take the longest.
        RunLineCases(dir, runs, minTurns, line);
    }

    const double ms = 1e3;
    std::vector<TRow> rows;
    if (withLine && line.ok) {
        // The limit column shows the median of the per-run minimum times, while the ratio cell
        // shows the median and spread of each run's own ratio; these need not equal median seconds
        // divided by median minimum.
        auto ratioRow = [&](const std::string& what, const TFigure& seconds, const TFigure& minimum,
                            const TFigure& ratio, const std::string& target) {
            TRow r = LowerIsBetter(what, seconds, minimum.Median(), "s", 1, "%.2f", target);
            // The ratio of each run against its own minimum.
            r.ratio = Fmt("%.3f", ratio.Median()) + " (" + Fmt("%.3f", ratio.Min()) + "-" + Fmt("%.3f", ratio.Max()) + ")";
            return r;
        };
        rows.push_back(ratioRow("table readout, cold (answers+requests)", line.coldSeconds, line.coldMinimum,
                                line.coldRatio, "<= 1.05"));
        rows.push_back(ratioRow("RAM readout, warm (answers+requests)", line.warmSeconds, line.warmMinimum,
                                line.warmRatio, "<= 1.1"));
        rows.push_back({"  cold, against the converter's bytes at line rate", "", "", "", "",
                        Fmt("%.3f", line.coldLineRatio.Median()), "(information)"});
        rows.push_back({"  warm, against the converter's bytes at line rate", "", "", "", "",
                        Fmt("%.3f", line.warmLineRatio.Median()), "(information)"});
        const auto& t = line.turnarounds;
        TFigure p;
        p.runs = t;
        // Turnarounds are pooled over every turn of every run, hence "1" in the runs column. The
        // ratio is against 2 ms, so a p50 of 1.1 ms gives 0.55.
        rows.push_back({"PC turnaround p50 (" + std::to_string(t.size()) + " turns)", "1",
                        Fmt("%.3f", Percentile(t, 0.5) * ms) + " ms", "", "2 ms",
                        Fmt("%.2f", Percentile(t, 0.5) / 0.002), ""});
        rows.push_back({"PC turnaround p99", "1", Fmt("%.3f", Percentile(t, 0.99) * ms) + " ms", "", "2 ms",
                        Fmt("%.2f", Percentile(t, 0.99) / 0.002), "<= 1 (p99 <= 2 ms)"});
        rows.push_back({"PC turnaround max", "1", Fmt("%.3f", p.Max() * ms) + " ms", "", "12 ms",
                        Fmt("%.2f", p.Max() / 0.012), "(design 12 ms)"});
        // The history keeps a download's intents before it starts and its endings after each
        // chunk, outside the PC's turn: the turns must not tell the two sessions apart.
        const auto& on = line.historyOnTurns;
        const auto& off = line.historyOffTurns;
        // These rows appear only when both kinds of download produced turns.
        if (!on.empty() && !off.empty()) {
            rows.push_back({"download with history: PC turnaround p50 / p99 (" + std::to_string(on.size()) + " turns)",
                            std::to_string(line.historyOnRate.runs.size()),
                            Fmt("%.3f", Percentile(on, 0.5) * ms) + " / " + Fmt("%.3f", Percentile(on, 0.99) * ms) +
                                " ms",
                            "", "without: " + Fmt("%.3f", Percentile(off, 0.5) * ms) + " / " +
                                    Fmt("%.3f", Percentile(off, 0.99) * ms) + " ms",
                            Fmt("%.2f", Percentile(on, 0.99) / Percentile(off, 0.99)), "<= 1.2 (p99, with/without)"});
            rows.push_back({"  download with history: parameters a second, with/without", "",
                            Fmt("%.1f", line.historyOnRate.Median()) + " / " + Fmt("%.1f", line.historyOffRate.Median()),
                            "", "", Fmt("%.3f", line.historyOnRate.Median() / line.historyOffRate.Median()),
                            ">= 0.95"});
        }
        const auto& a = line.answerTurnarounds;
        rows.push_back({"  after an answer frame, p50 / p99 (" + std::to_string(a.size()) + ")", "1",
                        Fmt("%.3f", Percentile(a, 0.5) * ms) + " / " + Fmt("%.3f", Percentile(a, 0.99) * ms) + " ms",
                        "", "", "", "(information)"});
        rows.push_back({"  machine: a 1 ms sleep woke late by p99 / max", "", StallSummary(line.stalls), "", "", "",
                        "(information)"});
        rows.push_back({"  turns over 5 ms / of them inside such a stall", "",
                        std::to_string(line.slowTurns) + " / " + std::to_string(line.slowTurnsInStalls), "", "", "",
                        "(information)"});
        rows.push_back({"  turns left unanswered", "1", std::to_string(line.all.missedTurns) + " of " +
                        std::to_string(line.all.turns), "", "", "", ""});
        // The limit is one parameter per simulated turn, 1 / kTurnSeconds, and the ratio
        // multiplies the rate by kTurnSeconds: with a 0.05 s turn, 18 params/s gives 0.9.
        TRow d{"whole-set download (" + std::to_string(line.downloadCount) + " params)",
               std::to_string(line.downloadRate.runs.size()),
               Fmt("%.2f", line.downloadRate.Median()) + " params/s",
               Fmt("%.2f", line.downloadRate.Min()) + "-" + Fmt("%.2f", line.downloadRate.Max()),
               Fmt("%.2f", 1.0 / kTurnSeconds) + " params/s",
               Fmt("%.3f", line.downloadRate.Median() * kTurnSeconds), ">= 0.9"};
        rows.push_back(d);
        // The trend rows appear only when at least one run produced a trend figure.
        if (!line.trendRatio.runs.empty()) {
            const TFigure& r = line.trendRatio;
            rows.push_back({"trend samples per free turn (" + std::to_string(line.trendSeries) +
                                " default values; every turn but the status poll's)",
                            std::to_string(r.runs.size()), Fmt("%.3f", r.Median()),
                            Fmt("%.3f", r.Min()) + "-" + Fmt("%.3f", r.Max()), "1", Fmt("%.3f", r.Median()),
                            ">= 0.9"});
            rows.push_back({"  trend samples a second", "", Fmt("%.1f", line.trendPerSecond.Median()) + " /s",
                            "", "", "", "(information)"});
        }
    }
    if (history.ok) {
        // The limits are in seconds and the scale of 1e3 prints them as ms: 0.010 shows as 10.000
        // ms.
        rows.push_back(LowerIsBetter("history: keep a set (1024 parameters, its own transaction)", history.snapshot,
                                     0.010, "ms", ms, "%.3f", "<= 1"));
        rows.push_back(LowerIsBetter("history: keep a write and its ending", history.write, 0.010, "ms", ms, "%.3f",
                                     "<= 1"));
        rows.push_back({"  history: file growth per set kept", "100", Fmt("%.0f", history.bytesPerSnapshot) + " B",
                        "", "", "", "(information)"});
        rows.push_back(LowerIsBetter("history: open it, list the converters and one's timeline (" +
                                         std::to_string(history.events) + " events)",
                                     history.timeline, 0.300, "ms", ms, "%.1f", "<= 1"));
        rows.push_back(LowerIsBetter("history: open its window over that history, drawn once", history.window, 0.300,
                                     "ms", ms, "%.1f", "<= 1"));
    }
    if (offline.ok) {
        rows.push_back(LowerIsBetter("model build + rows, " + std::to_string(offline.params) + " params (" +
                                         std::to_string(offline.rows) + " rows)",
                                     offline.build, 0.005, "ms", ms, "%.3f", "<= 1"));
        const std::string n = std::to_string(offline.fileParams);
        rows.push_back(LowerIsBetter(".par save, " + n + " params", offline.save, 0.002, "ms", ms, "%.3f", "<= 1"));
        rows.push_back(LowerIsBetter("  .par save, the bytes alone (no file, no flush)", offline.saveBytes, 0.002, "ms",
                                     ms, "%.3f", "(information)"));
        rows.push_back(LowerIsBetter(".par open, " + n + " params", offline.open, 0.002, "ms", ms, "%.3f", "<= 1"));
        rows.push_back(LowerIsBetter(".par open for editing (with its undo start)", offline.editOpen, 0.003, "ms", ms,
                                     "%.3f", "<= 1"));
        rows.push_back(LowerIsBetter("edit one value of the file (one undo step)", offline.editValue, 0.001, "ms", ms,
                                     "%.3f", "<= 1"));
        rows.push_back(LowerIsBetter("save the edited set", offline.editSave, 0.003, "ms", ms, "%.3f", "<= 1"));
        // exports and exportBytes were filled pair by pair in the same loop, so index i names the
        // same format in both.
        for (std::size_t i = 0; i < offline.exports.size(); ++i) {
            const auto& [name, fig] = offline.exports[i];
            rows.push_back(LowerIsBetter("export, " + std::to_string(offline.params) + " params, " + name, fig, 0.020,
                                         "ms", ms, "%.3f", "<= 1"));
            rows.push_back(LowerIsBetter("  the bytes alone (no file, no flush)", offline.exportBytes[i].second, 0.020,
                                         "ms", ms, "%.3f", "(information)"));
        }
    }
    if (desktop.ok) {
        rows.push_back(LowerIsBetter("start to first paint (offscreen)", desktop.firstPaint, 0.5, "s", 1, "%.3f",
                                     "<= 1"));
        rows.push_back(LowerIsBetter("resident memory after a full readout", desktop.residentMiB, 80, "MiB", 1,
                                     "%.1f", "<= 1"));
        rows.push_back({"  desktop program's CPU on an idle line", std::to_string(desktop.idleCpu.runs.size()),
                        Fmt("%.1f", desktop.idleCpu.Median()) + " % of a core",
                        Fmt("%.1f", desktop.idleCpu.Min()) + "-" + Fmt("%.1f", desktop.idleCpu.Max()), "", "",
                        "(information)"});
        const auto& t = desktop.turnarounds;
        // The runs column repeats the count of readout runs; the turnarounds pool every start of
        // the program.
        rows.push_back({"desktop program's turnaround p50 / p99 / max (" + std::to_string(t.size()) + " turns)",
                        std::to_string(desktop.residentMiB.runs.size()),
                        Fmt("%.3f", Percentile(t, 0.5) * ms) + " / " + Fmt("%.3f", Percentile(t, 0.99) * ms) + " / " +
                            Fmt("%.3f", Percentile(t, 1.0) * ms) + " ms",
                        "", "2 ms", Fmt("%.2f", Percentile(t, 0.99) / 0.002), "<= 1 (p99)"});
        rows.push_back({"  machine meanwhile: a 1 ms sleep woke late by p99 / max", "", StallSummary(desktop.stalls), "",
                        "", "", "(information)"});
        rows.push_back({"  turns over 5 ms / of them inside such a stall", "",
                        std::to_string(desktop.slowTurns) + " / " + std::to_string(desktop.slowTurnsInStalls), "", "",
                        "", "(information)"});
    }
    if (idle.ok)
        rows.push_back({"desktop program left alone " + std::to_string(idle.seconds) +
                            " s (terminal, parameters, messages windows): CPU",
                        "1", Fmt("%.2f", idle.cpu) + " % of a core", "", "1 %", Fmt("%.2f", idle.cpu), "<= 1"});
    if (trend.ok) {
        const std::string what = "trend window, 8 values for " + std::to_string(trend.seconds) + " s (" +
                                 std::to_string(trend.samples) + " samples)";
        // CPU is measured against a 4 % budget, so 2.6 % gives 0.65.
        rows.push_back({what + ": CPU", "1", Fmt("%.1f", trend.cpu) + " % of a core", "", "4 %",
                        Fmt("%.2f", trend.cpu / 4.0), "<= 1"});
        rows.push_back({"  resident memory growth over the run", "1", Fmt("%.1f", trend.rssGrowthMiB) + " MiB", "",
                        "20 MiB", Fmt("%.2f", trend.rssGrowthMiB / 20.0), "<= 1"});
    }
    PrintTable(rows);
    fs::remove_all(dir);
    // With --no-line, line.ok keeps its initial true, so skipped line cases do not fail the run.
    return line.ok && offline.ok && desktop.ok && idle.ok && trend.ok ? 0 : 1;
}
