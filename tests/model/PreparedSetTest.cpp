// A parameter set prepared without a converter, from a table cache file or the
// sample converter, and the list of converter types whose tables were seen.
#include "model/DataCache.h"
#include "model/PreparedSet.h"
#include "sim/model/SimModel.h"
#include "tests/support/DecimalSeparatorScope.h"
#include "tests/support/SampleModel.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace tvx {
namespace {

using test::TTempFolder;

// The sample converter as a table readout builds it: its RAM holds values that
// are not all defaults, which a prepared set must not take over.
TFrequencyConverter ReadSample() {
    TFrequencyConverter model;
    const std::string error = testing::BuildSampleModel(model);
    EXPECT_EQ(error, "");
    return model;
}

std::vector<std::string> Numbers(const TFrequencyConverter& model, const std::vector<std::size_t>& lines) {
    std::vector<std::string> numbers;
    for (const std::size_t m : lines) numbers.push_back(testing::Trimmed(model.MenuNumberText(m, true)));
    return numbers;
}

// The tables of `prepared` are those of `read`, every value is its default and
// the manufacturer number names no unit.
void ExpectPreparedFrom(const TFrequencyConverter& prepared, const TFrequencyConverter& read) {
    ASSERT_EQ(prepared.MenuCount, read.MenuCount);
    ASSERT_EQ(prepared.ParamTable.size(), read.ParamTable.size());
    ASSERT_EQ(prepared.TextVariables.size(), read.TextVariables.size());
    EXPECT_EQ(prepared.TableImage, read.TableImage);
    EXPECT_EQ(prepared.MenuTexts, read.MenuTexts);
    EXPECT_EQ(prepared.SelectorTable, read.SelectorTable);
    for (std::size_t m = 0; m < read.MenuCount; ++m) {
        EXPECT_EQ(prepared.MenuTable[m].Code, read.MenuTable[m].Code) << m;
        EXPECT_EQ(prepared.MenuTable[m].Flags, read.MenuTable[m].Flags) << m;
        EXPECT_EQ(prepared.MenuTable[m].Access, read.MenuTable[m].Access) << m;
    }
    for (std::size_t i = 0; i < read.ParamTable.size(); ++i) {
        const TParamEntry& p = prepared.ParamTable[i];
        EXPECT_EQ(p.DefaultValue, read.ParamTable[i].DefaultValue) << i;
        EXPECT_EQ(p.TypeWord, read.ParamTable[i].TypeWord) << i;
        EXPECT_EQ(p.Value, p.DefaultValue) << "parameter " << i;
    }
    for (std::size_t i = 0; i < read.TextVariables.size(); ++i)
        EXPECT_EQ(prepared.TextVariables[i].Value, prepared.TextVariables[i].DefaultValue) << "text variable " << i;

    EXPECT_TRUE(IsPreparedSet(prepared));
    EXPECT_FALSE(IsPreparedSet(read));
    EXPECT_EQ(prepared.TypeText(), read.TypeText());
    EXPECT_EQ(prepared.SoftwareVersionText(true), read.SoftwareVersionText(true));
    EXPECT_EQ(prepared.ManufacturerNumberText(), "0-7,5-0");
    // Still the converter type the cache was made for.
    EXPECT_EQ(prepared.CacheFileName(), read.CacheFileName());
}

class PreparedSet : public ::testing::Test {
protected:
    testsupport::TDecimalSeparatorScope comma_{","};
    TTempFolder folder_;
};

TEST_F(PreparedSet, FromTheCacheOfAReadConverter) {
    const TFrequencyConverter read = ReadSample();
    // Otherwise "every value is its default" would prove nothing.
    ASSERT_TRUE(std::any_of(read.ParamTable.begin(), read.ParamTable.end(),
                            [](const TParamEntry& p) { return p.Value != p.DefaultValue; }));
    ASSERT_TRUE(SaveCache(read, TCacheFolders::Under(folder_.Path())));

    TFrequencyConverter prepared;
    ASSERT_EQ(PreparedSetFromCache(folder_.Path() / "data" / read.CacheFileName(), prepared), "");
    ExpectPreparedFrom(prepared, read);
}

TEST_F(PreparedSet, FromTheSampleConverter) {
    const TFrequencyConverter read = ReadSample();
    TFrequencyConverter prepared;
    ASSERT_EQ(SamplePreparedSet(prepared), "");
    ExpectPreparedFrom(prepared, read);
    // The menu references keep their default line: 1-1-1 to 1-1-3.
    EXPECT_EQ(Numbers(prepared, MenuReferenceLines(prepared)),
              (std::vector<std::string>{"11-22-1", "11-22-2", "11-22-3"}));
    for (const std::size_t m : MenuReferenceLines(prepared))
        EXPECT_TRUE(prepared.EqualsDefault(m, true)) << prepared.MenuNumberText(m, true);
}

TEST_F(PreparedSet, RefusedTablesLeaveTheModelAsItWas) {
    const TFrequencyConverter read = ReadSample();
    TCacheContents sound{read.Identity.Words, read.DirectoryWords, read.TableImage};
    struct TCase {
        const char* name;
        void (*spoil)(TCacheContents&);
        const char* reason;
    };
    const TCase cases[] = {
        {"table shorter than the directory says", [](TCacheContents& c) { c.Table.pop_back(); },
         "A tábla hossza nem egyezik a könyvtárral"},
        {"identification block too short", [](TCacheContents& c) { c.Identity.resize(15); }, "Hibás azonosító blokk"},
        {"no menu line", [](TCacheContents& c) { std::fill(c.Table.begin(), c.Table.end(), kMenuEndCode); },
         "A táblákban nincs menüsor"},
    };
    for (const TCase& c : cases) {
        TCacheContents contents = sound;
        c.spoil(contents);
        TFrequencyConverter model = read;
        EXPECT_EQ(BuildPreparedSet(contents, model), c.reason) << c.name;
        EXPECT_EQ(model.ParamTable[1].Value, read.ParamTable[1].Value) << c.name;
        EXPECT_FALSE(IsPreparedSet(model)) << c.name;
    }
}

// ---------------------------------------------------------------- the seen types

class SeenCacheFiles : public PreparedSet {
protected:
    // Saves the sample's tables as those of software build `build` and dates the file.
    std::filesystem::path Save(const TCacheFolders& folders, std::uint16_t build, int minutesAgo) {
        TFrequencyConverter model = sample_;
        model.Identity.Words[model.Identity.Words.size() - kIdentificationWords + 1] = build;
        EXPECT_TRUE(SaveCache(model, folders));
        std::filesystem::path file = folders.data / model.CacheFileName();
        if (!std::filesystem::exists(file)) file = folders.fallback / model.CacheFileName();
        std::filesystem::last_write_time(file, now_ - std::chrono::minutes(minutesAgo));
        return file;
    }
    std::filesystem::file_time_type now_ = std::filesystem::file_time_type::clock::now();
    TFrequencyConverter sample_ = ReadSample();
};

TEST_F(SeenCacheFiles, NewestFirstAndUnreadableFilesLeftOut) {
    const auto folders = TCacheFolders::Under(folder_.Path());
    const auto older = Save(folders, 3001, 60);
    const auto newest = Save(folders, 3002, 1);
    const auto middle = Save(folders, 3003, 30);
    // Only the fallback holds this one (a copy from before the data folder).
    const auto inFallback = Save({"", folders.fallback}, 3004, 45);
    // A damaged cache file, newer than all, and a file that is no cache at all.
    TBytes bytes = CacheFileBytes(sample_);
    bytes[bytes.size() - 1] ^= 0x55;
    TTempFolder::Write(folders.data / "damaged.dat", std::string(bytes.begin(), bytes.end()));
    TTempFolder::Write(folders.data / "notes.dat", "not a cache");
    TTempFolder::Write(folders.data / "other.txt", std::string(bytes.begin(), bytes.end()));

    const std::vector<TSeenConverterType> seen = ListSeenConverterTypes(folders);
    std::vector<std::filesystem::path> files;
    for (const auto& s : seen) files.push_back(s.File);
    EXPECT_EQ(files, (std::vector<std::filesystem::path>{newest, middle, inFallback, older}));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].TypeText, "ZYM-T075 7,5 (400V)");
    EXPECT_EQ(seen[0].RatedPowerText, "7,5");
    EXPECT_EQ(seen[0].Voltage, 400);
    EXPECT_EQ(seen[0].SoftwareVersion, "8.47.1 (3002)");
}

TEST_F(SeenCacheFiles, TheDataFolderCopyHidesTheFallbacks) {
    const auto folders = TCacheFolders::Under(folder_.Path());
    const auto inData = Save(folders, 3001, 10);
    const auto stale = Save({"", folders.fallback}, 3001, 1);
    ASSERT_NE(inData, stale);
    const auto seen = ListSeenConverterTypes(folders);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].File, inData);
    EXPECT_TRUE(ListSeenConverterTypes(TCacheFolders::Under(folder_ / "nothing here")).empty());
}

} // namespace
} // namespace tvx
