// The parameter file: its exact layout, every check of the reader with its message,
// the fields the reader rebuilds, and saves that must never damage an existing file.
#include "files/ParamFile.h"
#include "protocol/ValueConversions.h"
#include "tests/files/ParamFileFixture.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

namespace tvx {
namespace {

using test::AddToWordAt;
using test::FileBytes;
using test::ReadBytes;
using test::SetWordAt;
using test::SmallModel;
using test::WordAt;

// The two lines the reader shows when a check fails; the second line alone is also the whole
// message for a file that cannot be opened, as FilesThatCannotBeOpenedAreReported expects.
const std::vector<std::string> kChecksumLines = {"Chksum hiba!", "A fájlt nem lehet megnyitni."};

// Pairs the reader's verdict with the detail text it writes through its optional pointer, so a
// test can check both the result and the exact reason.
struct Decoded {
    TParamReadResult result;
    std::string detail;
};
// Decodes into a fresh, empty converter on each call, so no case sees tables left by another; the
// rebuilt model is dropped and only the verdict and detail are returned.
Decoded Decode(const TBytes& bytes) {
    TFrequencyConverter m;
    Decoded d{};
    d.result = DecodeParamFile(bytes, m, &d.detail);
    return d;
}

// An empty converter still gives the whole frame: 15 header words, the version word, seven
// sections of a count word and a check word each, and the file check word, 31 words or 62 bytes.
TEST(ParamFile, EmptyModelIsSixtyTwoBytesAndIsRefusedForLackOfIdentification) {
    const TFrequencyConverter empty;
    const TBytes b = FileBytes(empty);
    ASSERT_EQ(b.size(), 62u);
    // The 30 header bytes are words 0 to 14, and the version word follows at word 15.
    EXPECT_EQ(std::string(b.begin(), b.begin() + 30), "TAVRON - Tarvolinex param file");
    EXPECT_EQ(WordAt(b, 15), 0x12A4);
    // Section 1: its length 0 sealed with selector 1, its check equal to it.
    const std::uint16_t sealedZero = SealFileWord(0, 1);
    // The identification count is the only sealed count; its check word sums just the one sealed
    // word before it, so both words hold the same value.
    EXPECT_EQ(WordAt(b, 16), sealedZero);
    EXPECT_EQ(WordAt(b, 17), sealedZero);
    for (std::size_t w = 18; w < 30; ++w) EXPECT_EQ(WordAt(b, w), 0) << w; // six counts of 0, each its own check
    // The file total starts from the version word and adds every section's check word; here only
    // the identification check is nonzero, so the total is 0x12A4 plus the sealed zero, sealed
    // with selector 0.
    EXPECT_EQ(WordAt(b, 30), SealFileWord(static_cast<std::uint16_t>(0x12A4 + sealedZero), 0));

    // Every check passes; with no identification words there is no converter to show.
    const Decoded d = Decode(b);
    // The refusal is reported as CheckFailed, and the detail is only searched for a word rather
    // than matched in full.
    EXPECT_EQ(d.result, TParamReadResult::CheckFailed);
    EXPECT_NE(d.detail.find("tables"), std::string::npos) << d.detail;
}

TEST(ParamFile, LayoutAndSizeFollowTheTableLengths) {
    const TFrequencyConverter m = SmallModel();
    const TBytes b = FileBytes(m);
    // The 31 fixed words are 15 header words, the version, seven count words, seven check words
    // and the file check; each menu line adds 3 words, each parameter 5, each text variable 2, and
    // every other table one word per entry.
    const std::size_t words = 31 + m.Identity.Words.size() + 3 * m.MenuTable.size() + m.MenuTexts.size() +
                              5 * m.ParamTable.size() + m.UnitTexts.size() + 2 * m.TextVariables.size() +
                              m.SelectorTable.size();
    // Words are two bytes each, so the file size is exactly twice the word count, with nothing
    // padded.
    ASSERT_EQ(b.size(), 2 * words);
    const auto sections = test::Sections(b);
    // Only the identification count is sealed, with selector 1, and must be unsealed before it
    // compares with the table size; the other counts are stored as they are.
    EXPECT_EQ(UnsealFileWord(WordAt(b, sections[0].leading), 1), m.Identity.Words.size());
    EXPECT_EQ(WordAt(b, sections[1].leading), m.MenuTable.size());
    EXPECT_EQ(WordAt(b, sections[3].leading), m.ParamTable.size());
    // The last section's check word is followed only by the file check word, so its index plus two
    // is the word count.
    EXPECT_EQ(sections[6].check + 2, words);
    // A menu entry is Code, ParamWord, TextIndex; a parameter Value, Default, Min, Max, TypeWord.
    const std::size_t line6 = sections[1].leading + 1 + 3 * 6;
    EXPECT_EQ(WordAt(b, line6), 0xB900);
    EXPECT_EQ(WordAt(b, line6 + 1), 0x0404);
    // The second parameter (index 1) starts after the count word and one parameter of five words.
    const std::size_t param1 = sections[3].leading + 1 + 5 * 1;
    const TWords p1 = {WordAt(b, param1), WordAt(b, param1 + 1), WordAt(b, param1 + 2), WordAt(b, param1 + 3),
                       WordAt(b, param1 + 4)};
    EXPECT_EQ(p1, (TWords{523, 500, 0, 1000, 0x0081}));
    // Each check word is its section's sum; the file check is the sealed total.
    std::uint16_t total = 0x12A4;
    // Each section's sum runs from its count word up to, but not including, its check word, and
    // the casts keep it to 16 bits, so overflow wraps as in the file.
    for (const auto& s : sections) {
        std::uint16_t sum = 0;
        for (std::size_t w = s.leading; w < s.check; ++w) sum = static_cast<std::uint16_t>(sum + WordAt(b, w));
        EXPECT_EQ(WordAt(b, s.check), sum);
        total = static_cast<std::uint16_t>(total + sum);
    }
    // The file check is the sealed total; word count minus one is the last word of the file.
    EXPECT_EQ(WordAt(b, words - 1), SealFileWord(total, 0));
}

TEST(ParamFile, VersionWordUpToOursOpensAndStartsTheTotal) {
    const TBytes good = FileBytes(SmallModel());
    const std::size_t last = good.size() / 2 - 1;
    // Unsealing the file check recovers the plain total, which still includes 0x12A4 from the
    // version word of the written file.
    const std::uint16_t total = UnsealFileWord(WordAt(good, last), 0);
    struct Case {
        std::uint16_t version;
        bool resealed; // file check word recomputed from the new version
        TParamReadResult expected;
    };
    const Case cases[] = {
        {0x12A4, true, TParamReadResult::Ok},
        {0x12A3, true, TParamReadResult::Ok},
        {0x0000, true, TParamReadResult::Ok},
        {0x12A3, false, TParamReadResult::CheckFailed}, // the total starts from the word in the file
        {0x12A5, true, TParamReadResult::Newer},
        {0xFFFF, false, TParamReadResult::Newer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        TBytes b = good;
        SetWordAt(b, 15, c.version);
        // Resealing swaps the written version for the case's one in the total, e.g. 0x12A3 gives a
        // total one less; without resealing the total still counts 0x12A4 and the file check no
        // longer matches.
        if (c.resealed) SetWordAt(b, last, SealFileWord(static_cast<std::uint16_t>(total - 0x12A4 + c.version), 0));
        // The 0xFFFF case keeps an unmatched file check yet expects Newer, so a newer version is
        // reported even when the file check would also fail.
        EXPECT_EQ(Decode(b).result, c.expected);
    }
}

TEST(ParamFile, ChangedWordsFailTheirSectionOrTheFileCheck) {
    const TBytes good = FileBytes(SmallModel());
    const auto sections = test::Sections(good);
    const char* names[] = {"identification block", "menu table", "menu texts", "parameter table",
                           "unit texts", "text variables", "selector table"};
    for (std::size_t s = 0; s < sections.size(); ++s) {
        SCOPED_TRACE(names[s]);
        const std::size_t first = sections[s].leading + 1;
        const std::size_t lastData = sections[s].check - 1;
        // Each section needs two distinct data words, or the balanced change below would land
        // twice on one word and cancel out.
        ASSERT_LT(first, lastData);

        TBytes changed = good;
        // Raising the last data word by one makes that section's sum differ from its check word,
        // so the reader stops there with the section's name in the detail.
        AddToWordAt(changed, lastData, 1);
        Decoded d = Decode(changed);
        EXPECT_EQ(d.result, TParamReadResult::CheckFailed);
        EXPECT_EQ(d.detail, std::string(names[s]) + ": check word differs");

        // Raising a data word and its check word by the same 3 keeps the section consistent, but
        // the file total grows by 3 and only the file check fails.
        TBytes raisedWithCheck = good;
        AddToWordAt(raisedWithCheck, first, 3);
        AddToWordAt(raisedWithCheck, sections[s].check, 3);
        d = Decode(raisedWithCheck);
        EXPECT_EQ(d.result, TParamReadResult::CheckFailed);
        EXPECT_EQ(d.detail, "file check word differs");

        // Plus 3 and minus 3 inside one section leave every sum unchanged, so the checks cannot
        // see the change and the file reads as Ok.
        TBytes balanced = good;
        AddToWordAt(balanced, first, 3);
        AddToWordAt(balanced, lastData, -3);
        d = Decode(balanced);
        EXPECT_EQ(d.result, TParamReadResult::Ok) << d.detail;
    }
    TBytes header = good;
    // Byte 7 lies in the 30-byte header text, so a change there makes the file NotParamFile rather
    // than CheckFailed.
    header[7] = 'x';
    EXPECT_EQ(Decode(header).result, TParamReadResult::NotParamFile);
}

TEST(ParamFile, BalancedChangeIsReadAsWritten) {
    TBytes b = FileBytes(SmallModel());
    const auto sections = test::Sections(b);
    // The value word of parameter 1: count word, then the five words of parameter 0; its default
    // is the next word.
    const std::size_t param1Value = sections[3].leading + 1 + 5;
    AddToWordAt(b, param1Value, 7);     // 523 -> 530
    AddToWordAt(b, param1Value + 1, -7); // default 500 -> 493
    TFrequencyConverter m;
    // The sums hide the change, and the reader takes both words as they stand, without comparing
    // the value with the default.
    ASSERT_EQ(DecodeParamFile(b, m), TParamReadResult::Ok);
    EXPECT_EQ(m.ParamTable[1].Value, 530);
    EXPECT_EQ(m.ParamTable[1].DefaultValue, 493);
}

TEST(ParamFile, ReaderRebuildsFlagsBackReferencesAndCounts) {
    TFrequencyConverter source = SmallModel();
    // What the file does not hold must not come back.
    for (auto& line : source.MenuTable) {
        line.Flags = TMenuFlag::Modified | TMenuFlag::ChangedInConverter;
        line.Access = TAccessFlag::SingleOnly | TAccessFlag::RereadAfterTransfer;
    }
    source.ParamTable[1].CompareValue = 99;
    source.TextVariables[0].CompareValue = 99;

    TFrequencyConverter m;
    std::string detail;
    ASSERT_EQ(DecodeParamFile(FileBytes(source), m, &detail), TParamReadResult::Ok) << detail;
    // The counts are rebuilt from the tables read: seven menu lines and six parameters in
    // SmallModel.
    ASSERT_EQ(m.MenuCount, 7u);
    ASSERT_EQ(m.ParamCount, 6u);
    ASSERT_EQ(m.ParamTable.size(), 6u);

    // In the expected values the menu level sits in Flags shifted left by two, next to the heading
    // and transfer bits.
    constexpr std::uint8_t H = TMenuFlag::Heading, T = TMenuFlag::Transferable, LA = TMenuFlag::LoadAnyType;
    constexpr std::uint8_t LS = TAccessFlag::LoadSameType, R = TAccessFlag::Resettable;
    struct Expected {
        std::uint8_t flags;
        std::uint8_t access;
    };
    const Expected expected[] = {
        {H | 0 << 2 | T | LA, LS | R}, // 1      heading
        {1 << 2 | T | LA, LS | R},     // 1-1
        {2 << 2 | T | LA, LS | R},     //  1-1-1
        {1 << 2 | T | LA, LS | R},     // 1-2
        {H | 0 << 2 | T | LA, LS | R}, // 6      heading: the branch rule skips headings
        {1 << 2 | T, LS | R},          // 6-1    menu 6: only into the same type
        {1 << 2, 0},                   // 11-18  nothing allowed
    };
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.MenuTable[i].Flags, expected[i].flags);
        EXPECT_EQ(m.MenuTable[i].Access, expected[i].access);
    }
    // The last heading owns parameter 0; every parameter knows its line.
    const std::uint16_t menuIndex[] = {4, 1, 3, 5, 6, 2};
    for (std::size_t p = 0; p < 6; ++p) EXPECT_EQ(m.ParamTable[p].MenuIndex, menuIndex[p]) << p;
    // Compare values are not stored in the file and come back as 0, not as the 99 set above.
    EXPECT_EQ(m.ParamTable[1].CompareValue, 0);
    EXPECT_EQ(m.TextVariables[0].CompareValue, 0);
    EXPECT_EQ(m.MenuTable[6].ParamWord, 0x0404); // macro bits kept
    // Identification words and the selector table come back word for word.
    EXPECT_EQ(m.Identity.Words, source.Identity.Words);
    EXPECT_EQ(m.SelectorTable, source.SelectorTable);
    // User macros and the event table have no section in the file and stay empty after a read.
    EXPECT_TRUE(m.UserMacros.empty());
    EXPECT_TRUE(m.EventTable.empty());
}

TEST(ParamFile, ParameterIndexBeyondTheSlotsIsRefused) {
    struct Case {
        std::uint16_t paramWord;
        TParamReadResult expected;
    };
    // The boundary lies between 671 and 672; with the six high bits set the verdict is the same as
    // for the plain low ten bits, so those bits do not count toward the index.
    const Case cases[] = {
        {671, TParamReadResult::Ok}, // has a slot; the line simply names no stored parameter
        {672, TParamReadResult::CheckFailed},
        {0x03FF, TParamReadResult::CheckFailed},
        {0xFC00 | 672, TParamReadResult::CheckFailed},
        {0xFC00 | 5, TParamReadResult::Ok},
    };
    // Our writer refuses such a file, so the line's parameter word is changed in a
    // written one, and its code by the opposite amount, which keeps every check word.
    const TBytes written = FileBytes(SmallModel());
    const std::size_t line2 = test::Sections(written)[1].leading + 1 + 3 * 2;
    const std::uint16_t own = SmallModel().MenuTable[2].ParamWord;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paramWord);
        TBytes b = written;
        // The parameter word rises by delta and the code word falls by the same delta, so the menu
        // table's sum, its check word and the file total stay as written; e.g. delta is 672 minus
        // the line's own word.
        const int delta = c.paramWord - own;
        AddToWordAt(b, line2 + 1, delta);
        AddToWordAt(b, line2, -delta);
        // AddToWordAt works in 16 bits, so the word must land exactly on the case's value,
        // including 0xFC00 | 672.
        EXPECT_EQ(test::WordAt(b, line2 + 1), c.paramWord);
        EXPECT_EQ(Decode(b).result, c.expected);
    }
}

