#pragma once
// The converter's side of the terminal line. Driven by calls, deterministic for a
// seed: OnBytesFromPc hands it what the PC wrote, Advance moves its clock, and the
// bytes it puts on the line reach the PC through the sink, paced at 19200 baud 8N1
// (1920 bytes a second) unless pacing is switched off.
#include "protocol/Bytes.h"
#include "protocol/DisplayFrame.h"
#include "sim/SimDescription.h"
#include "sim/SimImage.h"
#include "sim/SimValues.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace tvx {

inline constexpr std::uint32_t kSimLineBytesPerSecond = 1920;

// Event codes the emulation writes into its event log as things happen.
namespace simevent {
inline constexpr std::uint16_t Start = 1;
inline constexpr std::uint16_t Stop = 2;
inline constexpr std::uint16_t FaultReset = 3;
inline constexpr std::uint16_t ParameterChanged = 4;
} // namespace simevent

// Keys of the terminal: bit masks in the two key bytes of the PC's frames.
struct TSimKey {
    int byte;
    std::uint8_t mask;
};
namespace simkey {
inline constexpr TSimKey Up{1, 0x04}, Left{0, 0x10}, D{1, 0x20}, Right{1, 0x02}, Down{1, 0x01}, Esc{0, 0x04},
    Enter{0, 0x08}, K{1, 0x08}, I{1, 0x10}, A{0, 0x01}, S{0, 0x02};
}

struct TSimOptions {
    std::uint64_t seed = 1;
    bool paced = true;
    std::uint32_t replyWindowMicros = 40000; // how long the converter waits for a terminal's answer
    std::uint32_t turnaroundMicros = 2000;   // from a PC frame to the next display frame
    // The converter stores its identity in the terminal's memory at power-up and reads it
    // back; with a period (display frames) it also keeps a running copy of its values there.
    bool terminalMemoryCheck = true;
    std::uint32_t terminalMemoryPeriod = 0;
};

// A write answered with a result code that means nothing (2, 4, 5, 7 and up).
struct TSimOddResult {
    TWriteResult code{4};
    // 0: the code stays and the value is not stored. Otherwise the converter settles
    // the write after this long: the code turns into the write's own result (0, with
    // the value stored, when it takes it); another request meanwhile keeps its own
    // echo, and another write meanwhile replaces the one waiting.
    std::uint32_t settleAfterMs = 0;
    // The value is stored at once (when the converter takes it) while the code stays.
    bool storedAtOnce = false;
};

// Faults and situations that tests and users switch on.
struct TSimFaults {
    std::map<std::uint16_t, TRefusalReason> refuse; // parameter -> reason (any byte; 1-5 are named)
    std::set<std::uint16_t> outOfLimits;           // parameters whose writes are answered "out of limits"
    std::set<std::uint16_t> busyOnce;              // parameters whose next write is answered "busy" once
    bool busyOnceEvery = false;                    // the first write of every parameter is answered "busy"
    std::map<std::uint16_t, TSimOddResult> oddResult; // parameters whose writes get a code that means nothing
    bool neverEcho = false;                        // parameter requests are never echoed
    double corruptFraction = 0;                    // share of outgoing frames with a broken checksum
    double dropFraction = 0;                       // share of answers ('C', 'c', 'd', 'e') not sent
    double lateFraction = 0;                       // share of requests answered only after the next display frame
    bool silent = false;                           // the converter sends nothing and ignores the line
    bool progTerminal = false;                     // a programming terminal answers every display frame
    bool operTerminal = false;                     // an operator terminal answers every display frame
    int passwordLevel = 0;                         // access level granted without a password (0-3)
};

struct TSimMemoryAnswer {
    std::uint16_t address = 0;
    std::uint8_t first = 0;
    std::uint8_t second = 0;
};

