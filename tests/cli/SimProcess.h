#pragma once
// tarvolinex-sim in a child process, for the companion's tests over a pseudo-terminal.
#include <csignal>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tvx::clitest {

// tarvolinex-sim in a child process, without pacing so the test runs quickly.
class TSimProcess {
public:
    explicit TSimProcess(const std::string& link, std::vector<std::string> extra = {}) {
        std::vector<std::string> words{TVX_SIM_PROGRAM, "--no-pacing", "--link", link};
        words.insert(words.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::execv(TVX_SIM_PROGRAM, argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // The first line (the terminal's path) comes once the link is in place.
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n') path_ += c;
        ::close(out[0]);
    }
    ~TSimProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool Serving() const { return pid_ > 0 && !path_.empty(); }

private:
    pid_t pid_ = -1;
    std::string path_;
};

// The parameters tarvolinex-sim was asked to write, from its --journal file.
inline std::set<std::uint16_t> WrittenParams(const std::string& journal) {
    std::set<std::uint16_t> params;
    std::ifstream in(journal);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string write;
        unsigned param = 0;
        if (words >> write >> param && write == "write") params.insert(static_cast<std::uint16_t>(param));
    }
    return params;
}

} // namespace tvx::clitest
