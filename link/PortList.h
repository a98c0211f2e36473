#pragma once
// The ports the port menu offers: serial devices the system knows, FTDI USB
// adapters, a fixed fallback, and the in-process simulator.
#include <optional>
#include <string>
#include <vector>

namespace tvx {

class TPortThread;

inline constexpr const char* kPortSeparator = "-";
inline constexpr const char* kSimPortName = "SIM";

// What the system reports, gathered apart from the list so tests can give their own.
struct TPortSources {
    std::vector<std::string> serialDevices; // device names as under /dev ("ttyS0", "ttyUSB1")
    std::optional<int> ftdiCount;           // nothing when the count failed
};

// The list: the serial devices sorted as texts and, when `addSeparator`, "-";
// then "USB1".."USBn"; if still empty "ttyS0".."ttyS4"; then ("-" when
// `addSeparator` and the list does not end in one) the simulator "SIM".
std::vector<std::string> ListPorts(bool addSeparator, const TPortSources& sources);

// The tty devices under `sysClassTty` that have real hardware behind them: a
// `device` link, and for the 8250-style ttyS ports a serial type other than
// unknown (0), because the kernel lists every possible ttyS port in sysfs.
std::vector<std::string> SystemSerialDevices(const std::string& sysClassTty = "/sys/class/tty");

struct TFtdiCountResult {
    int status = 0; // 0 on success, the library status otherwise
    int count = 0;
};
// The FTDI devices libftdi finds (its default vendor and product ids, the same
// list an open by index walks).
TFtdiCountResult CountFtdiDevices();

// The system's list; the count call's status is stored as `thread`'s last USB status.
std::vector<std::string> ListSystemPorts(bool addSeparator, TPortThread& thread);

} // namespace tvx
