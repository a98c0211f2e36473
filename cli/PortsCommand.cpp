#include "cli/Commands.h"
#include "link/PortList.h"

#include <ostream>

namespace tvx::cli {

int RunPorts(const TArgs& args, TIo& io) {
    if (!args.Positional().empty()) {
        io.err << "Használat: tarvolinex-cli ports\n";
        return kExitUsage;
    }
    // The same list the port menu shows.
    TPortSources sources;
    sources.serialDevices = SystemSerialDevices();
    const TFtdiCountResult ftdi = CountFtdiDevices();
    if (ftdi.status == 0) sources.ftdiCount = ftdi.count;
    for (const auto& name : ListPorts(true, sources)) io.out << name << '\n';
    return kExitOk;
}

} // namespace tvx::cli
