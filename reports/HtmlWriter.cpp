// The web page: a table with fixed column widths, styled by classes for the main
// menus, the other headings and the parameters.
#include "reports/ExportWriters.h"

#include "base/Reports.h"
#include "protocol/ValueConversions.h"

#include <cstdio>

namespace tvx {
namespace {

// The page declares windows-1250 because WriteLine turns every line into Windows-1250 bytes, and
// the two must agree for the accented letters to show.
constexpr const char* kCharsetLine = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">";

using exporttext::WriteLine;

// Converter and file texts may hold markup characters; written raw they would
// break the page or inject markup into it.
std::string EscapeMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Only the four characters that mean something in markup text and in quoted attributes are
    // replaced. Every other byte passes through unchanged, each byte of a multi-byte UTF-8 letter
    // included.
    for (const char ch : text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch;
        }
    }
    return out;
}

// Escapes first, so the writer's own "&nbsp;" is never escaped.
std::string Spaced(std::string_view text) {
    std::string out;
    // Spaces become &nbsp; because a browser collapses runs of plain spaces, which would lose the
    // padding in the monospace cells; "a <b" becomes "a&nbsp;&lt;b".
    for (const char ch : EscapeMarkup(text)) {
        if (ch == ' ')
            out += "&nbsp;";
        else
            out += ch;
    }
    return out;
}

// A 0x00BBGGRR colour as the page writes it: RRGGBB in upper-case hexadecimal.
std::string HtmlColour(std::uint32_t colour) {
    char text[8];
    // The low byte is red, so it is printed first: 0x00336699 gives "996633". Each part is masked
    // to one byte, so the text is six digits and fits the 8-byte buffer with its terminator.
    std::snprintf(text, sizeof text, "%02X%02X%02X", colour & 0xFFu, (colour >> 8) & 0xFFu, (colour >> 16) & 0xFFu);
    return text;
}

// Each byte of these two is the same, so the order HtmlColour reads them in does not change their
// text.
constexpr std::uint32_t kLightGrey = 0xE0E0E0;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// Writes one HTML page per export. Begin opens the document, its style sheet and the table and
// writes the header row, WriteRow adds the rows, and End closes what Begin opened, so the calls
// must come in that order.
class THtmlWriter : public IExportWriter {
public:
    explicit THtmlWriter(IByteSink& sink) : sink_(sink) {}

    void Begin(const TExportState& state) override {
        if (state.Kind == TDocumentKind::Log)
            BeginLog(state);
        else
            BeginParamSet(state);
    }

    void WriteRow(const TExportState& state, std::uint16_t flags) override {
        if (state.Kind == TDocumentKind::Log)
            LogRow(state);
        else
            ParamRow(state, flags);
    }

    void End(const TExportState&) override {
        Line("</table>");
        Line("</body>");
        Line("</html>");
    }

private:
    void Line(std::string_view text) { WriteLine(sink_, text); }

