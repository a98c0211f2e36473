#include "line/LinkEngine.h"

#include "line/BlockReader.h"
#include "line/TrendSampler.h"
#include "model/FrequencyConverter.h"
#include "protocol/DisplayFrame.h"
#include "protocol/FrameCodec.h"
#include "terminal/TerminalState.h"

#include <algorithm>
#include <chrono>

namespace tvx {

namespace {

constexpr std::uint16_t kNewVersionWord = 8500; // from here on the status word needs no remembering
constexpr std::size_t kGraphicBarCells = 13;    // a graphic row's bar; its last 3 cells show a number

bool IsGraphicCell(std::uint8_t b) { return b < 0x08 || b == 0x20; }
bool IsGraphicModeByte(std::uint8_t b) { return b == 0x00 || b == 0x07 || b == 0x1C || b == 0x1F; }
std::uint8_t Low(std::uint16_t w) { return static_cast<std::uint8_t>(w & 0xFF); }

} // namespace

std::uint64_t TLinkEngine::TSteadyClock::NowMs() const {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

TLinkEngine::TLinkEngine(TFrequencyConverter& converter, TTerminalState& terminal, ILineWriter& writer,
                         ILinkNews& news, ILinkEvents& events, IPortSearch* search)
    : converter_(converter), terminal_(terminal), writer_(writer), news_(news), events_(events),
      search_(search) {}

// ---------------------------------------------------------------- reception

ILineJob* TLinkEngine::CurrentJob() const {
    return busyMode_ == TBusyMode::TableReadout ? readoutJob_
           : busyMode_ == TBusyMode::Transfer   ? transferJob_
                                                : nullptr;
}

void TLinkEngine::OnChunk(const TBytes& chunk) {
    silence_ = 0;
    breakSeen_ = false;
    ILineJob* job = CurrentJob();
    if (job && !job->AcceptChunk()) return;
    rxBuffer_.insert(rxBuffer_.end(), chunk.begin(), chunk.end());
    // A handler that shows a message runs an event loop, which may deliver further
    // chunks: their bytes join the buffer and the loop already running takes them.
    if (draining_) {
        if (rxBuffer_.size() > kMaxBacklogBytes) {
            const auto cut = std::find(rxBuffer_.end() - static_cast<std::ptrdiff_t>(kMaxBacklogBytes), rxBuffer_.end(),
                                       kFrameEnd);
            rxBuffer_.erase(rxBuffer_.begin(), cut == rxBuffer_.end() ? cut : cut + 1);
        }
        return;
    }
    struct TDrainGuard {
        bool& flag;
        explicit TDrainGuard(bool& f) : flag(f) { flag = true; }
        ~TDrainGuard() { flag = false; }
    } guard(draining_);
    DrainFrames();
    // No frame is longer than this: older bytes without an end byte can only be noise.
    if (rxBuffer_.size() > kMaxFrameBytes)
        rxBuffer_.erase(rxBuffer_.begin(), rxBuffer_.end() - static_cast<std::ptrdiff_t>(kMaxFrameBytes));
}

void TLinkEngine::DrainFrames() {
    for (;;) {
        // The buffer is looked at anew for every frame: a job may have emptied it.
        const auto end = std::find(rxBuffer_.begin(), rxBuffer_.end(), kFrameEnd);
        if (end == rxBuffer_.end()) return;
        const TBytes frame(rxBuffer_.begin(), end + 1);
        rxBuffer_.erase(rxBuffer_.begin(), end + 1);
        const std::uint8_t type = DecodeFrame(std::span<const std::uint8_t>(frame), rxPayload_);
        answered_.reset();
        if (type == msg::ConfigWords || type == msg::DataWords || type == msg::ExtendedWords)
            answered_ = reads_.Match(type, PayloadWordCount(rxPayload_), NowMs());
        turnIsCurrent_ = !LaterConverterFrameWaiting();
        if (type == msg::Display && rxPayload_.size() >= display::WithEcho &&
            rxPayload_[display::Status] < 0x20)
            echoes_.Seen(DisplayEchoAddress(rxPayload_));
        try {
            // While the converter is being identified anew, nobody else hears the line.
            if (check_ != TCheck::None) HandleCheckFrame(type);
            else switch (busyMode_) {
            case TBusyMode::TableReadout:
                if (readoutJob_) readoutJob_->OnFrame(type);
                break;
            case TBusyMode::Transfer:
                if (transferJob_) transferJob_->OnFrame(type);
                break;
            case TBusyMode::Dispatcher: HandleFrame(type); break;
            }
        } catch (const TRangeError&) {
            // A frame naming something the tables do not hold is ignored: line input
            // must never take the program down.
        }
        answered_.reset();
        turnIsCurrent_ = true;
    }
}

bool TLinkEngine::LaterConverterFrameWaiting() const {
    // Only the type is looked at (the frame is decoded properly in its turn); a
    // frame too broken to show one counts as the converter's.
    auto from = rxBuffer_.begin();
    for (;;) {
        const auto end = std::find(from, rxBuffer_.end(), kFrameEnd);
        if (end == rxBuffer_.end()) return false;
        std::uint8_t type = kInvalidFrame;
        if (end - from >= 6 && *from == kFrameStart)
            type = static_cast<std::uint8_t>(((from[3] & 0x0F) << 4) | (from[4] & 0x0F));
        if (type != msg::ProgTerminal && type != msg::OperTerminal && type != msg::PcFrame) return true;
        from = end + 1;
    }
}

void TLinkEngine::HandleFrame(std::uint8_t type) {
    switch (type) {
    case kInvalidFrame: sendHoldoff_ = kInvalidFrameHoldoff; break;
    case msg::Configuration: OnConfiguration(); break;
    case msg::ConfigWords: OnConfigWords(); break;
    case msg::ProgTerminal: OnTerminalAnswer(true); break;
    case msg::OperTerminal: OnTerminalAnswer(false); break;
    case msg::Display: OnDisplay(); break;
    case msg::DataWords: OnDataWords(); break;
    default: break;
    }
}

void TLinkEngine::OnConfiguration() {
    if (PayloadWordCount(rxPayload_) < kDirectoryWordCount) return;
    TWords words(kDirectoryWordCount);
    for (std::size_t k = 0; k < kDirectoryWordCount; ++k) words[k] = PayloadWord(rxPayload_, k);
    converter_.SetDirectory(words); // also sizes the table image

    TRequest& identity = queue_.ReplaceWith(req::ReadConfig);
    identity.Address = converter_.IdentityStart;
    identity.Value1 = static_cast<std::uint16_t>(converter_.IdentityLength);
    // Identification is under way until the identity answer comes: should it be
    // lost, the next display frame asks again. (A display frame that came between
    // the identify request and this late answer has already cleared the state; left
    // so, a lost identity answer would leave the converter unidentified for good.)
    state_.IdentificationState = TIdentification::Requested;
    SendNextRequest();
}

void TLinkEngine::OnConfigWords() {
    const std::size_t length = converter_.IdentityLength;
    // Only the answer to the identity read identifies; a late answer to a table read
    // is not an identity. Without it the identify request goes again at the next
    // display frame.
    if (length < kIdentificationWords || !answered_ || answered_->Address != converter_.IdentityStart ||
        answered_->Count != length)
        return;
    TWords received(length);
    for (std::size_t k = 0; k < length; ++k) received[k] = PayloadWord(rxPayload_, k);

    state_.IdentificationState = TIdentification::Identified;
    TKArray& identity = converter_.Identity;
    if (!identity.Loaded || identity.Words != received) {
        // A new or different converter. The whole block is kept: the words that
        // identify it are the block's last ones.
        identity.Store(received);
        ShowIdentified();
        state_.ReadoutDue = 0;
        // The readout takes over the line from here (it sets busy mode 1).
        events_.StartTableReadout(TReadoutMode::Tables);
    } else if (state_.ReadoutDue) {
        ShowIdentified();
        events_.StartTableReadout(TReadoutMode::Tables);
    } else {
        ShowIdentified();
        SetBusyMode(TBusyMode::Dispatcher);
        events_.FocusTerminal();
    }
}

void TLinkEngine::ShowIdentified() {
    news_.ShowConverter(converter_);
    state_.IdentificationState = TIdentification::Identified;
}

void TLinkEngine::OnTerminalAnswer(bool programming) {
    FollowTerminal(programming);
    // With an operator terminal the PC speaks right after its answer.
    if (!programming && sendHoldoff_ == 0 && state_.ProgTerminalCountdown == 0 && turnIsCurrent_)
        SendNextRequest();
}

void TLinkEngine::FollowTerminal(bool programming) {
    std::uint8_t& mine = programming ? state_.ProgTerminalCountdown : state_.OperTerminalCountdown;
    const std::uint8_t other = programming ? state_.OperTerminalCountdown : state_.ProgTerminalCountdown;
    if (mine == 0) {
        if (programming && terminal_.DisplayMode() == TDisplayMode::Graphic) sendHoldoff_ = kStartHoldoff;
        if (!state_.ConverterPresent) {
            news_.Tell(TLinkNews::ConverterConnected);
            // A terminal answers the converter, so it is there; said once, not again at the display frame.
            state_.ConverterPresent = 1;
        }
        news_.Tell(programming ? TLinkNews::ProgConnected : TLinkNews::OperConnected);
        if (other != 0) news_.Tell(TLinkNews::BothTerminals);
    }
    mine = kTerminalCountdown;
}

void TLinkEngine::OnDisplay() {
    if (state_.IdentificationState == TIdentification::Requested) {
        // The identify request went unanswered: ask again.
        state_.IdentificationState = TIdentification::None;
        queue_.ResetToIdentify();
    } else if (sendHoldoff_ > 0) {
        --sendHoldoff_;
    }

    if (--pollDivider_ == 0) {
        pollDivider_ = kPollPeriod;
        if (queue_.Empty()) {
            TRequest poll;
            poll.Active = 1;
            poll.Code = req::ReadData;
            poll.Address = converter_.StatusAddress;
            poll.Value1 = 1;
            queue_.Append(poll);
        }
    }

    FollowDisplayFrame(false);
    FollowPresence();

    if (sendHoldoff_ == 0 && state_.OperTerminalCountdown == 0 && turnIsCurrent_) {
        // A turn nobody else wants goes to the trend, once the converter is identified.
        if (trend_ && queue_.Empty() && state_.IdentificationState == TIdentification::Identified)
            if (const auto sample = trend_->OfferTurn()) queue_.Append(*sample);
        SendNextRequest();
    }
}

void TLinkEngine::FollowDisplayFrame(bool keepQueue) {
    const TBytes& p = rxPayload_;
    const bool hasStatus = p.size() > display::Status;
    const std::uint8_t status = hasStatus ? p[display::Status] : 0;
    const auto cells = p.begin() + static_cast<std::ptrdiff_t>(display::Cells);
    switch (hasStatus ? status >> 4 : -1) {
    case 0:
    case 1:
        if (p.size() < display::CellsEnd) break; // too short to show or test
        if (modeCountdown_ > 0) {
            --modeCountdown_;
            if ((status & 3) < 3 && !std::all_of(cells, cells + kGraphicBarCells, IsGraphicCell))
                graphicCandidate_ = false;
            if (modeCountdown_ == 0 && graphicCandidate_) {
                sendHoldoff_ = kStartHoldoff;
                terminal_.SetDisplayMode(TDisplayMode::Graphic);
            }
        }
        terminal_.ShowDisplayLine(p);
        break;
    case 2: {
        if (p.size() < display::CellsEnd) break;
        const bool graphic =
            std::all_of(cells, p.begin() + static_cast<std::ptrdiff_t>(display::CellsEnd), IsGraphicModeByte);
        if (graphic != (terminal_.DisplayMode() == TDisplayMode::Graphic)) {
            sendHoldoff_ = kStartHoldoff;
            terminal_.SetDisplayMode(graphic ? TDisplayMode::Graphic : TDisplayMode::Text);
        }
        break;
    }
    case 14:
        pollDivider_ = kPollPeriod;
        // Requests queued before the converter's memory write are dropped, but a
        // line not yet identified keeps its identify request: a converter that
        // writes the terminal memory at power-up would otherwise never be identified.
        // A job that owns the line keeps its requests: it would lose its place.
        if (!keepQueue) {
            if (state_.IdentificationState == TIdentification::Identified)
                queue_.Clear();
            else
                queue_.ResetToIdentify();
        }
        terminal_.StoreMemoryBlock(p);
        break;
    case 15: {
        if (p.size() < display::WithEcho) break;
        terminal_.ShowDisplayLine(p);
        const std::uint16_t address = DisplayEchoAddress(p);
        TRequest answer;
        answer.Active = 1;
        answer.Code = req::MemoryAnswer;
        answer.Address = address;
        answer.Value1 = terminal_.MemoryByte(address);
        answer.Value2 = terminal_.MemoryByte(std::size_t{address} + 1);
        queue_.Append(answer);
        break;
    }
    default: break;
    }
}

void TLinkEngine::FollowPresence() {
    if (!state_.ConverterPresent) news_.Tell(TLinkNews::ConverterConnected);
    CountDownTerminals();
    state_.ConverterPresent = 1;
}

void TLinkEngine::CountDownTerminals() {
    if (state_.ProgTerminalCountdown > 0 && --state_.ProgTerminalCountdown == 0)
        news_.Tell(TLinkNews::ProgDisconnected);
    if (state_.OperTerminalCountdown > 0 && --state_.OperTerminalCountdown == 0)
        news_.Tell(TLinkNews::OperDisconnected);
}

void TLinkEngine::NoteTerminal(bool programming) {
    std::uint8_t& mine = programming ? state_.ProgTerminalCountdown : state_.OperTerminalCountdown;
    if (mine == 0) news_.Tell(programming ? TLinkNews::ProgConnected : TLinkNews::OperConnected);
    mine = kTerminalCountdown;
}

void TLinkEngine::OnDataWords() {
    if (trend_ && answered_ && trend_->OnAnswer(*answered_, rxPayload_)) {
        // The converter waits for the PC after an answer: the idle frame (or whatever
        // is queued) ends its wait, so the next display frame and turn come sooner.
        if (sendHoldoff_ == 0 && state_.OperTerminalCountdown == 0 && turnIsCurrent_) SendNextRequest();
        return;
    }
    // Only the status poll's answer names a changed parameter.
    if (!answered_ || answered_->Address != converter_.StatusAddress || answered_->Count != 1) return;
    const std::uint16_t param = PayloadWord(rxPayload_, 0);
    if (param > 0 && param != lastSeenChanged_ && param < converter_.ParamTable.size()) {
        const std::uint16_t line = converter_.ParamTable[param].MenuIndex;
        // Menu index 0 means no line shows the parameter.
        if (line != 0 && line < converter_.MenuTable.size()) {
            converter_.MenuTable[line].Flags |= TMenuFlag::ChangedInConverter;
            events_.ParameterChangedInConverter(line);
        }
    }
    const TKArray& identity = converter_.Identity;
    if (identity.Length() >= kIdentificationWords && identity.Word(0) >= kNewVersionWord) lastSeenChanged_ = 0;
}

// ---------------------------------------------------------------- sending

bool TLinkEngine::SendNextRequest() {
    if (queue_.Empty() || !MaySendRead(queue_.Front().Code, queue_.Front().Address, queue_.Front().Value1)) {
        SendIdle();
        return false;
    }
    const TRequest head = queue_.Front();
    queue_.PopFront();
    SendRequest(head);
    return true;
}

void TLinkEngine::SendIdle() {
    sendPayload_ = BuildIdlePayload(terminal_.KeyByte0(), terminal_.KeyByte1());
    const TBytes frame = EncodeFrame(sendPayload_);
    if (writer_.IsOpen()) writer_.Write(frame);
    terminal_.ApplyKeyRelease();
}

void TLinkEngine::SendRequest(const TRequest& head) {
    const std::uint8_t key0 = terminal_.KeyByte0();
    const std::uint8_t key1 = terminal_.KeyByte1();
    bool parameter = false;
    std::optional<TRequest> read;
    TWords values;
    switch (head.Code) {
    case req::MemoryAnswer:
        values = {static_cast<std::uint16_t>((Low(head.Value1) << 8) | Low(head.Value2))};
        break;
    case req::Identify:
        values = {head.Value1};
        state_.IdentificationState = TIdentification::Requested;
        break;
    case req::ReadConfig:
    case req::ReadExtended:
    case req::ReadData:
        values = {head.Value1};
        read = head;
        break;
    case req::ReadParamP:
    case req::ReadParamQ:
    case req::ReadParamS:
        pendingRead_ = head;
        parameter = true;
        break;
    case req::WriteParam1:
        values = {head.Value1};
        pendingWrite_ = head;
        parameter = true;
        break;
    case req::WriteParam2:
        values = {head.Value1, head.Value2};
        pendingWrite_ = head;
        parameter = true;
        break;
    case req::WriteParam4:
        values = {head.Value1, head.Value2, head.Value3, head.Value4};
        pendingWrite_ = head;
        parameter = true;
        break;
    default: break;
    }
    const auto address = static_cast<std::uint16_t>(head.Address & 0xFFFF);
    sendPayload_ = BuildRequestPayload(key0, key1, head.Code, address, values);
    const TBytes frame = EncodeFrame(sendPayload_);
    // With the port closed the request is lost; it has left the queue all the same.
    if (writer_.IsOpen() && writer_.Write(frame)) {
        if (read) reads_.Sent(read->Code, read->Address, read->Value1, NowMs());
        if (parameter) echoes_.Sent(address, NowMs());
    }
    terminal_.ApplyKeyRelease();
}

std::uint16_t TLinkEngine::SendBlockRead(std::uint8_t code, std::uint32_t address, std::uint16_t maxCount) {
    // The largest block whose answer cannot be mistaken for that of an earlier
    // request still outstanding for another address.
    std::uint16_t count = maxCount;
    while (count > 0 && !MaySendRead(code, address, count)) --count;
    if (count == 0) return 0;
    TRequest& request = queue_.ReplaceWith(code);
    request.Address = address;
    request.Value1 = count;
    return SendNextRequest() ? count : 0;
}

// ---------------------------------------------------------------- poll timer

void TLinkEngine::OnTimerTick() {
    ++silence_;
    if (silence_ >= kBreakSilenceTicks && !breakSeen_ &&
        (state_.IdentificationState == TIdentification::Identified || check_ != TCheck::None))
        BreakLine();
    if (silence_ > kBusySilenceTicks && LineBusy()) events_.ShowConnectionLostPanel(busyMode_);
    if (silence_ > kLostSilenceTicks && state_.ConverterPresent) {
        if (!LineBusy()) {
            LoseConnection();
        } else {
            // The job keeps its window; the rest waits for its end or its resume.
            DeclareLost();
            lostWhileBusy_ = true;
        }
    }

    if (silence_ > kReadoutDueSilenceTicks) state_.ReadoutDue = 1;

    if (silence_ % kStatusScreenPeriod == 0 && !state_.ConverterPresent) {
        if (search_ && search_->SearchEnabled()) {
            search_->ScanStep();
            ShowLinkStatus(3);
        } else {
            ShowLinkStatus(writer_.IsOpen() ? 1 : 2);
        }
    }
}

void TLinkEngine::DeclareLost() {
    news_.Tell(TLinkNews::ConnectionLost);
    state_.ConverterPresent = 0;
    state_.ProgTerminalCountdown = 0;
    state_.OperTerminalCountdown = 0;
}

void TLinkEngine::LoseConnection() {
    if (!lostWhileBusy_) DeclareLost();
    lostWhileBusy_ = false;
    check_ = TCheck::None;
    reidentifyWhenFree_ = false;
    queue_.ResetToIdentify();
    reads_.Clear();
    echoes_.Clear();
    sendHoldoff_ = kStartHoldoff;
    state_.IdentificationState = TIdentification::None;
    if (trend_) trend_->ConnectionLost();
}

void TLinkEngine::SetBusyMode(TBusyMode mode) {
    const bool wasBusy = LineBusy();
    busyMode_ = mode;
    if (wasBusy && !LineBusy()) {
        // The job let go before the converter was identified anew: the idle line's
        // own steps take over.
        if (lostWhileBusy_)
            LoseConnection();
        else if (check_ != TCheck::None || reidentifyWhenFree_)
            ReidentifyWhenFree();
    }
    if (wasBusy != LineBusy()) {
        if (trend_) trend_->LineBusyChanged(LineBusy());
        events_.LineBusyChanged(LineBusy());
    }
}

void TLinkEngine::ShowLinkStatus(int kind) {
    modeCountdown_ = kModeDetectionFrames;
    graphicCandidate_ = true;
    terminal_.ShowStatusScreen(kind, kind == 3 && search_ ? search_->CurrentPortName() : std::string{});
}

// ---------------------------------------------------------------- converter check

void TLinkEngine::BreakLine() {
    breakSeen_ = true;
    // Answers still owed are lost with the break; a late one is not taken.
    reads_.Clear();
    const bool wasChecking = check_ != TCheck::None;
    check_ = TCheck::Identify;
    checkReadSent_ = false;
    if (wasChecking) return; // a check under way starts again from the identify request
    if (ILineJob* job = CurrentJob()) job->OnLineBreak();
    if (trend_) trend_->ConnectionLost();
}

void TLinkEngine::CheckConverter() {
    check_ = TCheck::Identify;
    checkReadSent_ = false;
}

void TLinkEngine::HandleCheckFrame(std::uint8_t type) {
    switch (type) {
    case kInvalidFrame: sendHoldoff_ = kInvalidFrameHoldoff; break;
    case msg::Configuration: OnCheckDirectory(); break;
    case msg::ConfigWords: OnCheckIdentity(); break;
    case msg::ProgTerminal: FollowTerminal(true); break;
    case msg::OperTerminal:
        FollowTerminal(false);
        if (sendHoldoff_ == 0 && state_.ProgTerminalCountdown == 0 && turnIsCurrent_) CheckTurn();
        break;
    case msg::Display:
        if (sendHoldoff_ > 0) --sendHoldoff_;
        // The terminal goes on showing the line; whoever owns the queue keeps it.
        FollowDisplayFrame(true);
        FollowPresence();
        if (sendHoldoff_ == 0 && state_.OperTerminalCountdown == 0 && turnIsCurrent_) CheckTurn();
        break;
    default: break;
    }
}

void TLinkEngine::CheckTurn() {
    if (check_ == TCheck::ReadIdentity) {
        if (!checkReadSent_) {
            if (MaySendRead(req::ReadConfig, checkIdentityStart_, checkIdentityLength_)) {
                TRequest read;
                read.Active = 1;
                read.Code = req::ReadConfig;
                read.Address = checkIdentityStart_;
                read.Value1 = checkIdentityLength_;
                SendRequest(read);
                checkReadSent_ = true;
                checkSentAtMs_ = NowMs();
            } else {
                SendIdle();
            }
            return;
        }
        if (NowMs() < checkSentAtMs_ + TBlockReader::AnswerWindowMs(checkIdentityLength_)) {
            SendIdle();
            return;
        }
        // The identity did not come: ask for the directory again.
        check_ = TCheck::Identify;
    }
    // The directory answer comes at once; a display frame instead means it was lost.
    TRequest identify;
    identify.Active = 1;
    identify.Code = req::Identify;
    SendRequest(identify);
}

void TLinkEngine::OnCheckDirectory() {
    if (check_ != TCheck::Identify || PayloadWordCount(rxPayload_) < kDirectoryWordCount) return;
    TWords words(kDirectoryWordCount);
    for (std::size_t k = 0; k < kDirectoryWordCount; ++k) words[k] = PayloadWord(rxPayload_, k);
    const std::uint16_t start = words[30];
    if (start > kIdentityEnd || kIdentityEnd - start < kIdentificationWords) return;
    checkIdentityStart_ = start;
    checkIdentityLength_ = static_cast<std::uint16_t>(kIdentityEnd - start);
    check_ = TCheck::ReadIdentity;
    checkReadSent_ = false;
    // The PC speaks at once after the directory, as on the first identification.
    CheckTurn();
}

void TLinkEngine::OnCheckIdentity() {
    if (check_ != TCheck::ReadIdentity || !checkReadSent_ || !answered_ ||
        answered_->Address != checkIdentityStart_ || answered_->Count != checkIdentityLength_)
        return;
    TWords received(checkIdentityLength_);
    for (std::size_t k = 0; k < received.size(); ++k) received[k] = PayloadWord(rxPayload_, k);
    check_ = TCheck::None;
    // The same converter answers with the same whole identity block: its type,
    // serial number and software.
    if (converter_.Identity.Loaded && received == converter_.Identity.Words)
        ConverterConfirmed();
    else
        ConverterChanged(received);
}

void TLinkEngine::ConverterConfirmed() {
    otherIdentity_.clear();
    state_.IdentificationState = TIdentification::Identified;
    if (lostWhileBusy_) {
        lostWhileBusy_ = false;
        ShowIdentified();
    }
    if (ILineJob* job = CurrentJob()) job->OnConverterConfirmed();
}

void TLinkEngine::ConverterChanged(const TWords& identity) {
    otherIdentity_ = identity;
    lostWhileBusy_ = false;
    // The model stays the old converter's until the new one's tables are read; the
    // status bar says at once who is on the line.
    TFrequencyConverter other;
    other.Identity.Store(identity);
    try {
        news_.ShowConverter(other);
    } catch (const TRangeError&) {
        // An identity the model cannot show: the status bar says the link is up, no more.
    }
    news_.Tell(TLinkNews::ConverterChanged);
    state_.IdentificationState = TIdentification::None;
    reidentifyWhenFree_ = true;
    if (ILineJob* job = CurrentJob()) job->OnConverterChanged();
    if (!LineBusy()) ReidentifyWhenFree();
}

void TLinkEngine::ReidentifyWhenFree() {
    // The dispatcher identifies the converter as on a new connection: a different one
    // gets its tables read; the same one is taken up again.
    check_ = TCheck::None;
    reidentifyWhenFree_ = false;
    state_.IdentificationState = TIdentification::None;
    queue_.ResetToIdentify();
    pendingWrite_.reset();
    pendingRead_.reset();
    sendHoldoff_ = kStartHoldoff;
}

void TLinkEngine::Reidentify(std::uint16_t holdoff) {
    queue_.ResetToIdentify();
    sendHoldoff_ = holdoff;
    state_.IdentificationState = TIdentification::None;
}

bool TLinkEngine::Identified() const {
    return state_.IdentificationState == TIdentification::Identified && converter_.Identity.Loaded;
}

} // namespace tvx
