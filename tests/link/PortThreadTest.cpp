// The port thread against pseudo-terminals and a scripted link: opening and
// closing, the line settings, writing, delivery of chunks to the main thread,
// open failures through the message dialog, and shutdown.
#include "link/PortThread.h"
#include "link/ftdi/FtdiLink.h"
#include "link/posix/PosixSerialLink.h"
#include "protocol/FrameCodec.h"
#include "tests/link/LinkTestSupport.h"

#include <atomic>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace tvx {
namespace {

using test::PumpUntil;
using test::TFakeLink;
using test::TFakeLinkScript;
using test::TPtyPair;

// What a pty keeps of the line (it forces 8 bits without parity itself).
void ExpectRawLine(const termios& t, speed_t speed, bool twoStops) {
    // Input and output speed must both equal speed. The remaining checks require 8 data bits, no
    // parity, two stop bits only when twoStops is set, and canonical mode, echo, signals, output
    // processing, XON flow control and CR-to-NL mapping all switched off.
    EXPECT_EQ(cfgetospeed(&t), speed);
    EXPECT_EQ(cfgetispeed(&t), speed);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & PARENB, 0u);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, twoStops);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | ICRNL), 0u);
}

// Each test gets a fresh port thread with a scripted dialog and a pumped gate. The test's own
// thread acts as the main thread, so chunks reach the callback only while the test pumps gate_.
class PortThreadTest : public ::testing::Test {
protected:
    // Declared before the port so that they outlive it.
    TScriptedMessageDialog dialog_;
    TPumpedMainThreadGate gate_;
    // Held through a unique_ptr so that tests can reset it and check destruction while the gate
    // and dialog still exist.
    std::unique_ptr<TPortThread> port_ = std::make_unique<TPortThread>(dialog_, gate_);

    // Collects what the receive callback gets and checks it runs on this thread.
    std::vector<TBytes> chunks_;
    // Counts callbacks that ran on some other thread; every test that uses it expects 0.
    int offThread_ = 0;
    void CollectChunks() {
        const auto mainId = std::this_thread::get_id();
        port_->SetReceiveCallback([this, mainId](const TBytes& chunk) {
            if (std::this_thread::get_id() != mainId) ++offThread_;
            chunks_.push_back(chunk);
        });
    }
    // Joins all chunks, so that tests compare the bytes received no matter how the port thread cut
    // them up.
    TBytes Received() const {
        TBytes all;
        for (const auto& c : chunks_)
            all.insert(all.end(), c.begin(), c.end());
        return all;
    }

    // Every link the port opens from now on shares this one script. Counters such as closes and
    // namesOpened therefore add up across reopen cycles.
    std::shared_ptr<TFakeLinkScript> UseFakeLink() {
        auto script = std::make_shared<TFakeLinkScript>();
        port_->SetLinkFactory(
            [script](const std::string& name) { return std::make_unique<TFakeLink>(script, name); });
        return script;
    }
};

TEST_F(PortThreadTest, StartsClosedWithTheLinkDefaults) {
    EXPECT_EQ(port_->PortName(), "COM1");
    EXPECT_FALSE(port_->IsOpen());
    EXPECT_FALSE(port_->IsRunning());
    EXPECT_EQ(port_->LineSettings(), (TLineSettings{19200, 8, 0, 0}));
    EXPECT_EQ(port_->Timeouts(), (TLinkTimeouts{15, 1, 150, 1, 150}));
    EXPECT_EQ(port_->QueueSizes().inputKiB, 32u);
    EXPECT_EQ(port_->QueueSizes().outputKiB, 8u);
    EXPECT_EQ(port_->PollInterval(), 1u);
    EXPECT_FALSE(port_->ReportOpenErrors());
    // Closing a port that was never opened succeeds, and AppliedSettings stays empty while the
    // port is closed.
    EXPECT_TRUE(port_->Close());
    EXPECT_EQ(port_->AppliedSettings(), std::nullopt);
}

