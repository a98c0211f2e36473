#pragma once
// The parameter transfer: downloads the model's values of a selection of
// parameters into the converter, or reads the converter's values of a selection
// into the model. One parameter request at a time, its result taken from the echo
// in a later display frame; a whole-set readout reads the RAM in blocks instead.
//
// While it runs it owns the line (busy mode 2): the engine hands it every frame and
// it sends on the PC's turns through the engine's queue and sender. A result is
// taken only from a display line that cannot be echoing anything else (see
// TEchoTracker): when the echo may already show the parameter's address, another
// parameter is read first, so that the echo moves away from it.
#include "base/Reports.h"
#include "line/BlockReader.h"
#include "line/LinkInterfaces.h"
#include "line/LinkState.h"
#include "line/SelectionCode.h"
#include "line/WriteRecord.h"
#include "protocol/DisplayFrame.h"
#include "protocol/Bytes.h"
#include "protocol/RequestQueue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tvx {

class TFrequencyConverter;
class TLinkEngine;

namespace transfertext {
inline constexpr const char* DownloadCaption = "Paraméterek letöltése";
inline constexpr const char* ReadoutCaption = "Paraméterek kiolvasása";
inline constexpr const char* DownloadStarting = "Paraméterek letöltése...";
inline constexpr const char* ReadoutStarting = "Paraméterek kiolvasása...";
inline constexpr const char* DownloadDone = "Paraméterek letöltése kész";
inline constexpr const char* ReadoutDone = "Paraméterek kiolvasása kész";
inline constexpr const char* Separator = "--------------";
inline constexpr const char* SingleOnly = "A paraméter csak önállóan tölthető be!";
inline constexpr const char* Running = "A paraméter üzem közben nem módosítható!";
inline constexpr const char* ChangeDisabled = "A változtatás engedélyezés ki van kapcsolva!";
inline constexpr const char* UserPassword = "A paraméter csak felhasználói jelszó megadása után módosítható!";
inline constexpr const char* InstallerPassword = "A paraméter csak telepítői jelszó megadása után módosítható!";
inline constexpr const char* ManufacturerPassword = "A paraméter csak gyártói jelszó megadása után módosítható!";
// A refusal whose reason the program does not know: still a refusal.
inline constexpr const char* Refused = "A frekvenciaváltó elutasította a paraméter módosítását!";
inline constexpr const char* Password = "A paraméter csak jelszó megadása után módosítható!";
inline constexpr const char* OutOfLimits = "A paraméter értéke határértéken kívül esik!";
inline constexpr const char* WriteFailed = "A paraméter letöltése nem sikerült!";
inline constexpr const char* ReadFailed = "A paraméter kiolvasása nem sikerült!";
inline constexpr const char* DownloadCancelled = "Letöltés megszakítva!";
inline constexpr const char* ReadoutCancelled = "Kiolvasás megszakítva!";
inline constexpr const char* ConnectionLost = "Megszakadt a kapcsolat a frekvenciaváltóval...";
// A write whose answer was lost, read back: the converter holds another value, and
// writing the parameter again would act on the converter a second time.
inline constexpr const char* ResultUnknown =
    "A paraméter letöltésének eredménye nem ismert: a frekvenciaváltó más értéket tartalmaz!";
// A write answered only with a result code that means nothing, read back: the
// converter holds another value. Named with the last code the converter gave.
inline std::string UnknownResultCode(unsigned code) {
    return "A frekvenciaváltó ismeretlen eredménykódot adott (" + std::to_string(code) +
           "), a paraméter nem íródott be.";
}
// The same for a parameter that acts on the converter when written (its value may
// not stay): whether it acted is not known.
inline std::string UnknownResultCodeActs(unsigned code) {
    return "A frekvenciaváltó ismeretlen eredménykódot adott (" + std::to_string(code) +
           "), a paraméter letöltésének eredménye nem ismert!";
}
// Another converter on the line: the transfer ends, naming both.
inline constexpr const char* ChangedFrom = "Eredeti frekvenciaváltó: ";
inline constexpr const char* ChangedTo = "Jelenlegi frekvenciaváltó: ";
inline constexpr const char* ChangedAfterWrites =
    "A letöltött paraméterek egy része a jelenlegi frekvenciaváltóba kerülhetett!";
} // namespace transfertext

