#include "line/Readout.h"

#include "base/MessageDialog.h"
#include "model/FrequencyConverter.h"
#include "protocol/FrameCodec.h"
#include "line/LinkEngine.h"
#include "line/LinkJournal.h"

#include <algorithm>

namespace tvx {

namespace {

// The table steps 0-10 end where these regions begin ("Esemény tábla" covers
// regions 7-8, "Hiba tábla" 9-10, "Státusz szövegek" 13-16).
constexpr std::array<std::size_t, 11> kRegionAfterStep{1, 2, 3, 4, 5, 6, 7, 9, 11, 12, 13};
constexpr std::size_t kTableSteps = 11;
constexpr std::size_t kRamStep = 12;
constexpr std::size_t kLogWords = 1024;
constexpr std::uint32_t kLogSlots = 256; // a log is a ring of 256 entries of 4 words

} // namespace

const std::vector<std::string>& ReadoutStepNames(TReadoutMode mode) {
    static const std::vector<std::string> tables{
        "Menü tábla",     "Menüszövegek",  "Mértékegységek", "Paraméter tábla", "Felhasználói makrók",
        "Szöveges változók", "Választókapcsolók", "Esemény tábla", "Hiba tábla", "Kijelzés tábla",
        "Változó tábla",  "Státusz szövegek", "RAM"};
    static const std::vector<std::string> memories{"Memória 1", "Memória 2", "Memória 3"};
    static const std::vector<std::string> events{"Eseménynapló"};
    static const std::vector<std::string> errors{"Hibanapló"};
    switch (mode) {
    case TReadoutMode::Tables: return tables;
    case TReadoutMode::Memories: return memories;
    case TReadoutMode::EventLog: return events;
    case TReadoutMode::ErrorLog: break;
    }
    return errors;
}

TReadout::TReadout(TFrequencyConverter& converter, TLinkEngine& engine, IJournal& journal,
                   IMessageDialog& dialog, IReadoutHost& host, IReadoutView* view, TCacheFolders cacheFolders)
    : converter_(converter), engine_(engine), journal_(journal), dialog_(dialog), host_(host), view_(view),
      cacheFolders_(std::move(cacheFolders)), reader_(engine) {}

TReadout::~TReadout() {
    if (open_) {
        engine_.SetReadoutJob(nullptr);
        engine_.SetBusyMode(TBusyMode::Dispatcher);
    }
}

bool TReadout::StartReadout(TReadoutMode mode) {
    // One job on the line at a time: a running transfer keeps it.
    if (open_ || engine_.LineBusy()) return false;
    open_ = true;
    paused_ = false;
    panelVisible_ = false;
    ReadoutMode = mode;
    FromCache = false;
    DiscardInput = 0;
    LogEntryCount = 0;
    LogBase = 0;
    logStatusRead_ = false;
    logWordsRead_ = 0;
    const auto& names = ReadoutStepNames(mode);
    StepCount = static_cast<std::uint8_t>(names.size());
    if (view_) {
        view_->OpenSteps(names);
        view_->SetConnectionLostPanel(false);
    }

    ReadRequest = TRequest{};
    progressMax_ = 0;
    failed_ = false;
    converterChanged_ = false;
    finalCheck_ = false;
    readoutDue_ = engine_.LinkState().ReadoutDue != 0;
    reader_.Reset();
    SetProgress(0);
    StepIndex = 0;
    AdvanceStep();
    journal_.AddEntry(TEntryKind::Separator, "", colour::Grey);
    journal_.AddEntry(TEntryKind::Message, readouttext::Starting, colour::Green);
    if (view_) {
        TReadoutIdentity fields;
        try {
            fields = {converter_.TypeText(), converter_.ManufacturerNumberText(), converter_.ManufacturingTimeText(),
                      converter_.SoftwareVersionText(true), converter_.OptionText()};
        } catch (const TRangeError&) {
            fields.fill("-"); // no identification block yet
        }
        view_->SetIdentity(fields);
    }

    ReadRequest.Value1 = kChunk;
    switch (mode) {
    case TReadoutMode::Tables:
        ReadBuffer.assign(kRamLength, 0);
        if (LoadCache(converter_, cacheFolders_)) {
            FromCache = true;
            if (view_)
                for (std::size_t i = 0; i <= kTableSteps; ++i) view_->SetStep(i, false, true);
            ReadRequest.Code = req::ReadData;
            ReadRequest.Address = converter_.RamStart;
            progressMax_ = kRamLength;
            StepIndex = static_cast<std::uint16_t>(kRamStep);
        } else {
            ReadRequest.Code = req::ReadConfig;
            ReadRequest.Address = converter_.TableAreaStart;
            progressMax_ = converter_.TableAreaLength + static_cast<std::uint32_t>(kRamLength);
        }
        break;
    case TReadoutMode::Memories:
        ReadBuffer.assign(3 * kRamLength, 0);
        LogBase = kMemoryStart;
        ReadRequest.Code = req::ReadExtended;
        ReadRequest.Address = kMemoryStart;
        progressMax_ = 3 * kRamLength;
        break;
    case TReadoutMode::EventLog:
    case TReadoutMode::ErrorLog: {
        const bool events = mode == TReadoutMode::EventLog;
        ReadBuffer.assign(kLogWords + 1, 0);
        LogBase = events ? kEventLogBase : kErrorLogBase;
        ReadRequest.Code = req::ReadExtended;
        ReadRequest.Address = events ? kEventStatusAddress : kErrorStatusAddress;
        ReadRequest.Value1 = 1;
        progressMax_ = 1;
        break;
    }
    }
    SetProgress(0);

    // From here on every frame comes to this readout.
    engine_.SetReadoutJob(this);
    engine_.SetBusyMode(TBusyMode::TableReadout);
    ClampChunk();
    WarnAboutTerminal();
    if (open_) ReadRequest.Active = 1;
    return true;
}

void TReadout::WarnAboutTerminal() {
    const char* warning = nullptr;
    const char* firstLine = nullptr;
    if (engine_.LinkState().ProgTerminalCountdown != 0) {
        warning = readouttext::ProgTerminalWarning;
        firstLine = "Adatkiolvasás közben a programozó";
    } else if (engine_.LinkState().OperTerminalCountdown != 0) {
        warning = readouttext::OperTerminalWarning;
        firstLine = "Adatkiolvasás közben a kezelői";
    } else {
        return;
    }
    // While the message is open nothing is read: what arrives meanwhile is dropped.
    paused_ = true;
    pacing_->SetPollTimerRunning(false);
    journal_.AddEntry(TEntryKind::Warning, warning, colour::Red);
    dialog_.QueueLine(firstLine);
    dialog_.QueueLine("terminál nyomógombjai hatástalanok!");
    dialog_.Show(TIconKind::Warning, "Információ", "Figyelem!", btn::Ok);
    pacing_->SetPollTimerRunning(true);
    paused_ = false;
    // What was received before the message is stale by now, and so is the next chunk.
    engine_.DropReceived();
    DiscardInput = 1;
}

void TReadout::HidePanel() {
    if (!panelVisible_) return;
    panelVisible_ = false;
    if (view_) view_->SetConnectionLostPanel(false);
}

void TReadout::ShowConnectionLostPanel() {
    if (!open_ || panelVisible_) return;
    panelVisible_ = true;
    if (view_) view_->SetConnectionLostPanel(true);
}

bool TReadout::Stop() {
    if (!open_) return false;
    // The separator closes the block the start opened; no "done": nothing was read.
    journal_.AddEntry(TEntryKind::Separator, "", colour::Grey);
    if (view_) view_->CloseSteps();
    open_ = false;
    panelVisible_ = false;
    finalCheck_ = false;
    reader_.Reset();
    ReadRequest.Active = 0;
    engine_.SetBusyMode(TBusyMode::Dispatcher);
    engine_.SetReadoutJob(nullptr);
    return true;
}

void TReadout::OnLineBreak() {
    // The answer on its way is lost with the break.
    reader_.RepeatNow();
}

void TReadout::OnConverterConfirmed() {
    if (!open_) return;
    if (finalCheck_) {
        finalCheck_ = false;
        Complete();
        return;
    }
    HidePanel();
    // Start again with a smaller chunk; the converter waits for the PC after the
    // identity answer, so this turn is the readout's.
    reader_.RepeatNow();
    LowerChunk();
    if (ReadRequest.Active && engine_.TurnIsCurrent() && engine_.SendHoldoff() == 0 &&
        engine_.LinkState().OperTerminalCountdown == 0)
        SendRequest();
}

void TReadout::OnConverterChanged() {
    if (!open_) return;
    failed_ = true;
    converterChanged_ = true;
    finalCheck_ = false;
    ReadRequest.Active = 0;
    reader_.Reset();
    const std::string started = ConverterName(converter_.Identity.Words);
    if (ReadoutMode == TReadoutMode::Tables) {
        // Part of the tables may be the other converter's: nothing is kept, and the
        // converter counts as unknown, so its tables are read anew.
        converter_.Identity.Loaded = false;
        host_.TablesFailed();
    }
    Close();
    pacing_->SetPollTimerRunning(false);
    dialog_.QueueLine(readouttext::ChangedStarted + started);
    dialog_.QueueLine(readouttext::ChangedNow + ConverterName(engine_.OtherConverter()));
    dialog_.QueueLine(readouttext::ChangedNothingKept);
    dialog_.Show(TIconKind::Error, "Hiba!", linktext::ConverterChanged, btn::Ok);
    pacing_->SetPollTimerRunning(true);
}

// ---------------------------------------------------------------- reception

bool TReadout::AcceptChunk() {
    // While the terminal warning is open nothing is read: what arrives is dropped.
    if (!open_ || paused_) return false;
    if (DiscardInput) {
        DiscardInput = 0;
        engine_.DropReceived();
        return false;
    }
    return true;
}

void TReadout::OnFrame(std::uint8_t type) {
    if (!open_) return;
    if (panelVisible_) {
        // The line is back: start again with a smaller chunk, and do not wait for
        // an answer that went missing in the silence.
        HidePanel();
        reader_.RepeatNow();
        LowerChunk();
    }
    switch (type) {
    case kInvalidFrame:
        // Perhaps the answer itself, broken: it will not come again.
        reader_.RepeatNow();
        LowerChunk();
        break;
    case msg::ConfigWords:
    case msg::DataWords:
    case msg::ExtendedWords: OnWords(); break;
    case msg::Display: OnDisplayFrame(); break;
    case msg::OperTerminal: OnTerminalFrame(false); break;
    case msg::ProgTerminal: OnTerminalFrame(true); break;
    default: break;
    }
}

void TReadout::LowerChunk() {
    ReadRequest.Value1 = TBlockReader::Smaller(ReadRequest.Value1);
    ClampChunk();
}

void TReadout::OnWords() {
    if (!ReadRequest.Active) return;
    // Stored only as the answer to the request for the current address: a late
    // answer to a repeat of an earlier block, or one nobody asked for, is dropped.
    const auto read = reader_.TakeAnswer(ReadRequest.Code, ReadRequest.Address);
    if (!read) return;
    const TBytes& payload = engine_.ReceivedPayload();
    const std::uint16_t count = read->Count;
    std::uint32_t& a = ReadRequest.Address;
    const auto store = [&](TWords& target, std::uint32_t base, std::size_t limit) {
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::size_t at = a + k - base;
            if (a + k >= base && at < limit) target[at] = PayloadWord(payload, k);
        }
        a += count;
    };
    switch (read->Code) {
    case req::ReadConfig:
        store(converter_.TableImage, converter_.TableAreaStart, converter_.TableImage.size());
        SetProgress(a - converter_.TableAreaStart);
        break;
    case req::ReadData:
        store(ReadBuffer, converter_.RamStart, ReadBuffer.size());
        SetProgress(a - converter_.RamStart + (FromCache ? 0u : converter_.TableAreaLength));
        break;
    default: {
        const bool logMode = ReadoutMode == TReadoutMode::EventLog || ReadoutMode == TReadoutMode::ErrorLog;
        if (logMode && !logStatusRead_) {
            const std::uint16_t status = PayloadWord(payload, 0);
            ReadBuffer[kLogWords] = status;
            LogEntryCount = static_cast<std::uint16_t>((status & 0xFF) + 1);
            // The entries shown are the newest and those before it in the ring; they
            // lie at slots 0 to the count only until the log is cleared or wraps, so
            // the count + 1 slots ending at the newest are read (each at its own slot).
            const std::uint32_t newest = status >> 8;
            const std::uint32_t first = (newest + kLogSlots - (status & 0xFFu)) % kLogSlots;
            logStatusRead_ = true;
            logWordsRead_ = 0;
            a = LogBase + 4u * first;
            ReadRequest.Value1 = kChunk;
            progressMax_ = 4u * LogEntryCount;
            SetProgress(0);
        } else if (logMode) {
            // The log's status word (the buffer's last word) is not overwritten by entries.
            store(ReadBuffer, LogBase, kLogWords);
            logWordsRead_ += count;
            if (a >= LogBase + kLogWords) {
                // Round the ring: its first slot follows, in blocks of the usual size.
                a -= static_cast<std::uint32_t>(kLogWords);
                ReadRequest.Value1 = kChunk;
            }
            SetProgress(logWordsRead_);
        } else {
            store(ReadBuffer, LogBase, ReadBuffer.size());
            SetProgress(a - LogBase);
        }
        break;
    }
    }
    AfterChunk();
}

