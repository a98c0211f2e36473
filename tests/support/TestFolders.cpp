/*
 * Gives the run a start-up temporary folder and each test a fresh one, pointing HOME, the XDG
 * variables, the program paths and the current folder into it. Current() and StartUp() hold the
 * two folders as function-local statics. InstallTestFolders fills StartUp and registers a
 * listener. Its OnTestStart enters a new folder; its OnTestEnd goes back to StartUp and then
 * removes the test's folder. RemoveTestFolders runs last: it leaves the folder, deletes StartUp
 * and clears both paths, so a later TTempFolder falls back to the system temporary folder.
 */
#include "tests/support/TestFolders.h"

#include "base/AppPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace tvx::test {

namespace fs = std::filesystem;

namespace {

fs::path& Current() {
    static fs::path folder;
    return folder;
}

fs::path& StartUp() {
    static fs::path folder;
    return folder;
}

// mkdtemp replaces the six X's in the buffer itself, so the pattern string becomes the new
// folder's path.
fs::path MakeFolder(const fs::path& parent, const char* prefix) {
    std::string pattern = (parent / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// A test may leave files it made read-only; they go too.
void RemoveFolder(const fs::path& folder) {
    std::error_code ec;
    // Errors go into ec and are ignored, so a missing folder stops nothing. Owner rights are added
    // to every entry before remove_all, so read-only contents can be deleted.
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(folder, ec);
}

void SetEnv(const char* name, const fs::path& value) {
    ::setenv(name, value.c_str(), 1);
}

// Everything that says where a program keeps its files, pointed into `folder`.
void Enter(const fs::path& folder) {
    const fs::path home = folder / "home";
    const fs::path bin = folder / "bin";
    fs::create_directories(home);
    fs::create_directories(bin);
    SetEnv("HOME", home);
    SetEnv("XDG_CONFIG_HOME", home / ".config");
    SetEnv("XDG_DATA_HOME", home / ".local" / "share");
    SetEnv("XDG_STATE_HOME", home / ".local" / "state");
    SetEnv("XDG_CACHE_HOME", home / ".cache");
    SetAppPaths(TAppPaths(bin / "tarvolinex", home / ".config"));
    fs::current_path(folder);
    Current() = folder;
}

class TFreshFolderPerTest final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        Enter(MakeFolder(fs::temp_directory_path(), "tvx-test"));
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        // Copied before Enter overwrites Current(). Entering StartUp first also moves the current
        // folder out of the one about to be removed.
        const fs::path done = Current();
        Enter(StartUp());
        RemoveFolder(done);
    }
};

} // namespace

void InstallTestFolders() {
    StartUp() = MakeFolder(fs::temp_directory_path(), "tvx-tests");
    Enter(StartUp());
    ::testing::UnitTest::GetInstance()->listeners().Append(new TFreshFolderPerTest);
}

void RemoveTestFolders() {
    std::error_code ec;
    // Step out of the start-up folder before deleting it; a failure here is ignored.
    fs::current_path(fs::temp_directory_path(), ec);
    RemoveFolder(StartUp());
    // A temporary folder made from here on must not land in the removed one.
    StartUp().clear();
    Current().clear();
}

const fs::path& TestFolder() {
    return Current();
}

TTempFolder::TTempFolder()
    : path_(MakeFolder(TestFolder().empty() ? fs::temp_directory_path() : TestFolder(), "tvx-temp")) {}

TTempFolder::~TTempFolder() {
    RemoveFolder(path_);
}

} // namespace tvx::test
