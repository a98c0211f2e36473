/*
 * Draws a laid-out parameter set on any paged QPainter device. PrintPages reads the device
 * geometry with PrintDeviceOf and builds the page frame with ComputePageFrame. It then widens the
 * columns to what ColumnsNeeded measured and hands each page LayOutPrint completes to RenderPage.
 * RenderPage draws the foot, the header row and the rows in that order, and each helper sets its
 * own font, pen and brush before it draws.
 */
#include "reports/print/PageRenderer.h"

#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

namespace tvx {

namespace {

const QColor kGrey(0x80, 0x80, 0x80);
const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kLightGrey(0xE0, 0xE0, 0xE0);

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

void SetFont(QPainter& painter, int points, bool bold, const QColor& colour = Qt::black) {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Courier); // a fixed-pitch face where Courier New is not installed
    font.setPointSize(points);
    font.setBold(bold);
    painter.setFont(font);
    painter.setPen(QPen(colour));
}

// A text whose line (the top of its character cell) is at `top`.
void TextAt(QPainter& painter, int x, int top, const QString& text) {
    // drawText places text by its baseline; adding the font's ascent turns the cell's top into
    // that baseline.
    painter.drawText(QPoint(x, top + painter.fontMetrics().ascent()), text);
}

void TextCentred(QPainter& painter, int left, int width, int top, const QString& text) {
    // A text wider than the cell gets a negative offset and starts left of the cell.
    TextAt(painter, left + (width - painter.fontMetrics().horizontalAdvance(text)) / 2, top, text);
}

void Cell(QPainter& painter, const TPageFrame& f, int left, int top, int width, int height) {
    painter.setPen(QPen(kGrey, f.PenWidth));
    painter.drawRect(QRect(left, top, width, height));
}

void PageFoot(QPainter& painter, const TPageFrame& f, int number) {
    const int bottom = f.U + f.H;
    painter.setPen(QPen(kGrey, f.PenWidth));
    // The line is drawn first, and the white box behind the page text then covers the part of the
    // line where the text stands.
    painter.drawLine(f.L, bottom + f.FootLineBelow, f.L + f.W, bottom + f.FootLineBelow);
    SetFont(painter, 10, false);
    const QString text = Text(PageFootText(number));
    const QFontMetrics metrics = painter.fontMetrics();
    const int width = metrics.horizontalAdvance(text);
    const int left = f.L + (f.W - width) / 2;
    painter.fillRect(QRect(left, bottom + f.FootTextBelow, width, metrics.height()), Qt::white);
    TextAt(painter, left, bottom + f.FootTextBelow, text);
}

void HeaderRow(QPainter& painter, const TPageFrame& f) {
    // The brush set here fills each rectangle Cell draws; Cell changes only the pen.
    painter.setBrush(kGrey);
    int left = f.L + f.X;
    for (const int width : f.Columns) {
        Cell(painter, f, left, f.U, width, f.HeaderHeight);
        left += width;
    }
    SetFont(painter, 11, true, Qt::white);
    const int top = f.U + f.MainTextTop;
    const auto& c = f.Columns;
    left = f.L + f.X;
    // The first title spans the first two columns.
    TextCentred(painter, left, c[0] + c[1], top, QString::fromUtf8("Menü"));
    left += c[0] + c[1];
    const char* titles[] = {"Érték", "Alapért.", "Dim."};
    for (int k = 0; k < 3; ++k) {
        TextCentred(painter, left, c[k + 2], top, QString::fromUtf8(titles[k]));
        left += c[k + 2];
    }
}

void Row(QPainter& painter, const TPageFrame& f, const TPrintRow& row) {
    const bool main = row.Kind == TPrintRowKind::MainHeading;
    // Main headings are filled silver, headings light grey and parameter rows white.
    painter.setBrush(main ? kSilver : row.Kind == TPrintRowKind::Heading ? kLightGrey : QColor(Qt::white));
    // A heading has the menu number's cell and one cell over the other four columns.
    std::vector<int> widths(f.Columns.begin(), f.Columns.end());
    // Heading rows have two cells and use only row.Cells[0] and row.Cells[1].
    if (row.Kind != TPrintRowKind::Param) widths = {f.Columns[0], f.TableWidth - f.Columns[0]};
    int left = f.L + f.X;
    for (const int width : widths) {
        Cell(painter, f, left, row.Top, width, row.Height);
        left += width;
    }
    SetFont(painter, main ? 11 : 10, main);
    const int top = row.Top + (main ? f.MainTextTop : f.TextTop);
    left = f.L + f.X;
    // A text wider than its cell is cut at the cell's edge, not printed into the next one.
    painter.save();
    for (std::size_t k = 0; k < widths.size(); ++k) {
        painter.setClipRect(QRect(left, row.Top, widths[k] - f.PenWidth, row.Height));
        TextAt(painter, left + f.TextIndent, top, Text(row.Cells[k]));
        left += widths[k];
    }
    painter.restore();
}

} // namespace

