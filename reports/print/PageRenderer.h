#pragma once
// Draws the pages of a printed parameter set, as reports/PrintLayout.h lays them
// out, on any QPainter: a printer, a PDF file, a print preview or an image. The
// desktop print dialog and the companion's print command both draw through here.
#include "reports/PrintLayout.h"

class QPagedPaintDevice;
class QPainter;

namespace tvx {

// The device values of a printer or PDF page: the sheet and the printable area in
// device pixels and the resolution. A painter on the device has its origin at the
// printable area's top left corner.
TPrintDevice PrintDeviceOf(const QPagedPaintDevice& device);

// What each column's texts need in the printed font on `painter`'s device, their
// indents included: every parameter line of `model` (see WidenColumns).
std::array<int, kPrintColumns> ColumnsNeeded(QPainter& painter, const TPageFrame& frame,
                                             const TFrequencyConverter& model);

// One page: its foot line and "N. oldal", the grey header row and its rows.
void RenderPage(QPainter& painter, const TPageFrame& frame, const TPrintPage& page);

// Lays out the set (the margins and row choices of `options`) on `device` and draws
// each page as soon as it is complete, starting a new sheet between pages.
// `painter` is active on `device`; see LayOutPrint for `cancel` and `progress`.
TPrintRun PrintPages(QPagedPaintDevice& device, QPainter& painter, const TFrequencyConverter& model,
                     const TPrintSettings& options, const bool& cancel, IExportProgress* progress = nullptr);

// The print document's title.
inline constexpr const char* kPrintDocumentTitle = "Tarvolinex - paraméterek nyomtatása";

} // namespace tvx
