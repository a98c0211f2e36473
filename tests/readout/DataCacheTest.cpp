// The table cache file: its words, its checks, where it is looked for and how it is written.
#include "base/FileWrite.h"
#include "model/DataCache.h"
#include "model/FrequencyConverter.h"
#include "protocol/ValueConversions.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

using test::TTempFolder;

// A converter with a small table area of 70 words and its identification block.
TFrequencyConverter SmallConverter(std::uint16_t build = 3127) {
    // Only directory words 0 and 1 give region lengths here, 30 + 40 = 70 table words. Words 24–30
    // are set to the same addresses the readout tests use.
    TWords dir(32, 0);
    dir[0] = 30;
    dir[1] = 40;
    dir[24] = 0x0100;
    dir[26] = 0x0400;
    dir[28] = 0x1000;
    dir[30] = 0x7F60;
    TFrequencyConverter c;
    c.SetDirectory(dir);
    TWords identity = enginetest::IdentityBlock(c.IdentityLength, 8471, 10542);
    // The build sits at offset 1 of the identity's last 16 words, among the words the rejection
    // test below alters.
    identity[identity.size() - 16 + 1] = build;
    c.Identity.Store(identity);
    // i*7+3 gives every table word a different value, so a shifted or lost word shows in the
    // comparison.
    for (std::size_t i = 0; i < c.TableImage.size(); ++i) c.TableImage[i] = static_cast<std::uint16_t>(i * 7 + 3);
    return c;
}

void WriteBytes(const std::filesystem::path& file, const TBytes& bytes) {
    TTempFolder::Write(file, std::string(bytes.begin(), bytes.end()));
}

// File words are little-endian: the low byte comes first.
std::uint16_t WordAt(const TBytes& b, std::size_t i) { return static_cast<std::uint16_t>(b[2 * i] | (b[2 * i + 1] << 8)); }
void SetWordAt(TBytes& b, std::size_t i, std::uint16_t w) {
    b[2 * i] = static_cast<std::uint8_t>(w & 0xFF);
    b[2 * i + 1] = static_cast<std::uint8_t>(w >> 8);
}

// The layout checked here begins with 18 bytes of plain header text, read as 9 words. Next come
// those 9 words sealed with their index as selector. Then the identity, the 32 directory words and
// the table follow, each after its length sealed with selector 1, and each word sealed with its
// index within the block. The file ends with a check word.
TEST(DataCache, FileLayoutIsSealedWordByWord) {
    const TFrequencyConverter c = SmallConverter();
    const TBytes b = CacheFileBytes(c);
    const std::size_t n = c.IdentityLength;
    const std::size_t m = c.TableImage.size();
    ASSERT_EQ(b.size(), 2 * (18 + 1 + n + 1 + 32 + 1 + m + 1));
    EXPECT_EQ(std::string(b.begin(), b.begin() + 18), "Tarvolinex ZyM >>>");
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(UnsealFileWord(WordAt(b, 9 + i), static_cast<std::uint16_t>(i)), WordAt(b, i));
    EXPECT_EQ(UnsealFileWord(WordAt(b, 18), 1), n);
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_EQ(UnsealFileWord(WordAt(b, 19 + i), static_cast<std::uint16_t>(i)), c.Identity.Words[i]);
    const std::size_t dir = 19 + n;
    EXPECT_EQ(UnsealFileWord(WordAt(b, dir), 1), 32);
    for (std::size_t i = 0; i < 32; ++i)
        EXPECT_EQ(UnsealFileWord(WordAt(b, dir + 1 + i), static_cast<std::uint16_t>(i)), c.DirectoryWords[i]);
    const std::size_t table = dir + 33;
    EXPECT_EQ(UnsealFileWord(WordAt(b, table), 1), m);
    for (std::size_t i = 0; i < m; ++i)
        EXPECT_EQ(UnsealFileWord(WordAt(b, table + 1 + i), static_cast<std::uint16_t>(i)), c.TableImage[i]);
    std::uint16_t sum = 0;
    // The check word is the 16-bit wrapping sum of the stored, still sealed words from the sealed
    // header (word 18 on) through the table, then sealed with selector 1.
    for (std::size_t i = 18; i < table + 1 + m; ++i) sum = static_cast<std::uint16_t>(sum + WordAt(b, i));
    EXPECT_EQ(UnsealFileWord(WordAt(b, table + 1 + m), 1), sum);
}