// What the transfer window ("Paraméterek letöltése"/"kiolvasása") shows.
class ITransferView {
public:
    virtual ~ITransferView() = default;
    // Shows the window with its caption, the log emptied, "Mégse" shown and "OK" hidden.
    virtual void Open(const std::string& caption) = 0;
    // Appends text (lines end in "\r\n") in a colour and scrolls to the end.
    virtual void AppendLog(const std::string& text, std::uint32_t colour) = 0;
    virtual void SetProgress(std::uint32_t position, std::uint32_t maximum) = 0;
    // "Mégse" is replaced by "OK".
    virtual void ShowOk() = 0;
    virtual void SetCommErrorPanel(bool visible) = 0;
    virtual void CloseWindow() = 0;
};

// What the transfer asks of the rest of the program.
class ITransferHost {
public:
    virtual ~ITransferHost() = default;
    // The parameters window rebuilds its rows after a transfer.
    virtual void BuildRows(int /*startRow*/) {}
    // A parameter read from the converter is in the model: menu line `menuIndex`
    // shows a new value.
    virtual void ParameterRead(std::uint16_t /*menuIndex*/) {}
};

// What became of a start: a transfer runs only on a free line with an identified
// converter, so that it never cuts into a readout nor writes one model's words into
// another converter.
struct TTransferStart {
    enum class TKind {
        Started,
        NothingToTransfer, // nothing selected or marked: no window opens
        LineBusy,          // a readout or another transfer owns the line
        NotIdentified,     // no identified converter, or its tables are being read
    };
    TKind Kind = TKind::NothingToTransfer;
    explicit operator bool() const { return Kind == TKind::Started; }
};

class TTransfer final : public ILineJob {
public:
    static constexpr std::uint16_t kBlock = TBlockReader::kLargestBlock;
    static constexpr std::uint16_t kStartHoldoff = 3;
    static constexpr std::uint16_t kReidentifyHoldoff = 5;
    // How long a parameter request's echo may take before the request goes again:
    // the request, the display frame after it and the way to the PC, with room.
    // (The whole-set readout's blocks wait as TBlockReader says.)
    static constexpr std::uint64_t kEchoWindowMs = 250;
    // How long a write may be answered only with result codes that mean nothing
    // before its value is read back: the converter answers a write within a display
    // frame or two, and the PC sees it at most about 300 ms later (a busy PC, a
    // buffering adapter); a code that has not turned into a result in two seconds
    // will not, and the line keeps talking meanwhile, so the wait must end by itself.
    static constexpr std::uint64_t kUnsettledResultMs = 2000;

    TTransfer(TFrequencyConverter& converter, TLinkEngine& engine, ITransferHost& host, ITransferView* view);
    ~TTransfer() override;

    void SetView(ITransferView* view) { view_ = view; }
    // Who keeps the record of a download's writes; null: nobody.
    void SetWriteRecord(IWriteRecord* record) { record_ = record; }

    // Plans the transfer of `selection` (the chosen line or branch, or every line;
    // marked lines only or all) from menu index `menuIndex`
    // and takes the line. NothingToTransfer, with the queue emptied and no window,
    // when there is nothing to transfer; LineBusy and NotIdentified touch nothing.
    // The window stays open until Close (by itself, or "OK").
    TTransferStart StartTransfer(TSelectionCode selection, bool download, std::uint16_t menuIndex);
    void NextTransferStep();
    // "Mégse": no further request; a whole-set readout keeps the model's values.
    void Cancel();
    // "OK", or the window closing by itself.
    void Close();
    // The poll timer found the line silent while the transfer runs.
    void ShowConnectionLostPanel();
    void LogParameterMessage(const std::string& text, std::uint16_t menuIndex);

    bool AcceptChunk() override;
    void OnFrame(std::uint8_t type) override;
    void OnLineBreak() override;
    void OnConverterConfirmed() override;
    void OnConverterChanged() override;

    // The window is open.
    bool Open() const { return open_; }
    // The last transfer started was a download; a readout of the whole set as the RAM.
    bool IsDownload() const { return Download; }
    bool WholeSet() const { return BlockMode; }
    // Every parameter has been dealt with (or the transfer was cancelled).
    bool Finished() const { return finished_; }
    bool Cancelled() const { return cancelled_; }
    // The transfer ended because another converter answered.
    bool ConverterChanged() const { return converterChanged_; }
    // Problems logged: refusals, failures, parameters left out.
    int ProblemCount() const { return problems_; }
    // The log as plain text lines, for the companion and tests.
    const std::vector<std::string>& LogLines() const { return logLines_; }

