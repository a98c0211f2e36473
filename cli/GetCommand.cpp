/*
 * Reads one parameter from a converter on a port and prints its value and unit, tab-separated,
 * with both texts trimmed.
 */
#include "cli/CliSession.h"
#include "cli/Commands.h"

#include <ostream>

namespace tvx::cli {

int RunGet(const TArgs& args, TIo& io) {
    const auto port = args.Option("port");
    if (!port || args.Positional().size() != 1) {
        io.err << "Használat: tarvolinex-cli get --port PORT MENÜSZÁM\n";
        return kExitUsage;
    }
    TCliSession cli(io);
    // The tables must be read before FindParameter, which looks the menu number up in them; any
    // failure here ends with kExitFailed.
    if (!cli.Open(*port) || !cli.ReadTables()) return kExitFailed;
    const auto menu = cli.FindParameter(args.Positional()[0]);
    if (!menu) return kExitFailed;
    // A readout of this one parameter, as "Kiolvasás" with the row selected.
    if (!cli.RunTransfer(TSelectionCode::SelectedChanged, false, *menu)) return kExitFailed;
    auto& c = cli.Session().Converter();
    io.out << Trim(c.ValueText(*menu, TValueSlot::Value, true)) << '\t' << Trim(c.UnitText(*menu, true)) << '\n';
    return kExitOk;
}

} // namespace tvx::cli
