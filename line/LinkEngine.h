#pragma once
// The line's core on the PC side: follows the frames the converter and its
// terminals put on the line, identifies the converter, feeds the on-screen
// terminal, decides when it is the PC's turn and sends one request per turn from
// the request queue. The 100 ms poll timer counts silence, declares the
// connection lost and drives the automatic port search.
//
// Everything here runs on the main thread: the port thread hands over one chunk
// at a time and waits, so no lock is needed.
#include "line/EchoTracker.h"
#include "line/LinkInterfaces.h"
#include "line/LinkState.h"
#include "line/ReadTracker.h"
#include "protocol/Bytes.h"
#include "protocol/RequestQueue.h"

#include <cstdint>
#include <optional>

namespace tvx {

class TFrequencyConverter;
class TTerminalState;
class TTrendSampler;

// Where request frames go. The port thread satisfies it through TPortWriter.
class ILineWriter {
public:
    virtual ~ILineWriter() = default;
    virtual bool IsOpen() const = 0;
    virtual bool Write(const TBytes& frame) = 0;
};

// Adapts anything with IsOpen() and Write(const TBytes&) (the port thread) to ILineWriter.
template <typename TPort>
class TPortWriter final : public ILineWriter {
public:
    explicit TPortWriter(TPort& port) : port_(port) {}
    bool IsOpen() const override { return port_.IsOpen(); }
    bool Write(const TBytes& frame) override { return port_.Write(frame); }

private:
    TPort& port_;
};

class TLinkEngine {
public:
    // Silence, in 100 ms ticks, after which things happen.
    static constexpr std::uint16_t kBusySilenceTicks = 8;
    // A silence this long is a break in the line, after which the converter is
    // identified anew before anything else goes out. A healthy line brings a display
    // frame every few tens of milliseconds; a busy PC or a buffering adapter can
    // hold chunks back by up to about 300 ms more, which spans at most 4 ticks.
    // Five ticks (above 400 ms) stay clear of that and still catch any break of
    // half a second, far below the connection-lost time a move of the cable takes.
    static constexpr std::uint16_t kBreakSilenceTicks = 5;
    static constexpr std::uint16_t kLostSilenceTicks = 15;
    static constexpr std::uint16_t kReadoutDueSilenceTicks = 50;
    static constexpr std::uint16_t kStatusScreenPeriod = 5;
    static constexpr std::uint8_t kPollPeriod = 10;          // display frames between status polls
    static constexpr std::uint8_t kTerminalCountdown = 3;    // display frames a terminal stays "present"
    static constexpr std::uint16_t kStartHoldoff = 5;
    static constexpr std::uint16_t kInvalidFrameHoldoff = 2;
    static constexpr std::uint8_t kModeDetectionFrames = 4;
    // The longest frame on the line (255-byte payload); bytes beyond it without an
    // end byte are line noise and are not kept.
    static constexpr std::size_t kMaxFrameBytes = 5 + 2 * 255;
    // What is kept of the line while a message holds the handlers up: older frames
    // are long out of date by the time they could be handled.
    static constexpr std::size_t kMaxBacklogBytes = 8192;

    TLinkEngine(TFrequencyConverter& converter, TTerminalState& terminal, ILineWriter& writer,
                ILinkNews& news, ILinkEvents& events, IPortSearch* search = nullptr);

    // ---- Reception ----
    // The port thread's receive callback. Every complete frame of the received text
    // is handled, in order, before it returns: by the dispatcher, or by the job that
    // owns the line in busy modes 1 and 2. A frame left waiting for the next chunk
    // would be acted on late, and a backlog would grow whenever chunks come merged.
    void OnChunk(const TBytes& chunk);
    void SetReadoutJob(ILineJob* job) { readoutJob_ = job; }
    void SetTransferJob(ILineJob* job) { transferJob_ = job; }
    // The live trend's sampler, which gets the free turns of busy mode Dispatcher.
    void SetTrendSampler(TTrendSampler* sampler) { trend_ = sampler; }
    // While a frame is handled: false when the received text already holds a later
    // frame of the converter, so this frame's turn has passed and an answer now
    // would come late (a terminal's answer after a display frame does not end the turn).
    bool TurnIsCurrent() const { return turnIsCurrent_; }
    // While a block answer ('c', 'd', 'e') is handled: the request it answers, or
    // empty when it answers none that is outstanding.
    const std::optional<TSentRead>& AnsweredRead() const { return answered_; }
    // The payload of the last frame decoded here.
    const TBytes& ReceivedPayload() const { return rxPayload_; }