    // Where a whole-set readout stands, for tests and diagnostics: the block read
    // next (Code 'P', Address, Value1 = its words) and the RAM words read so far.
    struct TBlocks {
        TRequest Request;
        TWords Words;
        std::uint16_t Size() const { return Request.Value1; }
    };
    TBlocks Blocks() const { return {BlockRequest, BlockBuffer}; }

private:
    struct TOutstanding {
        explicit TOutstanding(const TRequest& r) : request(r) {}
        TRequest request;
        bool sent = false;       // went on the line at least once since it was last (re)planned
        std::uint64_t sentAtMs = 0;
        // A read-back of this write, whose answer was lost in a break or never
        // settled: it counts as done only when the converter holds its value.
        std::optional<TRequest> verifies;
        // A write: when the converter first answered it with a code that means
        // nothing, and the last such code. A read-back: the code that led to it.
        std::optional<std::uint64_t> unsettledSinceMs;
        std::optional<TWriteResult> unsettledCode;
        bool busy = false; // the converter's last answer to the write was "busy"
    };

    void Plan(TSelectionCode selection, std::uint16_t m);
    void Append(const std::string& text, std::uint32_t colour);
    void StepProgress();
    void Settle();
    void Finish();
    void Complete();
    void HidePanel();
    void EndWithChangedConverter();
    void OnDisplay();
    void OnTerminal(bool programming);
    void OnTurn();
    void OnDataWords();
    void CheckEcho(const TBytes& payload);
    void TakeWriteResult(const TBytes& payload);
    void TakeReadResult(const TBytes& payload);
    void TakeVerifyResult(const TBytes& payload);
    // The write awaited has gone unsettled too long: its value is read back.
    void ReadBack();
    void AcceptWrite(const TRequest& write, TWriteEnding ending);
    // The writes the download will send, as NextTransferStep takes them in turn.
    std::vector<TPlannedWrite> PlannedWrites() const;
    // The write request for line i, or none; `single` tells a line skipped as single-only.
    std::optional<TRequest> WriteAt(std::uint16_t i, bool& single) const;
    void EndWrite(std::uint16_t menuIndex, TWriteEnding ending, std::uint8_t reason = 0);
    // The write awaited (or read back) failed so: busy when that was its last answer.
    void EndOutstandingWrite(TWriteEnding ending);
    // The download ends: the write on its way ends as `outstanding` says, the rest unsent.
    void EndUnsentWrites(TWriteEnding outstanding);
    void ApplyReadResult(const TRequest& read, const TBytes& payload);
    void ApplyReadResults();
    bool SendParameterRequest();
    std::optional<TRequest> SeparatorFor(std::uint16_t address) const;
    void SendBlock();
    void LowerBlock();
    void TakeBlocks();
    std::uint16_t ParamOfCode(std::uint16_t code) const;

    TFrequencyConverter& converter_;
    TLinkEngine& engine_;
    ITransferHost& host_;
    ITransferView* view_;
    IWriteRecord* record_ = nullptr;
    std::vector<std::uint16_t> unended_; // planned writes whose ending has not been told

    TSelectionCode Selection = TSelectionCode::SelectedChanged;
    bool Download = false;
    std::uint16_t Current = 0;
    std::uint16_t Last = 0;
    bool OnlyChanged = false;
    std::uint32_t Count = 0;
    bool BlockMode = false;
    TRequest BlockRequest; // Code 'P', Address, Value1 = words per block
    TWords BlockBuffer;
    bool DiscardFirst = false;

    bool open_ = false;
    bool finished_ = false;
    bool cancelled_ = false;
    bool panelVisible_ = false;
    bool converterChanged_ = false;
    // Every parameter is dealt with; the converter is being identified once more
    // before the result is reported.
    bool finalCheck_ = false;
    int problems_ = 0;
    int logLineCount_ = 0;
    std::vector<std::string> logLines_;
    std::uint32_t progress_ = 0;
    std::uint32_t progressMax_ = 0;

    // Per-parameter mode: the request whose result is awaited, and the read that
    // moves the echo away from its address first when needed.
    std::optional<TOutstanding> request_;
    std::optional<TOutstanding> separator_;
    // Block mode: the block read on the line.
    TBlockReader reader_;
    // Values read one by one, kept until the converter has been identified once
    // more at the end: a set read in part from another converter is never taken.
    std::vector<std::pair<TRequest, TBytes>> readResults_;
};

} // namespace tvx
