/*
 * Tests the port list: the serial names are sorted as text, USB adapters follow as numbered
 * entries, and separators come before the trailing simulator. A helper builds a fake sysfs tty
 * tree to check which entries count as serial hardware. The last test reads the real system and
 * only checks the list's shape and that the adapter count status was stored in the port thread.
 */
#include "link/PortList.h"
#include "base/MessageDialog.h"
#include "link/MainThreadGate.h"
#include "link/PortThread.h"
#include "link/ftdi/FtdiLink.h"
#include "link/posix/PosixSerialLink.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tvx {
namespace {

using Names = std::vector<std::string>;

// Each case gives serial names and an adapter count, which is optional. With neither present, or
// with a failed count and no names, the fixed ttyS0 to ttyS4 are listed.
TEST(PortList, FromGivenSources) {
    const struct {
        const char* what;
        TPortSources sources;
        bool addSeparator;
        Names expected;
    } cases[] = {
        {"serial ports sorted, then the adapters",
         {{"ttyS3", "ttyS1"}, 2},
         true,
         {"ttyS1", "ttyS3", "-", "USB1", "USB2", "-", "SIM"}},
        {"one adapter only: no separator, no fallback", {{}, 1}, true, {"USB1", "-", "SIM"}},
        {"nothing at all: the fixed ports", {{}, 0}, true, {"ttyS0", "ttyS1", "ttyS2", "ttyS3", "ttyS4", "-", "SIM"}},
        {"adapter count failed: the fixed ports", {{}, std::nullopt}, true,
         {"ttyS0", "ttyS1", "ttyS2", "ttyS3", "ttyS4", "-", "SIM"}},
        {"sorted as texts", {{"ttyUSB2", "ttyUSB10", "ttyACM0"}, 0}, true,
         {"ttyACM0", "ttyUSB10", "ttyUSB2", "-", "SIM"}},
        {"serial ports with a failed count", {{"ttyS1"}, std::nullopt}, true, {"ttyS1", "-", "SIM"}},
        {"without separators", {{"ttyS3", "ttyS1"}, 1}, false, {"ttyS1", "ttyS3", "USB1", "SIM"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListPorts(c.addSeparator, c.sources), c.expected) << c.what;
}

// A made-up /sys/class/tty: which entries count as serial hardware.
class SysfsTree : public ::testing::Test {
protected:
    // A fresh temporary folder per test stands in for the sysfs tty class folder.
    test::TTempFolder root;

    // Creates the entry folder, plus a device subfolder and a type file holding the given text
    // when asked for.
    void Add(const std::string& name, bool device, const char* type = nullptr) {
        const auto dir = root / name;
        std::filesystem::create_directories(dir);
        if (device) std::filesystem::create_directory(dir / "device");
        if (type) std::ofstream(dir / "type") << type << "\n";
    }
};

TEST_F(SysfsTree, KeepsOnlyDevicesWithHardware) {
    Add("tty0", false);            // virtual console
    Add("ptmx", false);
    Add("ttyS0", true, "4");       // a 16550A
    Add("ttyS1", true, "0");       // listed by the kernel, no UART behind it
    Add("ttyS2", true);            // no type to read: not trusted
    Add("ttyS10", true, "4");
    Add("ttyUSB0", true);          // USB serial adapters have no type file
    Add("ttyACM0", true);
    Add("ttyUSB1", false);         // gone: no device behind it
    // The result is sorted as text, so ttyS10 comes after ttyS0. ttyS2 is dropped for lacking a
    // type file, while ttyUSB0 and ttyACM0 are kept without one.
    EXPECT_EQ(SystemSerialDevices(root.Path().string()), (Names{"ttyACM0", "ttyS0", "ttyS10", "ttyUSB0"}));
}

TEST_F(SysfsTree, MissingFolderGivesNothing) {
    EXPECT_TRUE(SystemSerialDevices((root / "none").string()).empty());
}

TEST(SystemPorts, EndWithTheSimulatorAndStoreTheCountStatus) {
    TScriptedMessageDialog dialog;
    TPumpedMainThreadGate gate;
    TPortThread thread(dialog, gate);
    // A preset status that ListSystemPorts must overwrite with the real count status.
    thread.SetLastUsbStatus(12345);
    const Names list = ListSystemPorts(true, thread);
    ASSERT_GE(list.size(), 3u);
    // Whatever the machine has, the list ends with a separator and the simulator and never starts
    // with a separator.
    EXPECT_EQ(list[list.size() - 2], "-");
    EXPECT_EQ(list.back(), "SIM");
    EXPECT_NE(list.front(), "-");
    EXPECT_EQ(thread.LastUsbStatus(), CountFtdiDevices().status);
    EXPECT_NE(thread.LastUsbStatus(), 12345);
}

} // namespace
} // namespace tvx
