/*
 * A fixed-size ring of trend rows. rows_ is allocated once, start_ is the slot of the oldest row
 * and size_ is the count. When the ring is full, a new row overwrites the oldest and increases
 * dropped_. AddWords and AddGap append through NewRow, which never lets a row's time go below the
 * one before it. That keeps TimeMs nondecreasing, which the binary search in LowerBound and every
 * range query rely on. All queries use logical indexes 0..size-1 through Row.
 */
#include "trend/TrendRecord.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace tvx {

std::optional<double> TTrendRow::Value(std::size_t series) const {
    if (!Has(series)) return std::nullopt;
    return Values[series];
}

std::optional<std::uint16_t> TTrendRow::Word(std::size_t series) const {
    if (!Has(series)) return std::nullopt;
    return Words[series];
}

TTrendRecord::TTrendRecord(std::vector<TTrendSeries> series, std::size_t capacity)
    : series_(std::move(series)), capacity_(capacity) {
    if (series_.size() > kMaxTrendSeries) throw std::invalid_argument("more trend series than can be drawn");
    if (capacity_ == 0) throw std::invalid_argument("a trend record needs room for a row");
    // The storage is left uninitialised. NewRow sets every field, and rows at or beyond size_ are
    // never read.
    rows_ = std::make_unique_for_overwrite<TTrendRow[]>(capacity_);
}

void TTrendRecord::Clear() {
    // Only the indexes are reset. The stored rows become unreachable because size_ is 0.
    start_ = 0;
    size_ = 0;
    dropped_ = 0;
    firstSteadyMs_ = 0;
    originKept_ = false;
}

void TTrendRecord::ContinueFrom(std::int64_t originSteadyMs, std::size_t dropped) {
    // Ignored once a row exists, since moving the origin then would shift the times of kept rows.
    if (size_ != 0) return;
    firstSteadyMs_ = originSteadyMs;
    dropped_ = dropped;
    originKept_ = true;
}

TTrendRow& TTrendRecord::NewRow(std::int64_t steadyMs, std::int64_t wallMs) {
    // Three cases. The first row sets the origin. The first row after ContinueFrom is clamped up
    // to the kept origin. Any later row is clamped to the last row's time, so a report at 480
    // after a row at 500 is stored at 500.
    if (size_ == 0 && !originKept_)
        firstSteadyMs_ = steadyMs;
    else if (size_ == 0)
        steadyMs = std::max(steadyMs, firstSteadyMs_); // no time before the origin
    else
        steadyMs = std::max(steadyMs, Last().SteadyMs);
    TTrendRow* row = nullptr;
    if (size_ < capacity_) {
        row = &rows_[(start_ + size_) % capacity_];
        ++size_;
    } else {
        row = &rows_[start_];
        start_ = (start_ + 1) % capacity_;
        ++dropped_;
    }
    row->TimeMs = steadyMs - firstSteadyMs_;
    row->SteadyMs = steadyMs;
    row->WallMs = wallMs;
    row->Gap = false;
    row->Present = 0;
    row->Words.fill(0);
    row->Values.fill(0);
    return *row;
}

bool TTrendRecord::AddWords(std::int64_t steadyMs, std::int64_t wallMs, std::span<const TTrendWord> words) {
    // Which series the answer carries, with their numbers, before any row is touched.
    std::uint8_t carried = 0;
    std::array<std::uint16_t, kMaxTrendSeries> seriesWords{};
    std::array<double, kMaxTrendSeries> values{};
    for (const TTrendWord& w : words) {
        for (std::size_t k = 0; k < series_.size(); ++k) {
            if (series_[k].ParamIndex != w.ParamIndex) continue;
            const auto number = series_[k].Number(w.Word);
            if (!number) continue;
            // A word is put into every series with that parameter index. A word the series cannot
            // turn into a number is skipped, as if it had not been carried.
            carried = static_cast<std::uint8_t>(carried | 1u << k);
            seriesWords[k] = w.Word;
            values[k] = number->Value();
        }
    }
    if (carried == 0) return false;

    // A report joins the last row only if that row is not a gap, the report's time is not later
    // than the row's, and it carries no series the row already holds. With a row at 1000 holding
    // series 0, a report of series 1 at 1000 joins it. A report of series 0 makes a new row.
    const bool joinsLast = size_ > 0 && !Last().Gap &&
                           std::max(steadyMs, Last().SteadyMs) == Last().SteadyMs &&
                           (Last().Present & carried) == 0;
    TTrendRow& row = joinsLast ? rows_[(start_ + size_ - 1) % capacity_] : NewRow(steadyMs, wallMs);
    for (std::size_t k = 0; k < series_.size(); ++k) {
        if ((carried >> k & 1u) == 0) continue;
        row.Words[k] = seriesWords[k];
        row.Values[k] = values[k];
    }
    row.Present = static_cast<std::uint8_t>(row.Present | carried);
    return true;
}

bool TTrendRecord::AddGap(std::int64_t steadyMs, std::int64_t wallMs) {
    // No gap is added before the first row or after another gap, so repeated breaks leave one gap.
    if (size_ == 0 || Last().Gap) return false;
    NewRow(steadyMs, wallMs).Gap = true;
    return true;
}

