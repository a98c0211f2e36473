/*
 * Reads a converter's full parameter set over a port and saves it as a parameter file, reporting
 * readout progress and the number of words saved on stderr.
 */
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "files/ParamFile.h"

#include <ostream>

namespace tvx::cli {

namespace {

// Counts the words written and ignores the range; Report prints the total, and it is called only
// after a successful write.
class TSaveProgress final : public IParamSaveProgress {
public:
    explicit TSaveProgress(std::ostream& err) : err_(err) {}
    void SetRange(std::size_t) override {}
    void Advance(std::size_t words) override { written_ += words; }
    void Report() const { err_ << "Mentve: " << written_ << " szó\n"; }

private:
    std::ostream& err_;
    std::size_t written_ = 0;
};

} // namespace

int RunRead(const TArgs& args, TIo& io) {
    const auto port = args.Option("port");
    const auto out = args.Option("o");
    if (!port || !out || !args.Positional().empty()) {
        io.err << "Használat: tarvolinex-cli read --port PORT -o KIMENET.par\n";
        return kExitUsage;
    }
    TCliSession cli(io);
    cli.ShowReadoutProgress();
    if (!cli.Open(*port)) return kExitFailed;
    // Tables that do not fit together have been reported on stderr; no file is written.
    if (!cli.ReadTables()) return kExitFailed;
    TConsoleMessageDialog messages(io.err);
    TSaveProgress progress(io.err);
    // The writer reports to progress as it saves words.
    if (!WriteParamFile(*out, cli.Session().Converter(), messages, &progress)) return kExitFailed;
    progress.Report();
    return kExitOk;
}

} // namespace tvx::cli
