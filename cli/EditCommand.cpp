/*
 * Edits a parameter file without a converter. The file is read, then each MENÜSZÁM=ÉRTÉK pair is
 * applied in the given order through TParamSetEdits, using the same value rules as set. The first
 * pair that cannot be found or is refused stops the run before anything is written. Otherwise the
 * set is written to -o, or back over the input.
 */
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "files/ParamFile.h"
#include "params/ParamSetEdits.h"

#include <ostream>

namespace tvx::cli {

int RunEdit(const TArgs& args, TIo& io) {
    const std::vector<std::string>& words = args.Positional();
    if (words.size() < 2) {
        io.err << "Használat: tarvolinex-cli edit FÁJL.par MENÜSZÁM=ÉRTÉK... [-o KIMENET.par]\n";
        return kExitUsage;
    }
    const std::string& path = words[0];
    // Without -o the output path is the input path itself.
    const std::string out = args.Option("o").value_or(path);
    TConsoleMessageDialog messages(io.err);
    TFrequencyConverter model;
    TBytes opened;
    if (!ReadParamFile(path, model, messages, &opened)) return kExitFailed;

    TParamSetEdits edits(model);
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& pair = words[i];
        const std::string::size_type eq = pair.find('=');
        if (eq == std::string::npos) {
            io.err << pair << ": MENÜSZÁM=ÉRTÉK alakban kell megadni.\n";
            // A pair with no '=' counts as a usage error. A pair that is well formed but refused
            // exits with kExitFailed instead.
            return kExitUsage;
        }
        // The key ends at the first '=', so the value may contain '='. For example, "2-1-3=a=b"
        // looks up "2-1-3" and sets the value "a=b".
        const TParameterLookup found = FindParameterLine(model, std::string_view(pair).substr(0, eq));
        if (!found.Line) {
            io.err << pair << ": " << found.Refusal << '\n';
            return kExitFailed;
        }
        TParamEntry param;
        const TEntryMessage message = edits.SetValue(*found.Line, std::string_view(pair).substr(eq + 1), &param);
        if (message != TEntryMessage::None) {
            // Nothing is written: the file stays as it was.
            io.err << pair << ": " << EntryMessageText(message, param) << '\n';
            return kExitFailed;
        }
    }
    // Values equal to the file's own leave its bytes exactly as they were.
    return WriteParamSet(out, model, opened, edits.AtOpenedState(), messages) ? kExitOk : kExitFailed;
}

} // namespace tvx::cli