void TReadout::OnDisplayFrame() {
    engine_.CountDownHoldoff();
    // The terminals keep being followed, so that one that leaves during the readout
    // does not keep the display-frame path shut.
    engine_.CountDownTerminals();

    if (!ReadRequest.Active) {
        Close();
        return;
    }
    if (engine_.SendHoldoff() == 0 && engine_.LinkState().OperTerminalCountdown == 0) OnTurn();
}

void TReadout::OnTerminalFrame(bool programming) {
    engine_.NoteTerminal(programming);
    if (!programming && ReadRequest.Active && engine_.SendHoldoff() == 0 &&
        engine_.LinkState().ProgTerminalCountdown == 0)
        OnTurn();
}

void TReadout::OnTurn() {
    // A later frame is already here: this turn has passed, the next one sends.
    if (!engine_.TurnIsCurrent()) return;
    // No repeat while the answer can still be on the line.
    if (reader_.MaySend()) SendRequest();
}

void TReadout::SendRequest() {
    reader_.Send(ReadRequest.Code, ReadRequest.Address, ReadRequest.Value1);
}

// ---------------------------------------------------------------- steps

void TReadout::SetProgress(std::uint32_t value) {
    if (view_) view_->SetProgress(value, progressMax_);
}

bool TReadout::StepComplete(std::size_t step) const {
    const std::uint32_t a = ReadRequest.Address;
    switch (ReadoutMode) {
    case TReadoutMode::Tables:
        if (step < kTableSteps) {
            // Once the RAM is being read every table step is done, even when one
            // chunk passed several region starts.
            if (ReadRequest.Code == req::ReadData) return true;
            return ReadRequest.Code == req::ReadConfig && a >= converter_.Regions[kRegionAfterStep[step]].Start;
        }
        if (step == kTableSteps) return ReadRequest.Code == req::ReadData;
        return ReadRequest.Code == req::ReadData && a >= converter_.RamStart + kRamLength;
    case TReadoutMode::Memories: return a >= kMemoryStart + (step + 1) * kRamLength;
    case TReadoutMode::EventLog:
    case TReadoutMode::ErrorLog: return logStatusRead_ && logWordsRead_ >= 4u * LogEntryCount;
    }
    return false;
}