TEST_F(PortThreadTest, OpensWritesReceivesOnTheMainThreadAndCloses) {
    TPtyPair pty;
    CollectChunks();
    port_->SetPortName(pty.SlavePath());
    EXPECT_FALSE(port_->IsOpen());
    ASSERT_TRUE(port_->Open());
    EXPECT_TRUE(port_->IsOpen());
    EXPECT_TRUE(port_->IsRunning());
    EXPECT_FALSE(port_->IsUsb());
    // A second Open of an open port returns true.
    EXPECT_TRUE(port_->Open()); // already open: nothing changes
    ExpectRawLine(pty.SlaveTermios(), B19200, false);

    const TBytes frame{0x02, 0x31, 0x30, 0x0d, 0x0a, 0x03};
    ASSERT_TRUE(port_->Write(frame));
    EXPECT_EQ(pty.ReadFromMaster(frame.size()), frame);

    // Several bursts, each awaited before the next, then one big burst that the
    // port thread will cut into chunks as it likes: the bytes come out in order,
    // each once.
    TBytes sent;
    for (int burst = 0; burst < 5; ++burst) {
        TBytes b;
        // Bursts are 1, 8, 15, 22 and 29 bytes long (i runs to burst*7 inclusive). The largest
        // value, 4*40+28 = 188, still fits a byte.
        for (int i = 0; i <= burst * 7; ++i)
            b.push_back(static_cast<std::uint8_t>(burst * 40 + i));
        pty.WriteToMaster(b);
        sent.insert(sent.end(), b.begin(), b.end());
        ASSERT_TRUE(PumpUntil(gate_, [&] { return Received().size() >= sent.size(); }));
        EXPECT_EQ(Received(), sent);
    }
    TBytes big(3000);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    pty.WriteToMaster(big);
    sent.insert(sent.end(), big.begin(), big.end());
    ASSERT_TRUE(PumpUntil(gate_, [&] { return Received().size() >= sent.size(); }));
    EXPECT_EQ(Received(), sent);
    EXPECT_EQ(offThread_, 0);
    // The port thread never hands an empty chunk to the callback.
    for (const auto& c : chunks_)
        EXPECT_FALSE(c.empty());

    EXPECT_TRUE(port_->Close());
    EXPECT_FALSE(port_->IsOpen());
    // Close only releases the link. The thread keeps running, so a later Open can reuse it.
    EXPECT_TRUE(port_->IsRunning()); // closing never stops the thread
    // With the port closed, Write refuses and sends nothing.
    EXPECT_FALSE(port_->Write(frame));
    EXPECT_TRUE(port_->Close());
}

TEST_F(PortThreadTest, WriteOnAClosedPortSendsNothing) {
    TPtyPair pty;
    port_->SetPortName(pty.SlavePath());
    const TBytes lost{0x41, 0x42};
    // Write refuses before the port is opened.
    EXPECT_FALSE(port_->Write(lost));
    ASSERT_TRUE(port_->Open());
    const TBytes marker{0x5a};
    ASSERT_TRUE(port_->Write(marker));
    // Only the marker arrives: the refused write left nothing behind.
    EXPECT_EQ(pty.ReadFromMaster(1), marker);
}

TEST_F(PortThreadTest, ReopenAppliesTheSameLineSettings) {
    TPtyPair pty;
    port_->SetPortName(pty.SlavePath());
    // Three rounds of open and close each have to end with the default line and timeouts again.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(port_->Open());
        ExpectRawLine(pty.SlaveTermios(), B19200, false);
        EXPECT_EQ(port_->AppliedSettings(), (TLineSettings{19200, 8, 0, 0}));
        EXPECT_EQ(port_->Timeouts(), (TLinkTimeouts{15, 1, 150, 1, 150}));
        ASSERT_TRUE(port_->Close());
    }
}