std::size_t TTrendRecord::LowerBound(std::int64_t timeMs) const {
    std::size_t low = 0;
    std::size_t high = size_;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (Row(middle).TimeMs < timeMs)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

TTrendRange TTrendRecord::RowsBetween(std::int64_t fromMs, std::int64_t toMs) const {
    // An inverted range gives no rows, placed where fromMs would start.
    if (toMs < fromMs) return {LowerBound(fromMs), 0};
    const std::size_t first = LowerBound(fromMs);
    // toMs + 1 would overflow at INT64_MAX, so that bound takes every row to the end. For TimeMs
    // values 90, 100, 200, 250 and the range 100..200, first is 1, end is 3 and the count is 2.
    const std::size_t end = toMs == INT64_MAX ? size_ : LowerBound(toMs + 1);
    return {first, end - first};
}

TTrendRange TTrendRecord::LastRows(std::size_t count) const {
    const std::size_t n = std::min(count, size_);
    return {size_ - n, n};
}

std::optional<TTrendMinMax> TTrendRecord::MinMax(std::size_t series, TTrendRange range) const {
    std::optional<TTrendMinMax> result;
    // A range reaching past the kept rows is cut at size_.
    const std::size_t end = std::min(range.First + range.Count, size_);
    for (std::size_t i = range.First; i < end; ++i) {
        const TTrendRow& row = Row(i);
        if (!row.Has(series)) continue;
        const double v = row.Values[series];
        if (!result) result = TTrendMinMax{v, v};
        result->Min = std::min(result->Min, v);
        result->Max = std::max(result->Max, v);
    }
    return result;
}

std::optional<std::size_t> TTrendRecord::RowAt(std::size_t series, std::int64_t timeMs) const {
    // Starts at the first row later than timeMs and walks back toward older rows. A gap met before
    // any value of the series means nothing is read. INT64_MAX is not increased, to avoid
    // overflow.
    for (std::size_t i = LowerBound(timeMs == INT64_MAX ? timeMs : timeMs + 1); i-- > 0;) {
        const TTrendRow& row = Row(i);
        if (row.Gap) return std::nullopt;
        if (row.Has(series)) return i;
    }
    return std::nullopt;
}

std::optional<double> TTrendRecord::ValueAt(std::size_t series, std::int64_t timeMs) const {
    const auto row = RowAt(series, timeMs);
    if (!row) return std::nullopt;
    return Row(*row).Values[series];
}

std::vector<std::vector<TTrendRecord::TPlotPoint>>
TTrendRecord::PlotSegments(std::size_t series, TTrendRange range, std::int64_t fromMs, double msPerColumn,
                           std::size_t maxSegments) const {
    // One segment exists from the start, so a range with no values still returns one empty
    // segment.
    std::vector<std::vector<TPlotPoint>> segments(1);
    std::int64_t column = INT64_MIN;
    TPlotPoint low{0, 0}, high{0, 0};
    bool open = false;
    // Emits the open column's lowest and highest point in time order, or a single point when they
    // are the same point.
    const auto flush = [&] {
        if (!open) return;
        auto& seg = segments.back();
        if (low.TimeMs == high.TimeMs && low.Value == high.Value)
            seg.push_back(low);
        else if (low.TimeMs <= high.TimeMs)
            seg.insert(seg.end(), {low, high});
        else
            seg.insert(seg.end(), {high, low});
        open = false;
    };
    for (std::size_t i = range.First; i < range.First + range.Count; ++i) {
        const TTrendRow& row = Row(i);
        if (row.Gap) {
            flush();
            // A new segment is begun only when the current one has points, so adjacent gaps add no
            // empty segments. Resetting the column makes the next value open a new column.
            if (!segments.back().empty()) segments.emplace_back();
            column = INT64_MIN;
            continue;
        }
        if (!row.Has(series)) continue;
        const TPlotPoint p{row.TimeMs, row.Values[series]};
        // For example, with fromMs 0 and 10 ms columns, a value of 5 at 3 ms and 2 at 7 ms share
        // column 0 and emit (3, 5) then (7, 2). A value at 12 ms opens column 1.
        const auto c =
            static_cast<std::int64_t>(std::floor(static_cast<double>(row.TimeMs - fromMs) / msPerColumn));
        if (c != column || !open) {
            flush();
            column = c;
            open = true;
            low = high = p;
            continue;
        }
        if (p.Value < low.Value) low = p;
        if (p.Value > high.Value) high = p;
    }
    flush();
    if (segments.size() > 1 && segments.back().empty()) segments.pop_back();
    // Excess segments are appended, in order, to the segment at maxSegments - 1. A maxSegments of
    // 0 sets no limit.
    while (maxSegments > 0 && segments.size() > maxSegments) {
        auto& into = segments[maxSegments - 1];
        into.insert(into.end(), segments.back().begin(), segments.back().end());
        segments.pop_back();
    }
    return segments;
}

std::optional<std::uint16_t> TTrendRecord::WordAt(std::size_t series, std::int64_t timeMs) const {
    const auto row = RowAt(series, timeMs);
    if (!row) return std::nullopt;
    return Row(*row).Words[series];
}

} // namespace tvx