TEST(DataCache, SavedCacheLoadsIntoTheSameConverter) {
    TTempFolder folder;
    // Under a folder, the cache goes to its "data" subfolder. The folder itself is the fallback,
    // as the tests below show.
    const auto folders = TCacheFolders::Under(folder.Path());
    const TFrequencyConverter saved = SmallConverter();
    ASSERT_TRUE(SaveCache(saved, folders));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "data" / saved.CacheFileName()));
    // After a successful save no ".tmp" file may be left beside the cache.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "data" / (saved.CacheFileName() + ".tmp")));

    TFrequencyConverter loaded = SmallConverter();
    // The table is zeroed first, so equality can only come from the load.
    std::fill(loaded.TableImage.begin(), loaded.TableImage.end(), 0);
    ASSERT_TRUE(LoadCache(loaded, folders));
    EXPECT_EQ(loaded.TableImage, saved.TableImage);
}

TEST(DataCache, FileInTheFallbackFolderIsFoundToo) {
    TTempFolder folder;
    const TFrequencyConverter saved = SmallConverter();
    WriteBytes(folder.Path() / saved.CacheFileName(), CacheFileBytes(saved));
    TFrequencyConverter loaded = SmallConverter();
    loaded.TableImage.assign(loaded.TableImage.size(), 0);
    EXPECT_TRUE(LoadCache(loaded, TCacheFolders::Under(folder.Path())));
    EXPECT_EQ(loaded.TableImage, saved.TableImage);
}

TEST(DataCache, DamagedOrForeignFilesAreRejectedAndLeaveTheModelAlone) {
    const TFrequencyConverter good = SmallConverter();
    const std::size_t n = good.IdentityLength;
    // 18 header words, the identity length word, n identity words, the directory length word
    // (index 19 + n) and 32 directory words put the table length word at 19 + n + 33.
    const std::size_t table = 19 + n + 33;
    struct TCase {
        std::string name;
        std::function<void(TBytes&)> damage;
        std::string check; // what the file check says; empty: the file itself is sound
    };
    const std::vector<TCase> cases{
        {"foreign header", [](TBytes& b) { b[0] = 'X'; }, "Hibás fejléc"},
        {"sealed header", [](TBytes& b) { SetWordAt(b, 12, static_cast<std::uint16_t>(WordAt(b, 12) ^ 1)); },
         "Hibás lezárt fejléc"},
        {"one table word", [&](TBytes& b) { SetWordAt(b, table + 5, static_cast<std::uint16_t>(WordAt(b, table + 5) + 1)); },
         "Hibás ellenőrző szó"},
        {"check word", [&](TBytes& b) { SetWordAt(b, b.size() / 2 - 1, static_cast<std::uint16_t>(WordAt(b, b.size() / 2 - 1) + 1)); },
         "Hibás ellenőrző szó"},
        {"cut short", [](TBytes& b) { b.resize(b.size() - 3); }, "A fájl csonka"},
        {"empty", [](TBytes& b) { b.clear(); }, "A fájl csonka"},
        {"directory length", [&](TBytes& b) { SetWordAt(b, 19 + n, SealFileWord(31, 1)); }, "Hibás könyvtár hossz"},
        {"table length past the end", [&](TBytes& b) { SetWordAt(b, table, SealFileWord(60000, 1)); }, "A fájl csonka"},
    };
    // Each case damages a fresh copy of a good file and expects the check's message, which is
    // empty when the file is sound. Word 12 lies in the sealed header copy (words 9–17). A changed
    // table word or check word is caught only by the sum. Directory length 31 is refused even
    // though the file is otherwise whole.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTempFolder folder;
        TBytes bytes = CacheFileBytes(good);
        c.damage(bytes);
        const auto file = folder.Path() / "data" / good.CacheFileName();
        std::filesystem::create_directories(file.parent_path());
        WriteBytes(file, bytes);
        EXPECT_EQ(CheckCacheFile(file), c.check);
        TFrequencyConverter target = SmallConverter();
        // The 0xAAAA pattern shows whether a refused load wrote any table word.
        target.TableImage.assign(target.TableImage.size(), 0xAAAA);
        EXPECT_FALSE(LoadCache(target, TCacheFolders::Under(folder.Path())));
        EXPECT_EQ(target.TableImage, TWords(target.TableImage.size(), 0xAAAA));
    }
}

