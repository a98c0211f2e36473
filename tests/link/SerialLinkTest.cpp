// The backends on their own: names, error lines, termios settings on a
// pseudo-terminal, exclusive opens, and the USB adapter without hardware.
#include "link/ftdi/FtdiLink.h"
#include "link/posix/PosixSerialLink.h"
#include "tests/link/LinkTestSupport.h"
#include "tests/support/TestFolders.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace tvx {
namespace {

using test::TPtyPair;

// The table pins the USB naming rule. An uppercase "USB" prefix marks a USB name. Only a positive
// decimal number after it gives an index, one lower, so "USB3" gives 2. "USB0", a bare prefix,
// trailing letters, a sign or an overlong number give no index, though the name still counts as
// USB. Lowercase, or the prefix inside a name as in ttyUSB0, does not count.
TEST(UsbPortName, DeviceIndexFromName) {
    const struct {
        const char* name;
        bool usb;
        std::optional<int> index;
    } cases[] = {
        {"USB1", true, 0},
        {"USB3", true, 2},
        {"USB12", true, 11},
        {"USB0", true, std::nullopt},
        {"USB", true, std::nullopt},
        {"USBx", true, std::nullopt},
        {"USB2a", true, std::nullopt},
        {"USB-1", true, std::nullopt},
        {"USB99999999999", true, std::nullopt},
        {"COM3", false, std::nullopt},
        {"ttyUSB0", false, std::nullopt},
        {"usb1", false, std::nullopt},
        {"", false, std::nullopt},
    };
    // SCOPED_TRACE tags each failure with the case's name, so a failure inside the loop still says
    // which table row it came from.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsUsbPortName(c.name), c.usb);
        EXPECT_EQ(UsbDeviceIndex(c.name), c.index);
    }
}

