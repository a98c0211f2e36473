#include "link/posix/PosixSerialLink.h"

#include "link/posix/TermiosGuard.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tvx {

namespace {

struct TBaudSpeed {
    std::uint32_t baud;
    speed_t speed;
};

constexpr TBaudSpeed kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

} // namespace

// Flow control and modem lines stay as the device had them; only software flow
// control goes, since it would eat bytes of the binary frames.
bool MakeRawTermios(const termios& own, const TLineSettings& s, termios& t) {
    speed_t speed{};
    if (!BaudToSpeed(s.baud, speed)) return false;
    t = own;
    cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    switch (s.dataBits) {
    case 5:
        t.c_cflag |= CS5;
        break;
    case 6:
        t.c_cflag |= CS6;
        break;
    case 7:
        t.c_cflag |= CS7;
        break;
    case 8:
        t.c_cflag |= CS8;
        break;
    default:
        return false;
    }
    switch (s.parity) {
    case 0:
        break;
    case 1:
        t.c_cflag |= PARENB | PARODD;
        break;
    case 2:
        t.c_cflag |= PARENB;
        break;
    case 3:
        t.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case 4:
        t.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        return false;
    }
    switch (s.stopBits) {
    case 0:
        break;
    // termios has no one and a half; with 5 data bits a UART sends 1.5 for CSTOPB.
    case 1:
    case 2:
        t.c_cflag |= CSTOPB;
        break;
    default:
        return false;
    }
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return cfsetispeed(&t, speed) == 0 && cfsetospeed(&t, speed) == 0;
}

TLinkOpenResult SerialOpenFailure(int err) {
    return TLinkOpenResult{false, err, SerialOpenErrorLine(err), err == EACCES || err == EPERM};
}

std::string SerialDevicePath(const std::string& portName) {
    if (portName.find('/') != std::string::npos) return portName;
    return "/dev/" + portName;
}

bool BaudToSpeed(std::uint32_t baud, speed_t& speed) {
    for (const auto& e : kSpeeds)
        if (e.baud == baud) {
            speed = e.speed;
            return true;
        }
    return false;
}

std::optional<std::uint32_t> SpeedToBaud(speed_t speed) {
    for (const auto& e : kSpeeds)
        if (e.speed == speed) return e.baud;
    return std::nullopt;
}

TPosixSerialLink::TPosixSerialLink(std::string portName) : path_(SerialDevicePath(portName)) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
    }
}

TPosixSerialLink::~TPosixSerialLink() {
    Close();
    if (wakeRead_ >= 0) ::close(wakeRead_);
    if (wakeWrite_ >= 0) ::close(wakeWrite_);
}

TLinkOpenResult TPosixSerialLink::Fail(int err) {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    return SerialOpenFailure(err);
}

// The platform sizes the tty buffers itself; the queue sizes have nothing to set.
TLinkOpenResult TPosixSerialLink::Open(const TLineSettings& settings, const TLinkTimeouts& timeouts,
                                       const TLinkQueueSizes&) {
    if (fd_ >= 0) return TLinkOpenResult{true, 0, {}};
    lost_.store(false);
    fd_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return Fail(errno);
    // TIOCEXCL alone does not stop root; the lock makes a second open fail clearly
    // for everybody who plays by it, before we touch the device's settings.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) return Fail(errno);
    if (::tcgetattr(fd_, &saved_) != 0) return Fail(errno);
    termios working{};
    if (!MakeRawTermios(saved_, settings, working)) return Fail(EINVAL);
    if (::ioctl(fd_, TIOCEXCL) != 0) return Fail(errno);
    if (::tcsetattr(fd_, TCSANOW, &working) != 0) {
        const int err = errno;
        ::ioctl(fd_, TIOCNXCL);
        return Fail(err);
    }
    GuardDevice(fd_, saved_);
    timeouts_ = timeouts;
    return TLinkOpenResult{true, 0, {}};
}

// The descriptor is released even when close() reports an error (that is how
// the platform behaves), so the link is always closed afterwards.
bool TPosixSerialLink::Close() {
    if (fd_ < 0) return true;
    WakeWaiter();
    std::lock_guard lock(waitMutex_);
    UnguardDevice(fd_);
    ::tcsetattr(fd_, TCSANOW, &saved_);
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
    return true;
}

