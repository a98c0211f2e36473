#pragma once
// The readout: copies blocks of the converter's memory into the program while
// showing a list of steps and a progress bar. Mode 0 reads the table area (or
// takes it from the cache) and the RAM and builds the model; mode 1 reads the
// three parameter memories; modes 2 and 3 read the event and the error log.
//
// While it runs it owns the line: the engine's busy mode is 1 and every received
// frame comes here. It sends through the engine's queue and sender, one request
// at a time, so it works on the same turns as the dispatcher. A block answer is
// stored only at the address of the request it answers (the engine's TReadTracker
// tells which); a readout either gives exactly the converter's words or fails.
#include "line/BlockReader.h"
#include "line/LinkInterfaces.h"
#include "line/LinkState.h"
#include "model/DataCache.h"
#include "protocol/Bytes.h"
#include "protocol/RequestQueue.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tvx {

class TFrequencyConverter;
class TLinkEngine;
class IMessageDialog;

namespace readouttext {
inline constexpr const char* Caption = "Kiolvasás...";
inline constexpr const char* Starting = "Adatok kiolvasása a frekvenciaváltóból...";
inline constexpr const char* Done = "Adatok kiolvasása kész";
inline constexpr const char* ConnectionLost = "Megszakadt a kapcsolat a frekvenciaváltóval...";
inline constexpr const char* ProgTerminalWarning =
    "Adatkiolvasás közben a programozó terminál nyomógombjai hatástalanok!";
inline constexpr const char* OperTerminalWarning = "Adatkiolvasás közben a kezelői terminál nyomógombjai hatástalanok!";
// The converter's tables were read but do not fit together: no model can be built.
inline constexpr const char* TablesFailed = "A frekvenciaváltó tábláit nem sikerült beolvasni!";
inline constexpr const char* TablesFailedTitle = "Adatkiolvasás hiba!";
inline constexpr const char* TablesFailedLine1 = "A frekvenciaváltó tábláit nem sikerült beolvasni:";
inline constexpr const char* TablesFailedLine2 = "a táblák nem illeszkednek egymáshoz.";
// The tables were read but could not be kept for the next connection: the next
// readout of this converter reads them again.
inline constexpr const char* CacheNotSaved = "A táblák gyorsítótár fájlját nem sikerült menteni.";
// Another converter answered after a break, or at the end: nothing read is used.
inline constexpr const char* ChangedStarted = "Kiolvasás indult: ";
inline constexpr const char* ChangedNow = "Jelenleg csatlakoztatva: ";
inline constexpr const char* ChangedNothingKept = "A kiolvasott adatokat a program nem használta fel.";
} // namespace readouttext

// The step names of a mode, in order.
const std::vector<std::string>& ReadoutStepNames(TReadoutMode mode);

// The five identification fields of the window, in order: type, manufacturer
// number, manufacturing time, software version with build, option.
using TReadoutIdentity = std::array<std::string, 5>;

// What the readout window shows.
class IReadoutView {
public:
    virtual ~IReadoutView() = default;
    // Creates one label per step (normal style, no check mark) and shows the window.
    virtual void OpenSteps(const std::vector<std::string>& names) = 0;
    virtual void SetIdentity(const TReadoutIdentity& fields) = 0;
    virtual void SetStep(std::size_t step, bool bold, bool checked) = 0;
    virtual void SetProgress(std::uint32_t value, std::uint32_t maximum) = 0;
    virtual void SetConnectionLostPanel(bool visible) = 0;
    // Frees the step labels and hides the window.
    virtual void CloseSteps() = 0;
};

// How the program lets time pass around a readout: its poll timer (held while a
// message waits for the user, so that the silence is not taken for a lost line),
// the events that wait to be handled, and the pause after a finished readout. The
// desktop program runs them on its event loop, the companion on its command loop;
// without pacing (null) nothing is held or waited for.
class IReadoutPacing {
public:
    virtual ~IReadoutPacing() = default;
    virtual void SetPollTimerRunning(bool /*running*/) {}
    virtual void ProcessPendingMessages() {}
    // The pause after a finished readout, before the line goes back to the dispatcher.
    virtual void Wait(int /*milliseconds*/) {}
};

// What became of a readout, for whoever keeps its results. Every call has a
// do-nothing default, so tests implement only what they watch.
class IReadoutHost {
public:
    virtual ~IReadoutHost() = default;
    // Mode 0: the model's tables are in. `readoutDue`: they were there already and
    // only the values were read again (the model's values stay; `ram` holds the
    // converter's words, to mark the ones that differ).
    virtual void TablesFinished(const TWords& /*ram*/, bool /*readoutDue*/) {}
    // Mode 0: the tables do not fit together (or another converter answered) and no
    // model was built.
    virtual void TablesFailed() {}
    // The converter keeps an event log, an error log and parameter memories.
    virtual void LogsFound() {}
    // Mode 1: the 3072 words of the three memories.
    virtual void MemoriesFinished(const TWords& /*words*/) {}
    // Modes 2 and 3: 1024 entry words and the status word (word 1024).
    virtual void LogFinished(TReadoutMode /*mode*/, const TWords& /*words*/) {}
    // The readout window has closed, with or without a result.
    virtual void ReadoutClosed(TReadoutMode /*mode*/) {}
};

