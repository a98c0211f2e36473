#pragma once
// The export job: walks a parameter set (or takes a log's rows), decides which rows
// are written and feeds them to a format writer. It runs on the caller's thread and
// is meant to be driven by the export dialog:
//
//   TExportState state;                   // one per program: keeps PreviousFlags
//   TDialogProgress progress(...);        // implements IExportProgress
//   TExportSettings choices = settings.Export;  // the dialog's radios and boxes
//   auto result = ExportParamSetToFile(path, model, choices, format, state,
//                                      messages, &progress);
//
// The dialog's "Mégse" sets `state.Cancel`; the job checks it before every row and
// calls `IExportProgress::ProcessEvents` before every row it writes, which is where
// the dialog lets its event loop run. A cancelled export still ends its document,
// so the file holds a complete, shorter document. Files are written through the
// program's replace-by-rename writer: a failed export never leaves a half-written
// file in place of an existing one.
#include "base/MessageDialog.h"
#include "base/Settings.h"
#include "logs/LogStore.h"
#include "model/FrequencyConverter.h"
#include "reports/Export.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tvx {

namespace exportmsg {
inline constexpr const char* ErrorCaption = "Hiba!";
inline constexpr const char* CannotCreate = "A fájlt nem lehet létrehozni.";
inline constexpr const char* CancelledCaption = "Információ";
inline constexpr const char* CancelledTitle = "Exportálás megszakítva!";
} // namespace exportmsg

// The export file dialog's filters, in the order of TExportFormat.
inline constexpr const char* kExportFilter =
    "Szóközökkel formázott szöveges fájl (*.txt)|*.txt|Pontosvesszővel tagolt fájl (*.csv)|*.csv|"
    "Microsoft Excel munkalap (*.xls)|*.xls|Weblap (*.html)|*.html";

// "txt", "csv", "xls" or "html".
const char* ExportExtension(TExportFormat format);
// A file name without an extension gets the format's extension; others stay as they are.
std::string WithExportExtension(const std::string& path, TExportFormat format);

// What the dialog shows while the job runs.
class IExportProgress {
public:
    virtual ~IExportProgress() = default;
    // The progress bar runs from 0 to `maximum`.
    virtual void SetRange(std::size_t maximum) = 0;
    // Before each menu line; `label` is ExportProgressLabel of the line.
    virtual void SetPosition(std::size_t position, const std::string& label) = 0;
    // Before each row that is written: let pending window events run, so that
    // "Mégse" can set the cancel flag.
    virtual void ProcessEvents() {}
    // Asked after ProcessEvents: whether the set is being replaced now (a readout of
    // the converter's tables began meanwhile). The run then stops, as when the set's
    // tables or converter changed under it.
    virtual bool SetBeingReplaced() { return false; }
};

// "12,5% kész": index × 100 / (rows − 1) with one decimal and the system's
// decimal separator. A set of one line shows "100,0% kész".
std::string ExportProgressLabel(std::size_t index, std::size_t rowCount);

enum class TExportResult {
    Done,
    Cancelled,     // "Mégse": the document holds the rows written so far
    NoValueColumn, // neither value column chosen: nothing was written
    Failed,        // the file could not be written (a message was shown)
    SetChanged,    // the set was replaced while the job ran: it stopped, nothing was written
                   // and nothing shown (the caller says why)
};

// Exports the whole parameter set of `model` into `sink`. `choices` are the
// dialog's: SelectAll ("Összes paraméter", else "Alapbeállítástól eltérő
// paraméterek"), MenuPoints, Value, Default, and Selection (0 whole set; 1 and 2
// only set the progress maximum to 0). Sets up `state` (kind, columns, header,
// options), clears its cancel flag and leaves PreviousFlags at the last row
// written. Reads the model only; each line from the set the run began with: when
// the set changes between two lines (TParamRowChoice::SameSet, or the progress
// says it is being replaced) the run stops with SetChanged and leaves the
// document unfinished.
TExportResult ExportParamSet(const TFrequencyConverter& model, const TExportSettings& choices,
                             TExportFormat format, TExportState& state, IByteSink& sink,
                             IExportProgress* progress = nullptr);

// Exports a log's rows as the log window hands them over (LogExport): five
// columns, every row with flag word 0. Calls ProcessEvents after each row (no
// range or position: the log window shows no progress) and stops between rows
// when `state.Cancel` is set.
TExportResult ExportLog(const TLogExport& log, TExportFormat format, TExportState& state, IByteSink& sink,
                        IExportProgress* progress = nullptr);

// Writes the bytes to `path` as a whole, replacing an existing file only once the
// new one is complete. On failure shows "A fájlt nem lehet létrehozni." (caption
// "Hiba!", the file name as title) and returns false.
bool WriteExportFile(const std::string& path, std::string_view bytes, IMessageDialog& messages);

// The job into a file. A cancelled export writes its shorter document and then
// shows "Exportálás megszakítva!" (caption "Információ", OK); a set that changed
// under the job leaves an existing file as it was.
TExportResult ExportParamSetToFile(const std::string& path, const TFrequencyConverter& model,
                                   const TExportSettings& choices, TExportFormat format, TExportState& state,
                                   IMessageDialog& messages, IExportProgress* progress = nullptr);
TExportResult ExportLogToFile(const std::string& path, const TLogExport& log, TExportFormat format,
                              TExportState& state, IMessageDialog& messages, IExportProgress* progress = nullptr);

} // namespace tvx
