#pragma once
// The desktop program's one live trend: the line's sampler and the record it
// fills, alive while the trend window is open. It needs the converter's tables,
// since a series is a menu line's parameter; when they are read anew (another
// converter on the port may hold other values at the same parameter indexes) the
// sampling stops until they are in, then the series are made again from the new
// tables by their menu numbers. What changed is said in Notice(): values are never
// drawn under a legend that no longer names them.
#include "line/TrendSampler.h"
#include "trend/TrendRecorder.h"
#include "trend/TrendSeries.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tvx {

class TFrequencyConverter;
class TLinkEngine;

namespace trendnotice {
inline constexpr const char* NoTables = "A trend a frekvenciaváltó táblázatainak beolvasása után indul.";
inline constexpr const char* Reading = "A táblázatok beolvasása alatt a trend áll.";
inline constexpr const char* TablesFailed = "A táblázatok beolvasása nem sikerült, a trend leállt.";
inline constexpr const char* NewConverter =
    "A táblázatok újra beolvasva: a felvétel újraindult a most beolvasott értékekkel.";
inline constexpr const char* NoSeries = "Nincs kiválasztott érték.";
} // namespace trendnotice

class TLiveTrend {
public:
    // `tablesIn`, `tablesReading`: the session's answers at the start (from then on
    // it tells). `wallMs` gives the system clock's milliseconds since 1970 (the
    // file's clock times).
    TLiveTrend(TFrequencyConverter& converter, TLinkEngine& engine, bool tablesIn, bool tablesReading,
               TTrendRecorder::TClock wallMs = SystemWallMs);
    TLiveTrend(const TLiveTrend&) = delete;
    TLiveTrend& operator=(const TLiveTrend&) = delete;

    static std::int64_t SystemWallMs();

    const TTrendRecord& Record() const { return recorder_.Record(); }
    const TTrendRecorder& Recorder() const { return recorder_; }
    const std::vector<TTrendSeries>& Series() const { return recorder_.Series(); }
    // Sampling (it may still be held up by another job on the line: Paused).
    bool Running() const { return sampler_.Running(); }
    // Another job holds the line.
    bool Paused() const { return sampler_.Running() && recorder_.Paused(); }
    // Why the trend stands or what changed; empty while all is well.
    const std::string& Notice() const { return notice_; }

    // Adds menu line `menuIndex` as a series (kept rows stay); None when accepted.
    TSeriesRefusal AddSeries(std::size_t menuIndex);
    // Drops series `series` (its column of the record goes with it).
    void RemoveSeries(std::size_t series);

    // ---- told by the session ----
    void TablesReadingStarted();
    void TablesRead();
    void TablesFailed();

private:
    bool TablesReady() const;
    // Sampling of the record's series from now on, or the notice why not.
    void Restart();
    std::vector<TTrendSeries> RemadeSeries() const;

    TFrequencyConverter& converter_;
    TLinkEngine& engine_;
    bool tablesIn_;
    bool tablesReading_;
    bool tablesFailed_ = false;
    std::string notice_;
    // The recorder outlives the sampler that reports to it.
    TTrendRecorder recorder_;
    TTrendSampler sampler_;
};

} // namespace tvx
