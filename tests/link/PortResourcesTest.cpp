// What a serial port leaves behind: the device's own settings come back on every
// way out (close, a link destroyed while open, a program killed by a signal), and
// a thousand opens and closes leak no descriptor.
#include "link/CrashRestore.h"
#include "link/posix/PosixSerialLink.h"
#include "tests/link/LinkTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace tvx {
namespace {

using test::TPtyPair;

// Settings a terminal program might have left: 2400 baud, 7E2, line editing.
termios OwnSettings(const TPtyPair& pty) {
    termios own = pty.SlaveTermios();
    own.c_cflag = (own.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS7 | PARENB | CSTOPB;
    own.c_lflag |= ICANON | ECHO;
    cfsetispeed(&own, B2400);
    cfsetospeed(&own, B2400);
    return own;
}

void ExpectSame(const termios& got, const termios& want) {
    EXPECT_EQ(got.c_cflag, want.c_cflag);
    EXPECT_EQ(got.c_lflag, want.c_lflag);
    EXPECT_EQ(got.c_iflag, want.c_iflag);
    EXPECT_EQ(cfgetospeed(&got), cfgetospeed(&want));
}

std::size_t OpenDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// A program holding the port open dies by a signal: the device has its own
// settings back. (SIGSEGV and its kin are left to a sanitizer when one runs, so
// the signals here are the ones every build handles itself.)
TEST(PortResources, AProgramKilledWhileHoldingThePortRestoresTheDevice) {
    for (const int signal : {SIGABRT, SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        TPtyPair pty;
        pty.SetSlaveTermios(OwnSettings(pty));
        const termios own = pty.SlaveTermios();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            InstallPortRestoreOnCrash();
            TPosixSerialLink link(pty.SlavePath());
            if (!link.Open(TLineSettings{}, TLinkTimeouts{}, TLinkQueueSizes{}).ok) ::_exit(3);
            const termios during = pty.SlaveTermios();
            if (cfgetospeed(&own) == cfgetospeed(&during)) ::_exit(4); // the open changed nothing
            ::raise(signal);
            ::_exit(5);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal) << "the program still dies by its signal";
        ExpectSame(pty.SlaveTermios(), own);
    }
}

TEST(PortResources, ALinkDestroyedWhileOpenRestoresTheDevice) {
    TPtyPair pty;
    pty.SetSlaveTermios(OwnSettings(pty));
    const termios own = pty.SlaveTermios();
    {
        TPosixSerialLink link(pty.SlavePath());
        ASSERT_TRUE(link.Open(TLineSettings{}, TLinkTimeouts{}, TLinkQueueSizes{}).ok);
        const termios during = pty.SlaveTermios();
        EXPECT_EQ(cfgetospeed(&during), static_cast<speed_t>(B19200));
    }
    ExpectSame(pty.SlaveTermios(), own);
}

TEST(PortResources, AThousandOpensAndClosesLeakNoDescriptor) {
    TPtyPair pty;
    const std::string missing = "/dev/tvx-no-such-device";
    const std::size_t before = OpenDescriptors();
    for (int i = 0; i < 1000; ++i) {
        TPosixSerialLink link(pty.SlavePath());
        ASSERT_TRUE(link.Open(TLineSettings{}, TLinkTimeouts{}, TLinkQueueSizes{}).ok) << i;
        // A second open of the same device is refused and must not keep its descriptor.
        TPosixSerialLink second(pty.SlavePath());
        EXPECT_FALSE(second.Open(TLineSettings{}, TLinkTimeouts{}, TLinkQueueSizes{}).ok);
        TPosixSerialLink absent(missing);
        EXPECT_FALSE(absent.Open(TLineSettings{}, TLinkTimeouts{}, TLinkQueueSizes{}).ok);
        if (i % 2 == 0) link.Close(); // the others close by going out of scope
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

} // namespace
} // namespace tvx