// The steps build on each other: each one changes a single field from the previous step's expected
// settings. The same table is replayed on an open fake link, then while closed, then on a pty.
TEST_F(PortThreadTest, LineSettersReopenWhileOpenAndOnlyStoreWhileClosed) {
    const struct {
        const char* what;
        std::function<void(TPortThread&)> set;
        TLineSettings expected;
    } steps[] = {
        {"baud 9600", [](TPortThread& p) { p.SetBaud(9600); }, {9600, 8, 0, 0}},
        {"7 data bits", [](TPortThread& p) { p.SetDataBits(7); }, {9600, 7, 0, 0}},
        {"even parity", [](TPortThread& p) { p.SetParity(2); }, {9600, 7, 2, 0}},
        {"two stop bits", [](TPortThread& p) { p.SetStopBits(2); }, {9600, 7, 2, 2}},
        {"8 data bits", [](TPortThread& p) { p.SetDataBits(8); }, {9600, 8, 2, 2}},
        {"no parity", [](TPortThread& p) { p.SetParity(0); }, {9600, 8, 0, 2}},
        {"baud 38400", [](TPortThread& p) { p.SetBaud(38400); }, {38400, 8, 0, 2}},
    };

    // Each setter on an open port closes it once and opens it once with the new line.
    auto script = UseFakeLink();
    ASSERT_TRUE(port_->Open());
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].what);
        steps[i].set(*port_);
        EXPECT_TRUE(port_->IsOpen());
        EXPECT_EQ(port_->LineSettings(), steps[i].expected);
        // After step i, closes equals i+1 and settingsOpened holds i+2 entries: the first open
        // plus one reopen per step. The last entry carries the line the step set.
        EXPECT_EQ(script->closes, static_cast<int>(i + 1));
        ASSERT_EQ(script->settingsOpened.size(), i + 2);
        EXPECT_EQ(script->settingsOpened.back(), steps[i].expected);
    }

    // While closed they only store.
    ASSERT_TRUE(port_->Close());
    const auto opensBefore = script->namesOpened.size();
    // Preset 0 yields 19200 8N1 and leaves the port closed. The stored steps then start again from
    // the same line as on the open port.
    port_->ApplyLinkPreset(0, 0); // back to 19200 8N1, closed
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.set(*port_);
        EXPECT_FALSE(port_->IsOpen());
        EXPECT_EQ(port_->LineSettings(), s.expected);
    }
    // No link was opened while only storing.
    EXPECT_EQ(script->namesOpened.size(), opensBefore);

    // On a real device: what the pty keeps of each change arrives there.
    TPtyPair pty;
    // Clearing the factory makes the port open real devices again, here the pty path given next.
    port_->SetLinkFactory(nullptr);
    // The three-argument form also sets the port name.
    port_->ApplyLinkPreset(0, 0, pty.SlavePath());
    ASSERT_TRUE(port_->Open());
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.set(*port_);
        ASSERT_TRUE(port_->IsOpen());
        const termios t = pty.SlaveTermios();
        speed_t speed{};
        // Converts the numeric baud to the termios speed constant; an unsupported baud fails the
        // test here.
        ASSERT_TRUE(BaudToSpeed(s.expected.baud, speed));
        EXPECT_EQ(cfgetospeed(&t), speed);
        // Only speed, stop bits and canonical mode are checked. The pty keeps 8 bits without
        // parity whatever the step asked for.
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, s.expected.stopBits == 2);
        EXPECT_EQ(t.c_lflag & ICANON, 0u);
    }
}

// Renaming the port while it is open moves the open link to the new device.
TEST_F(PortThreadTest, PortNameChangeWhileOpenMovesToTheNewPort) {
    TPtyPair a;
    TPtyPair b;
    const termios aOwn = a.SlaveTermios();
    const termios bOwn = b.SlaveTermios();

    // While closed: only stored, the device is not touched.
    port_->SetPortName(b.SlavePath());
    EXPECT_FALSE(port_->IsOpen());
    EXPECT_EQ(port_->PortName(), b.SlavePath());
    // While closed, the new name is stored and b's terminal settings stay as they were.
    EXPECT_EQ(b.SlaveTermios().c_lflag, bOwn.c_lflag);

    port_->SetPortName(a.SlavePath());
    ASSERT_TRUE(port_->Open());
    // While open, the rename closes a, restoring its own settings, and opens b with the current
    // line.
    port_->SetPortName(b.SlavePath());
    EXPECT_TRUE(port_->IsOpen());
    EXPECT_EQ(port_->PortName(), b.SlavePath());
    ExpectRawLine(b.SlaveTermios(), B19200, false);
    // The old port got its own settings back and is free for others.
    EXPECT_EQ(a.SlaveTermios().c_lflag, aOwn.c_lflag);
    EXPECT_EQ(a.SlaveTermios().c_cflag, aOwn.c_cflag);
    // This succeeds only because the port thread released a; a second open of a device that is
    // still held is refused.
    TPosixSerialLink other(a.SlavePath());
    EXPECT_TRUE(other.Open(TLineSettings{}, TLinkTimeouts{}, TLinkQueueSizes{}).ok);

    const TBytes bytes{1, 2, 3};
    ASSERT_TRUE(port_->Write(bytes));
    EXPECT_EQ(b.ReadFromMaster(bytes.size()), bytes);
}

