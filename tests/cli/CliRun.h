#pragma once
// Runs the companion in-process and keeps what it printed.
#include "cli/CliCommand.h"

#include <sstream>
#include <string>
#include <vector>

namespace tvx::clitest {

using cli::TIo;
using cli::RunCli;

struct TRun {
    int code;
    std::string out;
    std::string err;
};

inline TRun Companion(const std::vector<std::string>& words) {
    std::ostringstream out, err;
    TIo io{out, err};
    const int code = RunCli(words, io);
    return {code, out.str(), err.str()};
}

} // namespace tvx::clitest
