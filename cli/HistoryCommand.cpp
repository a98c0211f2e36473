/*
 * Prints the kept history of converters as tab-separated rows, newest first, or writes one kept
 * parameter set out as a parameter file. The history store is opened only if its file exists under
 * the data folder. A snapshot id goes to WriteSnapshot; otherwise every matching converter's
 * timeline events are gathered, sorted and printed.
 */
#include "base/AppPaths.h"
#include "cli/Commands.h"
#include "files/ParamFile.h"
#include "history/HistoryRecorder.h"
#include "history/HistoryTimeline.h"
#include "model/DataCache.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

namespace tvx::cli {

namespace {

// The serial is word 5 of the identification block at the end of the identity; a shorter identity
// gives nullopt, which never equals serialNumber, so with --serial such converters are skipped.
std::optional<std::uint16_t> SerialWord(const TWords& identity) {
    if (identity.size() < kIdentificationWords) return std::nullopt;
    return identity[identity.size() - kIdentificationWords + 5];
}

// A kept set as a parameter file, by the tables of its type in the cache.
int WriteSnapshot(THistoryStore& store, std::int64_t id, const TCacheFolders& folders, const std::string& out,
                  TIo& io) {
    // With the store closed or the id unknown, no converters are read and unit stays null, which
    // gives the not-found message.
    const auto snapshot = store.IsOpen() ? store.Snapshot(id) : std::nullopt;
    const THistoryConverter* unit = nullptr;
    const std::vector<THistoryConverter> converters = snapshot ? store.Converters() : std::vector<THistoryConverter>{};
    for (const THistoryConverter& c : converters)
        if (c.Id == snapshot->Converter) unit = &c;
    if (!snapshot || !unit) {
        io.err << "Nincs " << id << " azonosítójú paraméterkészlet az előzményekben.\n";
        return kExitFailed;
    }
    TFrequencyConverter model;
    if (const std::string failure = SnapshotSet(*snapshot, unit->Identity, folders, model); !failure.empty()) {
        io.err << failure << "\nNem készült paraméter fájl.\n";
        return kExitFailed;
    }
    TConsoleMessageDialog messages(io.err);
    return WriteParamFile(out, model, messages) ? kExitOk : kExitFailed;
}

} // namespace

int RunHistory(const TArgs& args, TIo& io) {
    const auto serial = args.Option("serial");
    const auto type = args.Option("type");
    const auto param = args.Option("param");
    const auto snapshotId = args.Option("snapshot");
    const auto out = args.Option("o");
    unsigned long serialNumber = 0;
    // --snapshot and -o go only together, and they exclude the listing filters.
    const bool snapshotAsked = snapshotId.has_value() || out.has_value();
    // At most 18 digits keeps std::stoll below from overflowing; a serial is parsed only after its
    // digit checks, so 70000 passes them but fails the 0xFFFF test.
    if (!args.Positional().empty() || (snapshotAsked && (!snapshotId || !out || serial || type || param)) ||
        (snapshotId && (snapshotId->empty() || snapshotId->size() > 18 ||
                        !std::all_of(snapshotId->begin(), snapshotId->end(), [](char ch) { return ch >= '0' && ch <= '9'; }))) ||
        (serial && (serial->empty() || serial->size() > 5 || !std::all_of(serial->begin(), serial->end(), [](char ch) { return ch >= '0' && ch <= '9'; }) ||
                    (serialNumber = std::stoul(*serial)) > 0xFFFF))) {
        io.err << "Használat: tarvolinex-cli history [--serial N] [--type T] [--param MENÜSZÁM] | "
                  "history --snapshot AZONOSÍTÓ -o KIMENET.par\n";
        return kExitUsage;
    }
    const TCacheFolders folders = TCacheFolders::Under(AppPaths().DataFolder());
    const std::filesystem::path file = folders.data / historytext::FileName;
    std::error_code ec;
    // A missing file is no error: the listing prints only its header, and a snapshot request finds
    // the closed store empty.
    const bool kept = std::filesystem::exists(file, ec);
    THistoryStore store({"tarvolinex-cli", ""});
    if (kept && !store.Open(file)) {
        if (const auto problem = store.TakeProblem()) io.err << *problem << '\n';
        return kExitFailed;
    }
    if (snapshotId) return WriteSnapshot(store, std::stoll(*snapshotId), folders, *out, io);
    io.out << "Idő\tTípus\tGyári szám\tEsemény\tMenüszám\tRégi érték\tÚj érték\tEredmény\tProgram\tAzonosító\n";
    if (!kept) return kExitOk; // nothing kept yet
    struct TRow {
        THistoryEvent event;
        const THistoryConverter* converter;
    };
    const std::vector<THistoryConverter> converters = store.Converters();
    std::vector<TRow> rows;
    for (const THistoryConverter& c : converters) {
        if (serial && SerialWord(c.Identity) != serialNumber) continue;
        // --type matches as a prefix: rfind at 0 returns 0 only when the type text starts with it.
        if (type && HistoryTypeText(c.Identity).rfind(*type, 0) != 0) continue;
        for (THistoryEvent& e : HistoryTimeline(store, c.Id, param)) rows.push_back({std::move(e), &c});
    }
    // stable_sort puts newer times first and keeps the timeline order among events with equal
    // times.
    std::stable_sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) { return a.event.Time > b.event.Time; });
    for (const TRow& r : rows) {
        const THistoryEvent& e = r.event;
        // The result and id cells stay empty for rows of other kinds, so every row has ten
        // columns.
        io.out << HistoryTimeText(e.Time) << '\t' << HistoryTypeText(r.converter->Identity) << '\t'
               << HistorySerialText(r.converter->Identity) << '\t' << HistoryEventText(e) << '\t' << e.MenuNumber
               << '\t' << HistoryWordsText(e.Then) << '\t' << HistoryWordsText(e.Now) << '\t'
               << (e.Kind == THistoryEventKind::Write ? WriteEndingText(e.Ending, e.Reason) : "") << '\t' << e.Program
               << '\t' << (e.Kind == THistoryEventKind::Snapshot ? std::to_string(e.Id) : std::string()) << '\n';
    }
    // Problems met while reading the timelines surface only after the rows are printed, and they
    // still make the run fail.
    if (const auto problem = store.TakeProblem()) {
        io.err << *problem << '\n';
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace tvx::cli
