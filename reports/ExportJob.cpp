/*
 * Runs an export from the dialog's choices: ExportParamSet and ExportLog fill the shared
 * TExportState row by row and pass each row through a TExportDocument into a sink. The ToFile
 * variants collect that output in memory, and Finish decides whether it reaches the file. The
 * parameter run checks after each row's events that the model still holds the set it began with,
 * and abandons the document otherwise. Cancellation is read from state.Cancel between rows, so the
 * dialog's events must run inside ProcessEvents.
 */
#include "reports/ExportJob.h"

#include "base/IniFile.h"
#include "protocol/ValueConversions.h"
#include "reports/RowChoice.h"

#include <filesystem>

namespace tvx {

const char* ExportExtension(TExportFormat format) {
    switch (format) {
    case TExportFormat::Text: return "txt";
    case TExportFormat::Csv: return "csv";
    case TExportFormat::Worksheet: return "xls";
    case TExportFormat::Html: return "html";
    }
    return "";
}

std::string WithExportExtension(const std::string& path, TExportFormat format) {
    // has_extension looks at the last path element only, so "out.d/report" still gets ".txt"
    // appended for the text format.
    if (std::filesystem::path(path).has_extension()) return path;
    return path + "." + ExportExtension(format);
}

std::string ExportProgressLabel(std::size_t index, std::size_t rowCount) {
    // A single line is the whole set: show it done instead of dividing by zero.
    if (rowCount <= 1) return FixedPointText(1000, 1) + "% kész";
    const std::size_t last = rowCount - 1;
    // Tenths of a per cent, rounded half up.
    const std::size_t tenths = (index * 2000 + last) / (2 * last);
    return FixedPointText(static_cast<std::int64_t>(tenths), 1) + "% kész";
}

namespace {

void FillParamCells(const TFrequencyConverter& model, std::size_t i, TExportState& state) {
    const TParamRowTexts texts = ReadParamRow(model, i);
    auto& c = state.Cells;
    for (std::size_t k = 0; k < texts.size(); ++k) c[k + 1] = texts[k];
    c[0].clear();
    // The first cell gets '*' only when cells 3 and 4 differ; it is cleared first because the
    // state's cells carry over from the previous row.
    if (c[3] != c[4]) c[0].push_back('*');
}

} // namespace

TExportResult ExportParamSet(const TFrequencyConverter& model, const TExportSettings& choices,
                             TExportFormat format, TExportState& state, IByteSink& sink,
                             IExportProgress* progress) {
    // Returns before touching the state, so nothing from the previous export changes and Finish
    // writes no file.
    if (!choices.Value && !choices.Default) return TExportResult::NoValueColumn;
    state.Kind = TDocumentKind::ParamSet;
    state.RowCount = model.LineCount();
    state.Columns = choices.Value && choices.Default ? 6 : 5;
    state.MenuPoints = choices.MenuPoints;
    state.ValueColumn = choices.Value;
    state.DefaultColumn = choices.Default;
    state.Cancel = false;
    SetParamSetHeader(state);

    TParamRowChoice rows(model, choices.SelectAll, choices.MenuPoints);

    // Only a whole-set selection gets a real range; the guard keeps an empty set from wrapping
    // RowCount - 1 to the largest size_t.
    if (progress) progress->SetRange(choices.Selection == 0 && state.RowCount > 0 ? state.RowCount - 1 : 0);
    TExportDocument document(state, format, sink);
    document.Begin();
    for (std::size_t i = 0; i < state.RowCount && !state.Cancel; ++i) {
        state.RowIndex = i;
        if (progress) progress->SetPosition(i, ExportProgressLabel(i, state.RowCount));
        // A missing line or a changed set stops the run without End, so the document is left
        // unfinished and Finish never writes it.
        const TMenuEntry* line = rows.SameSet() ? MenuLineAt(model, i) : nullptr;
        if (!line) return TExportResult::SetChanged;
        const auto flags = static_cast<std::uint16_t>(line->Flags | (line->Access << 8));
        FillParamCells(model, i, state);
        // The cells are filled before Take, which gets cell 1's text to decide whether this line
        // is written; a skipped line's cells are overwritten by the next.
        if (rows.Take(i, state.Cells[1])) {
            if (progress) {
                progress->ProcessEvents();
                // The row was read before the events: written after a new set came in, it
                // would begin a mix of the two.
                if (progress->SetBeingReplaced() || !rows.SameSet()) return TExportResult::SetChanged;
            }
            document.WriteRow(flags);
        }
    }
    document.End();
    return state.Cancel ? TExportResult::Cancelled : TExportResult::Done;
}

TExportResult ExportLog(const TLogExport& log, TExportFormat format, TExportState& state, IByteSink& sink,
                        IExportProgress* progress) {
    state.Kind = TDocumentKind::Log;
    state.Columns = 5;
    state.Cancel = false;
    state.Header = {log.titles[0], log.titles[1], log.titles[2], log.titles[3], log.titles[4], ""};
    TExportDocument document(state, format, sink);
    document.Begin();
    for (std::size_t k = 0; k < log.rows.size() && !state.Cancel; ++k) {
        const TLogRow& row = log.rows[k];
        state.RowIndex = k;
        state.Cells = {row[0], row[1], row[2], row[3], row[4], ""};
        // Flag word 0 marks a log row, so after a log export PreviousFlags is 0.
        document.WriteRow(0);
        if (progress) progress->ProcessEvents();
    }
    document.End();
    return state.Cancel ? TExportResult::Cancelled : TExportResult::Done;
}

bool WriteExportFile(const std::string& path, std::string_view bytes, IMessageDialog& messages) {
    if (WriteFileReplacing(path, bytes)) return true;
    messages.QueueLine(exportmsg::CannotCreate);
    messages.Show(TIconKind::Error, exportmsg::ErrorCaption, std::filesystem::path(path).filename().string(), btn::Ok);
    return false;
}

namespace {

TExportResult Finish(const std::string& path, TExportResult result, const TStringSink& sink,
                     IMessageDialog& messages) {
    // These two results return before any write, so an existing file at path stays as it was.
    if (result == TExportResult::NoValueColumn || result == TExportResult::SetChanged) return result;
    if (!WriteExportFile(path, sink.Bytes(), messages)) return TExportResult::Failed;
    // A cancelled run still writes its ended, shorter document; the information box comes only
    // after that write succeeded.
    if (result == TExportResult::Cancelled)
        messages.Show(TIconKind::Information, exportmsg::CancelledCaption, exportmsg::CancelledTitle, btn::Ok);
    return result;
}

} // namespace

TExportResult ExportParamSetToFile(const std::string& path, const TFrequencyConverter& model,
                                   const TExportSettings& choices, TExportFormat format, TExportState& state,
                                   IMessageDialog& messages, IExportProgress* progress) {
    TStringSink sink;
    const TExportResult result = ExportParamSet(model, choices, format, state, sink, progress);
    return Finish(path, result, sink, messages);
}

TExportResult ExportLogToFile(const std::string& path, const TLogExport& log, TExportFormat format,
                              TExportState& state, IMessageDialog& messages, IExportProgress* progress) {
    TStringSink sink;
    return Finish(path, ExportLog(log, format, state, sink, progress), sink, messages);
}

} // namespace tvx
