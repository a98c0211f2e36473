/*
 * Finds the running program's file and the user's configuration base from the environment, and
 * from these where the data files go: beside the program when it is not installed and its folder
 * is writable, else in the per-user folder. One TAppPaths is built on the first AppPaths() call
 * and held in a function-local static, which SetAppPaths replaces.
 */
#include "base/AppPaths.h"

#include <cstdlib>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvx {

namespace fs = std::filesystem;

bool IsWritablePath(const fs::path& path) {
    struct stat st {};
    // A path that cannot be examined counts as not writable.
    if (::stat(path.c_str(), &st) != 0) return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    return ::access(path.c_str(), W_OK) == 0;
}

TAppPaths::TAppPaths(fs::path programFile, fs::path configHome)
    : programFile_(std::move(programFile)), configHome_(std::move(configHome)) {}

namespace {

fs::path ConfigHomeFromEnvironment() {
    // Only an absolute XDG_CONFIG_HOME counts; a relative one is to be ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') return fs::path(xdg);
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        // With HOME unset or empty, the password entry of the real user id supplies the home
        // folder.
        if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) home = pw->pw_dir;
    }
    // With no home folder at all, the temporary directory serves as the configuration base.
    if (home == nullptr || home[0] == '\0') return fs::temp_directory_path();
    return fs::path(home) / ".config";
}

fs::path RunningProgram() {
    std::error_code ec;
    // On Linux this link names the running program's file.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) {
        // Without /proc the current folder stands in, under the program's own name.
        return fs::current_path(ec) / "tarvolinex";
    }
    return exe;
}

std::unique_ptr<TAppPaths>& Current() {
    static std::unique_ptr<TAppPaths> paths;
    return paths;
}

} // namespace

TAppPaths TAppPaths::FromEnvironment() { return TAppPaths(RunningProgram(), ConfigHomeFromEnvironment()); }

// The build sets it from the install layout; this is the usual one.
#ifndef TVX_INSTALLED_DATA_FROM_BIN
#define TVX_INSTALLED_DATA_FROM_BIN "../share/tarvolinex"
#endif

fs::path TAppPaths::InstalledDataFolder() const {
    // lexically_normal folds the "..": a program in /opt/x/bin with "../share/y" gives
    // /opt/x/share/y.
    return (ProgramFolder() / TVX_INSTALLED_DATA_FROM_BIN).lexically_normal();
}

bool TAppPaths::IsInstalled() const {
    std::error_code ec;
    // The error_code form makes an unreadable path count as not installed instead of throwing.
    return fs::is_directory(InstalledDataFolder(), ec);
}

fs::path TAppPaths::DataFolder() const {
    const fs::path folder = ProgramFolder();
    if (!IsInstalled() && IsWritablePath(folder)) return folder;
    const fs::path user = UserFolder();
    std::error_code ec;
    // The error_code form keeps a failed creation from throwing; the path is returned anyway.
    fs::create_directories(user, ec);
    return user;
}

const TAppPaths& AppPaths() {
    auto& current = Current();
    if (!current) current = std::make_unique<TAppPaths>(TAppPaths::FromEnvironment());
    return *current;
}

// The old object is freed here, so call this before anything keeps the reference AppPaths()
// returned.
void SetAppPaths(TAppPaths paths) { Current() = std::make_unique<TAppPaths>(std::move(paths)); }

} // namespace tvx