class TReadout final : public ILineJob {
public:
    static constexpr std::uint16_t kChunk = TBlockReader::kLargestBlock;
    static constexpr std::uint16_t kMemoryStart = 1024;
    static constexpr std::uint16_t kMemoryEnd = 4096;
    static constexpr std::uint16_t kEventStatusAddress = 5504;
    static constexpr std::uint16_t kErrorStatusAddress = 5505;
    static constexpr std::uint16_t kEventLogBase = 6144;
    static constexpr std::uint16_t kErrorLogBase = 7168;
    static constexpr std::uint16_t kFinishHoldoff = 5;
    static constexpr int kFinishWaitMs = 200;
    // Below this software version a converter without word 3 has no logs or memories.
    static constexpr std::uint16_t kLogsFromVersion = 8460;

    TReadout(TFrequencyConverter& converter, TLinkEngine& engine, IJournal& journal, IMessageDialog& dialog,
             IReadoutHost& host, IReadoutView* view, TCacheFolders cacheFolders);
    ~TReadout() override;

    void SetView(IReadoutView* view) { view_ = view; }
    void SetPacing(IReadoutPacing* pacing) { pacing_ = pacing ? pacing : &noPacing_; }
    void SetCacheFolders(TCacheFolders folders) { cacheFolders_ = std::move(folders); }

    // Shows the window and takes over the line; returns without waiting for the end.
    // Refused (false) while a readout is running.
    bool StartReadout(TReadoutMode mode);
    // The receive handlers while the busy mode is 1.
    bool AcceptChunk() override;
    void OnFrame(std::uint8_t type) override;
    void OnLineBreak() override;
    void OnConverterConfirmed() override;
    void OnConverterChanged() override;
    // The poll timer found the line silent during the readout.
    void ShowConnectionLostPanel();
    // Ends a running readout without its result (its window was closed meanwhile):
    // the readout window closes, the line goes back to the dispatcher, and nothing
    // is reported to the host, not even ReadoutClosed. A late answer to the last
    // request is the dispatcher's to ignore. False when no readout runs.
    bool Stop();

    bool Running() const { return open_; }
    // What the running (or the last) readout reads.
    TReadoutMode Mode() const { return ReadoutMode; }
    // The last readout ended without its result: mode 0 tables that do not fit
    // together, or another converter on the line.
    bool Failed() const { return failed_; }
    // The last readout failed because another converter answered.
    bool ConverterChanged() const { return converterChanged_; }
    bool ConnectionLostPanelVisible() const { return panelVisible_; }

    // Where a readout stands, for tests and diagnostics.
    struct TProgress {
        // Code, Address (the next word to read) and Value1 (words per request).
        TRequest Request;
        std::uint16_t Step = 0;
        // Mode 0 took the tables from the data cache and reads only the RAM.
        bool FromCache = false;
        // Modes 2 and 3: the entries the log holds, once its status word is read.
        std::uint16_t LogEntryCount = 0;
        std::uint16_t Count() const { return Request.Value1; }
    };
    TProgress Progress() const { return {ReadRequest, StepIndex, FromCache, LogEntryCount}; }

private:
    void AdvanceStep();
    void AfterChunk();
    void ClampChunk();
    bool StepComplete(std::size_t step) const;
    void WarnAboutTerminal();
    void OnTurn();
    void SendRequest();
    void OnWords();
    void OnDisplayFrame();
    void OnTerminalFrame(bool programming);
    void LowerChunk();
    void SetProgress(std::uint32_t value);
    void StopReading();
    void Complete();
    void HidePanel();
    void FinishTables();
    void FailTables();
    void FinishMemories();
    void FinishLog();
    void FinishCommon();
    void Close();

    TFrequencyConverter& converter_;
    TLinkEngine& engine_;
    IJournal& journal_;
    IMessageDialog& dialog_;
    IReadoutHost& host_;
    IReadoutPacing noPacing_;
    IReadoutPacing* pacing_ = &noPacing_;
    IReadoutView* view_;
    TCacheFolders cacheFolders_;

    TReadoutMode ReadoutMode = TReadoutMode::Tables;
    // Active, Code, Address (the next word to read) and Value1 (words per request).
    TRequest ReadRequest;
    TWords ReadBuffer;
    std::uint16_t StepIndex = 0;
    std::uint8_t StepCount = 0;
    std::uint16_t LogBase = 0;
    std::uint16_t LogEntryCount = 0;
    bool FromCache = false;
    std::uint8_t DiscardInput = 0;

    bool open_ = false;
    bool paused_ = false;
    bool panelVisible_ = false;
    bool failed_ = false;
    bool converterChanged_ = false;
    // Everything is read; the converter is being identified once more before any of
    // it is used.
    bool finalCheck_ = false;
    // What the start found due: the tables of a converter whose values may have
    // changed are compared, not taken (a long silence meanwhile changes nothing).
    bool readoutDue_ = false;
    std::uint32_t progressMax_ = 0;
    // The request for the current address, on the line until its answer comes.
    TBlockReader reader_;
    // Logs: the status word has been read; entry words read since.
    bool logStatusRead_ = false;
    std::uint32_t logWordsRead_ = 0;
};

} // namespace tvx
