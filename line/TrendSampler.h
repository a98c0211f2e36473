#pragma once
// The live trend's sampling: while a trend runs and the line is otherwise idle
// (busy mode Dispatcher), the PC spends its display-frame turns reading the chosen
// parameters' RAM words (RAM word i holds parameter i) with block reads of up to
// kMaxBlockWords words, as few as cover them, one request per turn. The status poll
// keeps its every tenth turn and anything queued by others goes first.
//
// Every answer is matched to its request by the engine's read tracker, so a late or
// duplicate answer never lands at another block; it is stamped with the engine's
// clock when its frame arrived. When the chosen parameters need several blocks,
// each block is reported on its own with its own time: a sample always holds the
// words of one answer. A job that takes the line (readout, transfer, memory or log
// readout) pauses the trend until the line is free again; a lost connection is
// reported as a gap. Nothing is ever filled in. After a sample's answer the engine
// sends the idle frame at once, so the converter's next display frame (and turn)
// need not wait out its reply window.
#include "protocol/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tvx {

class TFrequencyConverter;
class TLinkEngine;
struct TSentRead;
struct TRequest;

class ITrendSink {
public:
    virtual ~ITrendSink() = default;
    // The words of `paramIndexes` as one answer carried them, at `atMs`.
    virtual void TrendSample(std::uint64_t atMs, std::span<const std::uint16_t> paramIndexes,
                             std::span<const std::uint16_t> words) = 0;
    // No values from here on until the next sample (the connection was lost).
    virtual void TrendGap(std::uint64_t atMs) = 0;
    // Another job holds the line (true) or gave it back (false).
    virtual void TrendPaused(bool paused) = 0;
};

class TTrendSampler {
public:
    static constexpr std::uint16_t kMaxBlockWords = 32;

    // One block read: RAM words [first, first + count) hold `params` (sorted).
    struct TBlock {
        std::uint16_t first = 0;
        std::uint16_t count = 0;
        std::vector<std::uint16_t> params;
    };
    // The fewest blocks of at most kMaxBlockWords words that cover `paramIndexes`,
    // each of another length and none of one word (see the read tracker).
    static std::vector<TBlock> CoverBlocks(std::vector<std::uint16_t> paramIndexes);

    // Takes the engine's free turns from construction until destruction.
    TTrendSampler(TFrequencyConverter& converter, TLinkEngine& engine, ITrendSink& sink);
    ~TTrendSampler();
    TTrendSampler(const TTrendSampler&) = delete;
    TTrendSampler& operator=(const TTrendSampler&) = delete;

    // Starts sampling `paramIndexes` (duplicates dropped), at most one round of
    // blocks per `minIntervalMs` (0: every free turn). False for an empty choice.
    bool Start(std::vector<std::uint16_t> paramIndexes, std::uint64_t minIntervalMs = 0);
    void Stop();
    bool Running() const { return running_; }
    bool Paused() const { return paused_; }
    const std::vector<TBlock>& Blocks() const { return blocks_; }
    std::uint64_t SamplesTaken() const { return samples_; }

    // ---- Called by the engine ----
    // A free turn of the PC in busy mode Dispatcher: the read to send now, if any.
    std::optional<TRequest> OfferTurn();
    // A data-words answer the read tracker matched to `read`; true when it was ours.
    bool OnAnswer(const TSentRead& read, const TBytes& payload);
    void LineBusyChanged(bool busy);
    void ConnectionLost();

private:
    std::uint32_t AddressOf(const TBlock& block) const;

    TFrequencyConverter& converter_;
    TLinkEngine& engine_;
    ITrendSink& sink_;
    std::vector<TBlock> blocks_;
    std::uint64_t minIntervalMs_ = 0;
    std::size_t nextBlock_ = 0;
    std::uint64_t roundStartMs_ = 0;
    bool roundStarted_ = false;
    bool running_ = false;
    bool paused_ = false;
    bool gapReported_ = false;
    std::uint64_t samples_ = 0;
};

} // namespace tvx
