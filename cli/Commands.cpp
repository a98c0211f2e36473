// The companion's commands: one line each in the table below.
#include "cli/CliCommand.h"
#include "cli/Commands.h"

namespace tvx::cli {

const std::vector<TCommand>& Commands() {
    static const std::vector<TCommand> commands = {
        {"ports", "ports", "a port menü bejegyzései soronként (elválasztó: -)", {}, RunPorts},
    };
    return commands;
}

} // namespace tvx::cli
