// The companion's check of terminal memory files: forged files get the verdict and
// the lines the program's loader gives them.
#include "cli/CliCommand.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TestFolders.h"
#include "tests/terminal/MemoryFileForge.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tvx::cli {
namespace {

using clitest::TRun;

// A file's verdict follows from its contents alone: "renamed.bak" holds the same bytes as
// "sound.mem" and passes, so the extension is not what is checked, and "zeros.MEM" shows an
// upper-case extension passes as well.
TEST(MemoryCheck, VerdictsOnForgedFiles) {
    test::TTempFolder folder;
    // Joins a name onto the temporary folder, so each case names its file the same way;
    // "missing.mem" is never written, so its path leads to nothing.
    auto path = [&](const char* name) { return (folder / name).string(); };
    const std::string sound = test::ForgedMemoryFile(kTerminalMemorySize, 0x5A);
    test::TTempFolder::Write(path("sound.mem"), sound);
    test::TTempFolder::Write(path("renamed.bak"), sound);
    test::TTempFolder::Write(path("zeros.MEM"), test::ForgedMemoryFile(kTerminalMemorySize, 0));
    // Four bytes past kTerminalMemorySize, which the cases expect to pass: bytes after the memory
    // image are not held against the file.
    test::TTempFolder::Write(path("longer.mem"), sound + "tail");
    // One byte short of kTerminalMemorySize, which the cases expect to be refused as damaged.
    test::TTempFolder::Write(path("short.mem"), test::ForgedMemoryFile(kTerminalMemorySize - 1, 0x5A));
    test::TTempFolder::Write(path("header.mem"), test::ForgedMemoryFile(kTerminalMemorySize, 0x5A,
                                                                    test::ScrambledHeader("{TAVRON Terminal Full Memory}")));
    test::TTempFolder::Write(path("plain.mem"), test::ForgedMemoryFile(kTerminalMemorySize, 0x5A, test::kPlainMemoryHeader));
    // Only the first 30 bytes of a good file.
    test::TTempFolder::Write(path("cut.mem"), sound.substr(0, 30));
    test::TTempFolder::Write(path("empty.mem"), "");
    // A directory with a .mem name, which the cases expect to be refused as unopenable, just like
    // the missing file.
    std::filesystem::create_directory(folder / "folder.mem");

    const std::string cannotOpen = "  A fájlt nem lehet megnyitni.\n";
    const std::string damaged = "  Hibás memória fájl!\n";
    struct TCase {
        const char* name;
        int code;
        std::string out;
        std::string err;
    };
    // A passing file prints only "Rendben: " and its name on stdout; a failing one prints nothing
    // on stdout and "Hiba! " with its name and a reason line on stderr.
    const TCase cases[] = {
        {"sound.mem", kExitOk, "Rendben: sound.mem\n", ""},
        {"renamed.bak", kExitOk, "Rendben: renamed.bak\n", ""},
        {"zeros.MEM", kExitOk, "Rendben: zeros.MEM\n", ""},
        {"longer.mem", kExitOk, "Rendben: longer.mem\n", ""},
        {"short.mem", kExitFailed, "", "Hiba! short.mem\n" + damaged},
        {"header.mem", kExitFailed, "", "Hiba! header.mem\n" + damaged},
        {"plain.mem", kExitFailed, "", "Hiba! plain.mem\n" + damaged},
        {"cut.mem", kExitFailed, "", "Hiba! cut.mem\n" + damaged},
        {"empty.mem", kExitFailed, "", "Hiba! empty.mem\n" + damaged},
        {"missing.mem", kExitFailed, "", "Hiba! missing.mem\n" + cannotOpen},
        {"folder.mem", kExitFailed, "", "Hiba! folder.mem\n" + cannotOpen},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TRun r = clitest::Companion({"check", path(c.name)});
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

} // namespace
} // namespace tvx::cli
