// The log file: its exact layout, the round trip, and every refusal of the reader.
#include "logs/LogFile.h"
#include "tests/logs/LogFixture.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace tvx {
namespace {

using logtest::ForgeFrom;
using logtest::MakeLog;
using logtest::SmallModel;
using logtest::TForgedLog;

// The two lines that every check failure reports. The second one is also the only line shown when
// a file cannot be opened at all.
const std::vector<std::string> kCheckLines{"Chksum hiba!", "A fájlt nem lehet megnyitni."};

// Decodes the log and builds the rows a window would show, with the tables of `m` and the kind
// stored in the log. The tests compare these rows instead of the raw structures.
std::vector<TLogRow> RowsOf(const TFrequencyConverter& m, const TRawLog& log) {
    return LogRows(DecodeLog(log), m, LogKindOf(log.Kind));
}

// The program's writer must produce exactly the fixture's forged words, for a partly filled ring,
// a full ring of 255 entries, and a count of 0.
TEST(LogFile, WriterLaysTheFileOutWordByWord) {
    const TFrequencyConverter m = SmallModel();
    struct Case {
        TLogKind kind;
        std::uint16_t count, newest;
    };
    const Case cases[] = {{TLogKind::Events, 40, 10}, {TLogKind::Errors, 255, 1}, {TLogKind::Events, 0, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const TRawLog log = MakeLog(c.count, c.newest, c.kind);
        const TWords words = BuildLogFileImage(m, log, c.kind);
        EXPECT_EQ(words, ForgeFrom(m, log, c.kind).Words());
        const TBytes bytes = LogFileBytes(words);
        // The first 28 bytes, which are the first 14 words, are the header text. Word 14 is the
        // file version and word 15 is the kind.
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 28), "TAVRON - Tarvolinex log file");
        EXPECT_EQ(words[14], 4772);
        EXPECT_EQ(words[15], static_cast<std::uint16_t>(c.kind));
    }
}

TEST(LogFile, CountZeroKeepsTheTablesAndChecksNewestOnly) {
    const TFrequencyConverter m = SmallModel();
    const TWords words = BuildLogFileImage(m, MakeLog(0, 7, TLogKind::Events), TLogKind::Events);
    // Each of the three sections has a length word and a check word, 3 * 2 in all, besides its
    // contents.
    const std::size_t tables = 3 * 2 + m.Identity.Words.size() + m.EventTable.size() + m.EventTexts.size();
    // The 16 words of header, version and kind, the sections, then four words: count, newest, the
    // entries' check and the file check.
    ASSERT_EQ(words.size(), 16 + tables + 4);
    EXPECT_EQ(words[16 + tables], 0) << "count";
    EXPECT_EQ(words[16 + tables + 1], 7) << "newest";
    // With no entries, the entries' check is count + newest = 0 + 7 = 7.
    EXPECT_EQ(words[16 + tables + 2], 7) << "section check 4 is the newest index";

    TFrequencyConverter read;
    // The store starts with a different count, newest and kind, so the read must overwrite all
    // three.
    TRawLog store = MakeLog(12, 3, TLogKind::Errors);
    ASSERT_EQ(DecodeLogFile(LogFileBytes(words), read, store), TLogReadResult::Ok);
    EXPECT_EQ(store.Count, 0);
    EXPECT_EQ(store.Newest, 7);
    // The file was built with TLogKind::Events, so the read kind must be 2.
    EXPECT_EQ(store.Kind, 2);
    EXPECT_TRUE(RowsOf(read, store).empty());
    EXPECT_EQ(read.EventTexts, m.EventTexts);
}

TEST(LogFile, ReadFileShowsTheSameRowsAndCarriesItsOwnTables) {
    const TFrequencyConverter m = SmallModel();
    for (const TLogKind kind : {TLogKind::Events, TLogKind::Errors}) {
        // Newest 1 with 255 entries makes the entries wrap from slot 1 back past slot 0 to the top
        // of the ring.
        const TRawLog log = MakeLog(255, 1, kind);
        TFrequencyConverter read;
        TRawLog store; // what the store held before does not matter
        ASSERT_EQ(DecodeLogFile(LogFileBytes(BuildLogFileImage(m, log, kind)), read, store), TLogReadResult::Ok);
        // The rows are built with the tables read from the file and must equal those built from
        // the model.
        EXPECT_EQ(RowsOf(read, store), RowsOf(m, log));
        EXPECT_EQ(read.Identity.Words, m.Identity.Words);
        EXPECT_TRUE(read.Identity.Loaded);
        EXPECT_EQ(read.TypeText(), m.TypeText());
        // Only the file's own kind loads a table. The other kind's table stays empty.
        if (kind == TLogKind::Events) {
            EXPECT_EQ(read.EventTable, m.EventTable);
            EXPECT_TRUE(read.ErrorTable.empty());
        } else {
            EXPECT_EQ(read.ErrorTexts, m.ErrorTexts);
            EXPECT_TRUE(read.EventTable.empty());
        }
    }
}

