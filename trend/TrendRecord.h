#pragma once
// The samples of a running trend, kept in a ring of fixed size: memory stays flat
// however long the trend runs, and the oldest rows give way to new ones.
//
// A row is one answer time. The line reports each answer with the steady-clock
// time its frame arrived and the RAM words it carried; the words of the chosen
// series become that row's values, and a series the answer did not carry (it
// lies in another block, read in another turn) stays empty in that row: a value
// is never copied to a time it was not measured at. Only a report at exactly the
// same steady time as the last row, carrying none of the series that row already
// holds, joins it. A gap is a row of its own that holds no values and marks a
// break in the measurement (a lost connection, a pause): a plot does not draw a
// line across it.
#include "trend/TrendSeries.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tvx {

// One RAM word of an answer: word ParamIndex of the RAM.
struct TTrendWord {
    std::uint16_t ParamIndex = 0;
    std::uint16_t Word = 0;
};

// No member initializers: the ring's storage is left untouched until rows are
// written, so an hour's ring takes memory only as it fills. Every field is set
// when a row is written.
struct TTrendRow {
    std::int64_t TimeMs;   // since the record's origin (its first row, see ContinueFrom)
    std::int64_t SteadyMs; // the engine's steady clock
    std::int64_t WallMs;   // the system clock, ms since 1970 (the file's clock time)
    bool Gap;
    std::uint8_t Present; // bit k: series k has a value in this row
    std::array<std::uint16_t, kMaxTrendSeries> Words;
    std::array<double, kMaxTrendSeries> Values;

    bool Has(std::size_t series) const { return series < kMaxTrendSeries && (Present >> series & 1u) != 0; }
    std::optional<double> Value(std::size_t series) const;
    std::optional<std::uint16_t> Word(std::size_t series) const;
};

// Rows First .. First+Count-1, counted from the oldest row kept.
struct TTrendRange {
    std::size_t First = 0;
    std::size_t Count = 0;

    bool operator==(const TTrendRange&) const = default;
};

struct TTrendMinMax {
    double Min = 0;
    double Max = 0;

    bool operator==(const TTrendMinMax&) const = default;
};

class TTrendRecord {
public:
    // An hour at about 40 samples a second.
    static constexpr std::size_t kDefaultCapacity = 144000;

    // Throws std::invalid_argument for more than kMaxTrendSeries series or a
    // capacity of 0. The whole ring is allocated here and never again.
    explicit TTrendRecord(std::vector<TTrendSeries> series, std::size_t capacity = kDefaultCapacity);

    const std::vector<TTrendSeries>& Series() const { return series_; }
    std::size_t capacity() const { return capacity_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Rows dropped at the old end since the last Clear.
    std::size_t Dropped() const { return dropped_; }

    // Row `index`, 0 the oldest kept; undefined past size().
    const TTrendRow& Row(std::size_t index) const { return rows_[(start_ + index) % capacity_]; }
    const TTrendRow& Last() const { return Row(size_ - 1); }
    // The clock time (ms since 1970) of the record's time 0, from its oldest row;
    // nothing while it has no row.
    std::optional<std::int64_t> StartWallMs() const {
        if (size_ == 0) return std::nullopt;
        return Row(0).WallMs - Row(0).TimeMs;
    }

    // The words of one answer at steady time `steadyMs`. Words of parameters no
    // series draws are ignored; a report without any series' word adds nothing
    // and returns false. A time earlier than the last row's is taken as the last
    // row's, so rows stay in time order.
    bool AddWords(std::int64_t steadyMs, std::int64_t wallMs, std::span<const TTrendWord> words);
    // A break in the measurement. Nothing before the first row, and one gap
    // stands for any number of breaks reported in a row; false when nothing was added.
    bool AddGap(std::int64_t steadyMs, std::int64_t wallMs);

    // Forgets every row; the next row is time 0 again.
    void Clear();

    // The steady time TimeMs counts from: the first row's since the last Clear.
    std::int64_t OriginSteadyMs() const { return firstSteadyMs_; }
    // Before the first row: this record goes on from another one whose oldest rows
    // are gone (another choice of series over a ring that wrapped). Times count from
    // that record's origin, not from the first row added here, so every kept row
    // keeps its time; `dropped` of its rows count as dropped here too.
    void ContinueFrom(std::int64_t originSteadyMs, std::size_t dropped);

    // The rows whose TimeMs lies in fromMs .. toMs (both included).
    TTrendRange RowsBetween(std::int64_t fromMs, std::int64_t toMs) const;
    // The last `count` rows (all when fewer are kept).
    TTrendRange LastRows(std::size_t count) const;
    TTrendRange All() const { return {0, size_}; }
    // The smallest and largest value of `series` among `range`; nothing when it
    // holds no value of the series.
    std::optional<TTrendMinMax> MinMax(std::size_t series, TTrendRange range) const;
    // What a cursor at `timeMs` reads for `series`: the value of the last row at or
    // before that time that holds one, unless a gap lies between; nothing before
    // the first value.
    std::optional<double> ValueAt(std::size_t series, std::int64_t timeMs) const;
    // The word behind that value, for writing it as the converter writes it.
    std::optional<std::uint16_t> WordAt(std::size_t series, std::int64_t timeMs) const;

    // A point of a plotted line: a row's time and value.
    struct TPlotPoint {
        std::int64_t TimeMs;
        double Value;
    };
    // `series` over `range` reduced for a plot of columns `msPerColumn` wide from
    // `fromMs`: the smallest and the largest value of each column, in time order.
    // A gap ends a segment; past `maxSegments` the last ones are joined, so a line
    // with very many breaks does not become ever more lines.
    std::vector<std::vector<TPlotPoint>> PlotSegments(std::size_t series, TTrendRange range,
                                                      std::int64_t fromMs, double msPerColumn,
                                                      std::size_t maxSegments) const;

private:
    TTrendRow& NewRow(std::int64_t steadyMs, std::int64_t wallMs);
    // The row a cursor at `timeMs` reads `series` from (see ValueAt).
    std::optional<std::size_t> RowAt(std::size_t series, std::int64_t timeMs) const;
    // The first row whose TimeMs is not below `timeMs`.
    std::size_t LowerBound(std::int64_t timeMs) const;

    std::vector<TTrendSeries> series_;
    std::size_t capacity_;
    std::unique_ptr<TTrendRow[]> rows_;
    std::size_t start_ = 0;
    std::size_t size_ = 0;
    std::size_t dropped_ = 0;
    std::int64_t firstSteadyMs_ = 0;
    bool originKept_ = false; // set by ContinueFrom: the first row does not move the origin
};

} // namespace tvx
