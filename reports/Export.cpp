/*
 * Fills the parameter-set header, picks the writer for a format and wraps it in TExportDocument.
 * It also sends a UTF-8 line to a sink as Windows-1250 bytes ending in CR LF.
 */
#include "reports/Export.h"
#include "reports/ExportWriters.h"

#include "protocol/TextCodec.h"

#include <stdexcept>

namespace tvx {

void SetParamSetHeader(TExportState& state) {
    state.Header = {"Eltérő", "Menüszám", "Menü", "", "", ""};
    // Six columns show both value and default; five show only the one ValueColumn names, and the
    // sixth header cell stays empty.
    if (state.Columns == 6) {
        state.Header[3] = "Érték";
        state.Header[4] = "Alapért.";
        state.Header[5] = "Dim.";
    } else {
        state.Header[3] = state.ValueColumn ? "Érték" : "Alapért.";
        state.Header[4] = "Dim.";
    }
}

namespace {

std::unique_ptr<IExportWriter> MakeWriter(TExportFormat format, IByteSink& sink) {
    switch (format) {
    case TExportFormat::Text: return MakeTextTableWriter(sink);
    case TExportFormat::Csv: return MakeCsvWriter(sink);
    case TExportFormat::Worksheet: return MakeWorksheetWriter(sink);
    case TExportFormat::Html: return MakeHtmlWriter(sink);
    }
    // Reached only for a value outside the four named formats.
    throw std::invalid_argument("unknown export format");
}

} // namespace

TExportDocument::TExportDocument(TExportState& state, TExportFormat format, IByteSink& sink)
    : state_(state), writer_(MakeWriter(format, sink)) {}

TExportDocument::~TExportDocument() = default;

void TExportDocument::Begin() { writer_->Begin(state_); }

void TExportDocument::WriteRow(std::uint16_t flags) {
    // The writer runs before PreviousFlags changes, so during its call the state still holds the
    // flags of the row before.
    writer_->WriteRow(state_, flags);
    state_.PreviousFlags = flags;
}

void TExportDocument::End() { writer_->End(state_); }

namespace exporttext {

void WriteLine(IByteSink& sink, std::string_view utf8) {
    // Text mode: every line feed, also one inside a text, goes out as CR LF.
    std::string bytes;
    for (const char ch : Utf8ToCp1250(utf8)) {
        if (ch == '\n') bytes += '\r';
        bytes += ch;
    }
    bytes += "\r\n";
    sink.Write(bytes);
}

} // namespace exporttext

} // namespace tvx
