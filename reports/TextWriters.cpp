// The two plain-text formats: a table drawn with characters and spaces, and
// semicolon-separated lines.
#include "reports/ExportWriters.h"

#include "base/CsvCell.h"

#include "protocol/TextCodec.h"
#include "protocol/ValueConversions.h"

namespace tvx {
namespace {

using exporttext::WriteLine;

std::string Left(std::string_view s, std::size_t n) { return Pad(s, TAlign::Left, n); }
std::string Right(std::string_view s, std::size_t n) { return Pad(s, TAlign::Right, n); }
std::string Centre(std::string_view s, std::size_t n) { return Pad(s, TAlign::Centre, n); }
// A text of 8 characters or more, as Utf8Length counts them, is kept whole; a shorter one is
// left-aligned in 8.
std::string AtLeast8(const std::string& s) { return Utf8Length(s) >= 8 ? s : Left(s, 8); }

// The header rule's 31 dashes cover the row rule's first three columns, 1+12+16 and two joints.
// Its 10 and 6 cover the value and unit columns, and the six-column rules add a second 10.
constexpr const char* kHeaderRule5 = "+-------------------------------+----------+------+";
constexpr const char* kHeaderRule6 = "+-------------------------------+----------+----------+------+";
constexpr const char* kRowRule5 = "+-+------------+----------------+----------+------+";
constexpr const char* kRowRule6 = "+-+------------+----------------+----------+----------+------+";
constexpr const char* kHeadingRule5 = "+-+------------+----------------------------------+";
constexpr const char* kHeadingRule6 = "+-+------------+---------------------------------------------+";
// Log columns are 6, 12, 10, 7 and 18 wide, the widths Begin centres the log header in.
constexpr const char* kLogRule = "+------+------------+----------+-------+------------------+";

class TTextTableWriter : public IExportWriter {
public:
    explicit TTextTableWriter(IByteSink& sink) : sink_(sink) {}

    void Begin(const TExportState& s) override {
        const auto& h = s.Header;
        if (s.Kind == TDocumentKind::Log) {
            Line(kLogRule);
            Line("|" + Centre(h[0], 6) + "|" + Centre(h[1], 12) + "|" + Centre(h[2], 10) + "|" + Centre(h[3], 7) + "|" +
                 Centre(h[4], 18) + "|");
            Line(kLogRule);
            return;
        }
        const bool six = s.Columns == 6;
        const char* rule = six ? kHeaderRule6 : kHeaderRule5;
        Line(rule);
        // Header[2] is centred over the first three row columns together. The unit header is
        // Header[5] in the six-column set and Header[4] otherwise.
        Line("|" + Centre(h[2], 31) + "|" + Centre(h[3], 10) + "|" + (six ? Centre(h[4], 10) + "|" : std::string()) +
             Centre(h[six ? 5 : 4], 6) + "|");
        Line(rule);
    }

    void WriteRow(const TExportState& s, std::uint16_t flags) override {
        const auto& c = s.Cells;
        if (s.Kind == TDocumentKind::Log) {
            Line("| " + Right(c[0], 4) + " | " + c[1] + " | " + c[2] + " | " + Right(c[3], 5) + " | " + Left(c[4], 16) +
                 " |");
            return;
        }
        const bool six = s.Columns == 6;
        // The start every param row shares: cell 0 in 1 character, cell 1 in 10 and cell 2 in 14,
        // with the spaces that make up the rule's 1, 12 and 16.
        const std::string p = "|" + Left(c[0], 1) + "| " + Left(c[1], 10) + " | " + Left(c[2], 14);
        if (!IsHeadingRow(flags)) {
            // Value texts are 8 characters wide and never cut; a selector's option
            // text and a format without a text can come shorter and are filled up,
            // so that the columns stay in line.
            Line(p + " | " + (s.ValueColumn ? AtLeast8(c[3]) + " | " : std::string()) +
                 (s.DefaultColumn ? AtLeast8(c[4]) + " | " : std::string()) + Left(c[5], 4) + " |");
        } else if (RowDepth(flags) != 0) {
            // A sub-heading fills the value, default and unit columns with dashes: 17 characters
            // for 10+1+6, and 28 for 10+1+10+1+6 in the six-column set.
            Line(p + (six ? " | -------------------------- |" : " | --------------- |"));
        } else {
            const char* rule = six ? kHeadingRule6 : kHeadingRule5;
            Line(rule);
            // A main heading lets cell 2 run to the right edge with no inner bars: 1 + 14 + 19
            // spaces makes the 34 of its rule, and 30 spaces make the 45 of the six-column rule.
            Line(p + Right("|", six ? 31 : 20));
            Line(rule);
        }
    }

    void End(const TExportState& s) override {
        // A param set gets a closing rule only when PreviousFlags is not a heading's, since a main
        // heading already ends with its own rule.
        if (s.Kind == TDocumentKind::Log)
            Line(kLogRule);
        else if (!IsHeadingRow(s.PreviousFlags))
            Line(s.Columns == 6 ? kRowRule6 : kRowRule5);
    }

private:
    void Line(std::string_view text) { WriteLine(sink_, text); }
    IByteSink& sink_;
};

class TCsvWriter : public IExportWriter {
public:
    explicit TCsvWriter(IByteSink& sink) : sink_(sink) {}

    void Begin(const TExportState& s) override {
        // The header has six cells only for a six-column param set; logs and five-column sets get
        // five.
        const std::size_t count = s.Kind == TDocumentKind::ParamSet && s.Columns == 6 ? 6 : 5;
        std::string line;
        for (std::size_t k = 0; k < count; ++k)
            line += (k ? ";" : "") + CsvCell(s.Header[k]);
        WriteLine(sink_, line);
    }

    void WriteRow(const TExportState& s, std::uint16_t) override {
        const auto& c = s.Cells;
        std::string line;
        if (s.Kind == TDocumentKind::Log) {
            for (std::size_t k = 0; k < 5; ++k)
                line += (k ? ";" : "") + Cell(c[k]);
        } else {
            // Cells 0 to 2 and cell 5 are always written, value and default only when their
            // columns are on. Cell 5 comes last, with no trailing semicolon.
            line = Cell(c[0]) + ";" + Cell(c[1]) + ";" + Cell(c[2]) + ";";
            if (s.ValueColumn) line += Cell(c[3]) + ";";
            if (s.DefaultColumn) line += Cell(c[4]) + ";";
            line += Cell(c[5]);
        }
        WriteLine(sink_, line);
    }

    // CSV has no closing line.
    void End(const TExportState&) override {}

private:
    // Trims before quoting, so the padding of the texts never reaches the fields; the header cells
    // in Begin are not trimmed.
    static std::string Cell(std::string_view text) { return CsvCell(Trim(text)); }
    IByteSink& sink_;
};

} // namespace

// Both writers keep a reference to sink, which must outlive them.
std::unique_ptr<IExportWriter> MakeTextTableWriter(IByteSink& sink) { return std::make_unique<TTextTableWriter>(sink); }
std::unique_ptr<IExportWriter> MakeCsvWriter(IByteSink& sink) { return std::make_unique<TCsvWriter>(sink); }

} // namespace tvx
