// export: a parameter file or a log file into a text table, a semicolon-separated
// file, a worksheet or a web page, through the same job and writers as the
// program's export dialog and log window.
#include "cli/Commands.h"
#include "files/ParamFile.h"
#include "logs/LogFile.h"
#include "logs/LogStore.h"
#include "reports/ExportJob.h"

#include <ostream>

namespace tvx::cli {
namespace {

constexpr const char* kUsage =
    "Használat: tarvolinex-cli export FÁJL.par|FÁJL.log --format txt|csv|xls|html -o KIMENET "
    "[--changed] [--params-only] [--no-value] [--no-default]\n";

bool FormatOf(const std::string& name, TExportFormat& format) {
    for (const TExportFormat f : {TExportFormat::Text, TExportFormat::Csv, TExportFormat::Worksheet, TExportFormat::Html}) {
        if (name == ExportExtension(f)) {
            format = f;
            return true;
        }
    }
    return false;
}

} // namespace

int RunExport(const TArgs& args, TIo& io) {
    const auto formatName = args.Option("format");
    const auto out = args.Option("o");
    TExportFormat format = TExportFormat::Html;
    if (args.Positional().size() != 1 || !formatName || !out || !FormatOf(*formatName, format)) {
        io.err << kUsage;
        return kExitUsage;
    }
    // The dialog never lets both value columns go; here it is a usage error.
    if (args.Flag("no-value") && args.Flag("no-default")) {
        io.err << "A --no-value és a --no-default együtt nem adható meg: legalább egy érték oszlop kell.\n" << kUsage;
        return kExitUsage;
    }
    const std::string& in = args.Positional()[0];
    TConsoleMessageDialog messages(io.err);
    TExportState state;
    TFrequencyConverter model;
    TExportResult result = TExportResult::Failed;
    if (IsLogFile(in)) {
        // As the log window exports it; the choices of a parameter set do not apply.
        TRawLog log;
        if (!OpenLog(in, model, log, messages)) return kExitFailed;
        const TLogExport rows = LogExport(DecodeLog(log), model, LogKindOf(log.Kind));
        result = ExportLogToFile(*out, rows, format, state, messages);
    } else {
        if (!ReadParamFile(in, model, messages)) return kExitFailed;
        TExportSettings choices;
        choices.SelectAll = !args.Flag("changed");
        choices.MenuPoints = !args.Flag("params-only");
        choices.Value = !args.Flag("no-value");
        choices.Default = !args.Flag("no-default");
        result = ExportParamSetToFile(*out, model, choices, format, state, messages);
    }
    return result == TExportResult::Done ? kExitOk : kExitFailed;
}

} // namespace tvx::cli
