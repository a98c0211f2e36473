// The companion's new: a parameter file prepared without a converter, from a table
// cache file or the sample converter.
#include "files/ParamFile.h"
#include "model/DataCache.h"
#include "model/PreparedSet.h"
#include "tests/cli/CliRun.h"
#include "tests/support/DecimalSeparatorScope.h"
#include "tests/support/SampleModel.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

namespace tvx::cli {
namespace {

using clitest::Companion;
using clitest::Lines;
using clitest::TRun;

// Each test gets its own temporary folder, and keeps the decimal separator at a comma for as long
// as the fixture lives.
class CliNew : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    // The sample's tables as a table readout caches them; the file's path.
    std::string WriteCache() {
        // BuildSampleModel answers with an empty string when the sample model was built, so
        // anything else fails the test with its text.
        TFrequencyConverter read;
        EXPECT_EQ(testing::BuildSampleModel(read), "");
        EXPECT_TRUE(SaveCache(read, TCacheFolders::Under(folder_.Path())));
        // SaveCache puts the file in the "data" folder under the temporary folder, named by the
        // converter's CacheFileName, so the path can be built here without a search.
        return (folder_.Path() / "data" / read.CacheFileName()).string();
    }
    testsupport::TDecimalSeparatorScope comma_{","};
    test::TTempFolder folder_;
};

// The expected bytes are built in-process from the same cache (PreparedSetFromCache, then
// BuildParamFileImage and ParamFileBytes), and the file that new wrote must match them byte for
// byte.
TEST_F(CliNew, FromCacheWritesThePreparedSetAsTheWriterDoes) {
    const std::string cache = WriteCache();
    const TRun r = Companion({"new", "--from", cache, "-o", Path("uj.par")});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_TRUE(r.out.empty());
    // The menu references are named for review.
    EXPECT_EQ(Lines(r.err), (std::vector<std::string>{"Ellenőrizendő menühivatkozás: 11-22-1",
                                                      "Ellenőrizendő menühivatkozás: 11-22-2",
                                                      "Ellenőrizendő menühivatkozás: 11-22-3"}));

    TFrequencyConverter prepared;
    ASSERT_EQ(PreparedSetFromCache(cache, prepared), "");
    TParamFileImage image;
    ASSERT_TRUE(BuildParamFileImage(prepared, image));
    const TBytes expected = ParamFileBytes(image);
    EXPECT_EQ(test::TTempFolder::Read(Path("uj.par")), std::string(expected.begin(), expected.end()));

    // What was written reads back as the prepared set.
    TFrequencyConverter reread;
    // Messages go to a scripted dialog, so the read runs without a window.
    TScriptedMessageDialog messages;
    ASSERT_TRUE(ReadParamFile(Path("uj.par"), reread, messages));
    EXPECT_TRUE(IsPreparedSet(reread));
    // A prepared set holds every value at its default, so any row that differs was changed on the
    // way through the file.
    for (const TParamEntry& p : reread.ParamTable) EXPECT_EQ(p.Value, p.DefaultValue);

    const TRun check = Companion({"check", Path("uj.par")});
    EXPECT_EQ(check.code, kExitOk) << check.err;
}

// Three ways a cache file is refused, each with its own reason line: one never written, one with
// text that is not a cache file, and a real cache whose last byte was altered.
TEST_F(CliNew, RefusedCacheFilesWriteNothing) {
    const std::string cache = WriteCache();
    std::string damaged = test::TTempFolder::Read(cache);
    // An XOR with 0x21 always changes the byte, and only the last one, so the start of the file is
    // left unchanged and the refusal comes from the check word instead.
    damaged.back() = static_cast<char>(damaged.back() ^ 0x21);
    test::TTempFolder::Write(Path("damaged.dat"), damaged);
    test::TTempFolder::Write(Path("foreign.dat"), "TAVRON - nothing of ours here, a few words long");
    struct TCase {
        const char* file;
        const char* reason;
    };
    for (const TCase& c : {TCase{"missing.dat", "missing.dat: A fájl nem nyitható meg"},
                           TCase{"foreign.dat", "foreign.dat: Hibás fejléc"},
                           TCase{"damaged.dat", "damaged.dat: Hibás ellenőrző szó"}}) {
        const TRun r = Companion({"new", "--from", Path(c.file), "-o", Path("uj.par")});
        EXPECT_EQ(r.code, kExitFailed) << c.file;
        EXPECT_EQ(r.err, std::string(c.reason) + "\nNem készült paraméter fájl.\n") << c.file;
        // The same output name is used in every case, so a file left behind by any refused run
        // would show up here.
        EXPECT_FALSE(std::filesystem::exists(Path("uj.par"))) << c.file;
    }
}

// Each case lacks a source or an output, gives both sources, or adds an extra word; each one must
// exit with the usage code and print exactly the usage line.
TEST_F(CliNew, WrongArgumentsShowTheUsage) {
    const std::string usage = "Használat: tarvolinex-cli new --from CACHE.dat|--sample -o KIMENET.par\n";
    const std::vector<std::vector<std::string>> cases = {
        {"new"},
        {"new", "--sample"},
        {"new", "-o", Path("uj.par")},
        {"new", "--sample", "--from", Path("a.dat"), "-o", Path("uj.par")},
        {"new", "--sample", "-o", Path("uj.par"), "extra"},
    };
    for (const auto& words : cases) {
        const TRun r = Companion(words);
        // The cases have 1, 2, 3, 6 and 5 words, so the word count is enough to tell which case
        // failed.
        EXPECT_EQ(r.code, kExitUsage) << words.size();
        EXPECT_EQ(r.err, usage) << words.size();
    }
    const TRun unknown = Companion({"new", "--sample", "--port", "SIM", "-o", Path("uj.par")});
    EXPECT_EQ(unknown.code, kExitUsage);
    // An unknown option adds its own text to stderr, so only the presence of the usage line is
    // checked, not that it is the whole output.
    EXPECT_NE(unknown.err.find(usage), std::string::npos) << unknown.err;
    EXPECT_FALSE(std::filesystem::exists(Path("uj.par")));
}

TEST_F(CliNew, SampleSetShowsAsPrepared) {
    const TRun r = Companion({"new", "--sample", "-o", Path("minta.par")});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    const TRun shown = Companion({"show", Path("minta.par")});
    ASSERT_EQ(shown.code, kExitOk) << shown.err;
    const auto lines = Lines(shown.out);
    // At least the three lines starting with "#" and one row, so the loop below checks at least
    // one row.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "# Frekvenciaváltó: ZYM-T075 7,5 (400V)");
    EXPECT_EQ(lines[1], "# előkészített");
    EXPECT_EQ(lines[2], "# 8.47.1 (3127)");
    // Every row at its default: no "*" mark.
    for (std::size_t i = 3; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].substr(lines[i].rfind('\t') + 1).find('*'), std::string::npos) << lines[i];
}

} // namespace
} // namespace tvx::cli
