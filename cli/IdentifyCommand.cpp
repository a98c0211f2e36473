#include "cli/CliSession.h"
#include "cli/Commands.h"

#include <ostream>

namespace tvx::cli {

namespace {
// Long enough for a converter behind a slow adapter; silence ends it much sooner.
constexpr int kIdentifyLimitMs = 30000;
} // namespace

int RunIdentify(const TArgs& args, TIo& io) {
    const auto port = args.Option("port");
    if (!port || !args.Positional().empty()) {
        io.err << "Használat: tarvolinex-cli identify --port PORT\n";
        return kExitUsage;
    }
    TCliSession cli(io);
    if (!cli.Open(*port)) return kExitFailed;
    auto& session = cli.Session();
    if (!cli.RunUntil([&] { return session.Identified(); }, kIdentifyLimitMs)) return kExitFailed;
    const auto& c = session.Converter();
    io.out << "Típus: " << c.TypeText() << '\n'
           << "Gyártási szám: " << c.ManufacturerNumberText() << '\n'
           << "Gyártási idő: " << c.ManufacturingTimeText() << '\n'
           << "Szoftver verzió: " << c.SoftwareVersionText(true) << '\n'
           << "Opció: " << c.OptionText() << '\n';
    // A converter the history knows: its set is read and compared with the one kept,
    // and what changed at the converter since goes to stderr, as `read` says it.
    THistoryStore* history = session.History();
    bool known = false;
    try {
        known = history && history->FindConverter(c.Identity);
    } catch (const TRangeError&) {
        known = false; // an identity too short to name a converter
    }
    if (known && !cli.ReadTables()) return kExitFailed;
    return kExitOk;
}

} // namespace tvx::cli
