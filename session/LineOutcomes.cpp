/*
 * Gathers what the link engine, readout and transfer report and passes it on to the subscribed
 * session observers. It also keeps the state it reports: whether a table readout is running,
 * whether tables are in, the last RAM words and the change marks. Attach has to come first; until
 * then the line queries return false and a readout cannot start. Every notice goes through
 * Announce, which calls each observer still subscribed at that moment. MarkConverterChanges
 * compares each menu line's parameter with the converter's RAM word and flags the lines that
 * differ.
 */
#include "session/LineOutcomes.h"

#include "line/LinkEngine.h"
#include "model/FrequencyConverter.h"

#include <algorithm>

namespace tvx {

TChangeMarks MarkConverterChanges(TFrequencyConverter& model, std::span<const std::uint16_t> ramWords) {
    TChangeMarks marks;
    const std::size_t n = model.LineCount();
    for (std::size_t m = 0; m < n; ++m) {
        const std::uint16_t p = model.ParamIndexOf(m, true);
        // An index outside either table counts as unreadable, and the line gets no mark. With 8
        // RAM words, a line whose parameter index is 9 adds one to Unreadable.
        if (p >= ramWords.size() || p >= model.ParamTable.size()) {
            ++marks.Unreadable;
            continue;
        }
        // Marks are only added; a flag set earlier stays even when the values match again. Changed
        // counts lines, so two lines sharing a parameter count twice.
        if (model.ParamTable[p].Value != ramWords[p]) {
            model.MenuTable[m].Flags |= TMenuFlag::ChangedInConverter;
            ++marks.Changed;
        }
    }
    return marks;
}

void TLineOutcomes::Attach(TLinkEngine& engine, TReadout& readout, TTransfer& transfer) {
    engine_ = &engine;
    readout_ = &readout;
    transfer_ = &transfer;
}

void TLineOutcomes::Subscribe(ISessionObserver& observer) {
    // A repeated subscription is ignored, and the subscription order is kept.
    if (std::find(observers_.begin(), observers_.end(), &observer) == observers_.end())
        observers_.push_back(&observer);
}

void TLineOutcomes::SubscribeFirst(ISessionObserver& observer) {
    // An observer already subscribed moves to the front instead of being listed twice.
    std::erase(observers_, &observer);
    observers_.insert(observers_.begin(), &observer);
}

void TLineOutcomes::Unsubscribe(ISessionObserver& observer) {
    std::erase(observers_, &observer);
}

template <class F> void TLineOutcomes::Announce(F&& call) {
    // A window may close (and leave) or open (and join) while it redraws.
    const std::vector<ISessionObserver*> now = observers_;
    // An observer that left during an earlier call is skipped; one that joined waits for the next
    // notice.
    for (ISessionObserver* observer : now)
        if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) call(*observer);
}

bool TLineOutcomes::LineBusy() const {
    return engine_ && engine_->LineBusy();
}

bool TLineOutcomes::Identified() const {
    return engine_ && engine_->Identified();
}

std::vector<std::size_t> TLineOutcomes::ChangedAtConverter() const {
    std::vector<std::size_t> lines;
    // Lists the indices of all lines flagged, whether by a readout or by outside changes.
    for (std::size_t m = 0; m < converter_.MenuTable.size(); ++m)
        if (converter_.MenuTable[m].Has(TMenuFlag::ChangedInConverter)) lines.push_back(m);
    return lines;
}

void TLineOutcomes::ParameterChangedInConverter(std::uint16_t menuIndex) {
    Announce([&](ISessionObserver& o) { o.ParameterChanged(menuIndex); });
}

