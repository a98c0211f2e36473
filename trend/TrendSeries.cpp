/*
 * Decides which menu lines of a converter model can be drawn as trend series, builds each series'
 * legend texts from the model's tables, turns a raw word into an exact decimal number, and lays
 * out time-axis ticks. Make is the shared path: SeriesRefusalOf checks the line first, then the
 * texts are read, and a range error from the tables becomes NoLine. MakeTrendSeries,
 * ChooseTrendSeries and DefaultTrendSeries all go through Make, so one refusal rule governs every
 * way a series is made. Short spans get ticks from RoundTimeStep; longer spans use a fixed table
 * of clock steps.
 */
#include "trend/TrendSeries.h"

#include "base/TextTrim.h"
#include "protocol/ValueFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace tvx {
namespace {

// The code of menu 1-1 and the mask of its branch (main menu and submenu bits).
constexpr std::uint16_t kRunningValuesCode = 0x1080;
constexpr std::uint16_t kSubmenuMask = 0xFF80;

// Series is meaningful only when Refusal is None; every refusal leaves it default-constructed.
struct TMadeSeries {
    TSeriesRefusal Refusal = TSeriesRefusal::NoLine;
    TTrendSeries Series;
};

TMadeSeries Make(const TFrequencyConverter& model, std::size_t menuIndex) {
    TMadeSeries made;
    made.Refusal = SeriesRefusalOf(model, menuIndex);
    if (made.Refusal != TSeriesRefusal::None) return made;
    // SeriesRefusalOf has already bounds-checked both table indices, but the text lookups can
    // still throw TRangeError.
    try {
        const TMenuEntry& line = model.MenuTable[menuIndex];
        TTrendSeries& s = made.Series;
        s.ParamIndex = line.ParamIndex();
        s.MenuIndex = menuIndex;
        s.MenuNumber = Trim(model.MenuNumberText(menuIndex, true));
        s.MenuText = Trim(model.MenuText(menuIndex, true));
        s.Unit = Trim(model.UnitText(menuIndex, true));
        s.Format = model.ParamTable[s.ParamIndex].Format();
    } catch (const TRangeError&) {
        // Texts the tables do not hold: the line cannot be named in a legend.
        made.Refusal = TSeriesRefusal::NoLine;
    }
    return made;
}

} // namespace

double TTrendNumber::Value() const {
    // Example: Scaled -125 with Decimals 1 gives -12.5. Text keeps the exact digits, while this
    // double is for plotting.
    return static_cast<double>(Scaled) / std::pow(10.0, Decimals);
}

std::string TTrendNumber::Text(std::string_view separator) const {
    const bool negative = Scaled < 0;
    std::string digits = std::to_string(negative ? -Scaled : Scaled);
    const auto decimals = static_cast<std::size_t>(Decimals);
    // Pads with zeros so at least one integer digit remains. For example, Scaled 5 with Decimals 2
    // becomes "005", and then "0,05".
    if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
    std::string text = negative ? "-" : "";
    text += digits.substr(0, digits.size() - decimals);
    if (decimals > 0) {
        text += separator;
        text += digits.substr(digits.size() - decimals);
    }
    return text;
}

std::optional<TTrendNumber> TTrendSeries::Number(std::uint16_t word) const {
    // The number the value texts write, so the trend, the windows and the companion
    // agree on every format's decimals, its sign and format 11's two ranges.
    if (!valueformat::IsNumber(Format)) return std::nullopt;
    // Formats that write zero as "N" still plot it as 0.
    if (valueformat::ZeroIsN(Format) && word == 0) return TTrendNumber{0, 0}; // written "N"
    const valueformat::TFixedPoint number = valueformat::NumberOfWord(Format, word);
    return TTrendNumber{number.Scaled, number.Decimals};
}

std::string TTrendSeries::Title() const {
    std::string title = MenuNumber;
    if (!MenuText.empty()) title += " " + MenuText;
    if (!Unit.empty()) title += " [" + Unit + "]";
    return title;
}

const char* SeriesRefusalText(TSeriesRefusal refusal) {
    switch (refusal) {
    case TSeriesRefusal::None:
        return "";
    case TSeriesRefusal::TooMany:
        return trendmsg::TooMany;
    default:
        return trendmsg::NotNumber;
    }
}

TSeriesRefusal SeriesRefusalOf(const TFrequencyConverter& model, std::size_t menuIndex) {
    // The checks run in order: bounds come before each table access, and a parameter index of 0
    // counts as a heading.
    if (menuIndex >= model.LineCount()) return TSeriesRefusal::NoLine;
    const TMenuEntry& line = model.MenuTable[menuIndex];
    if (line.Has(TMenuFlag::Heading) || line.ParamIndex() == 0) return TSeriesRefusal::Heading;
    if (line.ParamIndex() >= model.ParamTable.size()) return TSeriesRefusal::NoLine;
    const TParamEntry& param = model.ParamTable[line.ParamIndex()];
    if (param.IsSelector()) return TSeriesRefusal::Selector;
    if (param.IsTextFormat()) return TSeriesRefusal::TextFormat;
    if (valueformat::IsMenuLine(param.Format())) return TSeriesRefusal::MenuReference;
    if (!valueformat::IsNumber(param.Format())) return TSeriesRefusal::NotNumber;
    return TSeriesRefusal::None;
}

std::optional<TTrendSeries> MakeTrendSeries(const TFrequencyConverter& model, std::size_t menuIndex) {
    TMadeSeries made = Make(model, menuIndex);
    if (made.Refusal != TSeriesRefusal::None) return std::nullopt;
    return std::move(made.Series);
}