TEST(LogFile, VersionUpToOursOpensAndANewerOneIsRefused) {
    const TFrequencyConverter m = SmallModel();
    const TRawLog log = MakeLog(5, 200, TLogKind::Errors);
    struct Case {
        std::uint16_t version;
        TLogReadResult result;
    };
    for (const Case c : {Case{4771, TLogReadResult::Ok}, Case{4772, TLogReadResult::Ok},
                         Case{4773, TLogReadResult::Newer}, Case{0xFFFF, TLogReadResult::Newer}}) {
        SCOPED_TRACE(c.version);
        TForgedLog f = ForgeFrom(m, log, TLogKind::Errors);
        // Words() recomputes the file check over the new version, so the version is the only thing
        // that differs from a good file.
        f.version = c.version; // the file check is sealed over this version
        TFrequencyConverter read;
        TRawLog store;
        std::vector<std::string> lines;
        EXPECT_EQ(DecodeLogFile(LogFileBytes(f.Words()), read, store, &lines), c.result);
        if (c.result == TLogReadResult::Ok) EXPECT_EQ(RowsOf(read, store), RowsOf(m, log));
        else EXPECT_EQ(lines, std::vector<std::string>{"A fájl megnyitásához újabb Tarvolinex program szükséges!"});
    }
}

TEST(LogFile, EverySingleChangedWordIsRefusedAndChangesNothing) {
    const TFrequencyConverter m = SmallModel();
    const TForgedLog f = ForgeFrom(m, MakeLog(6, 2, TLogKind::Errors), TLogKind::Errors);
    const TWords good = f.Words();
    // Where section 2 (the error table) lies: its length, words and check.
    const std::size_t tableLength = 16 + 2 + f.identity.size();
    // tableLength is the index of the table's length word. tableCheck is the index of the table's
    // check word, which comes after the length word and the table's words.
    const std::size_t tableCheck = tableLength + 1 + f.table.size();
    const std::uint16_t check2 = good[tableCheck];

    // The converter's own log, which a refused file must leave as it was.
    const TRawLog converterLog = MakeLog(30, 250, TLogKind::Events);
    // Each word of the file is raised by one in turn. The header and version words get their own
    // results, while a raised kind word gives 4, an unknown kind. Every other word fails its
    // section or file check.
    for (std::size_t i = 0; i < good.size(); ++i) {
        SCOPED_TRACE(i);
        TWords changed = good;
        ++changed[i];
        // Both the model and the store start with data, so it is visible whether a refused read
        // wrote anything.
        TFrequencyConverter read = SmallModel();
        TRawLog store = converterLog;
        std::vector<std::string> lines;
        const TLogReadResult result = DecodeLogFile(LogFileBytes(changed), read, store, &lines);

        std::vector<std::string> expected = kCheckLines;
        TLogReadResult expectedResult = TLogReadResult::CheckFailed;
        if (i < 14) {
            expectedResult = TLogReadResult::NotLogFile;
            expected = {"Nem Tarvolinex napló fájl!"};
        } else if (i == 14) {
            expectedResult = TLogReadResult::Newer; // 4773
            expected = {"A fájl megnyitásához újabb Tarvolinex program szükséges!"};
        } else if (i == 15) {
            expectedResult = TLogReadResult::BadKind; // 4
            expected = {"Hibás file!"};
        } else if (i == tableLength) {
            // One word more: the old check word is summed and the texts' length taken as the check.
            const auto computed = static_cast<std::uint16_t>(2 * check2 + 1);
            expected.insert(expected.begin(), std::to_string(good[tableCheck + 1]) + "-" + std::to_string(computed));
        } else if (i > tableLength && i < tableCheck) {
            // A table word raised by one: the stored check is still check2, but the computed one
            // is check2 + 1.
            expected.insert(expected.begin(), std::to_string(check2) + "-" + std::to_string(check2 + 1));
        } else if (i == tableCheck) {
            // The check word itself raised: the stored value is check2 + 1, and the sum over the
            // table is still check2.
            expected.insert(expected.begin(), std::to_string(check2 + 1) + "-" + std::to_string(check2));
        }
        EXPECT_EQ(result, expectedResult);
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(store, converterLog);
        EXPECT_EQ(read.ErrorTable, SmallModel().ErrorTable);
        EXPECT_EQ(read.Identity.Words, SmallModel().Identity.Words);
    }
}