struct TSimCounters {
    std::uint64_t bytesSent = 0;
    std::uint64_t displayFrames = 0;
    std::uint64_t answerFrames = 0;
    std::uint64_t pcFrames = 0;
    std::uint64_t badPcFrames = 0;
    std::uint64_t corruptedFrames = 0;
    std::uint64_t droppedAnswers = 0;
    std::uint64_t lateAnswers = 0;
    std::uint64_t memoryWrites = 0; // terminal-memory write frames sent
    std::uint64_t memoryAnswerMismatches = 0;
    std::uint64_t memoryReadsUnanswered = 0;
};

class TConverterSim {
public:
    using TSink = std::function<void(std::span<const std::uint8_t>)>;

    // Builds the converter's memory from the description; null with `error` set when it does not fit.
    static std::unique_ptr<TConverterSim> Create(const TSimDescription& description, const TSimOptions& options,
                                                 TSink sink, std::string& error);
    TConverterSim(TSimDescription description, TConverterImage image, const TSimOptions& options, TSink sink);

    void OnBytesFromPc(std::span<const std::uint8_t> bytes);
    void Advance(std::uint64_t micros);
    void AdvanceMs(std::uint32_t ms) { Advance(std::uint64_t{ms} * 1000u); }
    std::uint64_t NowMicros() const { return m_now; }
    // When something is next due (a byte on the line or a converter step).
    std::uint64_t NextDueMicros() const;

    TSimFaults& Faults() { return m_faults; }
    const TSimCounters& Counters() const { return m_counters; }
    void SetPaced(bool paced) { m_options.paced = paced; }
    void SetReportReasons(bool on);
    // Told of every parameter write the converter answers: the parameter, the words
    // written and the result code.
    using TWriteObserver =
        std::function<void(std::uint16_t param, std::span<const std::uint16_t> values, TWriteResult result)>;
    void SetWriteObserver(TWriteObserver observer) { m_writeObserver = std::move(observer); }

    // What happens at the converter itself.
    void SetRunning(bool running);
    bool Running() const { return m_running; }
    void ChangeParameterAtConverter(std::uint16_t param, std::uint16_t value);
    void TriggerFault(std::uint16_t errorCode);
    bool Faulted() const { return m_faultCode != 0; }
    void WriteTerminalMemory(std::uint16_t address, const std::array<std::uint8_t, 16>& bytes);
    void RequestTerminalMemory(std::uint16_t address);
    const std::vector<TSimMemoryAnswer>& MemoryAnswers() const { return m_memoryAnswers; }

    // Inspection.
    const TConverterImage& Image() const { return m_image; }
    const TSimDescription& Description() const { return m_d; }
    std::uint16_t RamWord(std::size_t i) const { return i < m_ram.size() ? m_ram[i] : 0; }
    std::uint16_t StatusWord() const { return m_statusWord; }
    std::uint16_t ExtendedWord(std::size_t i) const { return i < m_extended.size() ? m_extended[i] : 0; }
    bool GraphicMode() const { return m_graphic; }
    // The four rows as the terminal shows them, in UTF-8.
    std::array<std::string, 4> ScreenRows() const;
    std::uint16_t ParamOfCode(std::uint16_t code) const;
    std::uint16_t CodeOfParam(std::uint16_t param) const;
    // The checks of a write, without changing anything: result code and reason.
    std::pair<TWriteResult, TRefusalReason> CheckWrite(std::uint16_t param, std::uint8_t code,
                                                       std::span<const std::uint16_t> values) const;

private:
    struct TOutByte {
        std::uint64_t due;
        std::uint8_t byte;
    };
    enum class TPhase { Idle, WaitReply };
    enum class TScreen { Home, Menu, Edit };

    void Pump();
    void HandleInput();
    void HandlePcFrame(const TBytes& p);
    void RunDueSteps();
    void Enqueue(TBytes payload, bool answer);
    void EmitDisplayCycle();
    TBytes DisplayPayload();
    void GiveTurnAfterFrame(bool answered);
    TBytes WordsAnswer(std::uint8_t type, std::uint16_t address, std::uint16_t count, int space);
    void ParameterRead(std::uint8_t code, std::uint16_t address);
    void ParameterWrite(std::uint8_t code, std::uint16_t address, std::span<const std::uint16_t> values);
    void Store(std::uint16_t param, std::uint8_t code, std::span<const std::uint16_t> values);
    void UpdateLive();
    void AppendLog(bool errorLog, std::uint16_t code);
    int AccessLevel() const;

