// watch: the chosen running values as tab-separated lines, one per sample, for as
// long as asked. The line engine's trend sampler reads them on the idle line's
// free turns; this file only chooses, waits and prints.
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "line/LinkJournal.h"
#include "line/TrendSampler.h"
#include "protocol/ValueFormat.h"
#include "trend/TrendSeries.h"

#include <csignal>
#include <limits>
#include <ostream>
#include <pthread.h>

namespace tvx::cli {
namespace {

const char* const kUsage =
    "Használat: tarvolinex-cli watch --port PORT MENÜSZÁM... [--interval MS] [--count N | --duration S]";

// Set by SIGINT and SIGTERM; the loop reads it between lines, so a line is never cut.
volatile std::sig_atomic_t g_stopRequested = 0;

extern "C" void OnStopSignal(int) {
    g_stopRequested = 1;
}

// SIGINT and SIGTERM set the flag for as long as this lives; the previous handlers
// and signal mask come back afterwards. The signals are blocked while the port
// thread starts, so it inherits a mask that keeps them on the main thread only: its
// reads are never interrupted.
class TStopSignals {
public:
    TStopSignals() {
        g_stopRequested = 0;
        struct sigaction action = {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART; // a write to stdout in progress goes on
        ::sigaction(SIGINT, &action, &oldInt_);
        ::sigaction(SIGTERM, &action, &oldTerm_);
        ::pthread_sigmask(SIG_SETMASK, nullptr, &oldMask_);
    }
    ~TStopSignals() {
        ::pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
        ::sigaction(SIGINT, &oldInt_, nullptr);
        ::sigaction(SIGTERM, &oldTerm_, nullptr);
    }
    TStopSignals(const TStopSignals&) = delete;
    TStopSignals& operator=(const TStopSignals&) = delete;

    // Blocks (true) or unblocks the two signals on the calling thread.
    void Block(bool block) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        ::pthread_sigmask(block ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
    }
    static bool Requested() { return g_stopRequested != 0; }

private:
    struct sigaction oldInt_ = {};
    struct sigaction oldTerm_ = {};
    sigset_t oldMask_ = {};
};

// A positive whole number not above `most`.
std::optional<std::uint64_t> PositiveNumber(const std::string& text, std::uint64_t most) {
    if (text.empty() || text.size() > 19) return std::nullopt;
    std::uint64_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (n == 0 || n > most) return std::nullopt;
    return n;
}

// "1-1-1": numbers joined by dashes, as the parameters window writes menu numbers.
bool LooksLikeMenuNumber(const std::string& text) {
    if (text.empty() || text.front() == '-' || text.back() == '-') return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '-' ? text[i - 1] == '-' : (c < '0' || c > '9')) return false;
    }
    return true;
}

// The samples as lines. A line needs every chosen value, and values that lie far
// apart in RAM arrive in separate answers (one per block), each with its own time.
// So a line is one round of the blocks: it is printed once every block has answered,
// stamped with the time of the round's first answer. The sampler reads the blocks
// in one order, round after round, so a round is that order from its first block:
// an answer that is not the round's expected next block means the round was cut
// short (a lost answer), and a round cut short (that, a pause for another job, a
// gap) is dropped whole, never completed with the words of another round. The next
// round begins with the next answer of the first block.
class TWatchLines final : public ITrendSink {
public:
    // At most `most` lines are printed: several answers may come in one go.
    // `blocks`: the first parameter of each block, in the order the sampler reads them.
    TWatchLines(std::ostream& out, std::vector<TTrendSeries> columns, std::vector<std::uint16_t> blocks,
                std::uint64_t most)
        : out_(out), columns_(std::move(columns)), words_(columns_.size()), blocks_(std::move(blocks)),
          most_(most) {}

    void TrendSample(std::uint64_t atMs, std::span<const std::uint16_t> params,
                     std::span<const std::uint16_t> words) override {
        if (params.empty() || blocks_.empty() || lines_ >= most_) return;
        // Blocks never share a parameter, so the first one names the block.
        const std::uint16_t block = params.front();
        if (block != blocks_[next_]) {
            DropRound();
            if (block != blocks_.front()) return; // the rest of a cut round
        }
        if (next_ == 0) roundStartMs_ = atMs;
        ++next_;
        for (std::size_t c = 0; c < columns_.size(); ++c)
            for (std::size_t k = 0; k < params.size() && k < words.size(); ++k)
                if (params[k] == columns_[c].ParamIndex) words_[c] = words[k];
        if (next_ == blocks_.size()) PrintRound();
    }
    void TrendGap(std::uint64_t) override {
        DropRound();
        lost_ = true;
    }
    void TrendPaused(bool) override { DropRound(); }

    std::uint64_t Lines() const { return lines_; }
    bool Lost() const { return lost_; }

private:
    void DropRound() { next_ = 0; }

