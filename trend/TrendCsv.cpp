/*
 * Writes a trend record as semicolon-separated text for a spreadsheet. TrendCsvText builds a
 * header from the series titles, then one line per row with its elapsed milliseconds, its local
 * clock time and each series' value. WriteTrendCsv encodes that text to Windows-1250 and hands it
 * to the replacing file writer. A failure is turned into a user message plus the system's reason.
 */
#include "trend/TrendCsv.h"

#include "base/CsvCell.h"
#include "base/FileWrite.h"
#include "protocol/TextCodec.h"

#include <cstdio>
#include <ctime>

namespace tvx {
namespace {

// yyyy.mm.dd hh:mm:ss.zzz of a system-clock time, in local time: a recording may
// run past midnight, and a file read a week later must still say which day it is.
std::string ClockText(std::int64_t wallMs) {
    // Floor division, so times before the epoch still give 0..999 ms. For example, -1500 gives
    // seconds -1 and millis -500, which becomes millis 500 and seconds -2.
    std::int64_t seconds = wallMs / 1000;
    std::int64_t millis = wallMs % 1000;
    if (millis < 0) {
        millis += 1000;
        seconds -= 1;
    }
    const auto time = static_cast<std::time_t>(seconds);
    std::tm local{};
    // If the time cannot be converted, the clock cell is left empty and the rest of the line is
    // still written.
    if (!localtime_r(&time, &local)) return {};
    char text[48];
    std::snprintf(text, sizeof text, "%04d.%02d.%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(millis));
    return text;
}

} // namespace

std::string TrendCsvText(const TTrendRecord& record, std::string_view decimalSeparator) {
    const auto& series = record.Series();
    std::string text = "ms;Idő";
    for (const TTrendSeries& s : series)
        text += ";" + CsvCell(s.Title());
    text += "\r\n";
    for (std::size_t i = 0; i < record.size(); ++i) {
        const TTrendRow& row = record.Row(i);
        text += std::to_string(row.TimeMs);
        text += ';';
        text += ClockText(row.WallMs);
        for (std::size_t k = 0; k < series.size(); ++k) {
            // The separator is written before the presence check, so an empty cell still keeps
            // every later column in place.
            text += ';';
            if (!row.Has(k)) continue;
            // The exact number of the word, not the double a plot draws.
            if (const auto number = series[k].Number(row.Words[k]))
                text += CsvCell(number->Text(decimalSeparator));
        }
        text += "\r\n";
    }
    return text;
}

TTrendCsvResult WriteTrendCsv(const TTrendRecord& record, const std::string& path,
                              std::string_view decimalSeparator) {
    const std::string bytes = Utf8ToCp1250(TrendCsvText(record, decimalSeparator));
    const std::string_view pieces[] = {bytes};
    TWriteFailure failure;
    TTrendCsvResult result;
    if (WriteFileReplacing(path, pieces, nullptr, &failure)) {
        result.Ok = true;
        return result;
    }
    // Failing while inspecting or creating the target counts as "cannot create"; any later step is
    // reported as a failed write.
    const bool created = failure.step != TWriteStep::Inspect && failure.step != TWriteStep::Create;
    result.Error = created ? trendmsg::WriteFailed : trendmsg::CannotCreate;
    result.Detail = failure.why;
    return result;
}

} // namespace tvx
