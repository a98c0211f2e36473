// The page renderer on an image at 150 dpi: where the header row, the rows and the
// page foot land, and their colours.
#include "reports/print/PageRenderer.h"
#include "tests/reports/ExportFixture.h"
#include "tests/support/DecimalSeparatorScope.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QBuffer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace tvx {
namespace {

constexpr int kDpi = 150;

// An A4 sheet the "printer" reaches everywhere, as an image.
struct TImagePage {
    TImagePage() : image(1240, 1754, QImage::Format_RGB32) {
        image.fill(Qt::white);
        const int dotsPerMetre = static_cast<int>(std::lround(kDpi / 0.0254));
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        device.PhysicalWidth = device.PrintableWidth = image.width();
        device.PhysicalHeight = device.PrintableHeight = image.height();
        device.DpiX = device.DpiY = kDpi;
    }
    QRgb At(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }
    // Pixels in the rectangle that are neither white nor `background`.
    int Ink(int left, int top, int right, int bottom, QRgb background) const {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (At(x, y) != 0xFFFFFF && At(x, y) != background) ++count;
        return count;
    }
    QImage image;
    TPrintDevice device;
};

TEST(PageRenderer, HeaderRowRowsAndPageFootLandWhereTheLayoutPutsThem) {
    testsupport::TDecimalSeparatorScope comma(",");
    TImagePage page;
    TPrintSettings options; // margins 20, the whole set with its menus
    const TPageFrame f = ComputePageFrame(page.device, MarginsOf(options));
    ASSERT_EQ(f.L, 118); // 20 mm at 150 dpi
    ASSERT_EQ(f.U, 118);
    ASSERT_EQ(f.HeaderHeight, 35);
    TFrequencyConverter m = reporttest::SmallSet();
    const bool cancel = false;
    const TPrintRun run = LayOutPrint(m, f, options, cancel);
    ASSERT_EQ(run.Pages.size(), 1u);
    {
        QPainter painter(&page.image);
        RenderPage(painter, f, run.Pages[0]);
    }
    // To look at the page: TVX_TEST_IMAGES=folder.
    if (qEnvironmentVariableIsSet("TVX_TEST_IMAGES"))
        page.image.save(qEnvironmentVariable("TVX_TEST_IMAGES") + QStringLiteral("/print-page-150dpi.png"));

    const int tableLeft = f.L + f.X;
    const int tableRight = tableLeft + f.TableWidth;
    // The header row: grey from U for 6 mm, nothing above it.
    EXPECT_EQ(page.At(tableLeft + 5, f.U + 5), 0x808080u);
    EXPECT_EQ(page.At(tableRight - 5, f.U + f.HeaderHeight - 5), 0x808080u);
    EXPECT_EQ(page.Ink(0, 0, page.image.width(), f.U - 2, 0), 0);
    // Its white bold titles: "Menü" centred over the first two columns, nothing
    // left of it in the menu number column.
    const int menuWidth = f.Columns[0] + f.Columns[1];
    auto whiteIn = [&](int left, int right) {
        int count = 0;
        for (int y = f.U + 3; y < f.U + f.HeaderHeight - 3; ++y)
            for (int x = left; x < right; ++x) count += page.At(x, y) == 0xFFFFFF;
        return count;
    };
    EXPECT_GT(whiteIn(tableLeft + menuWidth / 2 - 20, tableLeft + menuWidth / 2 + 20), 20);
    EXPECT_EQ(whiteIn(tableLeft + 5, tableLeft + f.Columns[0] - 5), 0);
    int left = tableLeft + menuWidth;
    for (int k = 2; k < 5; ++k) { // "Érték", "Alapért.", "Dim."
        EXPECT_GT(whiteIn(left + f.Columns[k] / 2 - 10, left + f.Columns[k] / 2 + 10), 10) << k;
        left += f.Columns[k];
    }

    // Rows under it: a silver main menu, a white parameter, a light grey group heading.
    const auto& rows = run.Pages[0].Rows;
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0].Top, f.U + f.HeaderHeight);
    EXPECT_EQ(page.At(tableRight - 5, rows[0].Top + 5), 0xC0C0C0u);
    EXPECT_EQ(page.At(tableRight - 5, rows[1].Top + 5), 0xFFFFFFu);
    EXPECT_EQ(page.At(tableRight - 5, rows[5].Top + 5), 0xE0E0E0u); // "2-1 Motor"
    // The texts are black, 1 mm right of their cell: the menu number's column holds
    // ink, its first millimetre none.
    EXPECT_GT(page.Ink(tableLeft + 1, rows[1].Top + 2, tableLeft + f.Columns[0] - 2, rows[1].Top + rows[1].Height - 2,
                       0xFFFFFF),
              10);
    EXPECT_EQ(page.Ink(tableLeft + 3, rows[1].Top + 3, tableLeft + f.TextIndent - 1, rows[1].Top + rows[1].Height - 3, 0xFFFFFF),
              0);

    // The page foot: a grey line 3 mm under the frame across its width, and
    // "1. oldal" in the middle 4 mm under the frame; nothing else down there.
    const int frameBottom = f.U + f.H;
    const int lineY = frameBottom + f.FootLineBelow;
    EXPECT_EQ(page.At(f.L + 2, lineY), 0x808080u);
    EXPECT_EQ(page.At(f.L + f.W - 2, lineY), 0x808080u);
    EXPECT_EQ(page.Ink(0, frameBottom, page.image.width(), lineY - 1, 0), 0);
    const int textTop = frameBottom + f.FootTextBelow;
    const int textBottom = textTop + static_cast<int>(std::lround(5 * f.Py));
    const int middle = f.L + f.W / 2;
    const int halfText = static_cast<int>(std::lround(10 * f.Px)); // "1. oldal" is about 17 mm wide
    EXPECT_GT(page.Ink(middle - halfText, textTop, middle + halfText, textBottom, 0), 50);
    EXPECT_EQ(page.Ink(0, textTop, middle - halfText - 10, page.image.height(), 0), 0);
    EXPECT_EQ(page.Ink(middle + halfText + 10, textTop, page.image.width(), page.image.height(), 0), 0);
    EXPECT_EQ(page.Ink(0, lineY + 2, page.image.width(), textTop - 1, 0), 0);
}