    void PrintRound() {
        if (lines_ == 0) firstMs_ = roundStartMs_;
        std::string line = std::to_string(roundStartMs_ - firstMs_);
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            // As get prints the value, without the unit.
            line += '\t';
            line += Trim(valueformat::WordText(columns_[c].Format, words_[c], true));
        }
        line += '\n';
        // One write and a flush per line: a pipe sees whole lines as they come.
        out_ << line << std::flush;
        ++lines_;
        DropRound();
    }

    std::ostream& out_;
    std::vector<TTrendSeries> columns_;
    std::vector<std::uint16_t> words_;
    std::vector<std::uint16_t> blocks_;
    std::uint64_t most_;
    std::size_t next_ = 0; // the round's expected next block
    std::uint64_t roundStartMs_ = 0;
    std::uint64_t firstMs_ = 0;
    std::uint64_t lines_ = 0;
    bool lost_ = false;
};

} // namespace

int RunWatch(const TArgs& args, TIo& io) {
    const auto usage = [&](const std::string& why) {
        if (!why.empty()) io.err << why << '\n';
        io.err << kUsage << '\n';
        return kExitUsage;
    };
    // Everything that can be told from the words alone is told before the port opens.
    const auto port = args.Option("port");
    if (!port) return usage("");
    std::vector<std::string> numbers;
    for (const std::string& word : args.Positional()) {
        numbers.push_back(Trim(word));
        if (!LooksLikeMenuNumber(numbers.back())) return usage("Hibás menüszám: " + word);
    }
    if (numbers.empty()) return usage("");
    if (numbers.size() > kMaxTrendSeries) return usage(trendmsg::TooMany);
    const auto countText = args.Option("count");
    const auto durationText = args.Option("duration");
    const auto intervalText = args.Option("interval");
    if (countText && durationText) return usage("A --count és a --duration együtt nem adható meg.");
    constexpr std::uint64_t kMostSeconds = 100ull * 365 * 24 * 3600;
    std::optional<std::uint64_t> count, durationS, intervalMs;
    if (countText && !(count = PositiveNumber(*countText, std::numeric_limits<std::uint64_t>::max() / 10)))
        return usage("Hibás szám: --count " + *countText);
    if (durationText && !(durationS = PositiveNumber(*durationText, kMostSeconds)))
        return usage("Hibás szám: --duration " + *durationText);
    if (intervalText && !(intervalMs = PositiveNumber(*intervalText, kMostSeconds * 1000)))
        return usage("Hibás szám: --interval " + *intervalText);

    TStopSignals signals;
    TCliSession cli(io);
    // The port thread starts with the port and keeps the mask it starts with.
    signals.Block(true);
    const bool opened = cli.Open(*port);
    signals.Block(false);
    if (!opened) return kExitFailed;
    if (!cli.ReadTables(TStopSignals::Requested)) return TStopSignals::Requested() ? kExitOk : kExitFailed;

    // Which lines are numbers is known only from the tables; still nothing has been
    // asked of the converter for the trend yet.
    auto& converter = cli.Session().Converter();
    std::vector<TTrendSeries> columns;
    std::vector<std::uint16_t> params;
    for (const std::string& number : numbers) {
        const auto line = cli.LineOf(number);
        if (!line) return usage("Nincs " + number + " menüszámú paraméter.");
        const auto series = MakeTrendSeries(converter, *line);
        if (!series) return usage(number + ": " + SeriesRefusalText(SeriesRefusalOf(converter, *line)));
        columns.push_back(*series);
        params.push_back(series->ParamIndex);
    }

    auto& engine = cli.Session().Engine();
    std::vector<std::uint16_t> blocks;
    for (const TTrendSampler::TBlock& block : TTrendSampler::CoverBlocks(params))
        blocks.push_back(block.params.front());
    TWatchLines lines(io.out, columns, blocks, count.value_or(std::numeric_limits<std::uint64_t>::max()));
    TTrendSampler sampler(converter, engine, lines);
    std::string header = "ms";
    for (const std::string& number : numbers)
        header += '\t' + number;
    io.out << header << '\n' << std::flush;
    if (!sampler.Start(params, intervalMs.value_or(0))) return kExitFailed;

    // The duration runs on the line's clock from the start of sampling.
    const std::uint64_t startMs = engine.NowMs();
    const bool running = cli.RunUntil(
        [&] {
            if (TStopSignals::Requested() || lines.Lost()) return true;
            if (count && lines.Lines() >= *count) return true;
            return durationS && engine.NowMs() - startMs >= *durationS * 1000;
        },
        TCliSession::kNoLimit);
    sampler.Stop();
    if (!running) return kExitFailed; // the session said why
    if (lines.Lost()) {
        io.err << linktext::ConnectionLost << '\n';
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace tvx::cli