// Names starting with "USB" are treated as USB ports. "USB3" gives device index 2, while "USB"
// with no number gives -1. The kind of port decides the dialog title, and with reporting off
// nothing is shown.
TEST_F(PortThreadTest, FailedOpensAreReportedOnlyWhenAsked) {
    const struct {
        const char* name;
        bool report;
        const char* title; // nullptr: nothing shown
        std::vector<std::string> lines;
        bool usb;
        int usbIndex;
    } cases[] = {
        {"ttyTvxDoesNotExist0", true, "Soros port hiba!", {"Nincs ilyen soros port"}, false, -1},
        {"/nonexistent-dir/tty0", true, "Soros port hiba!", {"Nincs ilyen soros port"}, false, -1},
        {"ttyTvxDoesNotExist0", false, nullptr, {}, false, -1},
        {"USB3", true, "USB port hiba!", {}, true, 2},
        {"USB3", false, nullptr, {}, true, 2},
        {"USB", true, "USB port hiba!", {}, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " report=" << c.report);
        dialog_.Clear();
        port_->SetReportOpenErrors(c.report);
        port_->SetPortName(c.name);
        EXPECT_FALSE(port_->Open());
        EXPECT_FALSE(port_->IsOpen());
        // A failed open leaves the thread stopped, unlike Close on an open port.
        EXPECT_FALSE(port_->IsRunning());
        EXPECT_EQ(port_->IsUsb(), c.usb);
        EXPECT_EQ(port_->UsbDeviceIndex(), c.usbIndex);
        if (c.usb) {
            // A failed USB open leaves a nonzero status behind, whatever its value.
            EXPECT_NE(port_->LastUsbStatus(), 0);
        }
        // Nothing is left queued for a later dialog; each failure is shown at once or not at all.
        EXPECT_TRUE(dialog_.PendingLines().empty());
        if (!c.title) {
            EXPECT_TRUE(dialog_.Shown().empty());
            continue;
        }
        ASSERT_EQ(dialog_.Shown().size(), 1u);
        const auto& m = dialog_.Shown()[0];
        EXPECT_EQ(m.icon, TIconKind::Error);
        EXPECT_EQ(m.caption, "Hiba!");
        EXPECT_EQ(m.title, c.title);
        EXPECT_EQ(m.lines, c.lines);
        // Every failure message uses the error icon, the same caption and a single OK button.
        EXPECT_EQ(m.flags, btn::Ok);
    }
}

TEST_F(PortThreadTest, SecondPortThreadOnTheSameDeviceIsToldItIsInUse) {
    TPtyPair pty;
    port_->SetPortName(pty.SlavePath());
    ASSERT_TRUE(port_->Open());

    TScriptedMessageDialog otherDialog;
    TPortThread other(otherDialog, gate_);
    other.SetReportOpenErrors(true);
    other.SetPortName(pty.SlavePath());
    // The device is already held by port_, so the second port thread is refused and its own dialog
    // explains why.
    EXPECT_FALSE(other.Open());
    ASSERT_EQ(otherDialog.Shown().size(), 1u);
    EXPECT_EQ(otherDialog.Shown()[0].title, "Soros port hiba!");
    EXPECT_EQ(otherDialog.Shown()[0].lines, std::vector<std::string>{"Más eszköz használja a soros portot"});
    // The first one still owns a working line.
    ExpectRawLine(pty.SlaveTermios(), B19200, false);

    ASSERT_TRUE(port_->Close());
    // Once the first port closes, the same device opens for the second one.
    EXPECT_TRUE(other.Open());
}

TEST_F(PortThreadTest, LinkFailuresPickTheDialogByLinkKind) {
    // Appends more to first, to build the expected line lists.
    auto with = [](std::vector<std::string> first, const std::vector<std::string>& more) {
        first.insert(first.end(), more.begin(), more.end());
        return first;
    };
    // A serial failure with the unknown code 99999 and empty text shows no lines, while code 5
    // with text shows that text. USB failures ignore the text. Access-denied results put the
    // advice from AccessDeniedLines after the serial device's own line, or alone for USB.
    const struct {
        TLinkKind kind;
        TLinkOpenResult result;
        const char* title;
        std::vector<std::string> lines;
    } cases[] = {
        {TLinkKind::Serial, {false, 99999, ""}, "Soros port hiba!", {}},
        {TLinkKind::Serial, {false, 5, "Hibás IO eszköz"}, "Soros port hiba!", {"Hibás IO eszköz"}},
        {TLinkKind::Usb, {false, -3, "ignored for USB"}, "USB port hiba!", {}},
        // Refused for lack of permission, as the backends report it: the port's own
        // line, then what to do about it.
        {TLinkKind::Serial, SerialOpenFailure(EACCES), "Soros port hiba!",
         with({"Az eszköz nem nyitható meg"}, AccessDeniedLines(TLinkKind::Serial))},
        {TLinkKind::Serial, SerialOpenFailure(EPERM), "Soros port hiba!",
         with({"Az eszköz nem nyitható meg"}, AccessDeniedLines(TLinkKind::Serial))},
        {TLinkKind::Usb, FtdiOpenFailure(kFtdiOpenFailed, true), "USB port hiba!",
         AccessDeniedLines(TLinkKind::Usb)},
        {TLinkKind::Usb, FtdiOpenFailure(kFtdiOpenFailed, false), "USB port hiba!", {}},
    };
    auto script = UseFakeLink();
    port_->SetReportOpenErrors(true);
    port_->SetPortName("SIM");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        dialog_.Clear();
        // One script serves every case; setting kind and openResult before each Open decides what
        // the next link reports.
        script->kind = c.kind;
        script->openResult = c.result;
        EXPECT_FALSE(port_->Open());
        ASSERT_EQ(dialog_.Shown().size(), 1u);
        EXPECT_EQ(dialog_.Shown()[0].title, c.title);
        EXPECT_EQ(dialog_.Shown()[0].lines, c.lines);
    }
    // Each case created and opened exactly one link named "SIM".
    EXPECT_EQ(script->namesOpened, std::vector<std::string>(std::size(cases), "SIM"));
}