    // Terminal user interface.
    void OnKeys(std::uint8_t key0, std::uint8_t key1);
    void OnKey(const TSimKey& key);
    std::string ValueTextOf(std::uint16_t param, std::uint16_t raw) const;
    std::string LiveText(simvalue::TLive role) const;
    std::string StatusText() const;
    int Depth(std::size_t line) const;
    std::size_t NextSibling(std::size_t line, int direction) const;
    void ShowMessage(const std::string& text);
    std::uint16_t StepEditValue(int steps) const;

    TSimDescription m_d;
    TConverterImage m_image;
    TSimOptions m_options;
    TSink m_sink;
    TWriteObserver m_writeObserver;
    TSimFaults m_faults;
    TSimCounters m_counters;
    TSimRandom m_random;

    TWords m_ram;
    TWords m_extended;
    std::uint16_t m_statusWord = 0;
    std::map<std::uint16_t, std::uint16_t> m_paramOfCode;
    std::map<std::uint16_t, simvalue::TLive> m_liveRole; // parameter -> live value

    std::uint64_t m_now = 0;
    std::deque<TOutByte> m_out;
    std::uint64_t m_lineFree = 0;
    std::uint64_t m_burstStart = 0;
    std::uint64_t m_burstBytes = 0;
    TBytes m_input;
    bool m_pumping = false;

    TPhase m_phase = TPhase::Idle;
    std::uint64_t m_nextDisplay = 0;
    std::uint64_t m_replyDeadline = 0;
    std::uint64_t m_nextLive = 0;
    std::uint64_t m_frameCount = 0;

    // Requests held back to be answered after the next display frame.
    std::deque<TBytes> m_deferred;
    bool m_answeringDeferred = false;

    // Result bytes of the last parameter request (payload offsets 19-28).
    // The display frame's echo bytes, from display::EchoAddress on.
    std::array<std::uint8_t, display::Longest - display::EchoAddress> m_result{};
    std::set<std::uint16_t> m_busyDone;
    // A write answered with a code that means nothing, to be settled at `due`.
    struct TOddPending {
        std::uint64_t due = 0;
        std::uint16_t param = 0;
        std::uint8_t request = 0; // the write's request code
        TWriteResult code{};      // the result code it was answered with
        TWords values;
    };
    std::optional<TOddPending> m_oddPending;
    void SettleOddResult();
    // The write's result (and, when the converter tells, its reason) in the echo.
    void EchoResult(TWriteResult result, TRefusalReason reason = TRefusalReason::None);

    // Terminal memory traffic.
    std::deque<std::pair<std::uint16_t, std::array<std::uint8_t, 16>>> m_memoryWrites;
    std::deque<std::uint16_t> m_memoryReads;
    std::map<std::uint16_t, std::array<std::uint8_t, 16>> m_memoryWritten;
    bool m_memoryReadOutstanding = false;
    std::uint16_t m_memoryReadAddress = 0;
    std::uint64_t m_memoryReadFrame = 0;
    std::vector<TSimMemoryAnswer> m_memoryAnswers;
    std::uint16_t m_memoryCursor = 0;
    std::uint16_t m_memoryLastWritten = 0;

    // Drive state.
    bool m_running = false;
    std::uint16_t m_faultCode = 0;
    double m_frequency = 0; // Hz
    std::uint64_t m_runMicros = 0;

    // Keypad.
    std::uint8_t m_keys0 = 0;
    std::uint8_t m_keys1 = 0;
    bool m_graphic = false;
    TScreen m_screen = TScreen::Home;
    std::size_t m_line = 0;
    std::uint16_t m_editValue = 0;
    std::string m_message;
    std::uint64_t m_messageUntil = 0;
};

} // namespace tvx
