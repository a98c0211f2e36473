#pragma once
// The ports the port menu offers: serial devices the system knows, USB
// adapters, a fixed fallback, and the in-process simulator. What is attached
// comes from the built transports (link/LinkRegistry.h).
#include "link/LinkRegistry.h"

#include <string>
#include <vector>

namespace tvx {

class TPortThread;

inline constexpr const char* kPortSeparator = "-";
inline constexpr const char* kSimPortName = "SIM";

// The list: the serial devices sorted as texts and, when `addSeparator`, "-";
// then "USB1".."USBn"; if still empty "ttyS0".."ttyS4"; then ("-" when
// `addSeparator` and the list does not end in one) the simulator "SIM".
std::vector<std::string> ListPorts(bool addSeparator, const TPortSources& sources);

// The system's list; the adapter count's status is stored as `thread`'s last USB status.
std::vector<std::string> ListSystemPorts(bool addSeparator, TPortThread& thread);

} // namespace tvx
