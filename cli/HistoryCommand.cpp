#include "base/AppPaths.h"
#include "cli/Commands.h"
#include "history/HistoryRecorder.h"
#include "history/HistoryTimeline.h"
#include "model/DataCache.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

namespace tvx::cli {

namespace {

std::string WordsText(const TWords& words) {
    std::string text;
    for (const std::uint16_t w : words) text += (text.empty() ? "" : " ") + std::to_string(w);
    return text;
}

std::optional<std::uint16_t> SerialWord(const TWords& identity) {
    if (identity.size() < kIdentificationWords) return std::nullopt;
    return identity[identity.size() - kIdentificationWords + 5];
}

} // namespace

int RunHistory(const TArgs& args, TIo& io) {
    const auto serial = args.Option("serial");
    const auto type = args.Option("type");
    const auto param = args.Option("param");
    unsigned long serialNumber = 0;
    if (!args.Positional().empty() ||
        (serial && (serial->empty() || serial->size() > 5 || !std::all_of(serial->begin(), serial->end(), [](char ch) { return ch >= '0' && ch <= '9'; }) ||
                    (serialNumber = std::stoul(*serial)) > 0xFFFF))) {
        io.err << "Használat: tarvolinex-cli history [--serial N] [--type T] [--param MENÜSZÁM]\n";
        return kExitUsage;
    }
    io.out << "Idő\tTípus\tGyári szám\tEsemény\tMenüszám\tRégi érték\tÚj érték\tEredmény\tProgram\n";
    const std::filesystem::path file = TCacheFolders::Under(AppPaths().DataFolder()).data / historytext::FileName;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return kExitOk; // nothing kept yet
    THistoryStore store({"tarvolinex-cli", ""});
    if (!store.Open(file)) {
        if (const auto problem = store.TakeProblem()) io.err << *problem << '\n';
        return kExitFailed;
    }
    struct TRow {
        THistoryEvent event;
        const THistoryConverter* converter;
    };
    const std::vector<THistoryConverter> converters = store.Converters();
    std::vector<TRow> rows;
    for (const THistoryConverter& c : converters) {
        if (serial && SerialWord(c.Identity) != serialNumber) continue;
        if (type && HistoryTypeText(c.Identity).rfind(*type, 0) != 0) continue;
        for (THistoryEvent& e : HistoryTimeline(store, c.Id, param)) rows.push_back({std::move(e), &c});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) { return a.event.Time > b.event.Time; });
    for (const TRow& r : rows) {
        const THistoryEvent& e = r.event;
        io.out << HistoryTimeText(e.Time) << '\t' << HistoryTypeText(r.converter->Identity) << '\t'
               << HistorySerialText(r.converter->Identity) << '\t' << HistoryEventText(e) << '\t' << e.MenuNumber
               << '\t' << WordsText(e.Then) << '\t' << WordsText(e.Now) << '\t'
               << (e.Kind == THistoryEventKind::Write ? WriteEndingText(e.Ending, e.Reason) : "") << '\t' << e.Program
               << '\n';
    }
    if (const auto problem = store.TakeProblem()) {
        io.err << *problem << '\n';
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace tvx::cli
