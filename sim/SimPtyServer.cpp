/*
 * Runs an emulated converter behind a pseudo-terminal master. Open creates and configures the
 * pair, Sink gives the simulator a callback that writes its bytes to the master either at once or
 * into a held buffer, and Step polls the master for the PC's bytes, advances the simulator by the
 * wall time that has passed and releases held bursts. Open must come before Step, or Step returns
 * without doing anything. Close removes the link and the descriptors, and the destructor runs it
 * too. m_lastMicros carries the wall time from one Step to the next.
 */
#include "sim/SimPtyServer.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace tvx {
namespace {

// A steady clock, so the simulated time never jumps when the system clock is set; only differences
// of these values are used.
std::int64_t WallMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

TSimPtyServer::~TSimPtyServer() { Close(); }

bool TSimPtyServer::Open(std::string& error) {
    // Closing first lets Open be called again without leaking the earlier descriptors or link.
    Close();
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
        Close();
        return false;
    }
    char name[256] = {};
    if (ptsname_r(m_master, name, sizeof name) != 0) {
        error = std::string("cannot name the pseudo-terminal: ") + std::strerror(errno);
        Close();
        return false;
    }
    m_slavePath = name;
    m_slaveKeep = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slaveKeep < 0) {
        error = std::string("cannot open ") + name + ": " + std::strerror(errno);
        Close();
        return false;
    }
    // The raw 19200 baud 8N1 settings go through the held slave descriptor. If tcgetattr fails,
    // the terminal keeps its defaults and Open still succeeds.
    termios tio{};
    if (tcgetattr(m_slaveKeep, &tio) == 0) {
        cfmakeraw(&tio);
        cfsetispeed(&tio, B19200);
        cfsetospeed(&tio, B19200);
        tio.c_cflag = static_cast<tcflag_t>((tio.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB)) | CS8 | CLOCAL | CREAD);
        tcsetattr(m_slaveKeep, TCSANOW, &tio);
    }
    const int flags = fcntl(m_master, F_GETFL);
    // With a non-blocking master, a write that the reader does not drain returns at once, and
    // WriteOut counts those bytes as dropped instead of stalling the loop.
    fcntl(m_master, F_SETFL, flags | O_NONBLOCK);
    return true;
}

bool TSimPtyServer::MakeLink(const std::string& path, std::string& error) {
    ::unlink(path.c_str()); // a stale link of an earlier run
    if (::symlink(m_slavePath.c_str(), path.c_str()) != 0) {
        error = "cannot create the link " + path + ": " + std::strerror(errno);
        return false;
    }
    m_link = path;
    return true;
}

TConverterSim::TSink TSimPtyServer::Sink() {
    return [this](std::span<const std::uint8_t> bytes) {
        // Read on each call, so bursts take effect whenever SetBursts set a nonzero hold; the held
        // bytes wait in m_held until Step releases them.
        if (m_burstHoldMs > 0)
            m_held.insert(m_held.end(), bytes.begin(), bytes.end());
        else
            WriteOut(bytes);
    };
}

void TSimPtyServer::SetBursts(std::uint32_t maxHoldMs, std::uint64_t seed) {
    m_burstHoldMs = maxHoldMs;
    m_burstRandom = std::make_unique<TSimRandom>(seed ^ 0x5EEDB0B5u);
    // A release time of 0 lets the first Step release at once and draw the first hold.
    m_releaseMicros = 0;
}

void TSimPtyServer::WriteOut(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    // Loops over partial writes and retries when a signal interrupts the write.
    while (done < bytes.size() && m_master >= 0) {
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // Nobody reads the line: the bytes are lost, as on a real wire.
            m_dropped += bytes.size() - done;
            break;
        }
    }
}

void TSimPtyServer::Step(TConverterSim& sim, int maxWaitMs) {
    if (m_master < 0) return;
    const std::int64_t now = WallMicros();
    if (m_lastMicros < 0) m_lastMicros = now;
    // Time to the simulator's next scheduled event, rounded up to whole milliseconds for poll:
    // 1500 µs gives 2 ms and 0 gives 0, which returns at once. The result is capped at maxWaitMs.
    const std::uint64_t due = sim.NextDueMicros() - sim.NowMicros();
    const int wait = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(maxWaitMs), (due + 999) / 1000));
    pollfd pfd{m_master, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, wait);
    const std::int64_t after = WallMicros();
    // The simulator is advanced by the whole elapsed time, poll wait included, before the new
    // bytes are handed over, so they arrive at its current time.
    sim.Advance(static_cast<std::uint64_t>(after - m_lastMicros));
    m_lastMicros = after;
    if (ready > 0 && (pfd.revents & POLLIN)) {
        std::uint8_t buffer[512];
        // At most 512 bytes per step; the rest stays readable for the next poll.
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) sim.OnBytesFromPc(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)));
    }
    if (m_burstHoldMs > 0 && after >= m_releaseMicros) {
        if (!m_held.empty()) WriteOut(m_held);
        m_held.clear();
        // Next release between 0 and the hold, inclusive: a hold of 50 gives Below(51), so 0..50
        // ms.
        m_releaseMicros = after + static_cast<std::int64_t>(m_burstRandom->Below(m_burstHoldMs + 1)) * 1000;
    }
}

// Each step waits at most 5 ms, so a set stop flag is noticed after at most about one step.
void TSimPtyServer::Serve(TConverterSim& sim, const std::atomic<bool>& stop) {
    while (!stop.load()) Step(sim, 5);
}

void TSimPtyServer::Close() {
    if (!m_link.empty()) {
        ::unlink(m_link.c_str());
        m_link.clear();
    }
    // The descriptors are reset to -1, so a second Close, such as the destructor's, does nothing.
    if (m_slaveKeep >= 0) ::close(m_slaveKeep);
    if (m_master >= 0) ::close(m_master);
    m_slaveKeep = -1;
    m_master = -1;
}

} // namespace tvx