    void SetClock(const ILineClock* clock) { clock_ = clock ? clock : &steadyClock_; }
    std::uint64_t NowMs() const { return clock_->NowMs(); }

    // ---- Sending ----
    TRequestQueue& Queue() { return queue_; }
    const TRequestQueue& Queue() const { return queue_; }
    // Puts the head of the queue (or the idle frame) on the line and removes it.
    // A block read whose answer could not be told from an outstanding one's
    // (TReadTracker) stays at the head and the idle frame goes instead: false.
    bool SendNextRequest();
    // Whether a block read of these words could go now.
    bool MaySendRead(std::uint8_t code, std::uint32_t address, std::uint16_t count) const {
        return reads_.MaySend(code, address, count, NowMs());
    }
    // Puts a block read of at most `maxCount` words on the line as the only queued
    // request; the words actually asked for (fewer when a request of that length is
    // outstanding elsewhere), or 0 when none could go now.
    std::uint16_t SendBlockRead(std::uint8_t code, std::uint32_t address, std::uint16_t maxCount);
    // What the display lines may echo (TEchoTracker).
    bool MayEcho(std::uint16_t address) const { return echoes_.MayEcho(address, NowMs()); }
    // The parameter requests sent last are no one's any more (a transfer starts).
    void ForgetPending() {
        pendingWrite_.reset();
        pendingRead_.reset();
    }

    // ---- Poll timer ----
    void OnTimerTick();
    // Ticks since the last chunk.
    std::uint16_t SilenceCounter() const { return silence_; }
    // The terminal's status screens (0 start, 1 converter silent, 2 no port, 3
    // search); restarts the display-mode detection.
    void ShowLinkStatus(int kind);

    // ---- The converter check ----
    // Identifies the converter on the line anew (identify request, table directory,
    // the whole identity block) and compares it with the model's. Started by a
    // break in the line while the converter is identified, and by a job before it
    // reports its result. Meanwhile no frame reaches the job or the dispatcher; the
    // job then hears OnConverterConfirmed or OnConverterChanged.
    void CheckConverter();
    // The identity block of the other converter the last check found, empty when
    // it found the model's own.
    const TWords& OtherConverter() const { return otherIdentity_; }

    // ---- Link state ----
    // The far end as the line sees it. The jobs that own the line change it through
    // the calls below.
    const TLinkState& LinkState() const { return state_; }
    TBusyMode BusyMode() const { return busyMode_; }
    // Tells the windows when the line becomes busy or free, so that the commands that
    // would take it follow.
    void SetBusyMode(TBusyMode mode);
    bool LineBusy() const { return busyMode_ != TBusyMode::Dispatcher; }
    // The converter has answered its identification and its identity is stored:
    // parameters may be exchanged with it.
    bool Identified() const;
    // Display frames to let pass before the PC speaks again (after a start, a mode
    // change, a modal dialog).
    std::uint16_t SendHoldoff() const { return sendHoldoff_; }
    void SetSendHoldoff(std::uint16_t holdoff) { sendHoldoff_ = holdoff; }

