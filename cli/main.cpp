// tarvolinex-cli: the command-line companion, on the same core as the desktop program.
#include "cli/CliCommand.h"
#include "link/CrashRestore.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    tvx::InstallPortRestoreOnCrash();
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::cout << "tarvolinex-cli " TVX_VERSION "\n";
        return 0;
    }
    tvx::cli::TIo io{std::cout, std::cerr};
    return tvx::cli::RunCli(std::vector<std::string>(argv + 1, argv + argc), io);
}