TEST(ParamFile, EveryShorterFileIsRefusedAndLeavesTheModelAlone) {
    const TBytes full = FileBytes(SmallModel());
    // One model is reused for every length; a refused read must leave it untouched, which the
    // checks after the loop confirm.
    TFrequencyConverter kept = SmallModel();
    for (std::size_t length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        const TBytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        const TParamReadResult r = DecodeParamFile(cut, kept);
        // Below 30 bytes the header text itself is incomplete and the file is not recognised; from
        // 30 bytes on, any cut before the file check word is a failed check.
        EXPECT_EQ(r, length < 30 ? TParamReadResult::NotParamFile : TParamReadResult::CheckFailed);
    }
    EXPECT_EQ(kept.MenuTable.size(), 7u);
    EXPECT_EQ(kept.ParamTable[1].Value, 523);
    // Bytes after the file check word are not part of the file.
    TBytes longer = full;
    // One trailing byte after the file check word is ignored and the file still reads as Ok.
    longer.push_back(0x55);
    EXPECT_EQ(Decode(longer).result, TParamReadResult::Ok);
}

TEST(ParamFile, CountsLargerThanTheFileAreRefusedBeforeUse) {
    const TBytes good = FileBytes(SmallModel());
    const auto sections = test::Sections(good);
    // Section 0 is skipped because its count is sealed; sections 1 to 6 each get the largest
    // count, 0xFFFF.
    for (std::size_t s = 1; s < sections.size(); ++s) {
        SCOPED_TRACE(s);
        TBytes b = good;
        // The count word and the check word rise by the same delta, so the section's check still
        // matches and the refusal must come from a count reaching past the end of the file.
        const int delta = 0xFFFF - WordAt(b, sections[s].leading);
        AddToWordAt(b, sections[s].leading, delta);
        AddToWordAt(b, sections[s].check, delta);
        const Decoded d = Decode(b);
        EXPECT_EQ(d.result, TParamReadResult::CheckFailed);
        EXPECT_NE(d.detail.find("ends inside"), std::string::npos) << d.detail;
    }
}