TEST(LogFile, TruncatedFilesAreRefused) {
    const TBytes full = LogFileBytes(BuildLogFileImage(SmallModel(), MakeLog(9, 4, TLogKind::Events), TLogKind::Events));
    const TRawLog converterLog = MakeLog(30, 250, TLogKind::Errors);
    // Every proper prefix of a good file is tried, from zero bytes up to the file's length minus
    // one.
    for (std::size_t length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        TFrequencyConverter read;
        TRawLog store = converterLog;
        std::vector<std::string> lines;
        const TLogReadResult result =
            DecodeLogFile(TBytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length)), read, store, &lines);
        // Shorter than 28 bytes, even the header is incomplete. From 28 bytes on, the cut file
        // fails the check.
        if (length < 28) {
            EXPECT_EQ(result, TLogReadResult::NotLogFile);
        } else {
            EXPECT_EQ(result, TLogReadResult::CheckFailed);
            EXPECT_EQ(lines, kCheckLines);
        }
        EXPECT_EQ(store, converterLog);
    }
    // Bytes after the file check word are not part of the file.
    TBytes longer = full;
    // A byte after the file check word is ignored, and the read succeeds.
    longer.push_back(0x55);
    TFrequencyConverter read;
    TRawLog store;
    EXPECT_EQ(DecodeLogFile(longer, read, store), TLogReadResult::Ok);
}

// Words() recomputes every check, so these files are refused for their counts and indexes, not for
// a bad sum.
TEST(LogFile, CountsAndIndexesOutsideTheRingAreRefusedEvenWhenTheChecksAgree) {
    const TFrequencyConverter m = SmallModel();
    const TForgedLog base = ForgeFrom(m, MakeLog(255, 254, TLogKind::Events), TLogKind::Events);
    struct Case {
        const char* what;
        std::uint16_t count;
        std::uint16_t newest;
        std::size_t entries;
    };
    const Case cases[] = {
        {"256 entries", 256, 0, 256},
        {"a count of 65535 with 256 entries", 0xFFFF, 0, 256},
        {"newest past the ring", 3, 256, 3},
        {"a table longer than the file", 0, 0, 0}, // below: the table length is raised
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TForgedLog f = base;
        f.count = c.count;
        f.newest = c.newest;
        f.entries.resize(c.entries, TRawLogEntry{1, 2, 3, 4});
        TWords words = f.Words();
        // The table's length word is changed after the words are built, so the table would run
        // past the file's end.
        if (c.entries == 0) words[16 + 2 + f.identity.size()] = 0xFFFF;
        TFrequencyConverter read;
        TRawLog store = MakeLog(3, 3, TLogKind::Errors);
        const TRawLog before = store;
        std::vector<std::string> lines;
        EXPECT_EQ(DecodeLogFile(LogFileBytes(words), read, store, &lines), TLogReadResult::CheckFailed);
        EXPECT_EQ(lines, kCheckLines);
        EXPECT_EQ(store, before);
    }
}

// Each test gets its own temporary folder and a scripted dialog that records the messages it is
// asked to show.
class LogFileOnDisk : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
    test::TTempFolder folder_;
    TScriptedMessageDialog messages_;
};

TEST_F(LogFileOnDisk, SavedFileOpensWithTheSameRowsAndSavingTwiceGivesTheSameBytes) {
    const TFrequencyConverter m = SmallModel();
    const TRawLog log = MakeLog(40, 10, TLogKind::Events);
    const std::string path = PathOf("events.log");
    // Saving the same log a second time replaces the file and must give byte-identical contents.
    ASSERT_TRUE(SaveLog(path, m, log, TLogKind::Events, messages_));
    const std::string first = test::TTempFolder::Read(path);
    ASSERT_TRUE(SaveLog(path, m, log, TLogKind::Events, messages_)) << "an existing file is replaced";
    EXPECT_EQ(test::TTempFolder::Read(path), first);
    TFrequencyConverter read;
    TRawLog store;
    ASSERT_TRUE(OpenLog(path, read, store, messages_));
    EXPECT_EQ(RowsOf(read, store), RowsOf(m, log));
    EXPECT_TRUE(messages_.Shown().empty());
    std::size_t files = 0;
    // Exactly one entry in the folder: the save leaves no temporary file beside the log.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder_.Path())) ++files;
    EXPECT_EQ(files, 1u) << "no temporary file left behind";
}