    // Leaves the style element open so that each kind can add its own td classes; StyleEnd then
    // closes it and opens the table.
    void Prologue(const char* title, const char* tableWidth) {
        Line("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
        Line("<html>");
        Line("<head>");
        // Without it a browser reads the page in its own 8-bit set and shows ő and ű wrongly.
        Line(kCharsetLine);
        Line(std::string("<title>") + title + "</title>");
        Line("");
        Line("<style type=\"text/css\">");
        Line(std::string("table     {width: ") + tableWidth + ";");
        Line("           border: solid #c0c0c0;");
        Line("           border-width: 1px 1px 1px 0px}");
        Line("");
        Line("td        {font-family: \"Courier New\", Courier, monospace;");
        Line("           height: 18px;");
        Line("           font-size: 14px;");
        Line("           padding-left: 4px;");
        Line("           border: solid #c0c0c0;");
        Line("           border-width: 1px 0px 0px 1px}");
        Line("");
    }

    void StyleEnd() {
        Line("</style>");
        Line("");
        Line("</head>");
        Line("<body>");
        Line("");
        Line("<table cellPadding=\"0\" cellSpacing=\"0\">");
    }

    void BeginParamSet(const TExportState& state) {
        // The six-column set has one more 80px column: 20+100+160+80+60 makes 420px, and with the
        // extra column it makes 500px, the table widths given to Prologue.
        const bool six = state.Columns == 6;
        Prologue("Paraméterkészlet", six ? "500px" : "420px");
        Line("td.szunet {background-color: #ffffff;");
        Line("           border-width: 0px 0px 0px 1px;");
        Line("           height: 1px;}");
        Line("");
        Line("td.fejlec {background-color: #808080;");
        Line("           color: #ffffff;");
        Line("           height: 24px;");
        Line("           font-weight: bold;");
        Line("           text-align: center}");
        Line("");
        Line("td.fomenu {background-color: #" + HtmlColour(colour::Silver) + ";");
        Line("           height: 24px;");
        Line("           font-weight: bold;}");
        Line("");
        Line("td.menu   {background-color: #" + HtmlColour(kLightGrey) + ";}");
        Line("");
        Line("td.param1 {background-color: #" + HtmlColour(kWhite) + ";}");
        Line("");
        Line("td.param2 {background-color: #" + HtmlColour(kWhite) + ";");
        Line("           border-width: 2px 0px 0px 1px}");
        StyleEnd();
        Line("  <tr>");
        // This row of 1px spacer cells fixes the width of every column once; the rows below span
        // several columns with colspan.
        for (const char* width : {"20", "100", "160", "80"}) Spacer(width);
        if (six) Spacer("80");
        Spacer("60");
        Line("  </tr>");
        Line("    <tr>");
        // Header[2] spans the first three columns; Header[0] and Header[1] are not written on this
        // page.
        Line("      <td class=\"fejlec\" colspan=\"3\">" + EscapeMarkup(state.Header[2]) + "</td>");
        Line("      <td class=\"fejlec\">" + EscapeMarkup(state.Header[3]) + "</td>");
        Line("      <td class=\"fejlec\">" + EscapeMarkup(state.Header[4]) + "</td>");
        if (six) Line("      <td class=\"fejlec\">" + EscapeMarkup(state.Header[5]) + "</td>");
        Line("    </tr>");
    }

    void Spacer(const char* width) { Line(std::string("    <td class=\"szunet\" width=\"") + width + "\"></td>"); }

    void BeginLog(const TExportState& state) {
        Prologue("Napló", "480px");
        Line("td.fejlec {background-color: #808080;");
        Line("           color: #ffffff;");
        Line("           height: 24px;");
        Line("           padding: 0;");
        Line("           font-weight: bold;");
        Line("           text-align: center}");
        Line("");
        StyleEnd();
        Line("  <tr>");
        // These widths add up to 60+100+85+70+165 = 480, the table width given to Prologue.
        const char* widths[] = {"60", "100", "85", "70", "165"};
        for (std::size_t c = 0; c < 5; ++c)
            Line(std::string("    <td class=\"fejlec\" width=\"") + widths[c] + "\">" + EscapeMarkup(state.Header[c]) +
                 "</td>");
        Line("  </tr>");
    }

    void ParamRow(const TExportState& state, std::uint16_t flags) {
        std::array<std::string, kExportCells> c;
        // An empty menu number becomes &nbsp; so its cell is not empty, and cell 5 gets the same
        // when it holds only spaces. The other cells are trimmed on the right only, so their
        // leading padding stays.
        c[0] = state.Cells[0].empty() ? "&nbsp;" : EscapeMarkup(state.Cells[0]);
        for (std::size_t k = 1; k < kExportCells; ++k) c[k] = Spaced(TrimRight(state.Cells[k]));
        if (Trim(state.Cells[5]).empty()) c[5] = "&nbsp;";

        if (IsHeadingRow(flags)) {
            // Depth 0 marks a main menu: it gets class fomenu and a 1px spacer row across all
            // columns. The third cell spans the rest, so with 6 columns it gets colspan 4.
            const bool main = RowDepth(flags) == 0;
            const std::string cls = main ? "fomenu" : "menu";
            Line("  <tr>");
            Line("    <td class=\"" + cls + "\">" + c[0] + "</td>");
            Line("    <td class=\"" + cls + "\">" + c[1] + "</td>");
            Line("    <td class=\"" + cls + "\" colspan=" + std::to_string(state.Columns - 2) + ">" + c[2] + "</td>");
            Line("  </tr>");
            if (main) {
                Line("  <tr>");
                Line("    <td class=\"szunet\" colspan=" + std::to_string(state.Columns) + "></td>");
                Line("  </tr>");
            }
            return;
        }
        // When headings are rows too and this row is shallower than the one before, its cells get
        // param2, whose 2px top border marks the step back up; a depth 1 parameter after a depth 2
        // row is one case.
        const bool stepsUp = state.MenuPoints && RowDepth(flags) < RowDepth(state.PreviousFlags);
        const std::string cell = std::string("    <td class=\"") + (stepsUp ? "param2" : "param1") + "\">";
        Line("  <tr>");
        for (std::size_t k = 0; k < kExportCells; ++k) {
            // Cells 3 and 4 are left out when the value or default column is off; every other cell
            // is written.
            if ((k == 3 && !state.ValueColumn) || (k == 4 && !state.DefaultColumn)) continue;
            Line(cell + c[k] + "</td>");
        }
        Line("  </tr>");
    }

    void LogRow(const TExportState& state) {
        const auto& in = state.Cells;
        // The menu number is right-aligned in 5 characters and cell 3 in 7, then spaced so the
        // padding survives in the page. An empty cell 0 is written as &nbsp; instead.
        const std::string c0 = Spaced(Pad(in[0], TAlign::Right, 5));
        const std::string c3 = Spaced(Pad(in[3], TAlign::Right, 7));
        const std::string c4 = Spaced(TrimRight(in[4]));
        Line("  <tr>");
        Line("    <td>" + (in[0].empty() ? std::string("&nbsp;") : c0) + "</td>");
        Line("    <td>" + EscapeMarkup(in[1]) + "</td>");
        Line("    <td>" + EscapeMarkup(in[2]) + "</td>");
        Line("    <td>" + c3 + "</td>");
        Line("    <td>" + c4 + "</td>");
        Line("  </tr>");
    }

    IByteSink& sink_;
};

} // namespace

// The writer keeps a reference to sink, so the sink must outlive it.
std::unique_ptr<IExportWriter> MakeHtmlWriter(IByteSink& sink) { return std::make_unique<THtmlWriter>(sink); }

} // namespace tvx
