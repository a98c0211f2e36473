#include "line/TrendSampler.h"

#include "line/LinkEngine.h"
#include "model/FrequencyConverter.h"
#include "protocol/FrameCodec.h"
#include "protocol/RequestQueue.h"

#include <algorithm>

namespace tvx {

std::vector<TTrendSampler::TBlock> TTrendSampler::CoverBlocks(std::vector<std::uint16_t> paramIndexes) {
    std::sort(paramIndexes.begin(), paramIndexes.end());
    paramIndexes.erase(std::unique(paramIndexes.begin(), paramIndexes.end()), paramIndexes.end());
    // Greedy from the lowest index: a block that starts at an uncovered parameter and
    // reaches as far as it may is never worse than any other choice.
    std::vector<TBlock> blocks;
    for (const std::uint16_t param : paramIndexes) {
        if (!blocks.empty() && param - blocks.back().first < kMaxBlockWords) {
            blocks.back().count = static_cast<std::uint16_t>(param - blocks.back().first + 1);
            blocks.back().params.push_back(param);
        } else {
            blocks.push_back({param, 1, {param}});
        }
    }
    // The read tracker tells answers apart by kind and length only: a block of one
    // word would wait behind an unanswered status poll (and hold it up), and two
    // blocks of one length behind each other. So each block gets a length of its
    // own above one, reading a neighbour or two more where needed.
    std::vector<std::uint16_t> taken{1};
    for (TBlock& b : blocks) {
        while (std::find(taken.begin(), taken.end(), b.count) != taken.end() && b.count < kMaxBlockWords) {
            if (std::size_t{b.first} + b.count < TFrequencyConverter::RamLength)
                ++b.count;
            else if (b.first > 0) {
                --b.first;
                ++b.count;
            } else
                break;
        }
        taken.push_back(b.count);
    }
    return blocks;
}

TTrendSampler::TTrendSampler(TFrequencyConverter& converter, TLinkEngine& engine, ITrendSink& sink)
    : converter_(converter), engine_(engine), sink_(sink) {
    engine_.SetTrendSampler(this);
}

TTrendSampler::~TTrendSampler() {
    engine_.SetTrendSampler(nullptr);
}

bool TTrendSampler::Start(std::vector<std::uint16_t> paramIndexes, std::uint64_t minIntervalMs) {
    blocks_ = CoverBlocks(std::move(paramIndexes));
    if (blocks_.empty()) {
        Stop();
        return false;
    }
    minIntervalMs_ = minIntervalMs;
    nextBlock_ = 0;
    roundStarted_ = false;
    running_ = true;
    gapReported_ = false;
    paused_ = engine_.LineBusy();
    if (paused_) sink_.TrendPaused(true);
    return true;
}

void TTrendSampler::Stop() {
    running_ = false;
    paused_ = false;
    blocks_.clear();
}

std::uint32_t TTrendSampler::AddressOf(const TBlock& block) const {
    return std::uint32_t{converter_.RamStart} + block.first;
}

std::optional<TRequest> TTrendSampler::OfferTurn() {
    if (!running_ || paused_ || blocks_.empty()) return std::nullopt;
    const std::uint64_t now = engine_.NowMs();
    if (nextBlock_ == 0 && roundStarted_ && now < roundStartMs_ + minIntervalMs_) return std::nullopt;
    const TBlock& block = blocks_[nextBlock_];
    // A read of this length still outstanding elsewhere: its answer could not be
    // told from this one's, so the turn goes by.
    if (!engine_.MaySendRead(req::ReadData, AddressOf(block), block.count)) return std::nullopt;
    if (nextBlock_ == 0) {
        roundStartMs_ = now;
        roundStarted_ = true;
    }
    nextBlock_ = (nextBlock_ + 1) % blocks_.size();
    TRequest r;
    r.Active = 1;
    r.Code = req::ReadData;
    r.Address = AddressOf(block);
    r.Value1 = block.count;
    return r;
}

bool TTrendSampler::OnAnswer(const TSentRead& read, const TBytes& payload) {
    if (!running_ || read.Code != req::ReadData) return false;
    const auto block = std::find_if(blocks_.begin(), blocks_.end(), [&](const TBlock& b) {
        return AddressOf(b) == read.Address && b.count == read.Count;
    });
    if (block == blocks_.end() || PayloadWordCount(payload) < block->count) return false;
    std::vector<std::uint16_t> words;
    words.reserve(block->params.size());
    for (const std::uint16_t param : block->params)
        words.push_back(PayloadWord(payload, param - block->first));
    gapReported_ = false;
    ++samples_;
    sink_.TrendSample(engine_.NowMs(), block->params, words);
    return true;
}

void TTrendSampler::LineBusyChanged(bool busy) {
    if (!running_ || busy == paused_) return;
    paused_ = busy;
    // A round cut by the other job starts afresh.
    nextBlock_ = 0;
    roundStarted_ = false;
    sink_.TrendPaused(busy);
}

void TTrendSampler::ConnectionLost() {
    if (!running_ || gapReported_) return;
    gapReported_ = true;
    nextBlock_ = 0;
    roundStarted_ = false;
    sink_.TrendGap(engine_.NowMs());
}

} // namespace tvx