void TReadout::AdvanceStep() {
    if (StepIndex > 0 && StepIndex - 1u < StepCount && view_) view_->SetStep(StepIndex - 1u, false, true);
    if (StepIndex >= StepCount) return;
    if (view_) view_->SetStep(StepIndex, true, false);
    if (StepComplete(StepIndex)) ++StepIndex;
}

void TReadout::AfterChunk() {
    AdvanceStep();
    ClampChunk();
    // Right after the answer the turn is still the PC's, unless later frames show
    // that it has passed; then the next turn sends.
    if (ReadRequest.Active && engine_.TurnIsCurrent()) SendRequest();
}

void TReadout::ClampChunk() {
    if (!open_ || finalCheck_) return;
    std::uint32_t& a = ReadRequest.Address;
    std::uint16_t& count = ReadRequest.Value1;
    // True while there is more to read below `end`; the chunk then stops at `end`.
    const auto below = [&](std::uint32_t end) {
        if (a >= end) return false;
        if (a + count > end) count = static_cast<std::uint16_t>(end - a);
        return true;
    };
    switch (ReadoutMode) {
    case TReadoutMode::Tables:
        if (ReadRequest.Code == req::ReadConfig && !below(converter_.TableAreaStart + converter_.TableAreaLength)) {
            ReadRequest.Code = req::ReadData;
            a = converter_.RamStart;
            count = kChunk;
            AdvanceStep();
        }
        if (ReadRequest.Code == req::ReadData && !below(converter_.RamStart + static_cast<std::uint32_t>(kRamLength)))
            StopReading();
        break;
    case TReadoutMode::Memories:
        if (!below(kMemoryEnd)) StopReading();
        break;
    case TReadoutMode::EventLog:
    case TReadoutMode::ErrorLog: {
        if (!logStatusRead_) break; // the status word first: one word
        const std::uint32_t left = 4u * LogEntryCount - std::min(logWordsRead_, 4u * LogEntryCount);
        if (left == 0) {
            StopReading();
            break;
        }
        // A block ends at the ring's end; the next one starts again at its first slot.
        const std::uint32_t toRingEnd = LogBase + static_cast<std::uint32_t>(kLogWords) - a;
        count = static_cast<std::uint16_t>(std::min<std::uint32_t>({count, left, toRingEnd}));
        break;
    }
    }
}