// Bare names get /dev/ in front. A name already under /dev/ is kept. The serial/by-id/x case shows
// that a name with a slash is used as given, not placed under /dev.
TEST(SerialDevice, PathFromPortName) {
    EXPECT_EQ(SerialDevicePath("ttyS0"), "/dev/ttyS0");
    EXPECT_EQ(SerialDevicePath("ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(SerialDevicePath("COM3"), "/dev/COM3");
    EXPECT_EQ(SerialDevicePath("/dev/pts/7"), "/dev/pts/7");
    EXPECT_EQ(SerialDevicePath("serial/by-id/x"), "serial/by-id/x");
}

// Several errnos share one line: EBUSY with EWOULDBLOCK, EACCES with EPERM, ENXIO with ENODEV, and
// EINVAL with EOPNOTSUPP. An errno outside the table, such as EDOM, and zero both give an empty
// line.
TEST(SerialDevice, OpenErrorLines) {
    const struct {
        int err;
        const char* line;
    } cases[] = {
        {ENOENT, "Nincs ilyen soros port"},
        {EBUSY, "Más eszköz használja a soros portot"},
        {EWOULDBLOCK, "Más eszköz használja a soros portot"},
        {EACCES, "Az eszköz nem nyitható meg"},
        {EPERM, "Az eszköz nem nyitható meg"},
        {ENXIO, "Nincs ilyen eszköz"},
        {ENODEV, "Nincs ilyen eszköz"},
        {ENOTTY, "Nincs soros eszköz"},
        {EIO, "Hibás IO eszköz"},
        {EINVAL, "Nem támogatott eszköz"},
        {EOPNOTSUPP, "Nem támogatott eszköz"},
        {EDOM, ""},
        {0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        EXPECT_EQ(SerialOpenErrorLine(c.err), c.line);
    }
}

// EROFS gets the same line as EACCES and EPERM but is not marked as denied, so accessDenied cannot
// be read off the line. For kFtdiOpenFailed the flag passed in decides. kFtdiNoPermission counts
// as denied with the flag false. -5 is not denied even with the flag true. USB failures carry an
// empty line.
TEST(OpenFailure, LackOfPermissionIsToldApart) {
    // The errnos a tty's open gives, and libftdi1's statuses, as the backends turn them into results.
    const struct {
        const char* name;
        TLinkOpenResult result;
        int osError;
        const char* line;
        bool denied;
    } cases[] = {
        {"EACCES", SerialOpenFailure(EACCES), EACCES, "Az eszköz nem nyitható meg", true},
        {"EPERM", SerialOpenFailure(EPERM), EPERM, "Az eszköz nem nyitható meg", true},
        {"EROFS", SerialOpenFailure(EROFS), EROFS, "Az eszköz nem nyitható meg", false},
        {"ENOENT", SerialOpenFailure(ENOENT), ENOENT, "Nincs ilyen soros port", false},
        {"EBUSY", SerialOpenFailure(EBUSY), EBUSY, "Más eszköz használja a soros portot", false},
        {"usb node refused", FtdiOpenFailure(kFtdiOpenFailed, true), kFtdiOpenFailed, "", true},
        {"usb open failed otherwise", FtdiOpenFailure(kFtdiOpenFailed, false), kFtdiOpenFailed, "", false},
        {"usb driver not detachable for permission", FtdiOpenFailure(kFtdiNoPermission, false),
         kFtdiNoPermission, "", true},
        {"usb claim failed", FtdiOpenFailure(-5, true), -5, "", false},
        {"usb no such device", FtdiOpenFailure(kFtdiNoSuchDevice, false), kFtdiNoSuchDevice, "", false},
    };
    // Every built result must be a failure that keeps the code it was made from.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.result.ok);
        EXPECT_EQ(c.result.osError, c.osError);
        EXPECT_EQ(c.result.line, c.line);
        EXPECT_EQ(c.result.accessDenied, c.denied);
    }
}

// Each listed rate maps to a termios speed and back to the same number. 12345 and 0 have no speed
// constant, so BaudToSpeed returns false for them.
TEST(SerialDevice, BaudTableRoundTrips) {
    for (std::uint32_t baud : {1200u, 9600u, 19200u, 38400u, 57600u, 115200u, 921600u}) {
        speed_t speed{};
        ASSERT_TRUE(BaudToSpeed(baud, speed)) << baud;
        EXPECT_EQ(SpeedToBaud(speed), baud);
    }
    speed_t speed{};
    EXPECT_FALSE(BaudToSpeed(12345, speed));
    EXPECT_FALSE(BaudToSpeed(0, speed));
}

// A temporary folder supplies a plain file and a directory. This produces failures other than a
// missing device without any hardware.
TEST(SerialDeviceOpenFailure, CarriesErrnoAndLine) {
    const test::TTempFolder dir;
    const auto plainFile = dir / "plain";
    std::ofstream(plainFile) << "not a tty";
    const struct {
        std::string name;
        int err;
        const char* line;
    } cases[] = {
        {"ttyTvxDoesNotExist0", ENOENT, "Nincs ilyen soros port"},
        {(dir / "missing").string(), ENOENT, "Nincs ilyen soros port"},
        {plainFile.string(), ENOTTY, "Nincs soros eszköz"},
        {dir.Path().string(), EISDIR, "Nincs soros eszköz"},
    };
    // The cases are a bare name missing under /dev, a missing path, a regular file (ENOTTY) and a
    // directory (EISDIR). The last two share one line, and the link must stay closed after each.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPosixSerialLink link(c.name);
        const auto r = link.Open(TLineSettings{}, TLinkTimeouts{}, TLinkQueueSizes{});
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.osError, c.err);
        EXPECT_EQ(r.line, c.line);
        EXPECT_FALSE(link.IsOpen());
    }
}

// The refused settings are an unknown rate, 9 or 4 data bits, parity code 5 and stop code 3. Each
// open must fail with EINVAL and leave the slave's cflag and lflag exactly as they were before any
// attempt.
TEST(SerialDeviceOpen, UnsupportedLineSettingsFailAndLeaveDeviceAlone) {
    TPtyPair pty;
    const termios before = pty.SlaveTermios();
    const TLineSettings cases[] = {
        {12345, 8, 0, 0}, // no such speed
        {19200, 9, 0, 0}, {19200, 4, 0, 0}, {19200, 8, 5, 0}, {19200, 8, 0, 3},
    };
    for (const auto& s : cases) {
        SCOPED_TRACE(testing::Message()
                     << s.baud << " " << int(s.dataBits) << " " << int(s.parity) << " " << int(s.stopBits));
        TPosixSerialLink link(pty.SlavePath());
        const auto r = link.Open(s, TLinkTimeouts{}, TLinkQueueSizes{});
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.osError, EINVAL);
        EXPECT_EQ(r.line, "Nem támogatott eszköz");
        EXPECT_FALSE(link.IsOpen());
        const termios after = pty.SlaveTermios();
        EXPECT_EQ(after.c_cflag, before.c_cflag);
        EXPECT_EQ(after.c_lflag, before.c_lflag);
    }
}

