#include "line/Transfer.h"

#include "base/TextTrim.h"
#include "line/LinkEngine.h"
#include "line/LinkJournal.h"
#include "line/ParameterRequests.h"
#include "model/FrequencyConverter.h"
#include "protocol/DisplayFrame.h"
#include "protocol/FrameCodec.h"
#include "protocol/TextCodec.h"

#include <algorithm>
#include <array>
#include <limits>

namespace tvx {

namespace {

constexpr std::uint8_t kRunLamp = 0x08; // in the display frame's status byte

// How the log names a result code.
unsigned CodeNumber(TWriteResult code) { return static_cast<unsigned>(code); }

bool IsWrite(std::uint8_t code) {
    return code == req::WriteParam1 || code == req::WriteParam2 || code == req::WriteParam4;
}

// The text of a read answer: the words' bytes low first, zero bytes left out.
std::string ResultText(const TBytes& p, std::size_t words) {
    std::string bytes;
    for (std::size_t k = 0; k < words; ++k) {
        const std::uint8_t high = p[display::ReadWords + 2 * k];
        const std::uint8_t low = p[display::ReadWords + 1 + 2 * k];
        if (low) bytes += static_cast<char>(low);
        if (high) bytes += static_cast<char>(high);
    }
    return Cp1250ToUtf8(bytes);
}

} // namespace

TTransfer::TTransfer(TFrequencyConverter& converter, TLinkEngine& engine, ITransferHost& host,
                     ITransferView* view)
    : converter_(converter), engine_(engine), host_(host), view_(view),
      reader_(engine) {}

TTransfer::~TTransfer() {
    if (open_) {
        engine_.SetTransferJob(nullptr);
        engine_.SetBusyMode(TBusyMode::Dispatcher);
    }
}

// ---------------------------------------------------------------- start

TTransferStart TTransfer::StartTransfer(TSelectionCode selection, bool download, std::uint16_t menuIndex) {
    using TKind = TTransferStart::TKind;
    // Another job's queue and pending records are its own: refused before touching them.
    if (open_ || engine_.LineBusy()) return {TKind::LineBusy};
    // Until the converter on the line is identified (and, when it is another one, its
    // tables read and the model built anew) the model's words may be another's.
    if (!engine_.Identified()) return {TKind::NotIdentified};
    Selection = selection;
    Download = download;
    Current = menuIndex;
    Last = menuIndex;
    Count = 0;
    OnlyChanged = false;
    BlockMode = false;
    BlockRequest = TRequest{};
    finished_ = false;
    cancelled_ = false;
    panelVisible_ = false;
    converterChanged_ = false;
    finalCheck_ = false;
    readResults_.clear();
    problems_ = 0;
    logLineCount_ = 0;
    logLines_.clear();
    request_.reset();
    separator_.reset();
    reader_.Reset();

    if (!download && selection == TSelectionCode::FullAll) {
        // The whole set is read as the RAM, block by block.
        BlockMode = true;
        Current = 0;
        Last = converter_.MenuCount > 0 ? static_cast<std::uint16_t>(converter_.MenuCount - 1) : 0;
        BlockRequest.Active = 1;
        BlockRequest.Code = req::ReadData;
        BlockRequest.Address = converter_.RamStart;
        BlockRequest.Value1 = kBlock;
        BlockBuffer.assign(kRamLength, 0);
        progressMax_ = kRamLength;
    } else {
        Plan(selection, menuIndex);
        progressMax_ = Count;
    }
    progress_ = 0;

    engine_.ForgetPending();
    engine_.Queue().Clear();
    if (Count == 0 && !BlockMode) return {TKind::NothingToTransfer};
    unended_.clear();
    if (Download) {
        // On record before the first of them goes on the line.
        const std::vector<TPlannedWrite> planned = PlannedWrites();
        for (const TPlannedWrite& w : planned) unended_.push_back(w.MenuIndex);
        if (record_ && !planned.empty()) record_->WritesPlanned(converter_, planned);
    }

    engine_.SetTransferJob(this);
    engine_.SetBusyMode(TBusyMode::Transfer);
    DiscardFirst = true;
    engine_.SetSendHoldoff(kStartHoldoff);
    open_ = true;
    if (view_) {
        view_->Open(download ? transfertext::DownloadCaption : transfertext::ReadoutCaption);
        view_->SetCommErrorPanel(false);
        view_->SetProgress(0, progressMax_);
    }
    Append(download ? transfertext::DownloadStarting : transfertext::ReadoutStarting, colour::Green);
    Append(transfertext::Separator, colour::Silver);
    NextTransferStep();
    return {TKind::Started};
}

void TTransfer::Plan(TSelectionCode selection, std::uint16_t m) {
    const auto& menu = converter_.MenuTable;
    const std::size_t lines = converter_.LineCount();
    const std::uint8_t mark = Download ? TMenuFlag::Modified : TMenuFlag::ChangedInConverter;
    const auto counts = [&](const TMenuEntry& e, bool marked) {
        return e.Has(TMenuFlag::Transferable) && !e.Has(TMenuFlag::Heading) && (!marked || e.Has(mark));
    };
    switch (selection) {
    case TSelectionCode::SelectedChanged:
    case TSelectionCode::SelectedAll: {
        if (m >= lines) return;
        const bool onlyMarked = OnlyChangedLines(selection);
        const TMenuEntry& e = menu[m];
        if (e.Has(TMenuFlag::Heading)) {
            OnlyChanged = onlyMarked;
            for (std::size_t i = m + 1u; i < lines && menu[i].DepthLevel() > e.DepthLevel(); ++i) {
                Last = static_cast<std::uint16_t>(i);
                if (counts(menu[i], onlyMarked)) ++Count;
            }
        } else {
            Count = 1;
        }
        break;
    }
    case TSelectionCode::FullChanged:
    case TSelectionCode::FullAll: {
        OnlyChanged = OnlyChangedLines(selection);
        Current = 0;
        Last = lines > 0 ? static_cast<std::uint16_t>(lines - 1) : 0;
        for (std::size_t i = 0; i < lines; ++i)
            if (counts(menu[i], OnlyChanged)) ++Count;
        break;
    }
    case TSelectionCode::MacroChanged:
    case TSelectionCode::MacroAll:
        break; // a transfer covers no macro: nothing to transfer
    }
}

// ---------------------------------------------------------------- steps

void TTransfer::NextTransferStep() {
    if (finished_ || finalCheck_) return;
    if (BlockMode) {
        const std::uint32_t end = converter_.RamStart + static_cast<std::uint32_t>(kRamLength);
        if (BlockRequest.Active && BlockRequest.Address < end) {
            if (BlockRequest.Address + BlockRequest.Value1 > end)
                BlockRequest.Value1 = static_cast<std::uint16_t>(end - BlockRequest.Address);
            return;
        }
        BlockRequest.Active = 0;
        Current = static_cast<std::uint16_t>(Last + 1);
        Finish();
        return;
    }
    const auto& menu = converter_.MenuTable;
    while (Current <= Last && Current < converter_.LineCount()) {
        const TMenuEntry& e = menu[Current];
        bool single = false;
        const auto r = Download ? WriteAt(Current, single) : BuildParameterRead(converter_, Current, OnlyChanged);
        if (single) {
            LogParameterMessage(transfertext::SingleOnly, Current);
            StepProgress();
            ++Current;
            continue;
        }
        if (r) {
            // Its result is awaited like any other; the tables are read anew once the
            // window has closed.
            if (e.HasAccess(TAccessFlag::RereadAfterTransfer)) engine_.SetReadoutDue(true);
            request_ = TOutstanding{*r};
            return;
        }
        ++Current;
    }
    Current = static_cast<std::uint16_t>(Last + 1);
    Finish();
}

std::optional<TRequest> TTransfer::WriteAt(std::uint16_t i, bool& single) const {
    const TMenuEntry& e = converter_.MenuTable[i];
    const bool loadable = e.Has(TMenuFlag::Transferable) && !e.Has(TMenuFlag::Heading);
    single = Count > 1 && loadable && e.HasAccess(TAccessFlag::SingleOnly);
    if (single && OnlyChangedLines(Selection)) single = e.Has(TMenuFlag::Modified);
    if (single) return std::nullopt;
    return BuildParameterWrite(converter_, i, OnlyChanged);
}

std::vector<TPlannedWrite> TTransfer::PlannedWrites() const {
    // As NextTransferStep will walk the lines: a write changes no line's marks but
    // its own, which the walk has passed by then.
    std::vector<TPlannedWrite> planned;
    for (std::uint16_t i = Current; i <= Last && i < converter_.LineCount(); ++i) {
        bool single = false;
        if (const auto r = WriteAt(i, single))
            planned.push_back({i, converter_.MenuTable[i].ParamIndex(), *r});
        if (i == std::numeric_limits<std::uint16_t>::max()) break;
    }
    return planned;
}

void TTransfer::EndWrite(std::uint16_t menuIndex, TWriteEnding ending, std::uint8_t reason) {
    const auto it = std::find(unended_.begin(), unended_.end(), menuIndex);
    if (it == unended_.end()) return;
    unended_.erase(it);
    if (record_) record_->WriteEnded(menuIndex, ending, reason);
}

void TTransfer::EndUnsentWrites(TWriteEnding outstanding) {
    if (request_) {
        const TRequest& r = request_->verifies ? *request_->verifies : request_->request;
        const bool underway = request_->verifies || (IsWrite(r.Code) && request_->sent);
        if (IsWrite(r.Code) && underway)
            EndWrite(r.MenuIndex, request_->busy && outstanding == TWriteEnding::NoAnswer ? TWriteEnding::Busy
                                                                                          : outstanding);
    }
    while (!unended_.empty()) EndWrite(unended_.front(), TWriteEnding::NotSent);
}

void TTransfer::Finish() {
    if (finished_ || finalCheck_) return;
    request_.reset();
    separator_.reset();
    // No result is reported, and nothing read is taken, before the converter has been
    // identified once more: a cable moved faster than a break shows is caught here.
    finalCheck_ = true;
    engine_.CheckConverter();
}

void TTransfer::Complete() {
    finalCheck_ = false;
    finished_ = true;
    if (BlockMode) TakeBlocks();
    ApplyReadResults();
    Append(Download ? transfertext::DownloadDone : transfertext::ReadoutDone, colour::Green);
    // Nothing but the opening lines and this one: the window closes by itself.
    if (logLineCount_ < 4)
        Close();
    else if (view_)
        view_->ShowOk();
}

void TTransfer::Cancel() {
    if (!open_ || cancelled_) return;
    if (view_) view_->ShowOk();
    // A write on its way through a break is lost with the line; else it went unanswered.
    EndUnsentWrites(panelVisible_ || !engine_.Identified() ? TWriteEnding::LineLost : TWriteEnding::NoAnswer);
    Current = static_cast<std::uint16_t>(Last + 1);
    BlockRequest.Active = 0; // the words read so far are not taken
    request_.reset();
    separator_.reset();
    // The values read one by one so far are the identified converter's: kept, as
    // they were shown coming in.
    ApplyReadResults();
    finalCheck_ = false;
    cancelled_ = true;
    finished_ = true;
    Append(Download ? transfertext::DownloadCancelled : transfertext::ReadoutCancelled, colour::Red);
}

void TTransfer::Close() {
    if (!open_) return;
    EndUnsentWrites(panelVisible_ || !engine_.Identified() ? TWriteEnding::LineLost : TWriteEnding::NoAnswer);
    open_ = false;
    finished_ = true;
    request_.reset();
    separator_.reset();
    engine_.SetSendHoldoff(kStartHoldoff);
    engine_.SetBusyMode(TBusyMode::Dispatcher);
    engine_.SetTransferJob(nullptr);
    host_.BuildRows(0);
    // A parameter that changes others was written: the converter is identified
    // again and its tables read anew, marking the values that differ.
    if (engine_.LinkState().ReadoutDue) engine_.Reidentify(kReidentifyHoldoff);
    if (view_) view_->CloseWindow();
}

void TTransfer::OnLineBreak() {
    if (!open_ || finished_) return;
    separator_.reset();
    if (BlockMode) {
        reader_.RepeatNow();
        return;
    }
    if (!request_) return;
    if (request_->sent && !request_->verifies && IsWrite(request_->request.Code)) {
        // The write may or may not have reached the converter: its value is read
        // back before it counts as done or goes again.
        if (auto read = BuildParameterRead(converter_, request_->request.MenuIndex, false)) {
            TOutstanding readBack{*read};
            readBack.verifies = request_->request;
            request_ = readBack;
            return;
        }
    }
    request_->sent = false;
}

void TTransfer::OnConverterConfirmed() {
    if (!open_) return;
    if (finalCheck_) {
        Complete();
        return;
    }
    if (finished_) return;
    HidePanel();
    if (BlockMode) LowerBlock();
    // The converter waits for the PC after the identity answer: this turn is ours.
    if (engine_.SendHoldoff() == 0 && engine_.LinkState().OperTerminalCountdown == 0) OnTurn();
}

void TTransfer::OnConverterChanged() {
    if (!open_ || (finished_ && !finalCheck_)) return;
    EndWithChangedConverter();
}

void TTransfer::EndWithChangedConverter() {
    // Found only by the last identification, the move came faster than a break
    // shows: writes since may have reached the other converter.
    const bool afterWrites = finalCheck_ && Download;
    EndUnsentWrites(TWriteEnding::ConverterChanged);
    converterChanged_ = true;
    finalCheck_ = false;
    finished_ = true;
    request_.reset();
    separator_.reset();
    BlockRequest.Active = 0;
    readResults_.clear(); // nothing read is taken
    Current = static_cast<std::uint16_t>(Last + 1);
    ++problems_;
    HidePanel();
    Append(linktext::ConverterChanged, colour::Red);
    Append(transfertext::ChangedFrom + ConverterName(converter_.Identity.Words), colour::Black);
    Append(transfertext::ChangedTo + ConverterName(engine_.OtherConverter()), colour::Black);
    if (afterWrites)
        Append(transfertext::ChangedAfterWrites, colour::Red);
    else
        Append(Download ? transfertext::DownloadCancelled : transfertext::ReadoutCancelled, colour::Red);
    if (view_) view_->ShowOk();
}

void TTransfer::HidePanel() {
    if (!panelVisible_) return;
    panelVisible_ = false;
    if (view_) view_->SetCommErrorPanel(false);
}

void TTransfer::ShowConnectionLostPanel() {
    if (!open_ || panelVisible_) return;
    panelVisible_ = true;
    if (view_) view_->SetCommErrorPanel(true);
}

void TTransfer::Append(const std::string& text, std::uint32_t colour) {
    if (view_) view_->AppendLog(text + "\r\n", colour);
    logLines_.push_back(text);
    ++logLineCount_;
}

void TTransfer::LogParameterMessage(const std::string& text, std::uint16_t menuIndex) {
    std::string title;
    try {
        title =
            Trim(converter_.MenuNumberText(menuIndex, true) + " - " + converter_.MenuText(menuIndex, true));
    } catch (const TRangeError&) {
        title = "-";
    }
    ++problems_;
    Append(title, colour::Black);
    Append(text, colour::Grey);
    Append(transfertext::Separator, colour::Silver);
}

void TTransfer::StepProgress() {
    ++progress_;
    if (view_) view_->SetProgress(std::min(progress_, progressMax_), progressMax_);
}

void TTransfer::Settle() {
    request_.reset();
    separator_.reset();
    StepProgress();
    ++Current;
    NextTransferStep();
}

// ---------------------------------------------------------------- reception

bool TTransfer::AcceptChunk() {
    if (!open_) return false;
    if (DiscardFirst) {
        // What arrived before the start belongs to the dispatcher's time.
        DiscardFirst = false;
        engine_.DropReceived();
        return false;
    }
    return true;
}

void TTransfer::OnFrame(std::uint8_t type) {
    if (!open_) return;
    if (panelVisible_) {
        HidePanel();
        if (BlockMode) LowerBlock();
    }
    switch (type) {
    case kInvalidFrame:
        if (BlockMode) LowerBlock();
        break;
    case msg::ProgTerminal: engine_.FollowTerminal(true); break;
    case msg::OperTerminal:
        engine_.FollowTerminal(false);
        if (engine_.SendHoldoff() == 0 && engine_.LinkState().ProgTerminalCountdown == 0) OnTurn();
        break;
    case msg::Display: OnDisplay(); break;
    case msg::DataWords: OnDataWords(); break;
    default: break;
    }
}

void TTransfer::OnDisplay() {
    engine_.CountDownHoldoff();
    const TBytes& p = engine_.ReceivedPayload();
    // A job keeps its requests across the converter's terminal-memory writes.
    engine_.FollowDisplayFrame(true);
    if (p.size() > display::Status && p[display::Status] < 0x20) CheckEcho(p);
    engine_.FollowPresence();
    if (open_ && engine_.SendHoldoff() == 0 && engine_.LinkState().OperTerminalCountdown == 0) OnTurn();
}

void TTransfer::OnTurn() {
    // A later frame is already here: this turn has passed, the next one sends.
    if (!engine_.TurnIsCurrent()) return;
    bool sent = false;
    if (!finished_) {
        if (BlockMode) {
            // No repeat while the answer can still be on the line.
            if (BlockRequest.Active && reader_.MaySend()) {
                SendBlock();
                sent = true;
            }
        } else {
            sent = SendParameterRequest();
        }
    }
    // Nothing of its own to send: the terminal's keys and memory answers still go.
    if (!sent) engine_.SendNextRequest();
}

// Sends what the per-parameter transfer has due on this turn; false when nothing.
bool TTransfer::SendParameterRequest() {
    const std::uint64_t now = engine_.NowMs();
    if (separator_) {
        TOutstanding& s = *separator_;
        if (s.sent && now < s.sentAtMs + kEchoWindowMs) return false;
        if (s.sent) {
            if (s.request.Retries == 0 || !request_) {
                // The converter echoes nothing: the parameter fails as an unanswered request would.
                if (request_) {
                    LogParameterMessage(IsWrite(request_->request.Code) || request_->verifies
                                            ? transfertext::WriteFailed
                                            : transfertext::ReadFailed,
                                        request_->request.MenuIndex);
                    EndOutstandingWrite(TWriteEnding::NoAnswer);
                }
                Settle();
                return SendParameterRequest();
            }
            --s.request.Retries;
        }
        engine_.Queue().PushFront(s.request);
        engine_.SendNextRequest();
        s.sent = true;
        s.sentAtMs = now;
        return true;
    }
    if (!request_) return false;
    TOutstanding& r = *request_;
    const auto address = static_cast<std::uint16_t>(r.request.Address & 0xFFFF);
    if (!r.sent) {
        // The frames on their way may already echo this address, with an earlier
        // result: make the echo show another parameter first.
        if (engine_.MayEcho(address)) {
            if (auto sep = SeparatorFor(address)) {
                separator_ = TOutstanding{*sep};
                return SendParameterRequest();
            }
        }
    } else if (now < r.sentAtMs + kEchoWindowMs) {
        return false; // no repeat while its echo can still come
    } else if (r.request.Retries == 0) {
        LogParameterMessage(IsWrite(r.request.Code) || r.verifies ? transfertext::WriteFailed
                                                                  : transfertext::ReadFailed,
                            r.request.MenuIndex);
        EndOutstandingWrite(TWriteEnding::NoAnswer);
        Settle();
        return SendParameterRequest();
    } else {
        --r.request.Retries;
    }
    engine_.Queue().PushFront(r.request);
    engine_.SendNextRequest();
    r.sent = true;
    r.sentAtMs = now;
    return true;
}

std::optional<TRequest> TTransfer::SeparatorFor(std::uint16_t address) const {
    // Any other parameter will do, one whose address the echo cannot be showing:
    // reading it changes nothing.
    const std::size_t lines = converter_.LineCount();
    for (std::size_t i = 0; i < lines; ++i) {
        const TMenuEntry& e = converter_.MenuTable[i];
        if (e.Code == address || engine_.MayEcho(e.Code)) continue;
        if (auto r = BuildParameterRead(converter_, static_cast<std::uint16_t>(i), false)) return r;
    }
    return std::nullopt;
}

void TTransfer::CheckEcho(const TBytes& p) {
    if (p.size() < display::WithResult) return;
    const std::uint16_t echo = DisplayEchoAddress(p);
    if (separator_) {
        if (separator_->sent && echo == (separator_->request.Address & 0xFFFF)) separator_.reset();
        return;
    }
    if (!request_ || !request_->sent || echo != (request_->request.Address & 0xFFFF)) return;
    if (IsWrite(request_->request.Code))
        TakeWriteResult(p);
    else if (request_->verifies)
        TakeVerifyResult(p);
    else
        TakeReadResult(p);
}

std::uint16_t TTransfer::ParamOfCode(std::uint16_t code) const {
    const std::size_t m = converter_.MenuIndexOfCode(code);
    return m < converter_.MenuTable.size() ? converter_.MenuTable[m].ParamIndex() : 0;
}

void TTransfer::TakeWriteResult(const TBytes& p) {
    const TRequest& r = request_->request;
    const std::uint16_t menuIndex = r.MenuIndex;
    const TWriteResult result = DisplayWriteResult(p);
    switch (result) {
    case TWriteResult::Accepted: AcceptWrite(r, TWriteEnding::Accepted); return;
    case TWriteResult::Refused: {
        const char* text = nullptr;
        if (converter_.RefusalReasonWord != 0) {
            switch (DisplayRefusalReason(p)) {
            case TRefusalReason::Running: text = transfertext::Running; break;
            case TRefusalReason::ChangeDisabled: text = transfertext::ChangeDisabled; break;
            case TRefusalReason::UserPassword: text = transfertext::UserPassword; break;
            case TRefusalReason::InstallerPassword: text = transfertext::InstallerPassword; break;
            case TRefusalReason::ManufacturerPassword: text = transfertext::ManufacturerPassword; break;
            default: text = transfertext::Refused; break;
            }
        } else {
            const std::uint16_t param = converter_.ParamIndexOf(menuIndex, true);
            const bool locked =
                param < converter_.ParamTable.size() && converter_.ParamTable[param].LockedWhileRunning();
            text = (p[display::Status] & kRunLamp) && locked ? transfertext::Running : transfertext::Password;
        }
        LogParameterMessage(text, menuIndex);
        EndWrite(menuIndex, TWriteEnding::Refused,
                 converter_.RefusalReasonWord != 0 ? static_cast<std::uint8_t>(DisplayRefusalReason(p)) : 0);
        Settle();
        return;
    }
    case TWriteResult::OutOfLimits:
        LogParameterMessage(transfertext::OutOfLimits, menuIndex);
        EndWrite(menuIndex, TWriteEnding::OutOfLimits);
        Settle();
        return;
    case TWriteResult::Busy:
        // Busy: written again later without using a retry. Its echo now shows this
        // address, so the next attempt is judged only after the echo has moved on.
        request_->sent = false;
        request_->unsettledSinceMs.reset();
        request_->busy = true;
        return;
    default: {
        // A code that means nothing: perhaps the converter is still at it, and the
        // next display lines tell more; but not for ever. The converter's value then
        // says what became of the write.
        TOutstanding& w = *request_;
        const std::uint64_t now = engine_.NowMs();
        if (!w.unsettledSinceMs) w.unsettledSinceMs = now;
        w.unsettledCode = result;
        w.sentAtMs = now;
        if (now >= *w.unsettledSinceMs + kUnsettledResultMs) ReadBack();
        return;
    }
    }
}

void TTransfer::EndOutstandingWrite(TWriteEnding ending) {
    if (!request_) return;
    const TRequest& r = request_->verifies ? *request_->verifies : request_->request;
    if (IsWrite(r.Code)) EndWrite(r.MenuIndex, request_->busy ? TWriteEnding::Busy : ending);
}

void TTransfer::ReadBack() {
    TOutstanding& w = *request_;
    auto read = BuildParameterRead(converter_, w.request.MenuIndex, false);
    if (!read) {
        const TWriteResult code = w.unsettledCode.value_or(TWriteResult::Accepted);
        LogParameterMessage(transfertext::UnknownResultCodeActs(CodeNumber(code)), w.request.MenuIndex);
        EndWrite(w.request.MenuIndex, TWriteEnding::UnknownCode);
        Settle();
        return;
    }
    TOutstanding readBack{*read};
    readBack.verifies = w.request;
    readBack.unsettledCode = w.unsettledCode;
    request_ = readBack;
}

void TTransfer::AcceptWrite(const TRequest& r, TWriteEnding ending) {
    EndWrite(r.MenuIndex, ending);
    engine_.NoteOwnWrite(ParamOfCode(static_cast<std::uint16_t>(r.Address)));
    if (r.MenuIndex < converter_.MenuTable.size())
        converter_.MenuTable[r.MenuIndex].Flags &=
            static_cast<std::uint8_t>(~(TMenuFlag::ChangedInConverter | TMenuFlag::Modified));
    Settle();
}

void TTransfer::TakeVerifyResult(const TBytes& p) {
    TRequest write = *request_->verifies;
    const std::size_t words = write.Code == req::WriteParam2 ? 2 : write.Code == req::WriteParam4 ? 4 : 1;
    if (p.size() < display::ReadWords + 2 * words) {
        LogParameterMessage(transfertext::WriteFailed, write.MenuIndex);
        EndWrite(write.MenuIndex, TWriteEnding::NoAnswer);
        Settle();
        return;
    }
    const std::array<std::uint16_t, 4> wanted{write.Value1, write.Value2, write.Value3, write.Value4};
    bool held = true;
    for (std::size_t k = 0; k < words; ++k)
        held = held && DisplayReadWord(p, k) == wanted[k];
    if (held) {
        AcceptWrite(write, TWriteEnding::ReadBackHeld);
        return;
    }
    const bool rereads = write.MenuIndex < converter_.MenuTable.size() &&
                         converter_.MenuTable[write.MenuIndex].HasAccess(TAccessFlag::RereadAfterTransfer);
    if (const auto code = request_->unsettledCode) {
        // The converter answered and did not take the value: writing it again would
        // only bring the same code back.
        LogParameterMessage(rereads ? transfertext::UnknownResultCodeActs(CodeNumber(*code))
                                    : transfertext::UnknownResultCode(CodeNumber(*code)),
                            write.MenuIndex);
        EndWrite(write.MenuIndex, TWriteEnding::ReadBackDiffers);
        Settle();
        return;
    }
    if (rereads || write.Retries == 0) {
        // A parameter that makes the tables be read anew acts on the converter when
        // written (its value may not stay): it is not written a second time unasked.
        LogParameterMessage(rereads ? transfertext::ResultUnknown : transfertext::WriteFailed, write.MenuIndex);
        EndWrite(write.MenuIndex, TWriteEnding::ReadBackDiffers);
        Settle();
        return;
    }
    --write.Retries;
    request_ = TOutstanding{write};
}

void TTransfer::TakeReadResult(const TBytes& p) {
    const TRequest& r = request_->request;
    const std::size_t textWords = r.Code == req::ReadParamQ ? 2 : r.Code == req::ReadParamS ? 4 : 0;
    if (textWords > 0 && p.size() < display::ReadWords + 2 * textWords) {
        // The echo names the parameter but the line is too short to hold its text.
        LogParameterMessage(transfertext::ReadFailed, r.MenuIndex);
        Settle();
        return;
    }
    readResults_.emplace_back(r, p);
    Settle();
}

void TTransfer::ApplyReadResults() {
    for (const auto& [read, payload] : readResults_) ApplyReadResult(read, payload);
    readResults_.clear();
}

void TTransfer::ApplyReadResult(const TRequest& r, const TBytes& p) {
    const std::size_t entry = r.MenuIndex;
    const std::size_t textWords = r.Code == req::ReadParamQ ? 2 : r.Code == req::ReadParamS ? 4 : 0;
    if (entry < converter_.MenuTable.size())
        converter_.MenuTable[entry].Flags &=
            static_cast<std::uint8_t>(~(TMenuFlag::ChangedInConverter | TMenuFlag::Modified));
    const std::uint16_t param = converter_.ParamIndexOf(entry, true);
    if (param < converter_.ParamTable.size()) {
        TParamEntry& pe = converter_.ParamTable[param];
        switch (r.Code) {
        case req::ReadParamQ:
        case req::ReadParamS: converter_.SetTextVariable(param, ResultText(p, textWords)); break;
        default: pe.Value = DisplayReadWord(p, 0); break;
        }
        host_.ParameterRead(static_cast<std::uint16_t>(entry));
    }
}

// ---------------------------------------------------------------- whole-set readout

void TTransfer::SendBlock() {
    reader_.Send(req::ReadData, BlockRequest.Address, BlockRequest.Value1);
}

void TTransfer::LowerBlock() {
    BlockRequest.Value1 = TBlockReader::Smaller(BlockRequest.Value1);
    // Perhaps the answer itself, broken, or lost in the silence: it will not come again.
    reader_.RepeatNow();
    NextTransferStep();
}

void TTransfer::OnDataWords() {
    if (!BlockMode || !BlockRequest.Active) return;
    // Stored only as the answer to the block read for the current address.
    const auto read = reader_.TakeAnswer(req::ReadData, BlockRequest.Address);
    if (!read) return;
    const TBytes& payload = engine_.ReceivedPayload();
    for (std::uint32_t k = 0; k < read->Count; ++k) {
        const std::size_t at = BlockRequest.Address + k - converter_.RamStart;
        if (at < BlockBuffer.size()) BlockBuffer[at] = PayloadWord(payload, k);
    }
    BlockRequest.Address += read->Count;
    progress_ = BlockRequest.Address - converter_.RamStart;
    if (view_) view_->SetProgress(std::min(progress_, progressMax_), progressMax_);
    NextTransferStep();
    if (BlockRequest.Active && engine_.TurnIsCurrent()) SendBlock();
}

void TTransfer::TakeBlocks() {
    auto& params = converter_.ParamTable;
    for (std::size_t i = 0; i < params.size() && i < BlockBuffer.size(); ++i) params[i].Value = BlockBuffer[i];
    const std::size_t textStart = params.size() + converter_.Regions[RegUserMacros].Length;
    for (std::size_t k = 0; k < converter_.TextVariables.size() && textStart + k < BlockBuffer.size(); ++k)
        converter_.TextVariables[k].Value = BlockBuffer[textStart + k];
    for (auto& e : converter_.MenuTable)
        e.Flags &= static_cast<std::uint8_t>(~(TMenuFlag::ChangedInConverter | TMenuFlag::Modified));
}

} // namespace tvx