// ---------------------------------------------------------------- finish

void TReadout::StopReading() {
    ReadRequest.Active = 0;
    AdvanceStep(); // the last step gets its check mark
    pacing_->ProcessPendingMessages();
    // Nothing read is used, cached or shown before the converter has been identified
    // once more: a cable moved faster than a break shows would otherwise go unseen.
    finalCheck_ = true;
    engine_.CheckConverter();
}

void TReadout::Complete() {
    switch (ReadoutMode) {
    case TReadoutMode::Tables: {
        bool built = true;
        if (!readoutDue_) {
            converter_.RamImage = ReadBuffer;
            try {
                converter_.Build();
            } catch (const TRangeError&) {
                // Tables that point outside themselves leave the model as it was.
                built = false;
            }
        }
        if (built)
            FinishTables();
        else
            FailTables();
        break;
    }
    case TReadoutMode::Memories: FinishMemories(); break;
    case TReadoutMode::EventLog:
    case TReadoutMode::ErrorLog: FinishLog(); break;
    }
}

void TReadout::FinishCommon() {
    pacing_->ProcessPendingMessages();
    pacing_->Wait(kFinishWaitMs);
    engine_.SetSendHoldoff(kFinishHoldoff);
}

void TReadout::FinishTables() {
    if (!FromCache && !SaveCache(converter_, cacheFolders_))
        journal_.AddEntry(TEntryKind::Warning, readouttext::CacheNotSaved, colour::Red);
    host_.TablesFinished(ReadBuffer, readoutDue_);
    FinishCommon();
    bool logs = true;
    try {
        logs = !(converter_.Identity.Word(0) < kLogsFromVersion && converter_.Identity.Word(3) == 0);
    } catch (const TRangeError&) {
        logs = false;
    }
    if (logs) host_.LogsFound();
    Close();
}

