#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "files/ParamFile.h"
#include "params/ParamFileLoad.h"
#include "params/ParamSelection.h"

#include <ostream>

namespace tvx::cli {

int RunDownload(const TArgs& args, TIo& io) {
    const auto port = args.Option("port");
    if (!port || args.Positional().size() != 1) {
        io.err << "Használat: tarvolinex-cli download --port PORT FÁJL.par [--all]\n";
        return kExitUsage;
    }
    const bool all = args.Flag("all");
    TFrequencyConverter file;
    {
        TConsoleMessageDialog messages(io.err);
        if (!ReadParamFile(args.Positional()[0], file, messages)) return kExitFailed;
    }
    TCliSession cli(io);
    if (!cli.Open(*port) || !cli.ReadTables()) return kExitFailed;
    TFrequencyConverter& converter = cli.Session().Converter();

    // Nobody is there to answer: lines of another converter type and lines the
    // converter shows at another menu number are not loaded, and every other
    // refusal is reported once per kind and then passed over.
    TConsoleMessageDialog answers(io.err, {btn::NoAll, btn::No, btn::SkipAll});
    TParamFileLoad load(file, converter);
    const TFileLoadSummary summary = load.Load(0, all ? sel::FullAll : sel::FullChanged, answers);
    // The menu number question was answered once for all of them: each is named here.
    for (const TMenuNumberRefusal& refused : load.MenuNumberRefusals())
        io.err << refused.InFile << ": " << filetext::MenuNumbersDiffer(refused.InFile, refused.InConverter)
               << " Nem töltődött be.\n";
    if (summary.TypeRefused > 0)
        io.err << summary.TypeRefused << " paraméter csak azonos típusú frekvenciaváltóba tölthető be, kihagyva.\n";
    if (summary.Unreadable > 0) io.err << summary.Unreadable << " paraméter olvashatatlan, kihagyva.\n";

    bool downloaded = true;
    if (all || WaitingDownloadLines(converter) > 0)
        downloaded = cli.RunTransfer(all ? TSelectionCode::FullAll : TSelectionCode::FullChanged, true, 0);
    else io.err << "Nincs letöltendő paraméter: a frekvenciaváltó értékei megegyeznek a fájléval.\n";
    if (const std::size_t waiting = WaitingDownloadLines(converter); waiting > 0) {
        io.err << waiting << " betöltött paraméter nem került letöltésre.\n";
        downloaded = false;
    }
    io.err << summary.Taken << " paraméter betöltve, "
           << summary.Refused + summary.TypeRefused + summary.MenuNumberRefused + summary.Unreadable
           << " elutasítva vagy kihagyva.\n";
    return downloaded && summary.Clean() ? kExitOk : kExitFailed;
}

} // namespace tvx::cli
