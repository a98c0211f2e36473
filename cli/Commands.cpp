// The companion's commands: one line each in the table below.
#include "cli/CliCommand.h"
#include "cli/Commands.h"

namespace tvx::cli {

const std::vector<TCommand>& Commands() {
    static const std::vector<TCommand> commands = {
        {"ports", "ports", "a port menü bejegyzései soronként (elválasztó: -)", {}, RunPorts},
        {"identify", "identify --port PORT", "a frekvenciaváltó azonosítása (PORT: port név, eszköz útvonal vagy SIM)",
         {"port"}, RunIdentify},
    };
    return commands;
}

} // namespace tvx::cli