class ParamFileOnDisk : public ::testing::Test {
protected:
    // Full path of a file inside the fixture's temporary folder.
    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
    test::TTempFolder folder_;
    // Records every message the reader or writer shows, so tests can compare icon, caption, title,
    // lines and buttons.
    TScriptedMessageDialog messages_;
};

TEST_F(ParamFileOnDisk, ReaderMessagesAreExact) {
    TBytes checksum = FileBytes(SmallModel());
    // Word 40 lies inside the tables, so one added unit fails a section check.
    AddToWordAt(checksum, 40, 1);
    TBytes newer = FileBytes(SmallModel());
    // A version above 0x12A4 is shown as a warning, the only case here that is not an error.
    SetWordAt(newer, 15, 0x12A5);
    TBytes header = FileBytes(SmallModel());
    header[0] = 'X';
    struct Case {
        const char* name;
        TBytes bytes;
        TIconKind icon;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"sum.par", checksum, TIconKind::Error, kChecksumLines},
        {"newer.par", newer, TIconKind::Warning, {"A fájl megnyitásához újabb Tarvolinex program szükséges!"}},
        {"header.par", header, TIconKind::Error, {"Nem Tarvolinex paraméter fájl!"}},
        {"short.par", TBytes(header.begin(), header.begin() + 10), TIconKind::Error, {"Nem Tarvolinex paraméter fájl!"}},
        {"cut.par", TBytes(newer.begin(), newer.begin() + 31), TIconKind::Error, kChecksumLines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.Clear();
        test::WriteBytes(PathOf(c.name), c.bytes);
        TFrequencyConverter m;
        // Each case fails with exactly one message, captioned Hiba!, titled with the file name and
        // offering only an Ok button.
        EXPECT_FALSE(ReadParamFile(PathOf(c.name), m, messages_));
        ASSERT_EQ(messages_.Shown().size(), 1u);
        const TShownMessage& shown = messages_.Shown()[0];
        EXPECT_EQ(shown.icon, c.icon);
        EXPECT_EQ(shown.caption, "Hiba!");
        EXPECT_EQ(shown.title, c.name);
        EXPECT_EQ(shown.lines, c.lines);
        EXPECT_EQ(shown.flags, btn::Ok);
        // A refused file leaves the target model empty.
        EXPECT_TRUE(m.MenuTable.empty());
    }
}

