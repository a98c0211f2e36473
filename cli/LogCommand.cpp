/*
 * Reads an event or error log from a converter into a log file, and shows or checks log files.
 * RunLog reads the raw words, turns them into a log with TakeReadout and saves it. IsLogFile tells
 * a log from a parameter file; ShowLogFile prints a log as rows, and CheckLogFile only opens it.
 */
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "logs/LogFile.h"
#include "files/ParamFile.h"
#include "logs/LogStore.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <ostream>

namespace tvx::cli {

int RunLog(const TArgs& args, TIo& io) {
    const auto port = args.Option("port");
    const auto out = args.Option("o");
    const bool events = args.Flag("event");
    const bool errors = args.Flag("error");
    // events == errors rejects both flags as well as neither, so exactly one log kind is chosen.
    if (!port || !out || events == errors || !args.Positional().empty()) {
        io.err << "Használat: tarvolinex-cli log --port PORT (--event|--error) -o KIMENET.log\n";
        return kExitUsage;
    }
    const TLogKind kind = events ? TLogKind::Events : TLogKind::Errors;
    TCliSession cli(io);
    cli.ShowReadoutProgress();
    if (!cli.Open(*port)) return kExitFailed;
    TWords words;
    if (!cli.ReadLog(events ? TReadoutMode::EventLog : TReadoutMode::ErrorLog, words)) return kExitFailed;
    TRawLog log;
    if (!TakeReadout(log, words, kind)) return kExitFailed;
    TConsoleMessageDialog messages(io.err);
    if (!SaveLog(*out, cli.Session().Converter(), log, kind, messages)) return kExitFailed;
    io.err << "Mentve: " << log.Count << " bejegyzés\n";
    return kExitOk;
}

} // namespace tvx::cli

namespace tvx::cli {
namespace {

// True only when the file opens and its first bytes equal text; a shorter file fails the read,
// which leaves in false.
bool StartsWith(const std::string& path, std::string_view text) {
    std::ifstream in(path, std::ios::binary);
    std::string head(text.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    return in && head == text;
}

bool EndsWithLog(const std::string& path) {
    const std::string name = LogFileNameOf(path);
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    // The extension is compared case-insensitively, so a name ending in .LOG counts.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".log";
}

} // namespace

// A log header alone decides; failing that, a .log name is enough unless the content starts with
// the parameter file header.
bool IsLogFile(const std::string& path) {
    if (StartsWith(path, kLogFileHeader)) return true;
    return EndsWithLog(path) && !StartsWith(path, kParamFileHeader);
}

int ShowLogFile(const std::string& path, TIo& io) {
    TFrequencyConverter model;
    TRawLog log;
    TConsoleMessageDialog messages(io.err);
    if (!OpenLog(path, model, log, messages)) return kExitFailed;
    const TLogKind kind = LogKindOf(log.Kind);
    // The window's status bar and its column titles; a block too short to identify leaves the first out.
    try {
        io.out << "# Frekvenciaváltó: " << model.TypeText() << '\n'
               << "# " << model.ManufacturerNumberText() << '\n'
               << "# " << model.SoftwareVersionText(true) << '\n';
    } catch (const TRangeError&) {
    }
    const auto print = [&](const TLogRow& row) {
        for (std::size_t c = 0; c < row.size(); ++c) io.out << (c ? "\t" : "") << row[c];
        io.out << '\n';
    };
    // The column titles go out as a comment line, starting with the same "# " as the identity
    // lines.
    io.out << "# ";
    print(LogGridTitles(kind));
    // The rows come from the decoded log, formatted with the model that was opened from the file.
    for (const TLogRow& row : LogRows(DecodeLog(log), model, kind)) print(row);
    return kExitOk;
}

// Only opens the file: success prints its name, and failure exits without writing to stdout.
int CheckLogFile(const std::string& path, TIo& io) {
    TFrequencyConverter model;
    TRawLog log;
    TConsoleMessageDialog messages(io.err);
    if (!OpenLog(path, model, log, messages)) return kExitFailed;
    io.out << "Rendben: " << LogFileNameOf(path) << '\n';
    return kExitOk;
}

} // namespace tvx::cli
