#pragma once
// The four format writers behind TExportDocument, and the text helpers they share.
#include "base/TextTrim.h"
#include "reports/Export.h"

#include <memory>
#include <string>
#include <string_view>

namespace tvx {

class IExportWriter {
public:
    virtual ~IExportWriter() = default;
    virtual void Begin(const TExportState& state) = 0;
    virtual void WriteRow(const TExportState& state, std::uint16_t flags) = 0;
    virtual void End(const TExportState& state) = 0;
};

std::unique_ptr<IExportWriter> MakeHtmlWriter(IByteSink& sink);
std::unique_ptr<IExportWriter> MakeTextTableWriter(IByteSink& sink);
std::unique_ptr<IExportWriter> MakeCsvWriter(IByteSink& sink);
std::unique_ptr<IExportWriter> MakeWorksheetWriter(IByteSink& sink);

namespace exporttext {

// One line of a text format: the UTF-8 text as Windows-1250 bytes, then CR LF.
void WriteLine(IByteSink& sink, std::string_view utf8);

} // namespace exporttext

} // namespace tvx