TEST_F(ParamFileOnDisk, FilesThatCannotBeOpenedAreReported) {
    // A folder named like a parameter file cannot be read as one and gets the same single line as
    // a missing file.
    std::filesystem::create_directory(folder_ / "folder.par");
    for (const char* name : {"missing.par", "folder.par"}) {
        SCOPED_TRACE(name);
        messages_.Clear();
        TFrequencyConverter m;
        EXPECT_FALSE(ReadParamFile(PathOf(name), m, messages_));
        ASSERT_EQ(messages_.Shown().size(), 1u);
        EXPECT_EQ(messages_.Shown()[0].caption, "Hiba!");
        EXPECT_EQ(messages_.Shown()[0].title, name);
        EXPECT_EQ(messages_.Shown()[0].lines, std::vector<std::string>{"A fájlt nem lehet megnyitni."});
    }
}

TEST_F(ParamFileOnDisk, WrittenFileReadsBackAndSavingTwiceGivesTheSameBytes) {
    const TFrequencyConverter m = SmallModel();
    // The third write goes over a.par, so replacing an existing file must give the same bytes as
    // writing a new one.
    ASSERT_TRUE(WriteParamFile(PathOf("a.par"), m, messages_));
    ASSERT_TRUE(WriteParamFile(PathOf("b.par"), m, messages_));
    ASSERT_TRUE(WriteParamFile(PathOf("a.par"), m, messages_)); // over the first
    EXPECT_TRUE(messages_.Shown().empty());
    const TBytes a = ReadBytes(PathOf("a.par"));
    EXPECT_EQ(a, ReadBytes(PathOf("b.par")));
    // The bytes on disk equal what FileBytes builds in memory, so the layout checks above hold for
    // written files.
    EXPECT_EQ(a, FileBytes(m));
    TFrequencyConverter back;
    ASSERT_TRUE(ReadParamFile(PathOf("a.par"), back, messages_));
    // The fourth parameter's value survives the round trip through disk.
    EXPECT_EQ(back.ParamTable[3].Value, 40);
    // Only the two files: no temporary file is left behind.
    std::size_t files = 0;
    // Counting the folder's entries shows the saves left nothing beside the two files.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder_.Path())) ++files;
    EXPECT_EQ(files, 2u);
}

