#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "files/ParamFile.h"
#include "params/ParamCompare.h"
#include "params/ParamFileLoad.h"
#include "params/ParamSelection.h"

#include <memory>
#include <ostream>

namespace tvx::cli {

namespace {

// diff(1)'s exit codes: 0 the same, 1 different, 2 trouble.
constexpr int kDiffSame = 0;
constexpr int kDiffDifferent = 1;
constexpr int kDiffTrouble = 2;

bool ReadSet(const std::string& path, TFrequencyConverter& model, TIo& io) {
    TConsoleMessageDialog messages(io.err);
    return ReadParamFile(path, model, messages);
}

} // namespace

int RunDiff(const TArgs& args, TIo& io) {
    const auto port = args.Option("port");
    const std::vector<std::string>& files = args.Positional();
    if (files.size() != (port ? 1u : 2u)) {
        io.err << "Használat: tarvolinex-cli diff A.par B.par\n"
                  "          tarvolinex-cli diff --port PORT A.par\n";
        return kDiffTrouble;
    }
    TFrequencyConverter a;
    if (!ReadSet(files[0], a, io)) return kDiffTrouble;

    TFrequencyConverter fileB;
    TFrequencyConverter* b = &fileB;
    std::unique_ptr<TCliSession> cli;
    if (port) {
        cli = std::make_unique<TCliSession>(io);
        if (!cli->Open(*port) || !cli->ReadTables()) return kDiffTrouble;
        // The values as a readout of the whole set gives them, not only as the
        // tables' pass over the RAM left them.
        if (!cli->RunTransfer(TSelectionCode::FullAll, false, 0)) {
            io.err << "A paraméterek kiolvasása nem sikerült.\n";
            return kDiffTrouble;
        }
        b = &cli->Session().Converter();
    } else if (!ReadSet(files[1], fileB, io)) {
        return kDiffTrouble;
    }

    // Against the converter the lines pair as a download of the file would pair them.
    const TCompareResult result =
        CompareSets(a, *b, port ? TComparePairing::FileLoad : TComparePairing::MenuNumber);
    for (const TCompareRow& row : result.Rows) {
        io.out << row.Number << '\t' << row.Name << '\t' << row.ValueA << '\t' << row.ValueB << '\t'
               << row.Default << '\n';
        if (row.NumbersDiffer)
            io.err << row.Number << ": " << filetext::MenuNumbersDiffer(row.Number, row.NumberB) << '\n';
    }
    if (!result.SameType)
        io.err << "Más típusú frekvenciaváltók: " << result.TypeA << " és " << result.TypeB
               << "; a csak az egyik oldalon meglévő paraméterek másik értéke " << kMissingValue << ".\n";
    if (result.Unreadable > 0) io.err << result.Unreadable << " olvashatatlan sor kimaradt.\n";
    return result.Equal() ? kDiffSame : kDiffDifferent;
}

} // namespace tvx::cli
