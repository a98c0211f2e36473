#pragma once
// The values a trend draws: which menu lines may be a series, the default choice,
// and how a series' RAM word becomes a number.
#include "model/FrequencyConverter.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvx {

inline constexpr std::size_t kMaxTrendSeries = 8;
// How many values of menu 1-1 a new trend draws.
inline constexpr std::size_t kDefaultTrendSeries = 5;

namespace trendmsg {
inline constexpr const char* TooMany = "Legfeljebb 8 érték rajzolható!";
inline constexpr const char* NotNumber = "Ez a paraméter nem számérték!";
} // namespace trendmsg

// The time axis' step for `spanSeconds` shown: 1, 2 or 5 times a power of ten
// seconds, the smallest that leaves at most `most` steps across the span.
double RoundTimeStep(double spanSeconds, int most = 8);

// Beyond this span the time axis reads clock times rather than seconds.
inline constexpr std::int64_t kClockTicksBeyondMs = 10 * 60 * 1000;

struct TTimeTick {
    double Seconds = 0; // from the record's start
    std::string Label;

    bool operator==(const TTimeTick&) const = default;
};

// The time axis's ticks over fromMs..toMs of the record, at most `most` steps. Up
// to kClockTicksBeyondMs: round seconds from the record's start (RoundTimeStep),
// labelled with the number ("10", "2,5": `decimalSeparator`). Beyond it: whole clock
// times (steps of 1, 2, 5, 10, 15 or 30 seconds or minutes, or 1, 2, 3, 6 or 12
// hours), labelled "hh:mm", or "hh:mm:ss" when the step is not whole minutes;
// `startLocalMs` is the record's start as a local time, ms since 1970.
std::vector<TTimeTick> TimeAxisTicks(std::int64_t fromMs, std::int64_t toMs, std::int64_t startLocalMs,
                                     char decimalSeparator, int most = 8);

// A number a word stands for, kept exactly: Scaled / 10^Decimals.
struct TTrendNumber {
    std::int64_t Scaled = 0;
    int Decimals = 0;

    double Value() const;
    // Written with `separator` as the decimal separator ("-12,5").
    std::string Text(std::string_view separator) const;
};

// One chosen value. The texts are taken from the model when the series is made,
// so a record keeps its legend and header even if the tables are read again.
struct TTrendSeries {
    std::uint16_t ParamIndex = 0; // RAM word ParamIndex holds the value
    std::size_t MenuIndex = 0;
    std::string MenuNumber; // "1-1-1", trimmed
    std::string MenuText;   // trimmed
    std::string Unit;       // trimmed; empty for a value without a unit
    unsigned Format = 0;    // the parameter's value format

    // The number `word` stands for, by the value format; nothing for a format that
    // writes no number.
    std::optional<TTrendNumber> Number(std::uint16_t word) const;
    // "1-1-1 Kimenő frekv. [Hz]"; without a unit no brackets.
    std::string Title() const;

    bool operator==(const TTrendSeries&) const = default;
};

// Why a menu line cannot be a series (None: it can).
enum class TSeriesRefusal {
    None,
    NoLine,        // no such menu line, or its parameter lies outside the tables
    Heading,       // a line without a parameter
    Selector,      // an option list
    TextFormat,    // formats 13 and 21
    MenuReference, // format 6
    NotNumber,     // any other format that writes no number
    TooMany,       // kMaxTrendSeries are chosen already
};

// The user's message for a refusal: "Legfeljebb 8 érték rajzolható!" for TooMany,
// "Ez a paraméter nem számérték!" for every line that is no number; "" for None.
const char* SeriesRefusalText(TSeriesRefusal refusal);

// Whether menu line `menuIndex` of `model` may be a series, and why not.
TSeriesRefusal SeriesRefusalOf(const TFrequencyConverter& model, std::size_t menuIndex);

// The series of menu line `menuIndex`; nothing when SeriesRefusalOf refuses it.
std::optional<TTrendSeries> MakeTrendSeries(const TFrequencyConverter& model, std::size_t menuIndex);

// Adds the series of `menuIndex` to `chosen`. A line already chosen is not added
// again and counts as accepted. Refuses a line that is no number, and a ninth
// series; `chosen` then stays as it was.
TSeriesRefusal ChooseTrendSeries(std::vector<TTrendSeries>& chosen, const TFrequencyConverter& model,
                                 std::size_t menuIndex);

// The first kDefaultTrendSeries numeric values of menu 1-1 in menu order, whatever
// the converter's 1-1 holds (fewer when it holds fewer; none without a 1-1).
std::vector<TTrendSeries> DefaultTrendSeries(const TFrequencyConverter& model);

} // namespace tvx