// Records the range it is given and every advance, in order.
struct TRecordedProgress : IParamSaveProgress {
    std::size_t maximum = 0;
    std::vector<std::size_t> advances;
    void SetRange(std::size_t m) override { maximum = m; }
    void Advance(std::size_t words) override { advances.push_back(words); }
};

TEST_F(ParamFileOnDisk, ProgressCountsTheWordsOfEveryWrite) {
    TFrequencyConverter m = SmallModel();
    // Growing the menu texts to 70 words makes the writer split them into writes of 32, 32 and 6.
    m.MenuTexts.resize(70, 0x4141); // three writes of at most 32 words
    TRecordedProgress progress;
    ASSERT_TRUE(WriteParamFile(PathOf("p.par"), m, messages_, &progress));
    // Entry counts of SmallModel after the resize: 20 identification words, 7 menu lines, 70
    // texts, 6 parameters, 4 text variables and 6 selector words.
    const std::size_t n = 20, lines = 7, texts = 70, params = 6, units = m.UnitTexts.size(), vars = 4, sel = 6;
    // The range counts the table words plus 30 fixed words.
    EXPECT_EQ(progress.maximum, n + 3 * lines + texts + 5 * params + units + 2 * vars + sel + 30);
    // First 16 words, header and version; then the identification count, its words, its check, and
    // the menu table count.
    std::vector<std::size_t> expected = {16, 1, n, 1, 1};
    // Each menu line is written as its own write of three words.
    expected.insert(expected.end(), lines, 3);
    // Menu check, menu texts count, the texts in writes of at most 32 words, then the texts check.
    for (std::size_t w : {1, 1, 32, 32, 6, 1}) expected.push_back(w);
    expected.push_back(1);
    // After the parameter table count, each parameter is one write of five words.
    expected.insert(expected.end(), params, 5);
    // The rest: each section's check and the next count as single writes, and the last write of 2
    // holds the selector check and the file check together.
    for (std::size_t w : {std::size_t{1}, std::size_t{1}, units, std::size_t{1}, std::size_t{1}, 2 * vars,
                          std::size_t{1}, std::size_t{1}, sel, std::size_t{2}})
        expected.push_back(w);
    EXPECT_EQ(progress.advances, expected);
    std::size_t sum = 0;
    for (const std::size_t w : progress.advances) sum += w;
    // The advances add up to the file's words, so each written word is reported exactly once.
    EXPECT_EQ(2 * sum, ReadBytes(PathOf("p.par")).size());
}

