#include "link/PortList.h"

#include "link/PortThread.h"
#include "link/ftdi/FtdiLink.h"

#include <ftdi.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace tvx {

std::vector<std::string> ListPorts(bool addSeparator, const TPortSources& sources) {
    std::vector<std::string> list = sources.serialDevices;
    if (!list.empty()) {
        std::sort(list.begin(), list.end());
        if (addSeparator) list.emplace_back(kPortSeparator);
    }
    if (sources.ftdiCount) {
        for (int n = 1; n <= *sources.ftdiCount; ++n)
            list.push_back("USB" + std::to_string(n));
    }
    if (list.empty()) {
        for (int n = 0; n <= 4; ++n)
            list.push_back("ttyS" + std::to_string(n));
    }
    // Serial ports without adapters already end in a separator: one is enough.
    if (addSeparator && list.back() != kPortSeparator) list.emplace_back(kPortSeparator);
    list.emplace_back(kSimPortName);
    return list;
}

namespace {

// ttyS ports without a UART report type 0 (unknown) in sysfs.
bool HasSerialHardware(const std::filesystem::path& entry) {
    std::ifstream in(entry / "type");
    int type = 0;
    if (!(in >> type)) return false;
    return type != 0;
}

} // namespace

std::vector<std::string> SystemSerialDevices(const std::string& sysClassTty) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(sysClassTty, ec);
    if (ec) return names;
    for (const auto& entry : it) {
        const fs::path path = entry.path();
        const std::string name = path.filename().string();
        std::error_code linkError;
        if (!fs::exists(path / "device", linkError)) continue;
        if (name.rfind("ttyS", 0) == 0 && !HasSerialHardware(path)) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TFtdiCountResult CountFtdiDevices() {
    ftdi_context* ctx = ftdi_new();
    if (!ctx) return {kFtdiNoContext, 0};
    ftdi_device_list* devices = nullptr;
    const int found = ftdi_usb_find_all(ctx, &devices, 0, 0);
    if (devices) ftdi_list_free(&devices);
    ftdi_free(ctx);
    if (found < 0) return {found, 0};
    return {0, found};
}

std::vector<std::string> ListSystemPorts(bool addSeparator, TPortThread& thread) {
    TPortSources sources;
    sources.serialDevices = SystemSerialDevices();
    const TFtdiCountResult ftdi = CountFtdiDevices();
    thread.SetLastUsbStatus(ftdi.status);
    if (ftdi.status == 0) sources.ftdiCount = ftdi.count;
    return ListPorts(addSeparator, sources);
}

} // namespace tvx
