#include "trend/TrendRecorder.h"

#include <algorithm>

namespace tvx {

TTrendRecorder::TTrendRecorder(std::vector<TTrendSeries> series, TClock steadyMs, TClock wallMs,
                               std::size_t capacity)
    : steadyMs_(std::move(steadyMs)), wallMs_(std::move(wallMs)), capacity_(capacity),
      record_(std::make_unique<TTrendRecord>(std::move(series), capacity)) {}

std::vector<std::uint16_t> TTrendRecorder::ParamIndexes() const {
    std::vector<std::uint16_t> out;
    for (const TTrendSeries& s : record_->Series())
        out.push_back(s.ParamIndex);
    return out;
}

void TTrendRecorder::ChangeSeries(std::vector<TTrendSeries> series) {
    auto next = std::make_unique<TTrendRecord>(std::move(series), capacity_);
    // Replayed row by row: each row's words go in at its own times, so the new
    // record holds the same rows with only the values of the series it draws.
    const TTrendRecord& old = *record_;
    // Once the ring has dropped its oldest rows, the kept ones are counted from the
    // recording's start, which no row holds any more: the new record keeps that
    // origin, or every time (the view, the cursor, the file's first column) would move.
    if (old.Dropped() > 0) next->ContinueFrom(old.OriginSteadyMs(), old.Dropped());
    std::vector<TTrendWord> words;
    for (std::size_t i = 0; i < old.size(); ++i) {
        const TTrendRow& row = old.Row(i);
        if (row.Gap) {
            next->AddGap(row.SteadyMs, row.WallMs);
            continue;
        }
        words.clear();
        for (std::size_t k = 0; k < old.Series().size(); ++k)
            if (row.Has(k)) words.push_back({old.Series()[k].ParamIndex, row.Words[k]});
        next->AddWords(row.SteadyMs, row.WallMs, words);
    }
    record_ = std::move(next);
    ++revision_;
}

void TTrendRecorder::Restart(std::vector<TTrendSeries> series) {
    record_ = std::make_unique<TTrendRecord>(std::move(series), capacity_);
    ++revision_;
}

void TTrendRecorder::AddBreak() {
    if (record_->AddGap(steadyMs_(), wallMs_())) ++revision_;
}

void TTrendRecorder::TrendSample(std::uint64_t atMs, std::span<const std::uint16_t> paramIndexes,
                                 std::span<const std::uint16_t> words) {
    words_.clear();
    const std::size_t n = std::min(paramIndexes.size(), words.size());
    for (std::size_t i = 0; i < n; ++i)
        words_.push_back({paramIndexes[i], words[i]});
    if (record_->AddWords(static_cast<std::int64_t>(atMs), wallMs_(), words_)) ++revision_;
}

void TTrendRecorder::TrendGap(std::uint64_t atMs) {
    if (record_->AddGap(static_cast<std::int64_t>(atMs), wallMs_())) ++revision_;
}

void TTrendRecorder::TrendPaused(bool paused) {
    // A pause is a break: the line between the last value before it and the first
    // after it would show values nobody measured.
    if (paused) AddBreak();
    if (paused_ != paused) ++revision_;
    paused_ = paused;
}

} // namespace tvx