TEST_F(ParamFileOnDisk, FailedSavesLeaveTheOldFileAsItWas) {
    const std::string old = "the previous contents";
    test::TTempFolder::Write(folder_ / "keep.par", old);
    std::filesystem::create_directory(folder_ / "dir.par");
    TFrequencyConverter tooLarge = SmallModel();
    // 0x10000 menu texts is one more than a 16-bit count word can hold.
    tooLarge.MenuTexts.resize(0x10000);
    struct Case {
        std::string path;
        const TFrequencyConverter* model;
        const char* line;
    };
    const TFrequencyConverter small = SmallModel();
    // A converter with more parameters than a file has slots for: the file would
    // be written and then refused when opened.
    TFrequencyConverter manyParams = SmallModel();
    manyParams.ParamTable.resize(kParamFileSlots + 1);
    manyParams.MenuTable[1].ParamWord = static_cast<std::uint16_t>(kParamFileSlots);
    const Case cases[] = {
        {PathOf("no such folder/new.par"), &small, "A fájlt nem lehet létrehozni."},
        {PathOf("dir.par"), &small, "A fájlt nem lehet létrehozni."}, // a folder is not replaced
        {PathOf("keep.par"), &tooLarge, "A paraméterkészlet túl nagy a paraméter fájlhoz."},
        {PathOf("keep.par"), &manyParams, "A paraméterkészlet túl nagy a paraméter fájlhoz."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        messages_.Clear();
        EXPECT_FALSE(WriteParamFile(c.path, *c.model, messages_));
        ASSERT_EQ(messages_.Shown().size(), 1u);
        EXPECT_EQ(messages_.Shown()[0].caption, "Hiba!");
        EXPECT_EQ(messages_.Shown()[0].icon, TIconKind::Error);
        // The message title is the file name taken from the path, not the full path.
        EXPECT_EQ(messages_.Shown()[0].title, FileNameOf(c.path));
        EXPECT_EQ(messages_.Shown()[0].lines, std::vector<std::string>{c.line});
    }
    // After all four failures the old file holds its old text, the folder is still a folder, and
    // only keep.par and dir.par are in the temporary folder, so no partial or temporary file
    // remains.
    EXPECT_EQ(test::TTempFolder::Read(folder_ / "keep.par"), old);
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / "dir.par"));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder_.Path())) ++files;
    EXPECT_EQ(files, 2u);
}