    // ---- Shared with the jobs that own the line ----
    // A display frame's content: its line, the display mode, the terminal memory
    // (a memory write empties the queue unless `keepQueue`), memory read requests.
    void FollowDisplayFrame(bool keepQueue);
    // A display frame's presence bookkeeping: the converter, the terminal countdowns.
    void FollowPresence();
    // A terminal's answer ('K' or 'k'): its countdown and journal lines.
    void FollowTerminal(bool programming);
    // The same while a readout holds the line, which keeps the PC's turns as they
    // are: the terminal's countdown and its "connected" line only.
    void NoteTerminal(bool programming);
    // A display frame counts the terminals down; one that reaches 0 has left.
    void CountDownTerminals();
    // A display frame takes one off the send holdoff.
    void CountDownHoldoff() {
        if (sendHoldoff_ > 0) --sendHoldoff_;
    }
    // What was received and not yet cut into frames is stale (a job paused for a
    // message, or one that has just taken the line).
    void DropReceived() { rxBuffer_.clear(); }
    // The tables are to be read at the next identification (a parameter that changes
    // others has been written), or they have just been read.
    void SetReadoutDue(bool due) { state_.ReadoutDue = due ? 1 : 0; }
    // The converter is identified anew as on a new connection, after `holdoff`
    // display frames (a transfer that wrote a parameter changing others).
    void Reidentify(std::uint16_t holdoff);
    // The PC wrote this parameter: the status poll naming it is no change at the converter.
    void NoteOwnWrite(std::uint16_t param) { lastSeenChanged_ = param; }

private:
    // Tests look at and set up the inner state through it.
    friend class TLinkEngineProbe;

    class TSteadyClock final : public ILineClock {
    public:
        std::uint64_t NowMs() const override;
    };

    void DrainFrames();
    bool LaterConverterFrameWaiting() const;
    void HandleFrame(std::uint8_t type);
    void OnConfiguration();
    void OnConfigWords();
    void OnTerminalAnswer(bool programming);
    void OnDisplay();
    void OnDataWords();
    void ShowIdentified();
    void LoseConnection();
    void DeclareLost();
    ILineJob* CurrentJob() const;
    void SendRequest(const TRequest& request);
    void SendIdle();
    void BreakLine();
    void HandleCheckFrame(std::uint8_t type);
    void CheckTurn();
    void OnCheckDirectory();
    void OnCheckIdentity();
    void ConverterConfirmed();
    void ConverterChanged(const TWords& identity);
    void ReidentifyWhenFree();

    TFrequencyConverter& converter_;
    TTerminalState& terminal_;
    ILineWriter& writer_;
    ILinkNews& news_;
    ILinkEvents& events_;
    IPortSearch* search_;
    ILineJob* readoutJob_ = nullptr;
    ILineJob* transferJob_ = nullptr;
    TTrendSampler* trend_ = nullptr;
    TSteadyClock steadyClock_;
    const ILineClock* clock_ = &steadyClock_;
    TReadTracker reads_;
    TEchoTracker echoes_;
    std::optional<TSentRead> answered_;
    bool turnIsCurrent_ = true;
    bool draining_ = false;

    // The converter check: asking for the directory, then for the identity block.
    enum class TCheck : std::uint8_t { None, Identify, ReadIdentity };
    TCheck check_ = TCheck::None;
    std::uint16_t checkIdentityStart_ = 0;
    std::uint16_t checkIdentityLength_ = 0;
    bool checkReadSent_ = false;
    std::uint64_t checkSentAtMs_ = 0;
    // This silence has been taken as a break already.
    bool breakSeen_ = false;
    bool lostWhileBusy_ = false;
    // Another converter is on the line: identify it once the job has let go.
    bool reidentifyWhenFree_ = false;
    TWords otherIdentity_;

    TRequestQueue queue_;
    std::optional<TRequest> pendingWrite_;
    std::optional<TRequest> pendingRead_;
    TBytes sendPayload_;

    TBytes rxBuffer_;
    TBytes rxPayload_;
    std::uint16_t silence_ = 0;
    TLinkState state_;
    TBusyMode busyMode_ = TBusyMode::Dispatcher;
    std::uint16_t sendHoldoff_ = kStartHoldoff;
    std::uint8_t pollDivider_ = kPollPeriod;
    std::uint16_t lastSeenChanged_ = 0;
    std::uint8_t modeCountdown_ = 0;
    bool graphicCandidate_ = false;
};

} // namespace tvx
