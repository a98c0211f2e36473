/*
 * Turns what the transports enumerated into the port menu's names, in the order the header gives.
 */
#include "link/PortList.h"

#include "link/PortThread.h"

#include <algorithm>

namespace tvx {

std::vector<std::string> ListPorts(bool addSeparator, const TPortSources& sources) {
    std::vector<std::string> list = sources.serialDevices;
    if (!list.empty()) {
        std::sort(list.begin(), list.end());
        // The separator follows the serial devices only when there are some.
        if (addSeparator) list.emplace_back(kPortSeparator);
    }
    if (sources.ftdiCount) {
        for (int n = 1; n <= *sources.ftdiCount; ++n)
            list.push_back("USB" + std::to_string(n));
    }
    // The fallback names appear only when neither serial devices nor adapters were found. For
    // example, no serial devices and two adapters give USB1, USB2, "-", SIM.
    if (list.empty()) {
        for (int n = 0; n <= 4; ++n)
            list.push_back("ttyS" + std::to_string(n));
    }
    // Serial ports without adapters already end in a separator: one is enough.
    if (addSeparator && list.back() != kPortSeparator) list.emplace_back(kPortSeparator);
    list.emplace_back(kSimPortName);
    return list;
}

std::vector<std::string> ListSystemPorts(bool addSeparator, TPortThread& thread) {
    const TPortSources sources = BuiltTransports().Enumerate();
    // The adapter status is stored on the thread before the list is built.
    thread.SetLastUsbStatus(sources.usbStatus);
    return ListPorts(addSeparator, sources);
}

} // namespace tvx
