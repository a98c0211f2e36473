#pragma once
// Every test runs in a folder of its own: the program's paths, HOME, the XDG base
// folders and the current folder all point into a fresh temporary folder, which is
// removed when the test ends. So no test reads or writes beside the test programs
// or in the user's home, and none finds what an earlier test left behind.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tvx::test {

// Points HOME and the XDG folders at a temporary folder for the program's start-up
// and registers the listener that gives each test its own. Call first in main,
// before an application object exists.
void InstallTestFolders();
// Removes the start-up folder; call after the tests have run.
void RemoveTestFolders();

// The running test's folder: HOME is <folder>/home, the program file
// <folder>/bin/tarvolinex. Between tests the start-up folder; empty before
// InstallTestFolders and after RemoveTestFolders.
const std::filesystem::path& TestFolder();

// A fresh, empty folder, removed with everything in it (permissions restored first)
// when the object goes. It is made inside TestFolder(), so even a folder that
// outlives its test goes with the test's folder; while no test folder is set
// (before main, after the tests) it is made under the system's temporary folder.
class TTempFolder {
public:
    TTempFolder();
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    static void Write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path path_;
};

} // namespace tvx::test
