/*
 * Writes a new parameter file from a prepared set, built either from a cache file's tables or from
 * the sample converter. It then lists on stderr the menu-reference lines that should be checked.
 */
#include "base/TextTrim.h"
#include "cli/Commands.h"
#include "files/ParamFile.h"
#include "model/PreparedSet.h"
#include "sim/model/SimModel.h"

#include <ostream>

namespace tvx::cli {

int RunNew(const TArgs& args, TIo& io) {
    const auto from = args.Option("from");
    const auto out = args.Option("o");
    const bool sample = args.Flag("sample");
    // Exactly one source of tables.
    if (!out || from.has_value() == sample || !args.Positional().empty()) {
        io.err << "Használat: tarvolinex-cli new --from CACHE.dat|--sample -o KIMENET.par\n";
        return kExitUsage;
    }
    TFrequencyConverter model;
    const std::string failure = from ? PreparedSetFromCache(*from, model) : SamplePreparedSet(model);
    // A non-empty failure names its source, the cache file's name or the sample, and no file is
    // written.
    if (!failure.empty()) {
        io.err << (from ? FileNameOf(*from) : std::string("minta frekvenciaváltó")) << ": " << failure
               << "\nNem készült paraméter fájl.\n";
        return kExitFailed;
    }
    TConsoleMessageDialog messages(io.err);
    // The references are listed only after the file has been written.
    if (!WriteParamFile(*out, model, messages)) return kExitFailed;
    // A menu reference keeps the default line of the converter's own tree.
    for (const std::size_t line : MenuReferenceLines(model))
        io.err << "Ellenőrizendő menühivatkozás: " << Trim(model.MenuNumberText(line, true)) << '\n';
    return kExitOk;
}

} // namespace tvx::cli
