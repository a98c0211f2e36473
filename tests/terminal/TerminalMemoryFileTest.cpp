// The terminal memory file without windows: what is written byte by byte, what is
// read back, which files are refused (the image then stays as it was), and what
// the user is told.
#include "terminal/TerminalMemoryFile.h"

#include "tests/support/TestFolders.h"
#include "tests/terminal/MemoryFileForge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace tvx {
namespace {

namespace fs = std::filesystem;
using test::ForgedMemoryFile;
using test::ScrambledHeader;

// A view that records each MemorySaveEnabled call in order, so a test sees whether the save
// command was toggled and to what.
struct TSaveView : ITerminalView {
    std::vector<bool> memorySave;
    void MemorySaveEnabled(bool enabled) override { memorySave.push_back(enabled); }
};

// Each test gets a temporary folder, a state, a scripted dialog that records shown messages, and a
// memory file whose default file is Tarvolinex.mem in that folder. Members are built in
// declaration order, so the folder exists before the file object uses it.
class MemoryFile : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (folder / name).string(); }
    // The only message shown, which must be the memory file's error report.
    void ExpectReported(const std::string& title, std::string_view line) {
        // An ASSERT here returns from this helper only: the test continues, but the remaining
        // message checks are skipped when the count is not one.
        ASSERT_EQ(messages.Shown().size(), 1u);
        const TShownMessage& m = messages.Shown()[0];
        EXPECT_EQ(m.icon, TIconKind::Error);
        EXPECT_EQ(m.caption, "Hiba!");
        EXPECT_EQ(m.title, title);
        EXPECT_EQ(m.lines, std::vector<std::string>{std::string(line)});
        EXPECT_EQ(m.flags, btn::Ok);
    }

    test::TTempFolder folder;
    TTerminalState state;
    TScriptedMessageDialog messages;
    TTerminalMemoryFile file{state, messages, folder / "Tarvolinex.mem"};
};

// Round trip through a second state and reader. Loading a non-zero image also enables saving, and
// no message is shown.
TEST_F(MemoryFile, SavedImageLoadsBackTheSame) {
    const TTerminalMemory image = test::PatternImage(3);
    state.LoadMemory(image);
    ASSERT_TRUE(file.SaveMemoryFile(Path("round.mem")));

    TTerminalState other;
    TTerminalMemoryFile reader(other, messages, folder / "unused.mem");
    EXPECT_EQ(reader.LoadMemoryFile(Path("round.mem")), TMemoryFileRead::Read);
    EXPECT_EQ(other.Memory(), image);
    EXPECT_TRUE(other.MemorySaveEnabled());
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(MemoryFile, WrittenLayoutIsLengthByteScrambledHeaderAndPlainImage) {
    const TTerminalMemory image = test::PatternImage(11);
    state.LoadMemory(image);
    ASSERT_TRUE(file.SaveMemoryFile(Path("layout.mem")));
    const std::string bytes = test::TTempFolder::Read(Path("layout.mem"));
    // One length byte, the 34-character header and the 8192-byte image: 1 + 34 + 8192 = 8227.
    ASSERT_EQ(bytes.size(), 8227u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 34u);
    // '{' (0x7B) rotated right is 0xBD, plus position 1 is 0xBE, XOR 0x6D is 0xD3.
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD3u);
    // The header bytes are compared with the forge's own scrambling, not with the program's
    // functions.
    EXPECT_EQ(bytes.substr(1, 34), ScrambledHeader(test::kPlainMemoryHeader));
    // Byte 35 onward is the image stored as is, without scrambling.
    EXPECT_EQ(bytes.substr(35), test::ImageBytes(image));
}

// An empty path stands for the default file given to the constructor, both for saving and for
// loading.
TEST_F(MemoryFile, EmptyPathSavesAndLoadsTheDefaultFile) {
    state.LoadMemory(test::PatternImage(5));
    ASSERT_TRUE(file.SaveMemoryFile(""));
    EXPECT_EQ(test::TTempFolder::Read(Path("Tarvolinex.mem")).size(), kMemoryFileSize);

    TTerminalState other;
    TTerminalMemoryFile reader(other, messages, folder / "Tarvolinex.mem");
    EXPECT_EQ(reader.LoadMemoryFile(""), TMemoryFileRead::Read);
    EXPECT_EQ(other.Memory(), test::PatternImage(5));
}

