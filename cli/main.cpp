// tarvolinex-cli: the command-line companion, on the same core as the desktop program.
#include "cli/CliCommand.h"
#include "link/CrashRestore.h"

#include <iostream>

int main(int argc, char** argv) {
    tvx::InstallPortRestoreOnCrash();
    tvx::cli::TIo io{std::cout, std::cerr};
    return tvx::cli::RunCli(std::vector<std::string>(argv + 1, argv + argc), io);
}