std::array<int, kPrintColumns> ColumnsNeeded(QPainter& painter, const TPageFrame& frame,
                                             const TFrequencyConverter& model) {
    std::array<int, kPrintColumns> needed{};
    // The measuring font is set inside save and restore, so the caller's painter state is
    // unchanged.
    painter.save();
    SetFont(painter, 10, false);
    const QFontMetrics metrics = painter.fontMetrics();
    for (std::size_t i = 0; i < model.LineCount(); ++i) {
        const TMenuEntry* line = MenuLineAt(model, i);
        // Lines without a menu entry are skipped as well.
        if (!line || line->Has(TMenuFlag::Heading)) continue; // a heading spans four columns
        const TParamRowTexts cells = ReadParamRow(model, i);
        for (std::size_t k = 0; k < needed.size(); ++k)
            needed[k] = std::max(needed[k], metrics.horizontalAdvance(Text(cells[k])) + 2 * frame.TextIndent);
    }
    painter.restore();
    return needed;
}

TPrintDevice PrintDeviceOf(const QPagedPaintDevice& device) {
    const QPageLayout layout = device.pageLayout();
    const int dpiX = device.logicalDpiX();
    // Both rectangles are converted at the horizontal resolution.
    const QRect sheet = layout.fullRectPixels(dpiX);
    const QRect printable = layout.paintRectPixels(dpiX);
    TPrintDevice d;
    d.PhysicalWidth = sheet.width();
    d.PhysicalHeight = sheet.height();
    d.PrintableWidth = device.width();
    d.PrintableHeight = device.height();
    // The offsets are the printable area's distance from the sheet's top left corner.
    d.OffsetLeft = printable.left() - sheet.left();
    d.OffsetTop = printable.top() - sheet.top();
    d.DpiX = dpiX;
    d.DpiY = device.logicalDpiY();
    return d;
}

void RenderPage(QPainter& painter, const TPageFrame& frame, const TPrintPage& page) {
    painter.save();
    // Lines and fills are drawn without edge blending.
    painter.setRenderHint(QPainter::Antialiasing, false);
    PageFoot(painter, frame, page.Number);
    HeaderRow(painter, frame);
    for (const TPrintRow& row : page.Rows) Row(painter, frame, row);
    painter.restore();
}

TPrintRun PrintPages(QPagedPaintDevice& device, QPainter& painter, const TFrequencyConverter& model,
                     const TPrintSettings& options, const bool& cancel, IExportProgress* progress) {
    // The frame and its widened columns are computed once, before the first page, so every page
    // shares the same widths.
    TPageFrame frame = ComputePageFrame(PrintDeviceOf(device), MarginsOf(options));
    WidenColumns(frame, ColumnsNeeded(painter, frame, model));
    bool first = true;
    return LayOutPrint(model, frame, options, cancel, progress, [&](const TPrintPage& page) {
        // New sheets are started only between pages, so no blank sheet leads the output.
        if (!first) device.newPage();
        first = false;
        RenderPage(painter, frame, page);
    });
}

} // namespace tvx