// Every refused file, once chosen by the user (reported) and once as the default
// file at start (silent): the image and the save command stay as they were.
TEST_F(MemoryFile, RefusedFilesLeaveTheImageAsItWas) {
    const std::string header = ScrambledHeader(test::kPlainMemoryHeader);
    // A correct header with no image; its length byte is then raised to 40, six more than the
    // header's 34 characters.
    std::string lengthTooBig = ForgedMemoryFile(0, 0);
    lengthTooBig[0] = 40;
    struct TCase {
        const char* what;
        std::string bytes;
    };
    const TCase cases[] = {
        {"empty file", ""},
        {"only the length byte", std::string(1, '\x22')},
        {"header cut short", ForgedMemoryFile(0, 0).substr(0, 20)},
        {"length byte longer than the header", lengthTooBig + std::string(8192, '\x01')},
        {"header one character short", ForgedMemoryFile(8192, 1, header.substr(0, 33))},
        {"header not scrambled", ForgedMemoryFile(8192, 1, test::kPlainMemoryHeader)},
        {"one header character wrong", ForgedMemoryFile(8192, 1, ScrambledHeader("{TAVRON Terminal Full Memory Filf}"))},
        {"no header at all", ForgedMemoryFile(8192, 1, "")},
        {"no image", ForgedMemoryFile(0, 1)},
        {"image one byte short", ForgedMemoryFile(8191, 1)},
        {"half an image", ForgedMemoryFile(4096, 1)},
    };
    const TTerminalMemory before = test::PatternImage(9);
    for (const TCase& c : cases) {
        // Each case runs once as a chosen path and once as the default file (empty path). The two
        // differ only in whether an error is shown.
        for (const bool chosen : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (chosen ? ", chosen" : ", default file"));
            messages.Clear();
            // The image and the messages are reset for each pass, so an earlier case cannot mask a
            // change.
            state.LoadMemory(before);
            TSaveView view;
            state.SetView(&view);
            // The default-file pass writes Tarvolinex.mem, the fixture's default file, so the
            // empty path reads exactly these bytes.
            const std::string path = Path(chosen ? "chosen.mem" : "Tarvolinex.mem");
            test::TTempFolder::Write(path, c.bytes);
            EXPECT_EQ(file.LoadMemoryFile(chosen ? path : ""), TMemoryFileRead::Damaged);
            EXPECT_EQ(state.Memory(), before);
            // The reader itself leaves no part of an image behind either.
            TTerminalMemory probe = before;
            // ReadMemoryFile is checked directly as well, into a probe that already holds the old
            // image.
            EXPECT_EQ(ReadMemoryFile(path, probe), TMemoryFileRead::Damaged);
            EXPECT_EQ(probe, before);
            EXPECT_TRUE(state.MemorySaveEnabled());
            // A refused file must send no MemorySaveEnabled call to the view.
            EXPECT_TRUE(view.memorySave.empty());
            if (chosen) {
                // The dialog title is the file name alone, not the full path.
                ExpectReported("chosen.mem", "Hibás memória fájl!");
            } else {
                EXPECT_TRUE(messages.Shown().empty());
            }
            state.SetView(nullptr);
        }
    }
}

