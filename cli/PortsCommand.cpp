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
    for (const auto& name : ListPorts(true, BuiltTransports().Enumerate()))
        io.out << name << '\n';
    return kExitOk;
}

} // namespace tvx::cli