TEST_F(PortThreadTest, TheCompanionPrintsTheSameAdviceOnItsConsole) {
    // tarvolinex-cli shows messages as text on stderr.
    std::ostringstream err;
    // The console dialog writes the caption and title on one line, then each message line indented
    // by two spaces, to the stream it was given.
    TConsoleMessageDialog console(err);
    TPortThread port(console, gate_);
    auto script = std::make_shared<TFakeLinkScript>();
    script->openResult = SerialOpenFailure(EACCES);
    port.SetLinkFactory(
        [script](const std::string& name) { return std::make_unique<TFakeLink>(script, name); });
    port.SetReportOpenErrors(true);
    port.SetPortName("ttyUSB0");
    EXPECT_FALSE(port.Open());
    EXPECT_EQ(err.str(), "Hiba! Soros port hiba!\n"
                         "  Az eszköz nem nyitható meg\n"
                         "  Nincs jogosultság a soros port használatához.\n"
                         "  A felhasználónak a dialout csoport tagjának kell lennie:\n"
                         "  sudo usermod -aG dialout $USER\n"
                         "  majd ki kell jelentkezni, és újra be.\n");
}

// The advice names the group, the command and logging in again for both kinds; the rules file name
// appears only for USB.
TEST(AccessDenied, TheAdviceNamesTheGroupTheCommandAndTheLogin) {
    for (const TLinkKind kind : {TLinkKind::Serial, TLinkKind::Usb}) {
        const auto lines = AccessDeniedLines(kind);
        std::string text;
        for (const auto& line : lines)
            text += line + "\n";
        EXPECT_NE(text.find("dialout csoport"), std::string::npos) << text;
        // The newlines on both sides require the command to be a line of its own.
        EXPECT_NE(text.find("\nsudo usermod -aG dialout $USER\n"), std::string::npos) << text;
        EXPECT_NE(text.find("ki kell jelentkezni"), std::string::npos) << text;
        EXPECT_EQ(text.find("60-tarvolinex-ftdi.rules") != std::string::npos, kind == TLinkKind::Usb) << text;
    }
}

// Count limits: 255 bytes go through and 256 are refused before they reach the link. An empty
// write is passed on and succeeds. With failWrite set, Write returns false and records nothing,
// which leaves exactly two entries in written.
TEST_F(PortThreadTest, WriteCountIsEightBit) {
    auto script = UseFakeLink();
    ASSERT_TRUE(port_->Open());
    const TBytes max(255, 0xaa);
    const TBytes tooLong(256, 0xbb);
    EXPECT_TRUE(port_->Write(max));
    EXPECT_FALSE(port_->Write(tooLong));
    EXPECT_TRUE(port_->Write(TBytes{}));
    script->failWrite = true;
    EXPECT_FALSE(port_->Write(TBytes{1}));
    ASSERT_EQ(script->written.size(), 2u);
    EXPECT_EQ(script->written[0], max);
    EXPECT_TRUE(script->written[1].empty());
}

// When the link refuses to close, Close returns false and the port stays open and writable. closes
// counts both attempts, the refused one and the successful one, so it is 2.
TEST_F(PortThreadTest, AClosedLinkThatCannotCloseStaysOpen) {
    auto script = UseFakeLink();
    ASSERT_TRUE(port_->Open());
    script->refuseClose = true;
    EXPECT_FALSE(port_->Close());
    EXPECT_TRUE(port_->IsOpen());
    EXPECT_TRUE(port_->Write(TBytes{7}));
    script->refuseClose = false;
    EXPECT_TRUE(port_->Close());
    EXPECT_FALSE(port_->IsOpen());
    EXPECT_EQ(script->closes, 2);
}

