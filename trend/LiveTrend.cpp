/*
 * Keeps one live trend tied to the converter's tables. The recorder holds the record, and the
 * sampler reads the recorder's parameter indexes from the line and reports to it. The session's
 * table events (reading started, read, failed) set the table flags, add a break to the record
 * while sampling runs, and then call Restart. Restart either stops the sampler and sets the
 * notice, or starts it on the current series. The recorder is built before the sampler because the
 * sampler is handed a reference to it.
 */
#include "trend/LiveTrend.h"

#include "line/LinkEngine.h"
#include "model/FrequencyConverter.h"

#include <algorithm>
#include <chrono>

namespace tvx {

// Milliseconds of the system clock since its epoch, the default source of each row's clock time.
std::int64_t TLiveTrend::SystemWallMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The recorder gets the default series only when the tables are ready, otherwise none. Its steady
// clock captures `engine` by reference, so the engine has to outlive this object.
TLiveTrend::TLiveTrend(TFrequencyConverter& converter, TLinkEngine& engine, bool tablesIn, bool tablesReading,
                       TTrendRecorder::TClock wallMs)
    : converter_(converter), engine_(engine), tablesIn_(tablesIn), tablesReading_(tablesReading),
      recorder_(
          TablesReady() ? DefaultTrendSeries(converter) : std::vector<TTrendSeries>{},
          [&engine] { return static_cast<std::int64_t>(engine.NowMs()); }, std::move(wallMs)),
      sampler_(converter, engine, recorder_) {
    // Starts sampling at once, or sets the notice for why it cannot start.
    Restart();
}

bool TLiveTrend::TablesReady() const {
    return tablesIn_ && !tablesReading_;
}

void TLiveTrend::Restart() {
    if (!TablesReady()) {
        sampler_.Stop();
        // A failure notice stays until TablesReadingStarted clears tablesFailed_, so a later
        // Restart does not hide it.
        if (!tablesFailed_) notice_ = tablesReading_ ? trendnotice::Reading : trendnotice::NoTables;
        return;
    }
    if (!sampler_.Start(recorder_.ParamIndexes())) {
        notice_ = trendnotice::NoSeries;
        return;
    }
    // The new-recording notice survives a restart so the user still learns that the old rows were
    // dropped.
    if (notice_ != trendnotice::NewConverter) notice_.clear();
    // The sampler reports a pause only when it starts on a busy line.
    if (!engine_.LineBusy() && recorder_.Paused()) recorder_.TrendPaused(false);
}

TSeriesRefusal TLiveTrend::AddSeries(std::size_t menuIndex) {
    if (!TablesReady()) return TSeriesRefusal::NoLine;
    std::vector<TTrendSeries> chosen = recorder_.Series();
    const std::size_t before = chosen.size();
    const TSeriesRefusal refusal = ChooseTrendSeries(chosen, converter_, menuIndex);
    // A refusal is passed on as it is. An accepted choice that added nothing returns None without
    // touching the record or the sampler.
    if (refusal != TSeriesRefusal::None || chosen.size() == before) return refusal;
    recorder_.ChangeSeries(std::move(chosen));
    if (notice_ == trendnotice::NoSeries) notice_.clear();
    // The sampler has to be started again on the new list of parameter indexes.
    Restart();
    return TSeriesRefusal::None;
}

void TLiveTrend::RemoveSeries(std::size_t series) {
    std::vector<TTrendSeries> chosen = recorder_.Series();
    if (series >= chosen.size()) return;
    chosen.erase(chosen.begin() + static_cast<std::ptrdiff_t>(series));
    recorder_.ChangeSeries(std::move(chosen));
    // While the tables are not ready the sampler stays stopped, so only the list of series
    // changes.
    if (TablesReady()) Restart();
}

void TLiveTrend::TablesReadingStarted() {
    tablesReading_ = true;
    tablesFailed_ = false;
    // No word is read under the old tables' meaning from here on.
    if (sampler_.Running()) recorder_.AddBreak();
    Restart();
}

std::vector<TTrendSeries> TLiveTrend::RemadeSeries() const {
    std::vector<TTrendSeries> remade;
    for (const TTrendSeries& old : recorder_.Series())
        if (auto series = MakeTrendSeries(converter_, converter_.MenuIndexOfNumber(old.MenuNumber)))
            remade.push_back(std::move(*series));
    return remade;
}

void TLiveTrend::TablesRead() {
    tablesIn_ = true;
    tablesReading_ = false;
    tablesFailed_ = false;
    std::vector<TTrendSeries> remade = RemadeSeries();
    if (remade.empty()) remade = DefaultTrendSeries(converter_);
    if (remade == recorder_.Series()) {
        // The same values at the same places: the recording goes on after its break.
        notice_.clear();
    } else {
        // Another converter, or the same one's tables changed: what was recorded was
        // another's values, so a new recording starts under the new legends.
        const bool hadRows = !recorder_.Record().empty() || !recorder_.Series().empty();
        // A fresh record under the new series. The notice is shown only if there was something to
        // lose, either rows or chosen series.
        recorder_.Restart(std::move(remade));
        notice_ = hadRows ? trendnotice::NewConverter : "";
    }
    Restart();
}

void TLiveTrend::TablesFailed() {
    tablesIn_ = false;
    tablesReading_ = false;
    tablesFailed_ = true;
    // The break goes in before the stop, so the plot ends at the last value instead of joining it
    // to later ones.
    if (sampler_.Running()) recorder_.AddBreak();
    sampler_.Stop();
    notice_ = trendnotice::TablesFailed;
}

} // namespace tvx
