#pragma once
// The outcomes of the jobs on the line and the rules that follow them, kept in one
// place for both programs (and the fuzz rig, which drives the same jobs on a
// simulated clock): a table readout that ends marks the parameters whose value
// changed at the converter; the line's events start the table readout and reach
// the jobs' silence panels. Its queries are the only answers to "is the line
// busy", "are the tables in", "is the converter identified" and "which parameters
// changed at the converter"; what changed is announced to the subscribers.
#include "line/LinkInterfaces.h"
#include "line/Readout.h"
#include "line/Transfer.h"
#include "session/SessionObserver.h"

#include <cstddef>
#include <span>
#include <vector>

namespace tvx {

class TFrequencyConverter;
class TLinkEngine;

// How many menu lines MarkConverterChanges marked, and how many it could not
// compare (their parameter has no word in the converter's RAM).
struct TChangeMarks {
    std::size_t Changed = 0;
    std::size_t Unreadable = 0;
};

// Marks every menu line whose parameter value differs from the word at its
// parameter index in `ramWords` with ChangedInConverter; the values stay as they
// are (the user decides whether to read them). Headings stand for parameter 0.
TChangeMarks MarkConverterChanges(TFrequencyConverter& model, std::span<const std::uint16_t> ramWords);

class TLineOutcomes final : public ILinkEvents, public IReadoutHost, public ITransferHost {
public:
    explicit TLineOutcomes(TFrequencyConverter& converter) : converter_(converter) {}
    TLineOutcomes(const TLineOutcomes&) = delete;
    TLineOutcomes& operator=(const TLineOutcomes&) = delete;

    // The jobs are made after the outcomes they report to.
    void Attach(TLinkEngine& engine, TReadout& readout, TTransfer& transfer);

    // Subscribers hear every change in the order they subscribed; one may leave
    // (or another join) while a change is announced.
    void Subscribe(ISessionObserver& observer);
    // Before every other subscriber.
    void SubscribeFirst(ISessionObserver& observer);
    void Unsubscribe(ISessionObserver& observer);
    // Nobody hears anything from now on (the session is being taken apart).
    void UnsubscribeAll() { observers_.clear(); }

    // ---- the session's answers ----
    // A readout or a transfer owns the line: no other job may start.
    bool LineBusy() const;
    // The converter's tables are in: a model was built and no readout since failed.
    // They may be re-read meanwhile (TablesReading).
    bool TablesIn() const { return tablesIn_; }
    // A table readout runs: the model's tables and values are being replaced.
    bool TablesReading() const { return tablesReading_; }
    // The converter has answered its identification and its identity is stored.
    bool Identified() const;
    // A readout has found the converter's logs and memories.
    bool LogsAvailable() const { return logsAvailable_; }
    // The menu lines whose value changed at the converter since it was read, in order.
    std::vector<std::size_t> ChangedAtConverter() const;
    // What the last re-read of the tables marked.
    const TChangeMarks& LastMarks() const { return lastMarks_; }

    // The open documents changed (they are kept beside the outcomes).
    void AnnounceDocumentsChanged();
    // The history found changes made at the converter: their lines get the change mark.
    void AnnounceOutsideChanges(const TOutsideChangeReport& report);
    // The converter's RAM words of the last table readout that found the tables in.
    const TWords& LastRam() const { return lastRam_; }

private:
    // ILinkEvents
    void ParameterChangedInConverter(std::uint16_t menuIndex) override;
    void StartTableReadout(TReadoutMode mode) override;
    void FocusTerminal() override;
    void ShowConnectionLostPanel(TBusyMode busyMode) override;
    void LineBusyChanged(bool busy) override;
    // IReadoutHost
    void TablesFinished(const TWords& ram, bool readoutDue) override;
    void TablesFailed() override;
    void LogsFound() override;
    void MemoriesFinished(const TWords& words) override;
    void LogFinished(TReadoutMode mode, const TWords& words) override;
    void ReadoutClosed(TReadoutMode mode) override;
    // ITransferHost
    void BuildRows(int startRow) override;
    void ParameterRead(std::uint16_t menuIndex) override;

    template <class F> void Announce(F&& call);
    void EndTablesReading(TTablesChange change);

    TFrequencyConverter& converter_;
    TLinkEngine* engine_ = nullptr;
    TReadout* readout_ = nullptr;
    TTransfer* transfer_ = nullptr;
    std::vector<ISessionObserver*> observers_;
    bool tablesIn_ = false;
    bool tablesReading_ = false;
    bool logsAvailable_ = false;
    TChangeMarks lastMarks_;
    TWords lastRam_;
};

} // namespace tvx