void TLineOutcomes::StartTableReadout(TReadoutMode mode) {
    if (!readout_) return;
    const bool tables = mode == TReadoutMode::Tables;
    // Set before the start: the readout's first steps may already ask.
    if (tables) tablesReading_ = true;
    if (!readout_->StartReadout(mode)) {
        // A start that fails clears the flag and announces nothing.
        if (tables) tablesReading_ = false;
        return;
    }
    // Checked again because a readout that ends inside StartReadout has already ended the reading
    // and announced it; without this check, ReadingStarted would follow the end.
    if (tables && tablesReading_) Announce([](ISessionObserver& o) { o.TablesChanged(TTablesChange::ReadingStarted); });
}

void TLineOutcomes::FocusTerminal() {
    Announce([](ISessionObserver& o) { o.TerminalWanted(); });
}

void TLineOutcomes::ShowConnectionLostPanel(TBusyMode busyMode) {
    // Other busy modes show no panel.
    if (busyMode == TBusyMode::TableReadout && readout_) readout_->ShowConnectionLostPanel();
    if (busyMode == TBusyMode::Transfer && transfer_) transfer_->ShowConnectionLostPanel();
}

void TLineOutcomes::LineBusyChanged(bool busy) {
    Announce([&](ISessionObserver& o) { o.LineBusyChanged(busy); });
}

void TLineOutcomes::EndTablesReading(TTablesChange change) {
    tablesReading_ = false;
    // Tables count as in after both Reread and Built; only Failed leaves them out.
    tablesIn_ = change != TTablesChange::Failed;
    Announce([&](ISessionObserver& o) { o.TablesChanged(change); });
}

void TLineOutcomes::TablesFinished(const TWords& ram, bool readoutDue) {
    // The values the program holds stay; what differs at the converter is marked,
    // in both programs alike.
    lastMarks_ = readoutDue ? MarkConverterChanges(converter_, ram) : TChangeMarks{};
    lastRam_ = ram;
    EndTablesReading(readoutDue ? TTablesChange::Reread : TTablesChange::Built);
}

void TLineOutcomes::TablesFailed() {
    EndTablesReading(TTablesChange::Failed);
}

void TLineOutcomes::LogsFound() {
    logsAvailable_ = true;
    Announce([](ISessionObserver& o) { o.LogsFound(); });
}

void TLineOutcomes::MemoriesFinished(const TWords& words) {
    Announce([&](ISessionObserver& o) { o.MemoriesRead(words); });
}

void TLineOutcomes::LogFinished(TReadoutMode mode, const TWords& words) {
    Announce([&](ISessionObserver& o) { o.LogRead(mode, words); });
}

void TLineOutcomes::ReadoutClosed(TReadoutMode mode) {
    // A table readout that ended without either report: its tables cannot be
    // trusted to be whole.
    if (mode == TReadoutMode::Tables && tablesReading_) EndTablesReading(TTablesChange::Failed);
    Announce([&](ISessionObserver& o) { o.ReadoutClosed(mode); });
}

void TLineOutcomes::AnnounceOutsideChanges(const TOutsideChangeReport& report) {
    for (const TOutsideChange& c : report.Changes) {
        // Lines beyond the menu table are skipped without a notice. Each valid line gets its own
        // ParameterChanged before the single OutsideChanges for the whole report.
        if (c.MenuLine >= converter_.MenuTable.size()) continue;
        converter_.MenuTable[c.MenuLine].Flags |= TMenuFlag::ChangedInConverter;
        const auto line = static_cast<std::uint16_t>(c.MenuLine);
        Announce([&](ISessionObserver& o) { o.ParameterChanged(line); });
    }
    Announce([&](ISessionObserver& o) { o.OutsideChanges(report); });
}

void TLineOutcomes::AnnounceDocumentsChanged() {
    Announce([](ISessionObserver& o) { o.DocumentsChanged(); });
}

void TLineOutcomes::ParameterRead(std::uint16_t menuIndex) {
    Announce([&](ISessionObserver& o) { o.ParameterChanged(menuIndex); });
}

void TLineOutcomes::BuildRows(int startRow) {
    Announce([&](ISessionObserver& o) { o.RowsChanged(startRow); });
}

} // namespace tvx