TEST_F(MemoryFile, MissingOrUnopenableFilesChangeNothingAndAreNotReported) {
    fs::create_directory(folder / "folder.mem");
    // A missing file, a folder under the file's name, a path through a missing folder, and the
    // empty path, whose default file was never written.
    const std::string cases[] = {Path("missing.mem"), Path("folder.mem"), Path("no-such-folder/x.mem"), ""};
    const TTerminalMemory before = test::PatternImage(2);
    state.LoadMemory(before);
    for (const std::string& path : cases) {
        SCOPED_TRACE(path.empty() ? "the default file, missing" : path);
        EXPECT_EQ(file.LoadMemoryFile(path), TMemoryFileRead::NotOpened);
        EXPECT_EQ(state.Memory(), before);
    }
    // Unlike a damaged file, a file that cannot be opened is never reported, even when chosen.
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(MemoryFile, SaveCommandFollowsWhetherTheLoadedImageHoldsAnything) {
    struct TCase {
        const char* what;
        std::size_t nonZeroAt;  // kTerminalMemorySize: none
        bool enabled;
    };
    const TCase cases[] = {
        {"all zeros", kTerminalMemorySize, false},
        {"first byte set", 0, true},
        {"only the last byte set", kTerminalMemorySize - 1, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = ForgedMemoryFile(kTerminalMemorySize, 0);
        // Offset 35 skips the length byte and the 34-byte header; only that one image byte becomes
        // non-zero.
        if (c.nonZeroAt < kTerminalMemorySize) bytes[35 + c.nonZeroAt] = '\x5A';
        test::TTempFolder::Write(Path("image.mem"), bytes);
        // The state starts from the opposite of what the file should give.
        TTerminalState fresh;
        // An all-zero image for the cases expected to enable saving, a non-zero pattern for the
        // all-zero case.
        fresh.LoadMemory(c.enabled ? TTerminalMemory{} : test::PatternImage(1));
        TSaveView view;
        fresh.SetView(&view);
        TTerminalMemoryFile reader(fresh, messages, folder / "unused.mem");
        EXPECT_EQ(reader.LoadMemoryFile(Path("image.mem")), TMemoryFileRead::Read);
        EXPECT_EQ(fresh.MemorySaveEnabled(), c.enabled);
        // Exactly one notification, carrying the new setting.
        EXPECT_EQ(view.memorySave, std::vector<bool>{c.enabled});
        if (c.nonZeroAt < kTerminalMemorySize) {
            EXPECT_EQ(fresh.MemoryByte(c.nonZeroAt), 0x5A);
        }
        fresh.SetView(nullptr);
    }
}

TEST_F(MemoryFile, BytesAfterTheImageAreIgnored) {
    // A full image followed by extra bytes still counts as read, and every image byte must be
    // 0x11.
    test::TTempFolder::Write(Path("long.mem"), ForgedMemoryFile(kTerminalMemorySize, 0x11) + "trailing bytes");
    EXPECT_EQ(file.LoadMemoryFile(Path("long.mem")), TMemoryFileRead::Read);
    for (std::uint8_t b : state.Memory())
        ASSERT_EQ(b, 0x11);
}

// A save that cannot be done leaves whatever stood there and tells the user why;
// no temporary file is left behind.
TEST_F(MemoryFile, FailedSaveKeepsTheOldFileAndIsReported) {
    // A valid older file whose content must survive the failed save unchanged.
    const std::string old = ForgedMemoryFile(kTerminalMemorySize, 0x33);
    test::TTempFolder::Write(Path("readonly.mem"), old);
    // Read for owner and group only, so the file cannot be written; RemoveFolder restores owner
    // rights later to delete it.
    fs::permissions(folder / "readonly.mem", fs::perms::owner_read | fs::perms::group_read);
    fs::create_directory(folder / "dir.mem");
    test::TTempFolder::Write(Path("dir.mem/inside"), "kept");
    struct TCase {
        std::string path;
        const char* title;
    };
    const TCase cases[] = {
        {Path("readonly.mem"), "readonly.mem"},
        {Path("dir.mem"), "dir.mem"},
        {Path("no-such-folder/new.mem"), "new.mem"},
    };
    state.LoadMemory(test::PatternImage(4));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.path);
        messages.Clear();
        // Each failed save returns false and shows one error titled with the last part of the
        // path.
        EXPECT_FALSE(file.SaveMemoryFile(c.path));
        ExpectReported(c.title, "A fájl nem írható! (Lehet, hogy írásvédett)");
    }
    EXPECT_EQ(test::TTempFolder::Read(Path("readonly.mem")), old);
    EXPECT_EQ(test::TTempFolder::Read(Path("dir.mem/inside")), "kept");
    // The save must not create the missing parent folder.
    EXPECT_FALSE(fs::exists(folder / "no-such-folder"));
    // Listing the folder afterwards proves no temporary or partial file was left beside the two
    // made here.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"dir.mem", "readonly.mem"}));
}

TEST_F(MemoryFile, FailedSaveOfTheDefaultFileNamesIt) {
    // The default path lies in a folder that does not exist, so saving with an empty path must
    // fail.
    TTerminalMemoryFile nowhere(state, messages, folder / "no-such-folder" / "Tarvolinex.mem");
    EXPECT_FALSE(nowhere.SaveMemoryFile(""));
    ExpectReported("Tarvolinex.mem", "A fájl nem írható! (Lehet, hogy írásvédett)");
}

TEST_F(MemoryFile, SaveReplacesAnOlderFile) {
    // The older file holds only a 100-byte image. After the save, its image part equals the new
    // image.
    test::TTempFolder::Write(Path("old.mem"), ForgedMemoryFile(100, 0x77));
    state.LoadMemory(test::PatternImage(6));
    ASSERT_TRUE(file.SaveMemoryFile(Path("old.mem")));
    EXPECT_EQ(test::TTempFolder::Read(Path("old.mem")).substr(35), test::ImageBytes(test::PatternImage(6)));
    EXPECT_TRUE(messages.Shown().empty());
}

} // namespace
} // namespace tvx
