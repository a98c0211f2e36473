#pragma once
// What the line's trend sampler reports, kept: each answer's words become a row of
// the record of the chosen series, a lost line or another job's turn on the line a
// gap. The clocks are handed in, so a test knows every row's time exactly.
#include "line/TrendSampler.h"
#include "trend/TrendRecord.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tvx {

class TTrendRecorder final : public ITrendSink {
public:
    // Milliseconds of a clock: the engine's steady one for a pause (the samples
    // bring their own time), the system's since 1970 for the file's clock times.
    using TClock = std::function<std::int64_t()>;

    TTrendRecorder(std::vector<TTrendSeries> series, TClock steadyMs, TClock wallMs,
                   std::size_t capacity = TTrendRecord::kDefaultCapacity);

    const TTrendRecord& Record() const { return *record_; }
    const std::vector<TTrendSeries>& Series() const { return record_->Series(); }
    // The parameters whose RAM words the sampler is to read, in series order.
    std::vector<std::uint16_t> ParamIndexes() const;
    // Another job holds the line: nothing is sampled until it gives it back.
    bool Paused() const { return paused_; }
    // Counts every change of the record, so a view redraws only when it moved.
    std::uint64_t Revision() const { return revision_; }

    // Another choice of values. The rows recorded so far keep what they hold of
    // the series still chosen (the words of each row are kept with it); a new
    // series starts empty. Only for the same converter's tables: a parameter index
    // stands for its value only there. Once the ring has wrapped, every kept row
    // keeps its time; before, times count from the first row kept.
    void ChangeSeries(std::vector<TTrendSeries> series);
    // Forgets every row (a new recording, e.g. over a converter read anew).
    void Restart(std::vector<TTrendSeries> series);
    // A break the sampler did not report (sampling stopped, the tables are read anew).
    void AddBreak();

    void TrendSample(std::uint64_t atMs, std::span<const std::uint16_t> paramIndexes,
                     std::span<const std::uint16_t> words) override;
    void TrendGap(std::uint64_t atMs) override;
    void TrendPaused(bool paused) override;

private:
    TClock steadyMs_;
    TClock wallMs_;
    std::size_t capacity_;
    std::unique_ptr<TTrendRecord> record_;
    std::vector<TTrendWord> words_; // reused for every sample
    bool paused_ = false;
    std::uint64_t revision_ = 0;
};

} // namespace tvx
