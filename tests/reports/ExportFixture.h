#pragma once
// A small parameter set laid out by hand, a log's rows, and helpers to read an
// export's bytes back as lines.
#include "model/FrequencyConverter.h"
#include "logs/LogStore.h"
#include "protocol/TextCodec.h"
#include "reports/Export.h"
#include "tests/model/TableBuilder.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace tvx::reporttest {

// Ten menu lines:                    value / default
//   0  1        Alapok           (main menu)
//   1  1-1      Frekvencia        52,3 / 50,0 Hz   (differs unless `sameAsDefaults`)
//   2   1-1-1   Határ                7 / 7          (a group, depth 2)
//   3  1-2      Fűtés & hűtés <x>   20 / 20 °C     (depth 1 after depth 2)
//   4  2        Védelem          (main menu)
//   5  2-1      Motor            (submenu heading, nothing below differs)
//   6   2-1-1   Hőfok               40 / 40 °C
//   7  3        Kijelző          (main menu without lines: two main menus in a row)
//   8  4        Nyelvek          (main menu)
//   9  4-1      Nyelv                1 / 0          (differs unless `sameAsDefaults`)
inline TFrequencyConverter SmallSet(bool sameAsDefaults = false) {
    using namespace test;
    TTableBuilder b;
    b.AddUnit("");
    const std::uint16_t hz = b.AddUnit("Hz");
    const std::uint16_t celsius = b.AddUnit("°C");
    const auto p1 = b.AddParam(sameAsDefaults ? 500 : 523, 500, 0, 1000, TypeOf(1, hz));
    const auto p2 = b.AddParam(7, 7, 0, 9, TypeOf(0));
    const auto p3 = b.AddParam(20, 20, 0, 90, TypeOf(0, celsius));
    const auto p4 = b.AddParam(40, 40, 0, 100, TypeOf(0, celsius));
    const auto p5 = b.AddParam(sameAsDefaults ? 0 : 1, 0, 0, 5, TypeOf(0));
    b.AddLine(Code(1), 0, "Alapok");
    b.AddLine(Code(1, 1), p1, "Frekvencia");
    b.AddLine(Code(1, 1, 1), p2, "Határ");
    b.AddLine(Code(1, 2), p3, "Fűtés & hűtés <x>");
    b.AddLine(Code(2), 0, "Védelem");
    b.AddLine(Code(2, 1), 0, "Motor");
    b.AddLine(Code(2, 1, 1), p4, "Hőfok");
    b.AddLine(Code(3), 0, "Kijelző");
    b.AddLine(Code(4), 0, "Nyelvek");
    b.AddLine(Code(4, 1), p5, "Nyelv");
    return b.Make();
}

// The flag word a writer gets for a line of the model.
inline std::uint16_t FlagsOf(const TFrequencyConverter& m, std::size_t line) {
    return static_cast<std::uint16_t>(m.MenuTable.at(line).Flags | (m.MenuTable.at(line).Access << 8));
}

// A log as the log window hands it over: the newest entry is 0, older ones -1, -2, ...
inline TLogExport SmallLog() {
    TLogExport log;
    log.titles = {"Ssz", "Dátum", "Idő", "Üzemóra", "Esemény"};
    log.rows = {
        {"0", "2024.12.01", "08:15:00", "1234h", "Indítás"},
        {"-1", "2024.11.30", "17:02:09", "1230h", "Hiba <nyugtázás> & \"reset\""},
        {"-12", "2024.11.02", "06:00:59", "7h", "Leállítás az ütemterv szerint"},
    };
    return log;
}

// The document's bytes as UTF-8 lines; every line must end in CR LF.
inline std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back("<no CR LF at the end>" + bytes.substr(start));
            break;
        }
        lines.push_back(Cp1250ToUtf8(bytes.substr(start, end - start)));
        start = end + 2;
    }
    return lines;
}

// A UTF-8 text as the CR LF-ended Windows-1250 lines the text formats write.
inline std::string Cp1250Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) out += Utf8ToCp1250(line) + "\r\n";
    return out;
}

// A semicolon-separated document read back as a spreadsheet program reads it:
// rows end in CR LF, a cell in double quotes runs to its closing quote (line
// breaks and ";" included) and "" inside it is one quote. Cells come back as UTF-8.
inline std::vector<std::vector<std::string>> CsvRows(const std::string& bytes) {
    std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        const char ch = bytes[k];
        std::string& cell = rows.back().back();
        if (quoted) {
            if (ch != '"')
                cell += ch;
            else if (k + 1 < bytes.size() && bytes[k + 1] == '"')
                cell += bytes[++k];
            else
                quoted = false;
        } else if (ch == '"' && cell.empty()) {
            quoted = true;
        } else if (ch == ';') {
            rows.back().emplace_back();
        } else if (ch == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n') {
            ++k;
            rows.emplace_back(1);
        } else {
            cell += ch;
        }
    }
    if (quoted) throw std::runtime_error("a quoted cell runs to the end");
    // The last line's CR LF opens no further row.
    if (rows.back().size() == 1 && rows.back()[0].empty()) rows.pop_back();
    for (auto& row : rows)
        for (auto& cell : row)
            cell = Cp1250ToUtf8(cell);
    return rows;
}

} // namespace tvx::reporttest
