#pragma once
// Every test runs in a folder of its own: the program's paths, HOME, the XDG base
// folders and the current folder all point into a fresh temporary folder, which is
// removed when the test ends. So no test reads or writes beside the test programs
// or in the user's home, and none finds what an earlier test left behind.
#include <filesystem>

namespace tvx::test {

// Points HOME and the XDG folders at a temporary folder for the program's start-up
// and registers the listener that gives each test its own. Call first in main,
// before an application object exists.
void InstallTestFolders();
// Removes the start-up folder; call after the tests have run.
void RemoveTestFolders();

// The running test's folder: HOME is <folder>/home, the program file
// <folder>/bin/tarvolinex.
const std::filesystem::path& TestFolder();

} // namespace tvx::test
