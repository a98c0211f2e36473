/*
 * Prints a parameter or log file as text. Log files go to ShowLogFile; parameter files give
 * identity lines and then one tab-separated row per parameter, with value, unit, default and
 * marks.
 */
#include "base/TextTrim.h"
#include "cli/Commands.h"
#include "files/ParamFile.h"
#include "files/ParamRows.h"
#include "model/PreparedSet.h"

#include <ostream>

namespace tvx::cli {
namespace {

// The marks are flags stacked in a fixed order: a changed row that never loads gives "*X", and an
// ordinary row gives an empty string.
std::string Marks(const TParamFileRow& row) {
    std::string marks;
    if (row.differsFromDefault) marks += '*';
    if (row.load == TLoadMark::Never) marks += 'X';
    if (row.load == TLoadMark::SameTypeOnly) marks += 'T';
    if (!row.transferable) marks += 'G';
    if (row.heading) marks += 'H';
    if (!row.readable) marks += '?';
    return marks;
}

// The status bar of the file's window; a block too short to identify leaves it out.
// A set prepared without a converter has no manufacturer number to show.
void PrintIdentity(const TFrequencyConverter& model, std::ostream& out) {
    try {
        out << "# Frekvenciaváltó: " << model.TypeText() << '\n'
            << "# " << (IsPreparedSet(model) ? std::string(kPreparedText) : model.ManufacturerNumberText()) << '\n'
            << "# " << model.SoftwareVersionText(true) << '\n';
    } catch (const TRangeError&) {
    }
}

} // namespace

int RunShow(const TArgs& args, TIo& io) {
    if (args.Positional().size() != 1) {
        io.err << "Használat: tarvolinex-cli show FÁJL.par|FÁJL.log\n";
        return kExitUsage;
    }
    // The log test looks at the header first, so a .par file that starts with a log header is
    // shown as a log.
    if (IsLogFile(args.Positional()[0])) return ShowLogFile(args.Positional()[0], io);
    TFrequencyConverter model;
    TConsoleMessageDialog messages(io.err);
    if (!ReadParamFile(args.Positional()[0], model, messages)) return kExitFailed;
    PrintIdentity(model, io.out);
    for (const TParamFileRow& row : ParamFileRows(model)) {
        io.out << row.number << '\t' << Trim(row.text) << '\t' << Trim(row.value) << '\t' << Trim(row.unit)
               << '\t' << Trim(row.defaultValue) << '\t' << Marks(row) << '\n';
    }
    return kExitOk;
}

} // namespace tvx::cli