TEST_F(LogFileOnDisk, RefusedFilesAreShownWithTheirLinesAndLeaveTheStoreAlone) {
    const TFrequencyConverter m = SmallModel();
    TWords badCheck = BuildLogFileImage(m, MakeLog(4, 4, TLogKind::Events), TLogKind::Events);
    ++badCheck.back();
    // The text is longer than the 28-byte header, so it is refused for its header and not for
    // being short.
    test::TTempFolder::Write(folder_ / "bad.log", "not a log file at all, but long enough");
    std::ofstream(folder_ / "check.log", std::ios::binary)
        .write(reinterpret_cast<const char*>(LogFileBytes(badCheck).data()), static_cast<std::streamsize>(2 * badCheck.size()));
    std::filesystem::create_directory(folder_ / "folder.log");
    struct Case {
        std::string name;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"bad.log", {"Nem Tarvolinex napló fájl!"}},
        {"check.log", kCheckLines},
        {"missing.log", {"A fájlt nem lehet megnyitni."}},
        {"folder.log", {"A fájlt nem lehet megnyitni."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.Clear();
        TFrequencyConverter read = m;
        TRawLog store = MakeLog(30, 5, TLogKind::Errors);
        const TRawLog before = store;
        // Each refusal shows one error message titled with the file name, with an OK button and
        // the reader's lines. Both the store and the model stay as they were.
        EXPECT_FALSE(OpenLog(PathOf(c.name), read, store, messages_));
        EXPECT_EQ(store, before);
        EXPECT_EQ(read.EventTexts, m.EventTexts);
        ASSERT_EQ(messages_.Shown().size(), 1u);
        const TShownMessage& shown = messages_.Shown()[0];
        EXPECT_EQ(shown.icon, TIconKind::Error);
        EXPECT_EQ(shown.caption, "Hiba!");
        EXPECT_EQ(shown.title, c.name);
        EXPECT_EQ(shown.flags, btn::Ok);
        EXPECT_EQ(shown.lines, c.lines);
    }
}

TEST_F(LogFileOnDisk, FailedSavesKeepTheOldFile) {
    const std::string old = "the previous log";
    test::TTempFolder::Write(folder_ / "keep.log", old);
    std::filesystem::create_directory(folder_ / "dir.log");
    // One save goes to a folder that does not exist, the other to a path taken by a directory.
    // Both must fail with the message about an unwritable file.
    for (const std::string name : {"no such folder/new.log", "dir.log"}) {
        SCOPED_TRACE(name);
        messages_.Clear();
        EXPECT_FALSE(SaveLog(PathOf(name), SmallModel(), MakeLog(3, 3, TLogKind::Events), TLogKind::Events, messages_));
        ASSERT_EQ(messages_.Shown().size(), 1u);
        EXPECT_EQ(messages_.Shown()[0].caption, "Hiba!");
        EXPECT_EQ(messages_.Shown()[0].title, LogFileNameOf(name));
        EXPECT_EQ(messages_.Shown()[0].lines, std::vector<std::string>{"A fájl nem írható! (Lehet, hogy írásvédett)"});
    }
    // After the failed saves, the existing file still holds its old contents and the directory
    // still exists.
    EXPECT_EQ(test::TTempFolder::Read(folder_ / "keep.log"), old);
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / "dir.log"));
}

// In a child process: files may grow to 100 bytes only, so the write fails in the
// middle. Exits 3 when the save failed and said so.
[[noreturn]] void SaveUnderFileSizeLimit(const std::string& path) {
    // With SIGXFSZ ignored, a write past the limit fails instead of ending the process, so SaveLog
    // sees the failure.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    // A log of 200 entries takes 1600 bytes for its entries alone, so it cannot fit under the
    // 100-byte limit.
    setrlimit(RLIMIT_FSIZE, &limit);
    TScriptedMessageDialog messages;
    const bool ok = SaveLog(path, SmallModel(), MakeLog(200, 3, TLogKind::Errors), TLogKind::Errors, messages);
    const bool told = messages.Shown().size() == 1 &&
                      messages.Shown()[0].lines == std::vector<std::string>{"A fájl nem írható! (Lehet, hogy írásvédett)"};
    // _Exit ends the child without running destructors or atexit handlers. Code 3 only when the
    // save failed and showed exactly that one message.
    std::_Exit(!ok && told ? 3 : 4);
}

TEST_F(LogFileOnDisk, WriteCutShortKeepsTheOldFileAndLeavesNoTemporary) {
    const std::string old = "the previous log";
    const std::string path = PathOf("keep.log");
    test::TTempFolder::Write(path, old);
    // EXPECT_EXIT runs the function in a child process, so the file size limit never applies to
    // the test process itself.
    EXPECT_EXIT(SaveUnderFileSizeLimit(path), ::testing::ExitedWithCode(3), "");
    // The interrupted save must leave the old contents in place and no other file in the folder.
    EXPECT_EQ(test::TTempFolder::Read(path), old);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder_.Path())) ++files;
    EXPECT_EQ(files, 1u);
}

} // namespace
} // namespace tvx
