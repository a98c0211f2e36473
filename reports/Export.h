#pragma once
// The shared export state and the writer dispatch: a parameter set or a log goes
// row by row into one of four document formats. The export job (ExportJob.h) and
// the log window fill the state; the writers turn each row into bytes.
//
// Cells are UTF-8 like every text inside the program; the writers put out
// Windows-1250 bytes, and the three text formats end every line with CR LF.
// Widths (padding and cutting) count characters, never bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tvx {

// By the position of the filter in the export file dialog.
enum class TExportFormat {
    Text = 1,      // a table drawn with characters and spaces (.txt)
    Csv = 2,       // semicolon-separated lines (.csv)
    Worksheet = 3, // BIFF2 worksheet (.xls)
    Html = 4,      // web page (.html)
};

enum class TDocumentKind { ParamSet = 0, Log = 1 };

inline constexpr std::size_t kExportCells = 6;

// One program-wide instance is reused by every export: `PreviousFlags` carries
// over from one export to the next, as the row classes of the web page and the
// closing rule of the text table depend on it.
struct TExportState {
    TDocumentKind Kind = TDocumentKind::ParamSet;
    int Columns = 5; // 5 or 6; a log always has 5
    std::array<std::string, kExportCells> Header;
    std::array<std::string, kExportCells> Cells;
    std::size_t RowCount = 0; // menu lines of the exported set (parameter sets only)
    std::size_t RowIndex = 0; // the line being exported
    bool MenuPoints = true;
    bool ValueColumn = true;
    bool DefaultColumn = true;
    // The Flags (low byte) / Access (high byte) word of the last row written in any
    // format; 0 after a log row.
    std::uint16_t PreviousFlags = 0;
    // Set by the dialog's "Mégse"; the job stops before its next row.
    bool Cancel = false;
};

// Bits of a row's flag word that the writers read.
namespace rowflag {
inline constexpr std::uint16_t Heading = 0x02;
inline constexpr std::uint16_t Depth = 0x0C;
inline constexpr int DepthShift = 2;
} // namespace rowflag

inline bool IsHeadingRow(std::uint16_t flags) { return (flags & rowflag::Heading) != 0; }
inline int RowDepth(std::uint16_t flags) { return (flags & rowflag::Depth) >> rowflag::DepthShift; }

// Header cells of a parameter set from `Columns` and `ValueColumn`:
// "Eltérő", "Menüszám", "Menü", then "Érték"/"Alapért." and "Dim.".
void SetParamSetHeader(TExportState& state);

// Where a document's bytes go.
class IByteSink {
public:
    virtual ~IByteSink() = default;
    virtual void Write(std::string_view bytes) = 0;
};

// Collects the bytes in memory (files are written from it in one go).
class TStringSink : public IByteSink {
public:
    void Write(std::string_view bytes) override { bytes_.append(bytes); }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

class IExportWriter;

// The writer dispatch: begin the document, write rows, end it. The state is read
// at each step, so its cells are filled before each WriteRow.
class TExportDocument {
public:
    TExportDocument(TExportState& state, TExportFormat format, IByteSink& sink);
    ~TExportDocument();
    TExportDocument(const TExportDocument&) = delete;
    TExportDocument& operator=(const TExportDocument&) = delete;

    void Begin();
    // Writes the row in `state.Cells`; `flags` (the menu line's Flags | Access << 8,
    // 0 for a log row) then becomes the state's previous row flags.
    void WriteRow(std::uint16_t flags);
    void End();

private:
    TExportState& state_;
    std::unique_ptr<IExportWriter> writer_;
};

} // namespace tvx