// Every preset closes the port and takes "USB2" as its name. Preset 0 gives 19200 8N1 with poll
// interval 10, and preset 1 gives 38400. Preset 2 uses the baud argument, 4800, with 7 data bits
// and parity 2. Presets 3 and -1 keep the line set just before (9600, 8, 1, 2), and every preset
// other than 0 leaves the poll interval at 1.
TEST_F(PortThreadTest, PresetsSetLineAndPollIntervalAndLeaveThePortClosed) {
    const struct {
        int preset;
        std::uint32_t baud;
        TLineSettings expected;
        std::uint32_t poll;
    } cases[] = {
        {0, 1200, {19200, 8, 0, 0}, 10}, {1, 1200, {38400, 8, 0, 0}, 1}, {2, 4800, {4800, 7, 2, 0}, 1},
        {3, 4800, {9600, 8, 1, 2}, 1},   {-1, 4800, {9600, 8, 1, 2}, 1},
    };
    auto script = UseFakeLink();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        // Each case starts from the same line, name and open port, so the result of the previous
        // case cannot leak in.
        port_->SetPollInterval(1);
        port_->SetPortName("SIM");
        port_->SetBaud(9600);
        port_->SetDataBits(8);
        port_->SetParity(1);
        port_->SetStopBits(2);
        ASSERT_TRUE(port_->Open());
        port_->ApplyLinkPreset(c.preset, c.baud, "USB2");
        EXPECT_FALSE(port_->IsOpen());
        EXPECT_EQ(port_->PortName(), "USB2");
        EXPECT_EQ(port_->LineSettings(), c.expected);
        EXPECT_EQ(port_->PollInterval(), c.poll);
    }
    // The short form keeps the port name.
    port_->ApplyLinkPreset(0, 0);
    EXPECT_EQ(port_->PortName(), "USB2");
    EXPECT_EQ(port_->LineSettings(), (TLineSettings{19200, 8, 0, 0}));
}

TEST_F(PortThreadTest, ChunksAreDeliveredOnceEachInOrder) {
    auto script = UseFakeLink();
    CollectChunks();
    ASSERT_TRUE(port_->Open());
    std::vector<TBytes> fed;
    for (int i = 0; i < 50; ++i) {
        // Sizes cycle from 1 to 9 bytes, and each chunk is filled with its own index, so every
        // chunk is distinct.
        TBytes chunk(static_cast<std::size_t>(1 + i % 9), static_cast<std::uint8_t>(i));
        fed.push_back(chunk);
        script->Feed(chunk);
    }
    ASSERT_TRUE(PumpUntil(gate_, [&] { return chunks_.size() >= fed.size(); }));
    // Everything fed is read by now; a few more passes must not repeat anything.
    gate_.WaitAndProcess(std::chrono::milliseconds(20));
    EXPECT_EQ(chunks_, fed);
    EXPECT_EQ(offThread_, 0);
}

// With a poll interval far beyond the test's deadline, every chunk below can only
// arrive in time if the thread's wait ends when the bytes do; nothing is timed.
constexpr std::uint32_t kHourMs = 3'600'000;

TEST_F(PortThreadTest, AChunkEndsTheWaitAndThePollIntervalIsItsLimit) {
    auto script = UseFakeLink();
    CollectChunks();
    port_->SetPollInterval(kHourMs);
    ASSERT_TRUE(port_->Open());
    std::vector<TBytes> fed;
    for (int i = 0; i < 5; ++i) {
        // Feeding only once the thread is waiting makes each chunk end a wait, rather than arrive
        // between waits.
        ASSERT_TRUE(test::WaitUntil([&] { return script->Waiting() == 1; })); // idle, waiting on the link
        fed.push_back(TBytes(static_cast<std::size_t>(i + 1), static_cast<std::uint8_t>(0x30 + i)));
        script->Feed(fed.back());
        ASSERT_TRUE(PumpUntil(gate_, [&] { return chunks_.size() == fed.size(); }));
    }
    EXPECT_EQ(chunks_, fed);
    // Every wait was given the poll interval and ended by a chunk.
    const auto waits = script->Waits();
    // Exactly one completed wait per chunk. The wait begun after the last chunk is still in
    // progress, so it is not yet recorded.
    ASSERT_EQ(waits.size(), fed.size());
    for (const auto& w : waits) {
        EXPECT_EQ(w.limit, std::chrono::milliseconds(kHourMs));
        EXPECT_EQ(w.end, TFakeLinkScript::TWaitEnd::Data);
    }
}