TSeriesRefusal ChooseTrendSeries(std::vector<TTrendSeries>& chosen, const TFrequencyConverter& model,
                                 std::size_t menuIndex) {
    TMadeSeries made = Make(model, menuIndex);
    if (made.Refusal != TSeriesRefusal::None) return made.Refusal;
    // Duplicates are matched by RAM word, not menu line. Two lines showing the same word count as
    // one. This runs before the limit check, so re-choosing a value with eight already chosen
    // still returns None.
    for (const TTrendSeries& s : chosen)
        if (s.ParamIndex == made.Series.ParamIndex) return TSeriesRefusal::None;
    if (chosen.size() >= kMaxTrendSeries) return TSeriesRefusal::TooMany;
    chosen.push_back(std::move(made.Series));
    return TSeriesRefusal::None;
}

std::vector<TTrendSeries> DefaultTrendSeries(const TFrequencyConverter& model) {
    std::vector<TTrendSeries> series;
    for (std::size_t m = 0; m < model.LineCount() && series.size() < kDefaultTrendSeries; ++m) {
        const std::uint16_t code = model.MenuTable[m].Code;
        // Keeps only lines under the 1-1 branch, skipping the 1-1 line itself. The loop stops once
        // kDefaultTrendSeries are found.
        if ((code & kSubmenuMask) != kRunningValuesCode || code == kRunningValuesCode) continue;
        if (auto s = MakeTrendSeries(model, m)) series.push_back(std::move(*s));
    }
    return series;
}

double RoundTimeStep(double spanSeconds, int most) {
    // The negated comparison also catches a NaN span. A bad span or count yields 1 s.
    if (!(spanSeconds > 0) || most < 1) return 1;
    const double least = spanSeconds / most;
    // Example: 60 s with most 8 gives least 7.5 and decade 1. Then 1, 2 and 5 are all too small,
    // so the next decade's 10 is returned.
    double decade = std::pow(10.0, std::floor(std::log10(least)));
    for (;; decade *= 10)
        for (const double m : {1.0, 2.0, 5.0})
            // A hair of slack: 60 s in 6 steps is 10 s, not 20 s for a rounding error.
            if (m * decade >= least * (1 - 1e-9)) return m * decade;
}

namespace {

std::string SecondsLabel(double seconds, int decimals, char separator) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, seconds);
    std::string label(text);
    for (char& c : label)
        if (c == '.') c = separator;
    // A small negative value rounded to no decimals prints "-0", which is shown as "0".
    return label == "-0" ? "0" : label;
}

std::string ClockLabel(std::int64_t localMs, bool seconds) {
    constexpr std::int64_t kDayMs = 24 * 3600 * 1000;
    // The double modulo folds negative times into the day. For example, -1000 ms becomes 86399 s,
    // shown as 23:59:59.
    const std::int64_t ofDay = ((localMs % kDayMs) + kDayMs) % kDayMs / 1000;
    char text[16];
    if (seconds)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(ofDay / 3600),
                      static_cast<int>(ofDay / 60 % 60), static_cast<int>(ofDay % 60));
    else
        std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(ofDay / 3600), static_cast<int>(ofDay / 60 % 60));
    return text;
}

} // namespace

std::vector<TTimeTick> TimeAxisTicks(std::int64_t fromMs, std::int64_t toMs, std::int64_t startLocalMs,
                                     char decimalSeparator, int most) {
    std::vector<TTimeTick> ticks;
    if (toMs <= fromMs || most < 1) return ticks;
    const std::int64_t span = toMs - fromMs;
    if (span <= kClockTicksBeyondMs) {
        const double step = RoundTimeStep(static_cast<double>(span) / 1000.0, most);
        // Decimals needed for the step: 0.5 gives 1, 0.02 gives 2, and 10 or more gives 0.
        const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
        // Counted in whole steps, so that 0.1 s steps do not drift by rounding.
        const auto first = static_cast<std::int64_t>(std::ceil(static_cast<double>(fromMs) / 1000.0 / step - 1e-9));
        for (std::int64_t k = first;; ++k) {
            const double seconds = static_cast<double>(k) * step;
            // Slack keeps the last tick when it falls on toMs.
            if (seconds * 1000.0 > static_cast<double>(toMs) + 1e-6) break;
            ticks.push_back({seconds, SecondsLabel(seconds, decimals, decimalSeparator)});
        }
        return ticks;
    }
    constexpr std::int64_t kSteps[] = {1,    2,    5,    10,   15,    30,    60,    120,   300,
                                       600,  900,  1800, 3600, 7200,  10800, 21600, 43200, 86400};
    // Spans too long for every step times `most` fall back to a one-day step.
    std::int64_t step = kSteps[std::size(kSteps) - 1] * 1000;
    // Example: a 20-minute span (1,200,000 ms) with most 8 skips 120 s (960,000) and takes 300 s,
    // which gives 5-minute ticks.
    for (const std::int64_t s : kSteps)
        if (span <= s * 1000 * most) {
            step = s * 1000;
            break;
        }
    // Whole clock times: from the first multiple of the step at or after the view's start.
    const std::int64_t from = startLocalMs + fromMs;
    // A ceiling to a step multiple. For negative `from`, truncating division already rounds up:
    // -1500 with a step of 1000 gives -1000.
    std::int64_t clock = (from / step + (from % step > 0 ? 1 : 0)) * step;
    for (; clock <= startLocalMs + toMs; clock += step)
        ticks.push_back({static_cast<double>(clock - startLocalMs) / 1000.0, ClockLabel(clock, step % 60000 != 0)});
    return ticks;
}

} // namespace tvx
