// The platform's serial devices: any name no other transport claims opens as a
// termios device, and the port list gets the ttys that have hardware behind them.
#include "link/LinkRegistry.h"
#include "link/posix/PosixSerialLink.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace tvx {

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

void RegisterPosixTransport(TLinkRegistry& registry) {
    registry.Add({"posix", [](const std::string&) { return true; },
                  [](const std::string& portName) -> std::unique_ptr<ISerialLink> {
                      return std::make_unique<TPosixSerialLink>(portName);
                  },
                  [](TPortSources& sources) { sources.serialDevices = SystemSerialDevices(); }});
}

} // namespace tvx