// Per the cases, data bits 5 to 8 pick CS5 to CS8. Parity 1 sets PARENB|PARODD (odd), 2 sets
// PARENB (even), 3 adds CMSPAR to odd (mark), and 4 adds CMSPAR to even (space). Stop codes 1 and
// 2 both set CSTOPB; 0 does not.
TEST(RawTermios, FramingFlagsFromLineSettings) {
    const struct {
        TLineSettings s;
        speed_t speed;
        tcflag_t size;
        tcflag_t parity; // PARENB, PARODD and CMSPAR as set
        bool twoStops;
    } cases[] = {
        {{19200, 8, 0, 0}, B19200, CS8, 0, false},
        {{9600, 7, 2, 0}, B9600, CS7, PARENB, false},
        {{38400, 8, 1, 2}, B38400, CS8, PARENB | PARODD, true},
        {{115200, 7, 3, 0}, B115200, CS7, PARENB | PARODD | CMSPAR, false},
        {{4800, 6, 4, 0}, B4800, CS6, PARENB | CMSPAR, false},
        {{1200, 5, 0, 1}, B1200, CS5, 0, true},
    };
    // A device left in a cooked, odd state with hardware flow control on.
    termios own{};
    // The start state sets every input, output and local flag that raw mode must clear, plus
    // non-zero VMIN and VTIME. Each check below therefore proves a real change.
    own.c_iflag = ICRNL | IXON | IXOFF | ISTRIP;
    own.c_oflag = OPOST | ONLCR;
    own.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
    // The framing bits here differ from every case, so they must be replaced. CRTSCTS and HUPCL
    // are set so the test can show they pass through untouched.
    own.c_cflag = CS7 | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL;
    own.c_cc[VMIN] = 1;
    own.c_cc[VTIME] = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s.baud << " " << int(c.s.dataBits) << " " << int(c.s.parity)
                                        << " " << int(c.s.stopBits));
        termios t{};
        // MakeRawTermios builds t from own without touching a device, so the flag logic is checked
        // here without a pty.
        ASSERT_TRUE(MakeRawTermios(own, c.s, t));
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(cfgetispeed(&t), c.speed);
        EXPECT_EQ(t.c_cflag & CSIZE, c.size);
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parity);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStops);
        // CLOCAL and CREAD must be set in every case, even though own has neither.
        EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
        EXPECT_EQ(t.c_cflag & (CRTSCTS | HUPCL), static_cast<tcflag_t>(CRTSCTS | HUPCL)); // kept as found
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(t.c_iflag & (ICRNL | IXON | IXOFF | ISTRIP), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        // VMIN 0 with VTIME 0 is the POSIX setting in which a read returns at once with whatever
        // is waiting, possibly nothing.
        EXPECT_EQ(t.c_cc[VMIN], 0);
        EXPECT_EQ(t.c_cc[VTIME], 0);
    }
    // These are the same settings the pty test refuses. MakeRawTermios rejects them itself by
    // returning false.
    const TLineSettings refused[] = {
        {12345, 8, 0, 0}, {19200, 9, 0, 0}, {19200, 4, 0, 0}, {19200, 8, 5, 0}, {19200, 8, 0, 3}};
    for (const auto& s : refused) {
        termios t{};
        EXPECT_FALSE(MakeRawTermios(own, s, t)) << s.baud << " " << int(s.dataBits);
    }
}

