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

// The lines of a command's output, without their line ends.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace tvx::clitest