// Bytes are held until a read contains a frame's end byte. Then everything held goes over
// together, including the start of the next frame that arrived in the same read.
TEST_F(PortThreadTest, WholeFramesGoOverAtTheirEndByteAndStrayBytesWhenTheLineGoesQuiet) {
    auto script = UseFakeLink();
    CollectChunks();
    port_->SetPollInterval(kHourMs);
    port_->SetWholeFrames(true);
    ASSERT_TRUE(port_->Open());
    // A frame and the start of the next, in the pieces a device hands up.
    const TBytes a = EncodeFrame(TBytes{'M', 1, 2, 3, 4, 5});
    const TBytes b = EncodeFrame(TBytes{'K', 9});
    auto part = [](const TBytes& f, std::size_t from, std::size_t to) {
        return TBytes(f.begin() + static_cast<std::ptrdiff_t>(from), f.begin() + static_cast<std::ptrdiff_t>(to));
    };
    TBytes tail = part(a, 9, a.size());
    const TBytes bStart = part(b, 0, 4);
    tail.insert(tail.end(), bStart.begin(), bStart.end());
    // Queued at once, so the thread never finds the line quiet between pieces and so never
    // releases part of a frame early.
    script->FeedAll({part(a, 0, 2), part(a, 2, 9), tail, part(b, 4, b.size())});
    ASSERT_TRUE(PumpUntil(gate_, [&] { return chunks_.size() == 2; }));
    TBytes first = a;
    first.insert(first.end(), bStart.begin(), bStart.end());
    // The first chunk joins a's three reads with b's first four bytes. The second chunk is the
    // rest of b, delivered when its end byte arrives.
    EXPECT_EQ(chunks_, (std::vector<TBytes>{first, part(b, 4, b.size())}));

    // Bytes that end no frame are not held back for good: the line's short quiet
    // lets them go.
    const TBytes stray{0x55, kFrameStart, 0x31};
    // The start byte in the middle means these bytes do not close a frame, so they are held.
    script->Feed(stray);
    ASSERT_TRUE(PumpUntil(gate_, [&] { return chunks_.size() == 3; }));
    EXPECT_EQ(chunks_.back(), stray);
    const auto waits = script->Waits();
    ASSERT_FALSE(waits.empty());
    // While bytes are held, the wait is shortened from the hour-long poll interval to
    // kHoldQuietMs. The wait's expiry, not data, then releases the stray bytes.
    EXPECT_EQ(waits.back().limit, std::chrono::milliseconds(TPortThread::kHoldQuietMs));
    EXPECT_EQ(waits.back().end, TFakeLinkScript::TWaitEnd::Limit);
}

// With an hour-long poll interval, the test can only finish if close, reopen and shutdown each cut
// the wait short.
TEST_F(PortThreadTest, CloseReopenAndShutdownEndTheWait) {
    auto script = UseFakeLink();
    CollectChunks();
    port_->SetPollInterval(kHourMs);
    ASSERT_TRUE(port_->Open());
    ASSERT_TRUE(test::WaitUntil([&] { return script->Waiting() == 1; }));
    ASSERT_TRUE(port_->Close());
    ASSERT_TRUE(test::WaitUntil([&] { return script->Waits().size() == 1; }));
    // The close itself ended the wait: the fake's predicate sees the link no longer open.
    EXPECT_EQ(script->Waits()[0].end, TFakeLinkScript::TWaitEnd::Closed);

    // Closed, the thread sleeps; the open ends that sleep too, and the new
    // link's first chunk comes through.
    ASSERT_TRUE(port_->Open());
    // The chunk goes through the reopened link, on the same script.
    script->Feed(TBytes{7, 7});
    ASSERT_TRUE(PumpUntil(gate_, [&] { return chunks_.size() == 1; }));
    EXPECT_EQ(chunks_[0], (TBytes{7, 7}));

    ASSERT_TRUE(test::WaitUntil([&] { return script->Waiting() == 1; }));
    // Destroying the port wakes its wait and closes the link. There are three waits in all: ended
    // by the close, by the chunk 7,7, and by the wake on shutdown. The thread made no link wait
    // while closed.
    port_.reset();
    const auto waits = script->Waits();
    ASSERT_EQ(waits.size(), 3u);
    EXPECT_EQ(waits[1].end, TFakeLinkScript::TWaitEnd::Data);
    EXPECT_EQ(waits[2].end, TFakeLinkScript::TWaitEnd::Woken);
    // Two closes at least: the explicit Close and the one on destruction.
    EXPECT_GE(script->closes, 2); // the port was closed on the way out
}