// A pty keeps the rate, the stop bits and the raw flags (it forces 8 bits
// without parity), so those are what can be seen on the device itself.
TEST(SerialDeviceOpen, AppliesRateStopBitsAndRawModeOnAPty) {
    // Every case keeps 8 data bits and no parity, which a pty forces anyway. Only the rate and
    // stop bits vary, since a pty keeps those.
    const TLineSettings cases[] = {{19200, 8, 0, 0}, {9600, 8, 0, 2}, {115200, 8, 0, 0}, {4800, 8, 0, 2}};
    for (const auto& s : cases) {
        SCOPED_TRACE(testing::Message() << s.baud << " stop " << int(s.stopBits));
        TPtyPair pty;
        TPosixSerialLink link(pty.SlavePath());
        ASSERT_TRUE(link.Open(s, TLinkTimeouts{}, TLinkQueueSizes{}).ok);
        // AppliedSettings reports what the open used and becomes nullopt after Close.
        EXPECT_EQ(link.AppliedSettings(), s);
        const termios t = pty.SlaveTermios();
        EXPECT_EQ(SpeedToBaud(cfgetospeed(&t)), s.baud);
        EXPECT_EQ(SpeedToBaud(cfgetispeed(&t)), s.baud);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, s.stopBits == 2);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | ISTRIP), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_EQ(t.c_cc[VMIN], 0);
        EXPECT_TRUE(link.Close());
        EXPECT_FALSE(link.IsOpen());
        EXPECT_EQ(link.AppliedSettings(), std::nullopt);
    }
}

// A second link on the same path is refused while the first is open. EWOULDBLOCK and EBUSY are
// both accepted because both map to the busy line.
TEST(SerialDeviceOpen, SecondOpenOfSameDeviceIsRefusedUntilClosed) {
    TPtyPair pty;
    TPosixSerialLink first(pty.SlavePath());
    ASSERT_TRUE(first.Open(TLineSettings{}, TLinkTimeouts{}, TLinkQueueSizes{}).ok);
    TPosixSerialLink second(pty.SlavePath());
    const auto r = second.Open(TLineSettings{}, TLinkTimeouts{}, TLinkQueueSizes{});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.osError == EWOULDBLOCK || r.osError == EBUSY) << r.osError;
    EXPECT_EQ(r.line, "Más eszköz használja a soros portot");
    EXPECT_FALSE(second.IsOpen());
    // The refused open must not have disturbed the first one's settings.
    EXPECT_EQ(first.AppliedSettings(), TLineSettings{});

    // Closing the first link must release the device, so the same second object can now open it.
    first.Close();
    EXPECT_TRUE(second.Open(TLineSettings{}, TLinkTimeouts{}, TLinkQueueSizes{}).ok);
}

