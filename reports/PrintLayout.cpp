#include "reports/PrintLayout.h"

#include "base/TextTrim.h"

#include <algorithm>
#include <cmath>

namespace tvx {

namespace {

constexpr double kMmPerInch = 0.03937007874015748; // 1 / 25.4
constexpr std::array<int, kPrintColumns> kColumnMm{25, 46, 22, 22, 15};

int Pixels(double value) { return static_cast<int>(std::lround(value)); }

} // namespace

bool IsMarginText(std::string_view text) {
    text = TrimView(text);
    std::size_t k = 0;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    double value = 0;
    double scale = 0; // 0 before the separator, then the place of the next digit
    int digits = 0;
    for (; k < text.size(); ++k) {
        const char c = text[k];
        if (c >= '0' && c <= '9') {
            ++digits;
            if (scale == 0) {
                value = value * 10 + (c - '0');
            } else {
                value += (c - '0') * scale;
                scale /= 10;
            }
        } else if ((c == '.' || c == ',') && scale == 0) {
            scale = 0.1;
        } else {
            break;
        }
    }
    if (k != text.size() || digits == 0) return false;
    // A sign only ever makes the number smaller than 0, except for "-0".
    const bool negative = text.find('-') != std::string_view::npos;
    return negative ? value == 0 : value <= kMaxMargin;
}

int MarginOfText(std::string_view text) {
    text = TrimView(text);
    int value = 0;
    std::size_t k = 0;
    if (k < text.size() && text[k] == '+') ++k;
    if (k == text.size()) return 0;
    for (; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9' || value > kMaxMargin) return 0;
        value = value * 10 + (text[k] - '0');
    }
    return value <= kMaxMargin ? value : 0;
}

TPrintMargins MarginsOf(const TPrintSettings& settings) {
    return {settings.MarginLeft, settings.MarginTop, settings.MarginRight, settings.MarginBottom};
}

TPageFrame ComputePageFrame(const TPrintDevice& d, const TPrintMargins& m) {
    TPageFrame f;
    f.Px = d.DpiX * kMmPerInch;
    f.Py = d.DpiY * kMmPerInch;
    f.TableWidth = 0;
    for (int k = 0; k < kPrintColumns; ++k) {
        f.Columns[k] = Pixels(f.Px * kColumnMm[k]);
        f.TableWidth += f.Columns[k];
    }
    // Margins count from the sheet's edges. One narrower than the printer's own
    // border would put the frame where the printer cannot reach and cut off the
    // header row or the page number, so the frame stays inside the printable area
    // and the page foot's 7 mm inside it too.
    f.L = std::max(0, Pixels(m.Left * f.Px - d.OffsetLeft));
    f.R = std::max(0, Pixels(m.Right * f.Px - (d.PhysicalWidth - d.PrintableWidth - d.OffsetLeft)));
    f.U = std::max(0, Pixels(m.Top * f.Py - d.OffsetTop));
    f.B = std::max(Pixels(kPageFootMm * f.Py),
                   Pixels((m.Bottom + kPageFootMm) * f.Py - (d.PhysicalHeight - d.PrintableHeight - d.OffsetTop)));
    f.W = d.PrintableWidth - f.L - f.R;
    f.H = d.PrintableHeight - f.U - f.B;
    f.X = Pixels((f.W - f.TableWidth) / 2.0);
    f.PenWidth = Pixels(f.Px * 0.176);
    f.HeaderHeight = Pixels(f.Py * 6);
    f.RowHeight = Pixels(f.Py * 4.5);
    f.MainTextTop = Pixels(f.Py);
    f.TextTop = Pixels(f.Py * 0.5);
    f.TextIndent = Pixels(f.Px);
    f.FootLineBelow = Pixels(f.Py * 3);
    f.FootTextBelow = Pixels(f.Py * 4);
    return f;
}

void WidenColumns(TPageFrame& f, const std::array<int, kPrintColumns>& needed) {
    int room = std::max(0, f.W - f.TableWidth);
    for (const int k : {1, 2, 3, 4, 0}) {
        const int extra = std::min(room, std::max(0, needed[k] - f.Columns[k]));
        f.Columns[k] += extra;
        f.TableWidth += extra;
        room -= extra;
    }
    f.X = Pixels((f.W - f.TableWidth) / 2.0);
}

std::string PageFootText(int pageNumber) { return std::to_string(pageNumber) + ". oldal"; }

TPrintRun LayOutPrint(const TFrequencyConverter& model, const TPageFrame& frame,
                      const TPrintSettings& choices, const bool& cancel, IExportProgress* progress,
                      const std::function<void(const TPrintPage&)>& pageDone) {
    TPrintRun run;
    const std::size_t count = model.LineCount();
    TParamRowChoice rows(model, choices.SelectAll, choices.MenuPoints);
    if (progress) progress->SetRange(choices.Selection == 0 && count > 0 ? count - 1 : 0);

    // Each page begins with its foot and the header row; Y runs from U.
    int y = 0;
    int lastHeight = 0;
    auto newPage = [&] {
        if (!run.Pages.empty() && pageDone) pageDone(run.Pages.back());
        run.Pages.push_back({static_cast<int>(run.Pages.size()) + 1, {}});
        y = frame.HeaderHeight;
        lastHeight = frame.HeaderHeight;
    };
    newPage();

    for (std::size_t i = 0; i < count && !cancel; ++i) {
        if (progress) progress->SetPosition(i, ExportProgressLabel(i, count));
        const TMenuEntry* line = rows.SameSet() ? MenuLineAt(model, i) : nullptr;
        if (!line) {
            run.SetChanged = true;
            return run;
        }
        TPrintRow row;
        row.Line = i;
        if (!line->Has(TMenuFlag::Heading))
            row.Kind = TPrintRowKind::Param;
        else
            row.Kind = line->DepthLevel() == 0 ? TPrintRowKind::MainHeading : TPrintRowKind::Heading;
        row.Cells = ReadParamRow(model, i);
        if (!rows.Take(i, row.Cells[0])) continue;
        if (progress) {
            progress->ProcessEvents();
            // The row was read before the events: laid out after a new set came in, it
            // would begin a mix of the two.
            if (progress->SetBeingReplaced() || !rows.SameSet()) {
                run.SetChanged = true;
                return run;
            }
        }
        // The height of the row printed last decides the break, not this row's: a
        // 6 mm main menu after 4.5 mm rows may reach 1.5 mm into the page foot's room.
        if (frame.H < y + lastHeight) newPage();

        row.Height = row.Kind == TPrintRowKind::MainHeading ? frame.HeaderHeight : frame.RowHeight;
        row.Top = frame.U + y;
        y += row.Height;
        lastHeight = row.Height;
        run.Pages.back().Rows.push_back(std::move(row));
    }
    run.Cancelled = cancel;
    if (pageDone) pageDone(run.Pages.back());
    return run;
}

} // namespace tvx