// These files pass the file check, but their identity words (offsets 0, 1, 6 and 9 of the last 16)
// or directory word 24 differ from the connected converter's, so loading must refuse them.
TEST(DataCache, SoundFileOfAnotherConverterIsRejected) {
    struct TCase {
        std::string name;
        std::function<void(TFrequencyConverter&)> change;
    };
    const std::vector<TCase> cases{
        {"build", [](TFrequencyConverter& c) { c.Identity.Words[c.Identity.Words.size() - 16 + 1] += 1; }},
        {"version", [](TFrequencyConverter& c) { c.Identity.Words[c.Identity.Words.size() - 16 + 0] += 1; }},
        {"voltage", [](TFrequencyConverter& c) { c.Identity.Words[c.Identity.Words.size() - 16 + 6] += 1; }},
        {"type", [](TFrequencyConverter& c) { c.Identity.Words[c.Identity.Words.size() - 16 + 9] ^= 0x0101; }},
        {"directory", [](TFrequencyConverter& c) { c.DirectoryWords[24] += 1; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTempFolder folder;
        TFrequencyConverter other = SmallConverter();
        c.change(other);
        const TFrequencyConverter connected = SmallConverter();
        // The other converter's file under the connected converter's name.
        const auto file = folder.Path() / connected.CacheFileName();
        // Named after the connected converter, the file is found by name, so only its contents can
        // make the load fail.
        WriteBytes(file, CacheFileBytes(other));
        EXPECT_EQ(CheckCacheFile(file), "");
        TFrequencyConverter target = SmallConverter();
        target.TableImage.assign(target.TableImage.size(), 0);
        EXPECT_FALSE(LoadCache(target, TCacheFolders::Under(folder.Path())));
        EXPECT_EQ(target.TableImage, TWords(target.TableImage.size(), 0));
    }
    // Words outside the identifying ones (the serial number, word 5) do not matter.
    TTempFolder folder;
    TFrequencyConverter sameType = SmallConverter();
    // The file name comes from `sameType`, yet the default converter finds it, so neither the name
    // nor the identity match depends on offset 5.
    sameType.Identity.Words[sameType.Identity.Words.size() - 16 + 5] += 1;
    WriteBytes(folder.Path() / sameType.CacheFileName(), CacheFileBytes(sameType));
    TFrequencyConverter target = SmallConverter();
    EXPECT_TRUE(LoadCache(target, TCacheFolders::Under(folder.Path())));
}

TEST(DataCache, TableOfAnotherLengthThanTheDirectoryIsRejected) {
    TTempFolder folder;
    TFrequencyConverter other = SmallConverter();
    // One word fewer than the directory's 70 makes a file that is sound but does not fit.
    other.TableImage.resize(other.TableImage.size() - 1);
    WriteBytes(folder.Path() / other.CacheFileName(), CacheFileBytes(other));
    TFrequencyConverter target = SmallConverter();
    const TWords before = target.TableImage;
    EXPECT_FALSE(LoadCache(target, TCacheFolders::Under(folder.Path())));
    EXPECT_EQ(target.TableImage, before);
}

TEST(DataCache, FailedWriteLeavesTheOldFile) {
    TTempFolder folder;
    const auto folders = TCacheFolders::Under(folder.Path());
    const TFrequencyConverter first = SmallConverter();
    ASSERT_TRUE(SaveCache(first, folders));
    const auto file = folder.Path() / "data" / first.CacheFileName();
    const std::string old = TTempFolder::Read(file);

    // The disk fills up while the new file is written.
    SetWriteFaultHook([](TWriteStep step) { return step == TWriteStep::Write; });
    TFrequencyConverter second = SmallConverter();
    second.TableImage[0] += 1;
    EXPECT_FALSE(SaveCache(second, folders));
    SetWriteFaultHook(nullptr);
    // The old file is still there byte for byte and still passes the check.
    EXPECT_EQ(TTempFolder::Read(file), old);
    EXPECT_EQ(CheckCacheFile(file), "");
}

TEST(DataCache, DataFolderThatCannotBeCreatedFallsBack) {
    TTempFolder folder;
    // A file named "data" keeps the folder from being made.
    TTempFolder::Write(folder.Path() / "data", "x");
    const TFrequencyConverter c = SmallConverter();
    ASSERT_TRUE(SaveCache(c, TCacheFolders::Under(folder.Path())));
    EXPECT_EQ(CheckCacheFile(folder.Path() / c.CacheFileName()), "");
    TFrequencyConverter target = SmallConverter();
    EXPECT_TRUE(LoadCache(target, TCacheFolders::Under(folder.Path())));
}

TEST(DataCache, MissingFileIsReportedByTheCheck) {
    TTempFolder folder;
    // Neither folder has the file, so the load fails too.
    EXPECT_EQ(CheckCacheFile(folder.Path() / "none.dat"), "A fájl nem nyitható meg");
    TFrequencyConverter c = SmallConverter();
    EXPECT_FALSE(LoadCache(c, TCacheFolders::Under(folder.Path())));
}

} // namespace
} // namespace tvx