// The slave is given a distinct cooked state at 2400 baud. A restore then differs from both the
// open's 19200 raw state and the pty's defaults.
TEST(SerialDeviceOpen, RestoresTheDevicesOwnSettingsAtClose) {
    TPtyPair pty;
    termios own = pty.SlaveTermios();
    // CSIZE is a multi-bit field, so it is cleared before CS7 is OR-ed in. OR-ing alone could
    // leave CS8 set.
    own.c_cflag = (own.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS7 | PARENB | CSTOPB;
    own.c_lflag |= ICANON | ECHO;
    own.c_iflag |= ICRNL | IXON;
    cfsetispeed(&own, B2400);
    cfsetospeed(&own, B2400);
    pty.SetSlaveTermios(own);
    // The state is read back rather than taken from own, because the pty may not keep every
    // requested bit.
    const termios before = pty.SlaveTermios();

    TPosixSerialLink link(pty.SlavePath());
    ASSERT_TRUE(link.Open(TLineSettings{}, TLinkTimeouts{}, TLinkQueueSizes{}).ok);
    const termios during = pty.SlaveTermios();
    // With default TLineSettings the line runs at 19200 and out of canonical mode while the link
    // is open.
    EXPECT_EQ(cfgetospeed(&during), static_cast<speed_t>(B19200));
    EXPECT_EQ(during.c_lflag & ICANON, 0u);
    link.Close();

    // After Close, every flag word and the speed must match the snapshot taken before the open.
    const termios after = pty.SlaveTermios();
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(cfgetospeed(&after), static_cast<speed_t>(B2400));
}

// got starts non-empty to show that ReadWaiting replaces its contents instead of appending to
// them.
TEST(SerialDeviceIo, ReadTakesOnlyWhatIsWaiting) {
    TPtyPair pty;
    TPosixSerialLink link(pty.SlavePath());
    ASSERT_TRUE(link.Open(TLineSettings{}, TLinkTimeouts{}, TLinkQueueSizes{}).ok);
    TBytes got{9, 9, 9};
    ASSERT_TRUE(link.ReadWaiting(got)); // nothing waiting: returns at once, empty
    EXPECT_TRUE(got.empty());

    // The bytes include NUL, CR, LF, 0xff, XON (0x11) and XOFF (0x13), which a cooked terminal
    // could translate or swallow.
    const TBytes sent{0x02, 0x00, 0x03, 0x0d, 0x0a, 0xff, 0x11, 0x13};
    pty.WriteToMaster(sent);
    TBytes all;
    const auto deadline = std::chrono::steady_clock::now() + test::kDeadline;
    // The pty may deliver the bytes in pieces, so reads repeat and are joined until all arrive or
    // the deadline passes.
    while (all.size() < sent.size() && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(link.ReadWaiting(got));
        all.insert(all.end(), got.begin(), got.end());
    }
    // Raw: CR, LF and the flow-control characters come through untouched.
    EXPECT_EQ(all, sent);
}

// The waits below have a limit far beyond the test's deadline: each returns
// because of what the case did, or the test hangs and fails, never by timing.
TEST(SerialDeviceIo, WaitEndsOnDataWakeAndClose) {
    constexpr std::chrono::minutes kLong{10};
    TPtyPair pty;
    TPosixSerialLink link(pty.SlavePath());
    // A wait on a link that is not open returns false at once.
    EXPECT_FALSE(link.WaitForData(kLong)); // closed: at once
    ASSERT_TRUE(link.Open(TLineSettings{}, TLinkTimeouts{}, TLinkQueueSizes{}).ok);
    // A zero timeout with nothing waiting gives false.
    EXPECT_FALSE(link.WaitForData(std::chrono::milliseconds(0))); // nothing waiting

    pty.WriteToMaster(TBytes{0x41, 0x42});
    EXPECT_TRUE(link.WaitForData(kLong));
    TBytes got;
    ASSERT_TRUE(link.ReadWaiting(got));
    EXPECT_FALSE(got.empty());

    // A wake given before the wait is kept for it, and used up by it.
    link.WakeWaiter();
    // The earlier wake ends this wait with false at once. Because the wake is used up, later waits
    // depend on data again.
    EXPECT_FALSE(link.WaitForData(kLong));
    // Bytes still waiting end a wait at once.
    pty.WriteToMaster(TBytes{0x43});
    // Waiting does not consume bytes; only ReadWaiting does. Unread data therefore ends every wait
    // with true.
    EXPECT_TRUE(link.WaitForData(kLong));
    EXPECT_TRUE(link.WaitForData(kLong)) << "not read yet, so still waiting";
    // The loop reads until a read returns nothing, so the threaded cases start with no bytes that
    // would end their waits with true.
    while (link.ReadWaiting(got) && !got.empty()) {}

    // Woken and closed from another thread while the wait is in progress.
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "close" : "wake");
        std::atomic<int> result{-1};
        // result stays -1 until the waiter stores 1 or 0. Either order of wait and wake ends with
        // 0: a wake sent first is kept for the wait, and a link closed first ends the wait at
        // once.
        std::thread waiter([&] { result = link.WaitForData(kLong) ? 1 : 0; });
        if (close)
            EXPECT_TRUE(link.Close());
        else
            link.WakeWaiter();
        // join blocks until the wait returns. A wake or close that fails to end the wait hangs the
        // test instead of passing.
        waiter.join();
        EXPECT_EQ(result.load(), 0);
    }
    // The close pass runs last, so the link ends closed.
    EXPECT_FALSE(link.IsOpen());
}

