#pragma once
// A small parameter set laid out by hand, a log's rows, and helpers to read an
// export's bytes back as lines.
#include "model/FrequencyConverter.h"
#include "logs/LogStore.h"
#include "protocol/TextCodec.h"
#include "reports/Export.h"
#include "reports/ExportJob.h"
#include "tests/model/TableBuilder.h"

#include <functional>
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

// A main menu "1" and `params` parameter lines "1-1".. under it, each 1 / 1.
inline TFrequencyConverter FlatSet(int params) {
    using namespace test;
    TTableBuilder b;
    b.AddUnit("");
    b.AddLine(Code(1), 0, "Alapok");
    for (int k = 1; k <= params; ++k)
        b.AddLine(Code(1, static_cast<unsigned>(k)), b.AddParam(1, 1, 0, 9, TypeOf(0)), "P" + std::to_string(k));
    return b.Make();
}

// What a readout of the converter's tables may do to the set an export or a print
// walks, while the job lets events through: cut its tables short, build a smaller
// or a larger set, or bring another converter with tables alike. Or it has just
// begun and the set is as it was (the caller knows; the set cannot tell).
struct TSetChange {
    const char* what;
    std::function<void(TFrequencyConverter&)> change;
    bool readoutBegins = false;
};

inline std::vector<TSetChange> SetChanges() {
    return {
        {"its menu table is cut short", [](TFrequencyConverter& m) { m.MenuTable.resize(3); }},
        {"a smaller set is built", [](TFrequencyConverter& m) { m = FlatSet(2); }},
        {"a larger set is built", [](TFrequencyConverter& m) { m = FlatSet(40); }},
        {"another converter with tables alike",
         [](TFrequencyConverter& m) {
             TWords identity = m.Identity.Words;
             identity.back() = static_cast<std::uint16_t>(identity.back() + 1);
             m.Identity.Store(identity);
         }},
        {"a readout begins", {}, true},
    };
}

// Progress of a job over `model` that lets `change` happen in the events before
// row `atRow` (counted from 1) is written.
class TChangingProgress : public IExportProgress {
public:
    TChangingProgress(TFrequencyConverter& model, const TSetChange& change, int atRow)
        : model_(model), change_(change), atRow_(atRow) {}
    void SetRange(std::size_t) override {}
    void SetPosition(std::size_t, const std::string&) override {}
    void ProcessEvents() override {
        if (++events_ != atRow_) return;
        if (change_.change) change_.change(model_);
        replacing_ = change_.readoutBegins;
    }
    bool SetBeingReplaced() override { return replacing_; }

private:
    TFrequencyConverter& model_;
    const TSetChange& change_;
    int atRow_;
    int events_ = 0;
    bool replacing_ = false;
};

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
