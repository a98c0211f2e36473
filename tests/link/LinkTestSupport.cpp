/*
 * Wraps a pseudo-terminal pair for tests. The constructor opens both ends and records the slave's
 * path. The slave end is used to read and set termios, while the master end is written to in full
 * and read with a deadline. Every system call failure throws std::runtime_error, and the
 * destructor closes both descriptors.
 */
#include "tests/link/LinkTestSupport.h"

#include <cerrno>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <unistd.h>

namespace tvx::test {

TPtyPair::TPtyPair() {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    slavePath_ = name;
}

TPtyPair::~TPtyPair() {
    ::close(slave_);
    ::close(master_);
}

termios TPtyPair::SlaveTermios() const {
    termios t{};
    if (::tcgetattr(slave_, &t) != 0) throw std::runtime_error("tcgetattr failed");
    return t;
}

void TPtyPair::SetSlaveTermios(const termios& t) const {
    if (::tcsetattr(slave_, TCSANOW, &t) != 0) throw std::runtime_error("tcsetattr failed");
}

void TPtyPair::WriteToMaster(const TBytes& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        // A partial write moves done forward. An interrupted write is retried without counting
        // anything, and a result of zero or any other error throws.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("write to pty master failed");
        done += static_cast<std::size_t>(n);
    }
}

TBytes TPtyPair::ReadFromMaster(std::size_t count) const {
    TBytes got;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
        pollfd p{master_, POLLIN, 0};
        // Each poll waits at most 50 ms so that the deadline is checked again. Fewer than count
        // bytes come back if the deadline passes first.
        if (::poll(&p, 1, 50) <= 0) continue;
        std::uint8_t buf[512];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) got.insert(got.end(), buf, buf + n);
    }
    return got;
}

} // namespace tvx::test