// In a child process: files may grow to 100 bytes only, so the write fails in the
// middle. Exits 3 when the save failed and said so.
[[noreturn]] void SaveUnderFileSizeLimit(const std::string& path) {
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process, so the writer sees the failure.
    std::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limit are both 100 bytes; the SmallModel file is larger, so the write must
    // stop partway.
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    TScriptedMessageDialog messages;
    const bool ok = WriteParamFile(path, SmallModel(), messages);
    const bool told =
        messages.Shown().size() == 1 && messages.Shown()[0].lines == std::vector<std::string>{"A fájl írása nem sikerült."};
    // _Exit ends the child at once, without destructors or exit handlers; the code is 3 only when
    // the save returned false and showed exactly the write-failed line.
    std::_Exit(!ok && told ? 3 : 4);
}

TEST_F(ParamFileOnDisk, WriteCutShortByTheFileSizeLimitKeepsTheOldFile) {
    const std::string old = "the previous contents";
    const std::string path = PathOf("keep.par");
    test::TTempFolder::Write(path, old);
    // EXPECT_EXIT runs the save in a child process, so the file size limit never reaches the test
    // process.
    EXPECT_EXIT(SaveUnderFileSizeLimit(path), ::testing::ExitedWithCode(3), "");
    // The old contents are untouched and the folder holds one file: the cut-short write left no
    // temporary file.
    EXPECT_EQ(test::TTempFolder::Read(path), old);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder_.Path())) ++files;
    EXPECT_EQ(files, 1u);
}

} // namespace
} // namespace tvx