bool TPosixSerialLink::ReadWaiting(TBytes& out) {
    out.clear();
    if (fd_ < 0) return false;
    // The descriptor does not block: read until it has nothing more, without
    // asking first how much is waiting (a system call per wake saved).
    constexpr std::size_t kStep = 4096;
    for (;;) {
        const std::size_t had = out.size();
        out.resize(had + kStep);
        const ssize_t n = ::read(fd_, out.data() + had, kStep);
        if (n < 0) {
            out.resize(had);
            if (errno == EAGAIN || errno == EINTR) return true;
            NoteFailure(errno);
            return !out.empty();
        }
        out.resize(had + static_cast<std::size_t>(n));
        if (static_cast<std::size_t>(n) < kStep) return true;
    }
}

void TPosixSerialLink::NoteFailure(int err) {
    // These say the device itself is gone; anything else may pass.
    if (err == EIO || err == ENXIO || err == ENODEV) lost_.store(true);
}

bool TPosixSerialLink::WaitForData(std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    std::lock_guard lock(waitMutex_);
    if (fd_ < 0) return false;
    pollfd p[2] = {{fd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    const nfds_t count = wakeRead_ >= 0 ? 2 : 1;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const int r = ::poll(p, count, static_cast<int>(std::clamp<long long>(left, 0, 1'000'000)));
        if (r < 0) return false; // a signal: the port thread simply starts its next pass
        if (r == 0) return false;
        if (count == 2 && (p[1].revents & POLLIN)) {
            std::uint8_t drain[64];
            while (::read(wakeRead_, drain, sizeof drain) > 0) {}
            return false;
        }
        // Readable and not hung up or in error: bytes are waiting (the common case,
        // answered without another system call).
        if ((p[0].revents & POLLIN) && !(p[0].revents & (POLLHUP | POLLERR | POLLNVAL))) return true;
        int waiting = 0;
        if ((p[0].revents & POLLIN) && ::ioctl(fd_, FIONREAD, &waiting) == 0 && waiting > 0) return true;
        // A hang-up or an invalid descriptor is the device gone for good (a USB
        // adapter pulled, the other end of a pseudo-terminal closed).
        if (p[0].revents & (POLLHUP | POLLNVAL)) lost_.store(true);
        // Readable without bytes, hung up or in error (the other end of a pty went
        // away): the device would say so at once forever, so sit out the limit on
        // the wake alone, as the fixed sleep did before.
        p[0].fd = -1;
    }
}

void TPosixSerialLink::WakeWaiter() {
    if (wakeWrite_ < 0) return;
    const std::uint8_t one = 1;
    // A full pipe already holds a wake.
    [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &one, 1);
}

bool TPosixSerialLink::Write(const std::uint8_t* bytes, std::size_t count) {
    if (fd_ < 0) return false;
    using Clock = std::chrono::steady_clock;
    const auto budget = std::chrono::milliseconds(std::uint64_t{timeouts_.writeTotalMultiplier} * count +
                                                  timeouts_.writeTotalConstant);
    const auto deadline = Clock::now() + budget;
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd_, POLLOUT, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1'000'000)));
        if (r < 0 && errno != EINTR) return false;
        if (r == 0) return false;
    }
    return true;
}

std::optional<TLineSettings> TPosixSerialLink::AppliedSettings() const {
    if (fd_ < 0) return std::nullopt;
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) return std::nullopt;
    const auto baud = SpeedToBaud(cfgetospeed(&t));
    if (!baud) return std::nullopt;
    TLineSettings s;
    s.baud = *baud;
    switch (t.c_cflag & CSIZE) {
    case CS5:
        s.dataBits = 5;
        break;
    case CS6:
        s.dataBits = 6;
        break;
    case CS7:
        s.dataBits = 7;
        break;
    default:
        s.dataBits = 8;
        break;
    }
    if (!(t.c_cflag & PARENB))
        s.parity = 0;
    else if (t.c_cflag & CMSPAR)
        s.parity = (t.c_cflag & PARODD) ? 3 : 4;
    else
        s.parity = (t.c_cflag & PARODD) ? 1 : 2;
    s.stopBits = (t.c_cflag & CSTOPB) ? 2 : 0;
    return s;
}

} // namespace tvx
