// The log file reader, then the log window's rows and every export of them. A file
// that fails its check words is read again with them recomputed.
#include "fuzz/FuzzSupport.h"
#include "logs/LogFile.h"
#include "reports/ExportJob.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tvx;
    TBytes bytes(data, data + size);
    for (int pass = 0; pass < 2; ++pass) {
        TFrequencyConverter model;
        TRawLog log;
        const TLogReadResult result = DecodeLogFile(bytes, model, log);
        if (result == TLogReadResult::Ok) {
            const TLogKind kind = LogKindOf(log.Kind);
            const auto entries = DecodeLog(log);
            (void)LogRows(entries, model, kind);
            const TLogExport exported = LogExport(entries, model, kind);
            TExportState state;
            for (const TExportFormat format :
                 {TExportFormat::Text, TExportFormat::Csv, TExportFormat::Worksheet, TExportFormat::Html}) {
                TStringSink sink;
                ExportLog(exported, format, state, sink);
            }
            return 0;
        }
        if (result != TLogReadResult::CheckFailed) return 0;
        fuzz::ResealLogFile(bytes);
    }
    return 0;
}
