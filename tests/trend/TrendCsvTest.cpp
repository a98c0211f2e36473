// The trend's record as a semicolon-separated file: what a spreadsheet with
// Hungarian settings opens as columns.
#include "trend/TrendCsv.h"

#include "base/FileWrite.h"
#include "tests/support/DecimalSeparatorScope.h"
#include "tests/support/SampleModel.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tvx {
namespace {

using testing::BuildSampleModel;
using testing::LineOf;
namespace fs = std::filesystem;

// 2023-11-14 22:13:20.123 UTC.
constexpr std::int64_t kWallMs = 1'700'000'000'123;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + separator.size())
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

class TrendCsvTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock times are local times; UTC makes them the same on every machine.
        if (const char* tz = std::getenv("TZ")) savedTz = tz;
        setenv("TZ", "UTC", 1);
        tzset();
        ASSERT_EQ(BuildSampleModel(model), "");
        // Hz with one decimal, °C signed, MWh in format 11: the header has accented letters.
        for (const char* number : {"1-1-1", "1-1-8", "1-2-2"})
            ASSERT_EQ(ChooseTrendSeries(series, model, LineOf(model, number)), TSeriesRefusal::None);
    }
    void TearDown() override {
        SetWriteFaultHook(nullptr);
        if (savedTz)
            setenv("TZ", savedTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // A full row, a partial row, a gap and a row after it.
    TTrendRecord Recorded() const {
        TTrendRecord record(series);
        const TTrendWord full[] = {{1, 503}, {8, 0xFFFB}, {10, 32768}};
        const TTrendWord partial[] = {{1, 5}};
        const TTrendWord after[] = {{10, 32767}, {8, 42}};
        record.AddWords(2000, kWallMs, full);
        record.AddWords(2025, kWallMs + 25, partial);
        record.AddGap(5000, kWallMs + 3000);
        record.AddWords(3'602'000, kWallMs + 3'600'000, after);
        return record;
    }
    fs::path Path(const char* name) const { return test::TestFolder() / name; }

    TFrequencyConverter model;
    std::vector<TTrendSeries> series;
    std::optional<std::string> savedTz;
};

TEST_F(TrendCsvTest, ColumnsOfTimeAndValuesWithTheLocalesSeparatorInTheExportsEncoding) {
    // The program's own separator is a point; the file takes the one it is given.
    const testsupport::TDecimalSeparatorScope program(".");
    const fs::path path = Path("trend.csv");
    const TTrendCsvResult result = WriteTrendCsv(Recorded(), path.string(), ",");
    ASSERT_TRUE(result.Ok) << result.Error << " " << result.Detail;

    // Windows-1250 like the other export files: ő 0xF5, ű 0xFB, ° 0xB0; lines end in CR LF.
    const std::vector<std::string> expected = {
        "ms;Id\xF5;1-1-1 Kimen\xF5 frekv. [Hz];1-1-8 H\xFBt\xF5"
        "borda h\xF5m. [\xB0"
        "C];1-2-2 Energia [MWh]",
        "0;2023.11.14 22:13:20.123;50,3;-5;327,7",
        "25;2023.11.14 22:13:20.148;0,5;;",
        "3000;2023.11.14 22:13:23.123;;;",
        "3600000;2023.11.14 23:13:20.123;;42;327,67",
        "",
    };
    const std::vector<std::string> lines = Split(ReadBytes(path), "\r\n");
    EXPECT_EQ(lines, expected);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(Split(lines[i], ";").size(), 2 + series.size()) << lines[i];
}

TEST_F(TrendCsvTest, APointSeparatorAndQuotedHeaderCells) {
    // A menu text holding the separator or a quote stays in its column.
    std::vector<TTrendSeries> odd = series;
    odd[0].MenuText = "Kimenő; \"f\"";
    TTrendRecord record(odd);
    const TTrendWord words[] = {{1, 1234}};
    record.AddWords(0, kWallMs, words);
    const std::string text = TrendCsvText(record, ".");
    EXPECT_EQ(text,
              "ms;Idő;\"1-1-1 Kimenő; \"\"f\"\" [Hz]\";1-1-8 Hűtőborda hőm. [°C];1-2-2 Energia [MWh]\r\n"
              "0;2023.11.14 22:13:20.123;123.4;;\r\n");
}

TEST_F(TrendCsvTest, AFailedWriteKeepsThePreviousFileAndSaysWhy) {
    const fs::path path = Path("trend.csv");
    ASSERT_TRUE(WriteTrendCsv(Recorded(), path.string(), ",").Ok);
    const std::string previous = ReadBytes(path);

    TTrendRecord longer = Recorded();
    const TTrendWord more[] = {{1, 7}};
    longer.AddWords(3'700'000, kWallMs + 3'700'000, more);
    SetWriteFaultHook([](TWriteStep step) { return step == TWriteStep::Write; });
    const TTrendCsvResult failed = WriteTrendCsv(longer, path.string(), ",");
    SetWriteFaultHook(nullptr);
    EXPECT_FALSE(failed.Ok);
    EXPECT_EQ(failed.Error, "A fájl írása nem sikerült.");
    EXPECT_FALSE(failed.Detail.empty());
    EXPECT_EQ(ReadBytes(path), previous);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(test::TestFolder()))
        if (entry.path().filename().string().rfind("trend.csv", 0) == 0)
            names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"trend.csv"}) << "no temporary file is left behind";

    const TTrendCsvResult nowhere = WriteTrendCsv(longer, Path("no-such-folder/trend.csv").string(), ",");
    EXPECT_FALSE(nowhere.Ok);
    EXPECT_EQ(nowhere.Error, "A fájlt nem lehet létrehozni.");
    EXPECT_FALSE(fs::exists(Path("no-such-folder")));
}

} // namespace
} // namespace tvx