void TReadout::FailTables() {
    failed_ = true;
    // Nothing of it is kept: no cache file, and the converter counts as unknown, so
    // the next identification reads it again rather than taking these tables as read.
    converter_.Identity.Loaded = false;
    journal_.AddEntry(TEntryKind::Warning, readouttext::TablesFailed, colour::Red);
    host_.TablesFailed();
    FinishCommon();
    Close();
    // The message holds up the port thread's hand-over until it is closed: the poll
    // timer waits meanwhile, or the silence would be taken for a lost connection.
    pacing_->SetPollTimerRunning(false);
    dialog_.QueueLine(readouttext::TablesFailedLine1);
    dialog_.QueueLine(readouttext::TablesFailedLine2);
    dialog_.Show(TIconKind::Error, "Hiba!", readouttext::TablesFailedTitle, btn::Ok);
    pacing_->SetPollTimerRunning(true);
}

void TReadout::FinishMemories() {
    host_.MemoriesFinished(ReadBuffer);
    FinishCommon();
    Close();
}

void TReadout::FinishLog() {
    host_.LogFinished(ReadoutMode, ReadBuffer);
    FinishCommon();
    Close();
}

void TReadout::Close() {
    if (!open_) return;
    // A failed readout has written its red line instead of "done".
    if (!failed_) journal_.AddEntry(TEntryKind::Message, readouttext::Done, colour::Green);
    journal_.AddEntry(TEntryKind::Separator, "", colour::Grey);
    if (view_) view_->CloseSteps();
    open_ = false;
    panelVisible_ = false;
    ReadRequest.Active = 0;
    engine_.SetBusyMode(TBusyMode::Dispatcher);
    engine_.SetReadoutJob(nullptr);
    if (ReadoutMode == TReadoutMode::Tables) engine_.SetReadoutDue(false);
    host_.ReadoutClosed(ReadoutMode);
}

} // namespace tvx