TEST(SerialDeviceIo, AHungUpDeviceIsLostAndDoesNotEndEveryWaitAtOnce) {
    // The pair is held by unique_ptr so it can be destroyed mid-test while the link still holds
    // the slave open.
    auto pty = std::make_unique<TPtyPair>();
    TPosixSerialLink link(pty->SlavePath());
    ASSERT_TRUE(link.Open(TLineSettings{}, TLinkTimeouts{}, TLinkQueueSizes{}).ok);
    EXPECT_FALSE(link.WaitForData(std::chrono::milliseconds(1)));
    EXPECT_FALSE(link.Lost()) << "a quiet line is not a lost one";
    pty.reset(); // the other end is gone: the device reports a hang-up for good
    // The wait reports no data, so the port thread reads at most once a poll interval.
    EXPECT_FALSE(link.WaitForData(std::chrono::milliseconds(5)));
    // After the hang-up both waits report no data, yet Lost reports the lost device. The loss is
    // told through Lost, not through the wait's result.
    EXPECT_FALSE(link.WaitForData(std::chrono::milliseconds(5)));
    EXPECT_TRUE(link.Lost());
    // A new open starts afresh.
    EXPECT_TRUE(link.Close());
    TPtyPair again;
    // A new link on a fresh pty starts with Lost false, so no lost state carries over.
    TPosixSerialLink other(again.SlavePath());
    ASSERT_TRUE(other.Open(TLineSettings{}, TLinkTimeouts{}, TLinkQueueSizes{}).ok);
    EXPECT_FALSE(other.WaitForData(std::chrono::milliseconds(1)));
    EXPECT_FALSE(other.Lost());
}

TEST(SerialDeviceIo, WriteGivesUpWhenTheLineDoesNotDrain) {
    TPtyPair pty;
    TPosixSerialLink link(pty.SlavePath());
    TLinkTimeouts quick;
    // A zero multiplier makes the write's total limit a fixed 50 that does not grow with the byte
    // count.
    quick.writeTotalMultiplier = 0;
    quick.writeTotalConstant = 50;
    ASSERT_TRUE(link.Open(TLineSettings{}, quick, TLinkQueueSizes{}).ok);
    // Nobody reads the master, so the pty's buffer fills and the write must
    // return false within its timeout instead of hanging.
    const TBytes big(1 << 20, 0x55);
    // A megabyte is far more than a pty holds while nobody reads the master. Write must return
    // false rather than block.
    EXPECT_FALSE(link.Write(big.data(), big.size()));
}

TEST(UsbAdapter, OpensNothingWithoutHardware) {
    // With no adapter attached, indexes 0, 2 and -1 all fail to open with a non-zero code. Read,
    // wait and write on the closed link fail at once, while Close returns true.
    for (int index : {0, 2, -1}) {
        SCOPED_TRACE(index);
        TFtdiLink link(index);
        EXPECT_EQ(link.DeviceIndex(), index);
        EXPECT_EQ(link.Kind(), TLinkKind::Usb);
        const auto r = link.Open(TLineSettings{}, TLinkTimeouts{}, TLinkQueueSizes{});
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.osError, 0);
        EXPECT_FALSE(link.IsOpen());
        TBytes got;
        EXPECT_FALSE(link.ReadWaiting(got));
        EXPECT_FALSE(link.WaitForData(std::chrono::minutes(10))); // closed: at once
        const std::uint8_t b = 1;
        EXPECT_FALSE(link.Write(&b, 1));
        EXPECT_TRUE(link.Close());
    }
}

// CreateDefaultLink picks the backend from the name. Names starting with USB get TFtdiLink with
// UsbDeviceIndex's result, or -1 when there is none as for USBz. Other names get TPosixSerialLink
// with SerialDevicePath's path, and the index field is unused for them.
TEST(DefaultLink, UsbNamesGoToTheAdapter) {
    const struct {
        const char* name;
        TLinkKind kind;
        int index;
    } cases[] = {
        {"USB1", TLinkKind::Usb, 0},     {"USB3", TLinkKind::Usb, 2},          {"USBz", TLinkKind::Usb, -1},
        {"ttyS0", TLinkKind::Serial, 0}, {"/dev/pts/7", TLinkKind::Serial, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto link = CreateDefaultLink(c.name);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->Kind(), c.kind);
        if (c.kind == TLinkKind::Usb) {
            // dynamic_cast checks the concrete class, which Kind alone would not prove.
            const auto* usb = dynamic_cast<const TFtdiLink*>(link.get());
            ASSERT_NE(usb, nullptr);
            EXPECT_EQ(usb->DeviceIndex(), c.index);
        } else {
            const auto* serial = dynamic_cast<const TPosixSerialLink*>(link.get());
            ASSERT_NE(serial, nullptr);
            EXPECT_EQ(serial->DevicePath(), SerialDevicePath(c.name));
        }
    }
}

} // namespace
} // namespace tvx
