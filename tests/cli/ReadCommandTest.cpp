// The companion reads a converter served by tarvolinex-sim on a pseudo-terminal
// into a parameter file that its own check accepts and that holds the converter's RAM.
#include "base/AppPaths.h"
#include "cli/CliCommand.h"
#include "tests/cli/CliRun.h"
#include "tests/cli/SimProcess.h"
#include "files/ParamFile.h"
#include "model/FrequencyConverter.h"
#include "sim/SampleConverter.h"
#include "sim/SimDescription.h"
#include "sim/SimImage.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <vector>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace tvx::cli {
namespace {

using clitest::Companion;
using clitest::TSimProcess;
using clitest::TRun;

// The parameter file's values against the converter's RAM, except those the running
// converter keeps changing.
void ExpectValuesOfTheSample(const std::string& file) {
    // Compares the file's values with a reference RAM image built in-process from the sample
    // description, the same description the simulator serves by default.
    TFrequencyConverter read;
    TScriptedMessageDialog messages;
    ASSERT_TRUE(ReadParamFile(file, read, messages));
    TSimDescription d;
    TConverterImage image;
    std::string error;
    ASSERT_TRUE(ParseSimDescription(SampleConverterDescription(), d, error)) << error;
    ASSERT_TRUE(BuildConverterImage(d, 1, image, error)) << error;
    int compared = 0;
    for (const auto& [index, p] : d.params) {
        // Skips the parameters that have a live source or use format 13 or 21, so only values that
        // should not move between the read and this check are compared.
        if (!p.live.empty() || p.format == 13 || p.format == 21) continue;
        EXPECT_EQ(read.ParamTable.at(index).Value, image.ram[index]) << "parameter " << index;
        ++compared;
    }
    // More than 200 values compared, so a filter that skipped nearly everything would fail here
    // instead of passing quietly.
    EXPECT_GT(compared, 200);
}

// The program's folders (the table cache among them) in a test's own folder.
class TAppPathsScope {
public:
    // Keeps the current program paths and puts the program's folders under the test's folder; the
    // destructor puts the kept paths back, so later tests use the normal folders.
    explicit TAppPathsScope(const std::filesystem::path& dir) : saved_(AppPaths()) {
        SetAppPaths(TAppPaths(dir / "tarvolinex", dir / "config"));
    }
    ~TAppPathsScope() { SetAppPaths(saved_); }

private:
    TAppPaths saved_;
};

// The simulator and the path scope end with the inner block; the checks after it work from the
// written files alone.
TEST(CliRead, ReadsTheConverterIntoACheckedParameterFile) {
    test::TTempFolder dir;
    const std::string link = (dir / "zym").string();
    const std::string out = (dir / "read.par").string();
    {
        TAppPathsScope paths(dir.Path());
        TSimProcess sim(link);
        ASSERT_TRUE(sim.Serving());
        const TRun r = Companion({"read", "--port", link, "-o", out});
        ASSERT_EQ(r.code, kExitOk) << r.err;
        EXPECT_NE(r.err.find("Paraméter tábla..."), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("100%"), std::string::npos) << r.err;
    }

    EXPECT_EQ(Companion({"check", out}).code, kExitOk);
    const auto cacheDir = dir / "data";
    ASSERT_TRUE(std::filesystem::is_directory(cacheDir));
    // The table readout left a cache in dir/data; every .dat file there must pass check as well.
    for (const auto& entry : std::filesystem::directory_iterator(cacheDir)) {
        // The history keeps its database beside the cache.
        if (entry.path().extension() != ".dat") continue;
        const TRun check = Companion({"check", entry.path().string()});
        EXPECT_EQ(check.code, kExitOk) << check.err;
    }
    ExpectValuesOfTheSample(out);
}

// The seed makes the late and dropped answers come out the same on every run, so a failure can be
// repeated.
TEST(CliRead, ReadIsExactUnderBurstyDeliveryAndALossyLine) {
    // The converter's output comes in bursts up to 60 ms apart, some answers are
    // lost, some come only after the next display frame.
    test::TTempFolder dir;
    const std::string link = (dir / "zym").string();
    const std::string out = (dir / "read.par").string();
    {
        TAppPathsScope paths(dir.Path());
        TSimProcess sim(link, {"--seed", "5", "--bursts", "60", "--late", "0.1", "--drop", "0.02"});
        ASSERT_TRUE(sim.Serving());
        const TRun r = Companion({"read", "--port", link, "-o", out});
        ASSERT_EQ(r.code, kExitOk) << r.err;
    }
    EXPECT_EQ(Companion({"check", out}).code, kExitOk);
    ExpectValuesOfTheSample(out);
}

// The path scope lives for the whole test, so the cache folder checked below is the one this read
// would have used.
TEST(CliRead, TablesThatDoNotFitTogetherFailWithoutAFileOrACache) {
    test::TTempFolder dir;
    const std::string link = (dir / "zym").string();
    const std::string out = (dir / "read.par").string();
    TAppPathsScope paths(dir.Path());
    TSimProcess sim(link, {"--desc", TVX_SIM_BROKEN});
    ASSERT_TRUE(sim.Serving());
    const TRun r = Companion({"read", "--port", link, "-o", out});
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_NE(r.err.find("A frekvenciaváltó tábláit nem sikerült beolvasni"), std::string::npos) << r.err;
    // No "Mentve" line on stderr, because nothing was saved.
    EXPECT_EQ(r.err.find("Mentve"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out));
    const auto cacheDir = dir / "data";
    std::vector<std::string> cached;
    // directory_iterator throws when the folder is missing, so this loop also requires that the
    // read created the data folder.
    for (const auto& entry : std::filesystem::directory_iterator(cacheDir))
        if (entry.path().extension() == ".dat") cached.push_back(entry.path().filename().string());
    // The message after << is only evaluated when the check fails, so front() is called only on a
    // non-empty list.
    EXPECT_TRUE(cached.empty()) << cached.front();
}

TEST(CliRead, UsageAndFailures) {
    EXPECT_EQ(Companion({"read", "--port", "SIM"}).code, kExitUsage);
    EXPECT_EQ(Companion({"read", "-o", "x.par"}).code, kExitUsage);
    // With --port and -o both given, a device path that does not exist is a failure with its own
    // message, not a usage error.
    const TRun missing = Companion({"read", "--port", "/nonexistent/tty", "-o", "x.par"});
    EXPECT_EQ(missing.code, kExitFailed);
    EXPECT_NE(missing.err.find("Nincs ilyen soros port"), std::string::npos);
}

} // namespace
} // namespace tvx::cli
