/*
 * Tests where TAppPaths puts settings and data, given the program file and a per-user config root.
 * A program in a writable folder keeps everything beside itself. A read-only program folder, or a
 * prefix/share/<program> folder beside bin, sends data to <config>/<program>, which is created as
 * the paths are built. Further tests cover choosing the user folder from the environment,
 * replacing the global paths, and IsWritablePath. Each test works inside its own TTempFolder and
 * sets POSIX permission bits.
 */
#include "base/AppPaths.h"

#include "tests/support/TestFolders.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

namespace tvx {
namespace {

namespace fs = std::filesystem;
using test::TTempFolder;

// With read and execute for everyone but no write bit, a folder can be entered and listed but
// nothing can be created in it.
constexpr auto kReadExec = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;

TEST(AppPaths, SettingsBesideAWritableProgram) {
    TTempFolder dir;
    const TAppPaths paths(dir / "tarvolinex", dir / "config");
    EXPECT_EQ(paths.ProgramName(), "tarvolinex");
    EXPECT_EQ(paths.DataFolder(), dir.Path());
    EXPECT_EQ(paths.SettingsFile(), dir / "tarvolinex.ini");
    EXPECT_EQ(paths.DataFile("Tarvolinex.mem"), dir / "Tarvolinex.mem");
    EXPECT_FALSE(fs::exists(dir / "config")) << "no per-user folder for a writable program folder";
    // The extension of the program file is replaced, not extended.
    EXPECT_EQ(TAppPaths(dir / "tool.bin", dir / "config").SettingsFile(), dir / "tool.ini");
}

TEST(AppPaths, InstalledCopyUsesThePerUserFolder) {
    TTempFolder dir;
    const auto bin = dir / "bin";
    fs::create_directory(bin);
    // Dropping the write bits from bin makes the program folder unwritable, which alone sends data
    // to the per-user folder.
    fs::permissions(bin, kReadExec);
    const TAppPaths paths(bin / "tarvolinex", dir / "config");
    EXPECT_EQ(paths.DataFolder(), dir / "config" / "tarvolinex");
    EXPECT_TRUE(fs::is_directory(dir / "config" / "tarvolinex"));
    EXPECT_EQ(paths.SettingsFile(), dir / "config" / "tarvolinex" / "tarvolinex.ini");
}

// A prefix/share/tarvolinex folder marks an installation whether or not bin is writable. Only a
// bin without it, and writable, keeps data beside the program.
TEST(AppPaths, AnInstallationNeverWritesBesideItsPrograms) {
    // A writable prefix the user owns (~/.local, /opt/x): the data folder beside
    // bin marks the installation, whatever the permissions say.
    struct TCase {
        const char* name;
        bool binWritable;
        bool installedData;
        bool beside;
    } const cases[] = {
        {"writable prefix with its data folder", true, true, false},
        {"read-only prefix with its data folder", false, true, false},
        {"a build folder's bin", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTempFolder dir;
        const auto bin = dir / "prefix" / "bin";
        fs::create_directories(bin);
        if (c.installedData) fs::create_directories(dir / "prefix" / "share" / "tarvolinex");
        if (!c.binWritable) fs::permissions(bin, kReadExec);
        const TAppPaths paths(bin / "tarvolinex", dir / "config");
        EXPECT_EQ(paths.InstalledDataFolder(), dir / "prefix" / "share" / "tarvolinex");
        EXPECT_EQ(paths.IsInstalled(), c.installedData);
        EXPECT_EQ(paths.DataFolder(), c.beside ? bin : dir / "config" / "tarvolinex");
        // The per-user folder is created exactly when it becomes the data folder.
        EXPECT_EQ(fs::exists(dir / "config"), !c.beside);
    }
}

// Sets an environment variable for one scope and puts the old value back.
class TEnvVar {
public:
    // The old value is copied into a string before setenv, because the pointer getenv returns may
    // not survive the change. A null value unsets the variable.
    TEnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~TEnvVar() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// XDG_CONFIG_HOME is used only when it is an absolute path; unset, relative or empty values fall
// back to $HOME/.config. Each iteration's TEnvVar objects restore both variables before the next
// case.
TEST(AppPaths, UserFolderFromTheEnvironment) {
    struct TCase {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const TCase cases[] = {
        {"/x/conf", "/home/u", "/x/conf/tarvolinex"},
        {nullptr, "/home/u", "/home/u/.config/tarvolinex"},
        {"relative/conf", "/home/u", "/home/u/.config/tarvolinex"},
        {"", "/home/u", "/home/u/.config/tarvolinex"},
    };
    for (const auto& c : cases) {
        TEnvVar xdg("XDG_CONFIG_HOME", c.xdg);
        TEnvVar home("HOME", c.home);
        EXPECT_EQ(TAppPaths::FromEnvironment().UserFolder(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
    }
}

// This test passes only when the test binary is named app_core_tests.
TEST(AppPaths, RunningProgramIsThisTest) {
    const TAppPaths paths = TAppPaths::FromEnvironment();
    EXPECT_EQ(paths.ProgramName(), "app_core_tests");
    EXPECT_TRUE(fs::is_regular_file(paths.ProgramFile()));
}

TEST(AppPaths, TestsCanRedirectThePaths) {
    TTempFolder dir;
    // The global paths are saved and put back so later tests see the real ones. EXPECT_EQ does not
    // return early, so the restore always runs.
    const TAppPaths saved = AppPaths();
    SetAppPaths(TAppPaths(dir / "tarvolinex", dir / "config"));
    EXPECT_EQ(AppPaths().SettingsFile(), dir / "tarvolinex.ini");
    SetAppPaths(saved);
}

TEST(AppPaths, WritableMeansPermittedAndMarkedWritable) {
    TTempFolder dir;
    const auto file = dir / "f";
    TTempFolder::Write(file, "x");
    const auto readOnly = dir / "ro";
    TTempFolder::Write(readOnly, "x");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto lockedDir = dir / "d";
    fs::create_directory(lockedDir);
    fs::permissions(lockedDir, kReadExec);
    const auto groupOnly = dir / "g";
    TTempFolder::Write(groupOnly, "x");
    // The owner may only read, while the group may only write, so the answer depends on who runs
    // the test.
    fs::permissions(groupOnly, fs::perms::owner_read | fs::perms::group_write);

    EXPECT_TRUE(IsWritablePath(dir.Path()));
    EXPECT_TRUE(IsWritablePath(file));
    EXPECT_FALSE(IsWritablePath(readOnly));
    EXPECT_FALSE(IsWritablePath(lockedDir));
    EXPECT_FALSE(IsWritablePath(dir / "missing"));
    // Under an effective user id of 0, any write bit is enough.
    if (::geteuid() == 0) EXPECT_TRUE(IsWritablePath(groupOnly)) << "a write bit for anyone lets root write";
    else EXPECT_FALSE(IsWritablePath(groupOnly));
}

} // namespace
} // namespace tvx