// A menu text longer than its column: the column widens where the page has room
// beside the table; where it has none the text is cut at its cell's edge. Either
// way nothing of it is printed into the value's cell.
TEST(PageRenderer, ALongMenuTextWidensItsColumnOrIsCutAtItsCellsEdge) {
    test::TTableBuilder b;
    b.AddUnit("");
    const auto p = b.AddParam(1, 1, 0, 9, test::TypeOf(0));
    b.AddLine(test::Code(1), 0, "Alapok");
    b.AddLine(test::Code(1, 1), p, "Automatikus újraindítás késleltetése");
    const TFrequencyConverter set = b.Make();
    for (const int margin : {20, 50}) { // 40 mm of room beside the table; none
        SCOPED_TRACE(margin);
        TImagePage page;
        TPageFrame f = ComputePageFrame(page.device, {margin, 20, margin, 20});
        const int drawnName = f.Columns[1];
        TPrintRun run;
        int nameWidth = 0;
        {
            QPainter painter(&page.image);
            const auto needed = ColumnsNeeded(painter, f, set);
            nameWidth = needed[1];
            WidenColumns(f, needed);
            const bool cancel = false;
            run = LayOutPrint(set, f, TPrintSettings{}, cancel);
            RenderPage(painter, f, run.Pages[0]);
        }
        ASSERT_GT(nameWidth, drawnName) << "the text is longer than the column as drawn";
        if (margin == 20) EXPECT_EQ(f.Columns[1], nameWidth);
        else EXPECT_EQ(f.Columns[1], drawnName);
        const TPrintRow& row = run.Pages[0].Rows.at(1);
        const int valueLeft = f.L + f.X + f.Columns[0] + f.Columns[1];
        EXPECT_EQ(page.Ink(valueLeft + 2, row.Top + 2, valueLeft + f.TextIndent - 1, row.Top + row.Height - 2, 0xFFFFFF), 0);
    }
}

// Page objects of a PDF file ("/Type /Page", not "/Type /Pages").
int PdfPages(const QByteArray& pdf) {
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

TEST(PageRenderer, APdfWriterGetsASheetForEveryLaidOutPage) {
    using namespace test;
    TTableBuilder b;
    b.AddUnit("");
    b.AddLine(Code(1), 0, "Alapok");
    for (unsigned k = 1; k <= 120; ++k)
        b.AddLine(Code(1 + k / 30, k % 30), b.AddParam(1, 1, 0, 9, TypeOf(0)), "P" + std::to_string(k));
    TFrequencyConverter m = b.Make();

    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QPdfWriter writer(&pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    const TPrintDevice d = PrintDeviceOf(writer);
    EXPECT_EQ(d.PhysicalWidth, 2479); // A4 is 595 x 842 points
    EXPECT_EQ(d.PhysicalHeight, 3508);
    EXPECT_EQ(d.PrintableWidth, 2479);
    EXPECT_EQ(d.PrintableHeight, 3508);
    EXPECT_EQ(d.OffsetLeft, 0);
    EXPECT_EQ(d.OffsetTop, 0);
    EXPECT_EQ(d.DpiX, 300);
    EXPECT_EQ(d.DpiY, 300);

    TPrintSettings options;
    options.MarginTop = options.MarginBottom = 50;
    const bool cancel = false;
    QPainter painter(&writer);
    const TPrintRun run = PrintPages(writer, painter, m, options, cancel);
    painter.end();
    // 297 − 50 − 57 mm = 190 mm a page: the header row and 41 rows of 4.5 mm
    // (the first page's main menu takes 6 mm), so 121 rows take three pages.
    ASSERT_EQ(run.Pages.size(), 3u);
    EXPECT_EQ(run.Pages[0].Rows.size(), 40u);
    EXPECT_EQ(run.Pages[1].Rows.size(), 41u);
    EXPECT_EQ(run.Pages[2].Rows.size(), 40u);
    EXPECT_EQ(PdfPages(pdf.data()), 3);
}

} // namespace
} // namespace tvx