// Each single byte has to end the hour-long wait on a real pty; otherwise PumpUntil would hit its
// deadline.
TEST_F(PortThreadTest, APtyChunkEndsTheWait) {
    TPtyPair pty;
    CollectChunks();
    port_->SetPollInterval(kHourMs);
    port_->SetPortName(pty.SlavePath());
    ASSERT_TRUE(port_->Open());
    TBytes sent;
    for (std::uint8_t i = 0; i < 20; ++i) {
        pty.WriteToMaster(TBytes{i});
        sent.push_back(i);
        ASSERT_TRUE(PumpUntil(gate_, [&] { return Received().size() == sent.size(); }));
    }
    EXPECT_EQ(Received(), sent);
    // A write goes out while the thread waits on the same device.
    ASSERT_TRUE(port_->Write(TBytes{0x55}));
    EXPECT_EQ(pty.ReadFromMaster(1), TBytes{0x55});
    // Close ends the wait, reopening waits on the device again.
    ASSERT_TRUE(port_->Close());
    ASSERT_TRUE(port_->Open());
    pty.WriteToMaster(TBytes{0x99});
    ASSERT_TRUE(PumpUntil(gate_, [&] { return Received().size() == sent.size() + 1; }));
    EXPECT_EQ(Received().back(), 0x99);
    port_.reset(); // and shutdown ends it
}

// The callback only delivers chunks read in the current open session.
TEST_F(PortThreadTest, AChunkReadBeforeACloseIsNotDeliveredAfterIt) {
    auto script = UseFakeLink();
    CollectChunks();
    ASSERT_TRUE(port_->Open());
    script->Feed(TBytes{1, 2, 3});
    ASSERT_TRUE(gate_.WaitForPending(test::kDeadline)); // read, waiting on the hand-over
    ASSERT_TRUE(port_->Close());
    // The hand-over job still runs, so the count is 1, but it drops the chunk instead of calling
    // the callback.
    EXPECT_EQ(gate_.ProcessPending(), 1u);
    EXPECT_TRUE(chunks_.empty());

    // Nor when the port was reopened before the main thread got to it: the
    // chunk belonged to the earlier session.
    ASSERT_TRUE(port_->Open());
    script->Feed(TBytes{5});
    ASSERT_TRUE(gate_.WaitForPending(test::kDeadline));
    ASSERT_TRUE(port_->Close());
    ASSERT_TRUE(port_->Open());
    // The port is open again, yet the chunk read in the earlier session is still dropped.
    EXPECT_EQ(gate_.ProcessPending(), 1u);
    EXPECT_TRUE(chunks_.empty());

    // A chunk of the new session is delivered normally.
    script->Feed(TBytes{4});
    ASSERT_TRUE(PumpUntil(gate_, [&] { return !chunks_.empty(); }));
    EXPECT_EQ(chunks_, std::vector<TBytes>{TBytes{4}});
}

TEST_F(PortThreadTest, DestroyingWhileAHandOverWaitsDoesNotDeadlock) {
    auto script = UseFakeLink();
    CollectChunks();
    ASSERT_TRUE(port_->Open());
    script->Feed(TBytes{9});
    ASSERT_TRUE(gate_.WaitForPending(test::kDeadline));
    // Destruction stops the port thread, which releases it from the hand-over without running the
    // job. The gate is left with nothing pending.
    port_.reset(); // joins the port thread, which is blocked in the hand-over
    EXPECT_EQ(gate_.ProcessPending(), 0u);
    EXPECT_TRUE(chunks_.empty());
    EXPECT_GE(script->closes, 1); // the port was closed on the way out
}

// The callback runs on the main thread while the port thread waits in the hand-over. Write and
// Close from inside it must therefore not need that waiting thread.
TEST_F(PortThreadTest, CallbackMayWriteAndCloseWithoutDeadlock) {
    TPtyPair pty;
    port_->SetPortName(pty.SlavePath());
    std::vector<TBytes> echoed;
    port_->SetReceiveCallback([&](const TBytes& chunk) {
        echoed.push_back(chunk);
        port_->Write(chunk); // echo back from inside the hand-over
        port_->Close();
    });
    ASSERT_TRUE(port_->Open());
    const TBytes ping{0x10, 0x20};
    pty.WriteToMaster(ping);
    ASSERT_TRUE(PumpUntil(gate_, [&] { return !echoed.empty(); }));
    EXPECT_FALSE(port_->IsOpen());
    // Closed inside the first delivery: exactly that chunk went back, nothing after.
    gate_.WaitAndProcess(std::chrono::milliseconds(20));
    ASSERT_EQ(echoed.size(), 1u);
    // The chunk came back on the pty, written from inside the callback before the close.
    EXPECT_EQ(pty.ReadFromMaster(echoed[0].size()), echoed[0]);
}

} // namespace
} // namespace tvx
