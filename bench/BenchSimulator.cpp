/*
 * Forks and execs the simulator with its stdout on a pipe and its stderr on /dev/null, then blocks
 * until the child writes its first line.
 */
#include "bench/BenchSimulator.h"

#include <fcntl.h>
#include <unistd.h>

namespace tvx::bench {

pid_t StartSimulator(const std::string& link, bool running) {
    int out[2];
    if (::pipe(out) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 2);
        if (running)
            ::execl(TVX_SIM_PROGRAM, TVX_SIM_PROGRAM, "--link", link.c_str(), "--password-level", "3", "--running",
                    static_cast<char*>(nullptr));
        else
            ::execl(TVX_SIM_PROGRAM, TVX_SIM_PROGRAM, "--link", link.c_str(), "--password-level", "3",
                    static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    char c = 0;
    // Reads one byte at a time up to the first newline; end of file, when the child exits or fork
    // failed, also ends the wait.
    while (::read(out[0], &c, 1) == 1 && c != '\n') {}
    ::close(out[0]);
    return pid;
}

} // namespace tvx::bench
