/*
 * Simulates a frequency converter on a simulated microsecond clock. It sends display frames on its
 * own cycle, reads the frames the PC writes, answers identification and word reads with frames of
 * their own, and reports parameter reads and writes in the echo bytes of later display frames.
 * Around this it runs a drive model, a keypad menu and a terminal memory check. Advance moves the
 * clock and runs each step that falls due; Pump hands the queued bytes whose time has come to the
 * sink and parses what the PC wrote. The phase alternates between Idle, which waits for the next
 * display frame, and WaitReply, the PC's turn after a frame. Faults set in m_faults drop, corrupt,
 * delay or withhold frames, and a counter records each.
 */
#include "sim/ConverterSim.h"

#include "protocol/FrameCodec.h"
#include "protocol/TextCodec.h"
#include "protocol/ValueFormat.h"
#include "sim/SimValues.h"

#include <algorithm>
#include <cmath>

namespace tvx {
namespace {

// UpdateLive runs once per 100000 simulated microseconds; when Advance jumps further, RunDueSteps
// catches up with one step per interval that passed.
constexpr std::uint64_t kLiveStepMicros = 100000;
// A keypad message stays in the bottom screen row for two simulated seconds after ShowMessage.
constexpr std::uint64_t kMessageMicros = 2000000;
// WordsAnswer cuts every read to this count: a request for 200 words gets 125, and the reader must
// ask again for the rest.
constexpr std::uint16_t kMaxWordsPerAnswer = 125; // 5 + 2 * 125 bytes fill the 8-bit length
// RAM word 16 holds the entered password, which AccessLevel compares with the description's
// passwords.
constexpr std::uint16_t kPasswordParam = 16;
// While the description has parameter 17 and its RAM word is 0, CheckWrite refuses every other
// parameter with ChangeDisabled.
constexpr std::uint16_t kChangeEnableParam = 17;
constexpr std::uint16_t kMemoryIdentityAddress = 0x1000; // where the converter leaves its identity in the terminal
// The running copy of the RAM goes to terminal memory from this address on, offset by
// m_memoryCursor in bytes.
constexpr std::uint16_t kMemoryCopyBase = 0x1100;
// A terminal memory read still unanswered more than this many display frames after it was sent is
// dropped and counted as unanswered.
constexpr std::uint64_t kMemoryReadPatience = 8; // display frames to wait for a memory answer

// WordsAnswer chooses where a read is served from by these spaces: table area and identity, RAM
// and status word, or the extended words.
enum { kConfigSpace = 0, kDataSpace = 1, kExtendedSpace = 2 };

// Where a display frame's byte sits among the echo bytes the converter keeps.
constexpr std::size_t Echo(std::size_t offset) { return offset - display::EchoAddress; }

// The refusal of a write that needs the password of access level 1-3.
TRefusalReason PasswordReason(int level) {
    // This relies on the reasons for levels 2 and 3 following UserPassword in order: level 1 gives
    // UserPassword and level 3 gives UserPassword plus two.
    return static_cast<TRefusalReason>(static_cast<int>(TRefusalReason::UserPassword) + level - 1);
}

// The terminal's own character codes for the accented letters it can show.
std::uint8_t DisplayCode(unsigned char cp1250) {
    // Bytes with no case of their own, plain ASCII among them, pass through unchanged.
    switch (cp1250) {
    case 0xFC: return 129; // ü
    case 0xE9: return 130; // é
    case 0xCD: return 141; // Í
    case 0xC1: return 143; // Á
    case 0xC9: return 144; // É
    case 0xF5: return 147; // ő
    case 0xF6: return 148; // ö
    case 0xFB: return 150; // ű
    case 0xD6: return 153; // Ö
    case 0xDC: return 154; // Ü
    case 0xE1: return 160; // á
    case 0xED: return 161; // í
    case 0xF3: return 162; // ó
    case 0xFA: return 163; // ú
    case 0xB0: return 248; // °
    default: return cp1250;
    }
}

// The row is filled with spaces first, so shorter text leaves spaces; the cut at 16 counts
// converted bytes, not UTF-8 characters.
std::array<std::uint8_t, 16> DisplayRow(const std::string& utf8) {
    std::array<std::uint8_t, 16> row;
    row.fill(' ');
    const std::string bytes = Utf8ToCp1250(utf8);
    for (std::size_t i = 0; i < bytes.size() && i < 16; ++i) row[i] = DisplayCode(static_cast<unsigned char>(bytes[i]));
    return row;
}

// The code is split into four fields: the top 4 bits, 5 bits from bit 7, 4 bits from bit 3 and the
// low 3 bits. A field that is zero is left out. Example: 0x1188 (4488) gives 1, then 35 & 31 = 3,
// then 561 & 15 = 1, then 0, so the text is "1-3-1".
std::string CodeText(std::uint16_t code) {
    std::string t = std::to_string(code >> 12);
    if ((code >> 7) & 0x1F) t += "-" + std::to_string((code >> 7) & 0x1F);
    if ((code >> 3) & 0x0F) t += "-" + std::to_string((code >> 3) & 0x0F);
    if (code & 0x07) t += "-" + std::to_string(code & 0x07);
    return t;
}

// Pads with spaces by UTF-8 character count, then cuts to `width` characters, so a longer text
// loses its end.
std::string PadRight(std::string text, std::size_t width) {
    while (Utf8Length(text) < width) text += ' ';
    return Utf8Left(text, width);
}

// Example: PadLeft("7", 3) gives "  7". A text longer than `width` keeps its first `width`
// characters.
std::string PadLeft(std::string text, std::size_t width) {
    while (Utf8Length(text) < width) text = " " + text;
    return Utf8Left(text, width);
}

} // namespace

// The image is built from the description and the seed; when that fails, null is returned and
// `error` carries what BuildConverterImage reported.
std::unique_ptr<TConverterSim> TConverterSim::Create(const TSimDescription& description, const TSimOptions& options,
                                                     TSink sink, std::string& error) {
    TConverterImage image;
    if (!BuildConverterImage(description, options.seed, image, error)) return nullptr;
    return std::make_unique<TConverterSim>(description, std::move(image), options, std::move(sink));
}

TConverterSim::TConverterSim(TSimDescription description, TConverterImage image, const TSimOptions& options,
                             TSink sink)
    : m_d(std::move(description)), m_image(std::move(image)), m_options(options), m_sink(std::move(sink)),
      m_random(options.seed ^ 0xA5A5A5A5u) {
    // Both windows are at least 1 µs, so a deadline set from them always lies past the current
    // instant and Advance keeps moving.
    m_options.replyWindowMicros = std::max<std::uint32_t>(m_options.replyWindowMicros, 1);
    m_options.turnaroundMicros = std::max<std::uint32_t>(m_options.turnaroundMicros, 1);
    // RAM and extended words are working copies that the simulation changes; the image keeps the
    // tables, identity and directory.
    m_ram = m_image.ram;
    m_extended = m_image.extended;
    // Headings (parameter 0) get no entry, so ParamOfCode returns 0 both for them and for codes
    // the menu does not hold.
    for (const auto& line : m_d.menu)
        if (line.param != 0) m_paramOfCode[line.code] = line.param;
    // A parameter gets a live role only when its live name is one LiveByName knows; the rest are
    // plain settings.
    for (const auto& [index, p] : m_d.params)
        if (const auto live = simvalue::LiveByName(p.live)) m_liveRole[index] = *live;
    // The first display frame follows power-up after a short while, not at once.
    m_nextDisplay = 10000 + m_random.Below(20000);
    // The first UpdateLive runs here, so the live RAM words hold values before the first display
    // frame is sent.
    m_nextLive = kLiveStepMicros;
    UpdateLive();
    if (m_options.terminalMemoryCheck) {
        // Power-up: type name, serial number and software version go to the terminal,
        // then one word is read back to see that the terminal keeps what it is given.
        std::array<std::uint8_t, 16> block{};
        // The block holds up to 8 bytes of type name, then serial and version high byte first in
        // bytes 8 to 11; the rest stays zero.
        const std::string type = Utf8ToCp1250(m_d.identity.typeName);
        std::copy_n(type.begin(), std::min<std::size_t>(type.size(), 8), block.begin());
        block[8] = static_cast<std::uint8_t>(m_d.identity.serial >> 8);
        block[9] = static_cast<std::uint8_t>(m_d.identity.serial);
        block[10] = static_cast<std::uint8_t>(m_d.identity.version >> 8);
        block[11] = static_cast<std::uint8_t>(m_d.identity.version);
        WriteTerminalMemory(kMemoryIdentityAddress, block);
        // The read-back asks for address +8, the serial bytes. Writes go out before reads in
        // DisplayPayload, so the block is written first.
        RequestTerminalMemory(kMemoryIdentityAddress + 8);
    }
}

// Returns 0 for a code that has no parameter; every caller takes 0 to mean no echo or no
// parameter.
std::uint16_t TConverterSim::ParamOfCode(std::uint16_t code) const {
    const auto it = m_paramOfCode.find(code);
    return it == m_paramOfCode.end() ? 0 : it->second;
}

// Linear search that returns the first menu line holding `param`, or 0 when none does.
std::uint16_t TConverterSim::CodeOfParam(std::uint16_t param) const {
    for (const auto& line : m_d.menu)
        if (line.param == param) return line.code;
    return 0;
}

// Directory word 23 decides whether EchoResult reports refusal reasons. The identification answer
// sends the same word.
void TConverterSim::SetReportReasons(bool on) { m_image.directory[23] = on ? 1 : 0; }

// ---- clock and line ----------------------------------------------------

std::uint64_t TConverterSim::NextDueMicros() const {
    // Idle waits for the next display frame and WaitReply for the reply deadline. The result is
    // never earlier than m_now, so the clock never runs backwards.
    std::uint64_t next = m_phase == TPhase::Idle ? m_nextDisplay : m_replyDeadline;
    next = std::min(next, m_nextLive);
    if (m_oddPending) next = std::min(next, m_oddPending->due);
    if (!m_out.empty()) next = std::min(next, m_out.front().due);
    return std::max(next, m_now);
}

void TConverterSim::Advance(std::uint64_t micros) {
    const std::uint64_t target = m_now + micros;
    int sameInstant = 0;
    for (;;) {
        const std::uint64_t next = NextDueMicros();
        if (next > target) break;
        // Counts the steps that run at the same instant in a row; a step at a new instant resets
        // the count.
        sameInstant = next == m_now ? sameInstant + 1 : 0;
        // Every step moves its own deadline past the instant it ran at; this only guards.
        if (sameInstant > 100) break;
        m_now = next;
        RunDueSteps();
        Pump();
    }
    // The clock ends exactly at the target even when nothing was due. Example: Advance(250000)
    // from 0 steps through the live updates at 100000 and 200000, then stops at 250000.
    m_now = target;
    RunDueSteps();
    Pump();
}

void TConverterSim::OnBytesFromPc(std::span<const std::uint8_t> bytes) {
    // The bytes are only appended; a frame without its end byte waits in m_input for the next
    // call.
    m_input.insert(m_input.end(), bytes.begin(), bytes.end());
    Pump();
}

// Delivers the bytes whose time has come and handles what the PC wrote meanwhile.
// A sink that answers from inside its callback only appends to the input here.
void TConverterSim::Pump() {
    // Guard against re-entry: a sink that writes back from inside its callback reaches
    // OnBytesFromPc, which finds m_pumping set and returns. The outer loop then sees the new
    // input.
    if (m_pumping) return;
    m_pumping = true;
    for (;;) {
        TBytes chunk;
        // Unpaced, every queued byte goes out at once, whatever its due time.
        while (!m_out.empty() && (m_out.front().due <= m_now || !m_options.paced)) {
            chunk.push_back(m_out.front().byte);
            m_out.pop_front();
        }
        if (!chunk.empty()) {
            m_counters.bytesSent += chunk.size();
            if (m_sink) m_sink(chunk);
        }
        // Handling input may queue answers that are due at once, so the loop goes round again to
        // deliver them.
        if (!m_input.empty()) {
            HandleInput();
            continue;
        }
        // The loop ends only when nothing was delivered and no input is left.
        if (chunk.empty()) break;
    }
    m_pumping = false;
}

void TConverterSim::RunDueSteps() {
    // Odd results settle first, then the live steps run, then the reply timeout. A turn that just
    // timed out therefore gets its display frame in this same call.
    if (m_oddPending && m_oddPending->due <= m_now) SettleOddResult();
    // A while loop, so a long jump of the clock runs every missed live step at its own interval.
    while (m_nextLive <= m_now) {
        UpdateLive();
        m_nextLive += kLiveStepMicros;
    }
    if (m_phase == TPhase::WaitReply && m_replyDeadline <= m_now) {
        // Nobody answered in time: on with the next display frame.
        m_phase = TPhase::Idle;
        m_nextDisplay = m_now;
    }
    if (m_phase == TPhase::Idle && m_nextDisplay <= m_now) EmitDisplayCycle();
}

void TConverterSim::Enqueue(TBytes payload, bool answer) {
    // Only answers can be dropped, never display or terminal frames. A dropped answer takes no
    // line time.
    if (answer && m_random.Chance(m_faults.dropFraction)) {
        ++m_counters.droppedAnswers;
        return;
    }
    TBytes frame = EncodeFrame(payload);
    // Corruption can hit any frame, display frames included.
    if (m_random.Chance(m_faults.corruptFraction)) {
        // A wrong checksum character: still a well-formed character, so only the sum tells.
        frame[frame.size() - 2] = static_cast<std::uint8_t>(0x30 | ((frame[frame.size() - 2] + 1) & 0x0F));
        ++m_counters.corruptedFrames;
    }
    // A new burst starts only when the queue is empty and the line is free; otherwise the frame's
    // bytes follow the earlier ones back to back.
    if (m_out.empty() && m_lineFree <= m_now) {
        m_burstStart = m_now;
        m_burstBytes = 0;
    }
    for (const auto b : frame) {
        ++m_burstBytes;
        // Byte n of a burst is due n * 1000000 / kSimLineBytesPerSecond µs after the burst start,
        // with integer division, so a frame takes its real line time.
        const std::uint64_t due =
            m_options.paced ? m_burstStart + m_burstBytes * 1000000u / kSimLineBytesPerSecond : m_now;
        m_out.push_back({due, b});
        m_lineFree = due;
    }
    // Unpaced, the line is free again at once.
    if (!m_options.paced) m_lineFree = m_now;
}

// ---- the converter's cycle -------------------------------------------

void TConverterSim::EmitDisplayCycle() {
    // A silent converter sends nothing and looks again 100 ms later; the phase stays Idle.
    if (m_faults.silent) {
        m_nextDisplay = m_now + 100000;
        return;
    }
    ++m_frameCount;
    ++m_counters.displayFrames;
    Enqueue(DisplayPayload(), false);
    // The converter's own terminals answer each display frame.
    if (m_faults.progTerminal) Enqueue(TBytes{msg::ProgTerminal, 0, 0, 0, 0, 0, 0, 0}, false);
    // The terminal frames are queued behind the display frame, so the PC's turn begins only after
    // they too have left.
    if (m_faults.operTerminal) Enqueue(TBytes{msg::OperTerminal, 0, 0, 0, 0, 0, 0, 0}, false);
    // The reply window counts from when the last queued byte leaves the line, so a long frame does
    // not eat into the PC's turn.
    m_phase = TPhase::WaitReply;
    m_replyDeadline = std::max(m_lineFree, m_now) + m_options.replyWindowMicros;
    // Requests held back are answered now, after the display frame.
    if (!m_deferred.empty()) {
        // The held requests are swapped out, and while m_answeringDeferred is set HandlePcFrame
        // answers them rather than holding them again. Their answers queue behind the display
        // frame.
        std::deque<TBytes> late;
        late.swap(m_deferred);
        m_answeringDeferred = true;
        for (const TBytes& p : late) HandlePcFrame(p);
        m_answeringDeferred = false;
    }
}

TBytes TConverterSim::DisplayPayload() {
    // Every display payload has display::Longest bytes and starts zeroed, so any byte not set
    // below is 0.
    TBytes p(display::Longest, 0);
    p[0] = msg::Display;
    // Lamp bits go into byte 2 of the row frames: 0x04 while a fault code is set and 0x08 while
    // running.
    std::uint8_t lamps = 0;
    if (m_faultCode != 0) lamps |= 0x04;
    if (m_running) lamps |= 0x08;
    const auto rows = ScreenRows();
    // The frame counter decides the row, the mode frames and the timing of memory writes and
    // reads.
    const std::uint64_t n = m_frameCount;

    const std::uint32_t period = m_options.terminalMemoryPeriod;
    // A block goes out once every `period` frames, at offset period/8, and only when no write is
    // queued. It holds 8 RAM words from word cursor/2, each high byte first.
    if (period > 0 && n % period == period / 8 && m_memoryWrites.empty()) {
        // A running copy of the working values, 16 bytes at a time, above the identity block.
        std::array<std::uint8_t, 16> block{};
        for (std::size_t i = 0; i < 8; ++i) {
            const std::uint16_t w = RamWord(m_memoryCursor / 2u + i);
            block[2 * i] = static_cast<std::uint8_t>(w >> 8);
            block[2 * i + 1] = static_cast<std::uint8_t>(w);
        }
        m_memoryWrites.push_back({static_cast<std::uint16_t>(kMemoryCopyBase + m_memoryCursor), block});
        // The cursor moves 16 bytes and wraps at 2 * paramCount + 16. Example: with 100 parameters
        // it wraps at 216, so 208 is followed by 8.
        m_memoryCursor = static_cast<std::uint16_t>((m_memoryCursor + 16u) % (2u * m_image.paramCount + 16u));
    }
    // At offset period/2 one read is queued, and only after a block was written. It targets an
    // even offset from 0 to 14 inside the last written block.
    if (period > 0 && n % period == period / 2 && m_memoryReads.empty() && !m_memoryWritten.empty())
        m_memoryReads.push_back(static_cast<std::uint16_t>(m_memoryLastWritten + 2 * m_random.Below(8)));

    // A queued write takes the whole frame: byte 2 is 0xE0, the address follows high byte first,
    // then the 16 bytes. That frame shows no screen text.
    if (!m_memoryWrites.empty()) {
        const auto [address, block] = m_memoryWrites.front();
        m_memoryWrites.pop_front();
        m_memoryWritten[address] = block;
        m_memoryLastWritten = address;
        ++m_counters.memoryWrites;
        p[2] = 0xE0;
        p[3] = static_cast<std::uint8_t>(address >> 8);
        p[4] = static_cast<std::uint8_t>(address);
        std::copy(block.begin(), block.end(), p.begin() + 5);
        return p;
    }
    if (m_memoryReadOutstanding && n - m_memoryReadFrame > kMemoryReadPatience) {
        // No terminal answered: give up on that read.
        m_memoryReadOutstanding = false;
        ++m_counters.memoryReadsUnanswered;
    }
    // The four screen rows go out in turn, one per frame: row n % 4.
    const int row = static_cast<int>(n % 4);
    const auto text = DisplayRow(rows[static_cast<std::size_t>(row)]);
    // A read request carries the row text as usual, 0xF0 in byte 2 and the address in the first
    // two echo bytes. Only one read is outstanding at a time.
    if (!m_memoryReads.empty() && !m_memoryReadOutstanding) {
        m_memoryReadAddress = m_memoryReads.front();
        m_memoryReads.pop_front();
        m_memoryReadOutstanding = true;
        m_memoryReadFrame = n;
        p[2] = static_cast<std::uint8_t>(0xF0 | lamps | row);
        std::copy(text.begin(), text.end(), p.begin() + 3);
        p[display::EchoAddress] = static_cast<std::uint8_t>(m_memoryReadAddress >> 8);
        p[display::EchoAddress + 1] = static_cast<std::uint8_t>(m_memoryReadAddress);
        return p;
    }
    // Ordinary frames repeat the last parameter echo, m_result, until another read or write
    // replaces it.
    std::copy(m_result.begin(), m_result.end(), p.begin() + display::EchoAddress);
    // Every eighth frame (n % 8 == 7) is a mode frame, and that frame carries no row text.
    if (n % 8 == 7) {
        // Mode frame: tells the terminal whether the display is graphic.
        p[2] = 0x20;
        static constexpr std::uint8_t graphic[4] = {0x00, 0x07, 0x1C, 0x1F};
        for (std::size_t i = 0; i < 16; ++i) p[3 + i] = m_graphic ? graphic[i % 4] : 0x20;
        return p;
    }
    p[2] = static_cast<std::uint8_t>(lamps | row);
    // In graphic mode rows 0 to 2 show a bar for frequency, current and torque as a fraction of
    // each one's maximum; row 3 stays text.
    if (m_graphic && row < 3) {
        static constexpr simvalue::TLive roles[3] = {simvalue::TLive::Freq, simvalue::TLive::Current,
                                                     simvalue::TLive::Torque};
        double fraction = 0;
        std::string tail;
        for (const auto& [param, role] : m_liveRole) {
            if (role != roles[row]) continue;
            const auto& d = m_d.params.at(param);
            const long raw = valueformat::WordValue(d.format, m_ram[param]);
            const long maxRaw = valueformat::WordValue(d.format, d.max);
            // The fraction is |raw| / maxRaw clamped to 0 to 1. Example: raw 250 with maximum 500
            // gives 0.5 and the tail "50". With no matching role the bar is empty and the tail
            // blank.
            fraction = maxRaw > 0 ? std::clamp(static_cast<double>(std::labs(raw)) / static_cast<double>(maxRaw), 0.0, 1.0) : 0;
            tail = std::to_string(static_cast<long>(std::lround(fraction * 100)));
            break;
        }
        // The 13 cells fill in half-cell steps, with halves = round(fraction * 26). Example: 0.5
        // gives 13, so cells 0 to 5 get code 7, cell 6 gets code 4 and the rest spaces.
        const long halves = std::lround(fraction * 26);
        for (long c = 0; c < 13; ++c)
            p[3 + static_cast<std::size_t>(c)] = halves >= 2 * c + 2 ? 7 : halves == 2 * c + 1 ? 4 : 0x20;
        // The percentage goes right-aligned into the three bytes from 16 on, after the 13 bar
        // cells.
        const auto t = DisplayRow(PadLeft(tail, 3));
        std::copy(t.begin(), t.begin() + 3, p.begin() + 16);
        return p;
    }
    std::copy(text.begin(), text.end(), p.begin() + 3);
    return p;
}

// After an answer the PC keeps the turn with a new deadline. Without one, a turn in WaitReply ends
// and the next display frame follows the turnaround once the line is free. In Idle nothing
// changes.
void TConverterSim::GiveTurnAfterFrame(bool answered) {
    if (answered) {
        // Another request may follow at once (a readout asks block after block).
        m_phase = TPhase::WaitReply;
        m_replyDeadline = std::max(m_lineFree, m_now) + m_options.replyWindowMicros;
    } else if (m_phase == TPhase::WaitReply) {
        m_phase = TPhase::Idle;
        m_nextDisplay = std::max(m_lineFree, m_now) + m_options.turnaroundMicros;
    }
}

// ---- what the PC sends ------------------------------------------------

void TConverterSim::HandleInput() {
    for (;;) {
        const auto end = std::find(m_input.begin(), m_input.end(), kFrameEnd);
        if (end == m_input.end()) {
            // Noise without an end byte is not kept for ever.
            if (m_input.size() > 512) m_input.erase(m_input.begin(), m_input.end() - 64);
            return;
        }
        TBytes frame(m_input.begin(), end + 1);
        m_input.erase(m_input.begin(), end + 1);
        // A silent converter still takes the frames off the input, but acts on none.
        if (m_faults.silent) continue;
        // Whatever came before the start byte is line noise.
        const auto start = std::find(frame.rbegin(), frame.rend(), kFrameStart);
        if (start == frame.rend()) {
            ++m_counters.badPcFrames;
            continue;
        }
        TBytes payload;
        // This turns the reverse iterator into an index. Example: a start byte at index 3 gives
        // rend() - start = 4, so `from` is 3.
        const std::size_t from = static_cast<std::size_t>(frame.rend() - start - 1);
        const std::uint8_t type = DecodeFrame(std::span<const std::uint8_t>(frame).subspan(from), payload);
        // HandlePcFrame reads up to p[7], so shorter payloads are rejected with the wrong types.
        if (type != msg::PcFrame || payload.size() < 8) {
            ++m_counters.badPcFrames;
            continue;
        }
        ++m_counters.pcFrames;
        HandlePcFrame(payload);
    }
}

void TConverterSim::HandlePcFrame(const TBytes& p) {
    // Byte 3 is the request, bytes 1 and 2 are the keys, bytes 4 and 5 are the address, and up to
    // four words follow from byte 6, high byte first.
    const std::uint8_t code = p[3];
    // Only identification and the three word reads get a frame of their own. Parameter reads and
    // writes are answered through the display echo.
    const bool answered = code == req::Identify || code == req::ReadConfig || code == req::ReadData ||
                          code == req::ReadExtended;
    // Requests are answered in the order they came: once one is held back, those
    // after it wait behind it.
    if (answered && !m_answeringDeferred && (!m_deferred.empty() || m_random.Chance(m_faults.lateFraction))) {
        // Taken, but answered only after the next display frame, as a converter does
        // with a request that reaches it too late in its turn.
        ++m_counters.lateAnswers;
        m_deferred.push_back(p);
        // Holding a request ends the PC's turn as though nothing was answered.
        GiveTurnAfterFrame(false);
        return;
    }
    // Keys act for every frame that is not held, and a held frame's keys act when it is finally
    // handled.
    OnKeys(p[1], p[2]);
    const std::uint16_t address = HighFirstWord(p[4], p[5]);
    std::array<std::uint16_t, 4> values{};
    // Words reach only as far as the payload goes; missing ones stay 0. For reads, values[0] is
    // the word count.
    for (std::size_t i = 0; i < 4 && 7 + 2 * i < p.size(); ++i) values[i] = HighFirstWord(p[6 + 2 * i], p[7 + 2 * i]);
    const std::uint16_t count = values[0];

    // A drop is detected by comparing the drop counter before and after Enqueue. A dropped answer
    // ends the turn as though nothing was answered.
    auto answer = [&](TBytes payload) {
        ++m_counters.answerFrames;
        const auto dropped = m_counters.droppedAnswers;
        Enqueue(std::move(payload), true);
        GiveTurnAfterFrame(dropped == m_counters.droppedAnswers);
    };
    switch (code) {
    case req::Identify: {
        TBytes c{msg::Configuration, 0, 0, 0, 32};
        for (const auto w : m_image.directory) {
            c.push_back(static_cast<std::uint8_t>(w >> 8));
            c.push_back(static_cast<std::uint8_t>(w));
        }
        answer(std::move(c));
        return;
    }
    case req::ReadConfig: answer(WordsAnswer(msg::ConfigWords, address, count, kConfigSpace)); return;
    case req::ReadData: answer(WordsAnswer(msg::DataWords, address, count, kDataSpace)); return;
    case req::ReadExtended: answer(WordsAnswer(msg::ExtendedWords, address, count, kExtendedSpace)); return;
    case req::ReadParamP:
    case req::ReadParamQ:
    case req::ReadParamS: ParameterRead(code, address); break;
    case req::WriteParam1: ParameterWrite(code, address, std::span<const std::uint16_t>(values.data(), 1)); break;
    case req::WriteParam2:
        // Two-word and four-word writes need 10 and 14 payload bytes. Shorter ones are ignored but
        // still end the turn below.
        if (p.size() >= 10) ParameterWrite(code, address, std::span<const std::uint16_t>(values.data(), 2));
        break;
    case req::WriteParam4:
        if (p.size() >= 14) ParameterWrite(code, address, std::span<const std::uint16_t>(values.data(), 4));
        break;
    case req::MemoryAnswer:
        // The idle frame looks like a memory answer for address 0: only an
        // outstanding read request makes it one.
        if (m_memoryReadOutstanding && address == m_memoryReadAddress) {
            m_memoryReadOutstanding = false;
            // The answer is checked against every written block that holds both of its bytes.
            // Example: with a block at 0x1100, an answer for 0x1104 is compared with bytes 4 and 5
            // of that block.
            m_memoryAnswers.push_back({address, p[6], p[7]});
            for (const auto& [at, block] : m_memoryWritten) {
                if (address >= at && address + 1u < at + 16u) {
                    if (block[address - at] != p[6] || block[address - at + 1u] != p[7]) ++m_counters.memoryAnswerMismatches;
                }
            }
        }
        break;
    default: break;
    }
    // Requests without a frame of their own end the PC's turn here.
    GiveTurnAfterFrame(false);
}

// The header holds type, address and the cut count. Words outside every known area of the chosen
// space are sent as 0.
TBytes TConverterSim::WordsAnswer(std::uint8_t type, std::uint16_t address, std::uint16_t count, int space) {
    count = std::min(count, kMaxWordsPerAnswer);
    TBytes a{type, static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address),
             static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)};
    bool statusRead = false;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint32_t at = address + k;
        std::uint16_t w = 0;
        if (space == kConfigSpace) {
            if (at >= m_image.tableAreaStart && at < m_image.tableAreaStart + m_image.tableAreaLength)
                w = m_image.tableArea[at - m_image.tableAreaStart];
            else if (at >= m_image.identityStart && at < kSimIdentityEnd)
                w = m_image.identity[at - m_image.identityStart];
        } else if (space == kDataSpace) {
            const std::uint32_t ram = m_d.layout.ramStart;
            if (at >= ram && at < ram + kSimRamWords) {
                w = m_ram[at - ram];
            } else if (at == m_d.layout.statusAddress) {
                w = m_statusWord;
                statusRead = true;
            }
        } else if (at < m_extended.size()) {
            w = m_extended[at];
        }
        a.push_back(static_cast<std::uint8_t>(w >> 8));
        a.push_back(static_cast<std::uint8_t>(w));
    }
    // From 8.50 on the converter forgets the change once it has been reported.
    if (statusRead && m_d.identity.version >= 8500) m_statusWord = 0;
    return a;
}

// Unless neverEcho leaves the old echo in place, the echo is cleared first, so an unknown address
// leaves the echo area all zero.
void TConverterSim::ParameterRead(std::uint8_t code, std::uint16_t address) {
    if (m_faults.neverEcho) return;
    m_result.fill(0);
    const std::uint16_t param = ParamOfCode(address);
    if (param == 0) return; // unknown address: no echo
    m_result[Echo(display::EchoAddress)] = static_cast<std::uint8_t>(address >> 8);
    m_result[Echo(display::EchoAddress) + 1] = static_cast<std::uint8_t>(address);
    const auto& d = m_d.params.at(param);
    std::array<std::uint16_t, 4> words{m_ram[param], 0, 0, 0};
    // The request decides the word count: S sends 4, Q sends 2 and P sends 1. A number parameter
    // sends its RAM word followed by zeros.
    const int count = code == req::ReadParamS ? 4 : code == req::ReadParamQ ? 2 : 1;
    if (valueformat::IsText(d.format)) {
        // Text parameters send their words from the text variable area; words beyond the text's
        // length are 0.
        const std::size_t first = m_image.TextVariableRamStart() + m_image.firstTextVariable.at(param);
        const auto have = static_cast<int>(valueformat::TextWords(d.format));
        for (int i = 0; i < count; ++i) words[static_cast<std::size_t>(i)] = i < have ? m_ram[first + static_cast<std::size_t>(i)] : 0;
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        m_result[Echo(display::ReadWords) + 2 * i] = static_cast<std::uint8_t>(words[i] >> 8);
        m_result[Echo(display::ReadWords) + 1 + 2 * i] = static_cast<std::uint8_t>(words[i]);
    }
}

// Starts from the fault level and raises it to the highest level whose password equals word 16. An
// entered 0 never matches.
int TConverterSim::AccessLevel() const {
    int level = m_faults.passwordLevel;
    const std::uint16_t entered = RamWord(kPasswordParam);
    for (int l = 1; l <= 3; ++l)
        if (entered != 0 && entered == m_d.passwords[static_cast<std::size_t>(l)]) level = std::max(level, l);
    return level;
}

// The first failing check decides the result: unknown parameter, forced refusal, forced
// out-of-limits, change enable, access level, run lock, then the format checks. An unknown
// parameter is refused without a reason.
std::pair<TWriteResult, TRefusalReason>
TConverterSim::CheckWrite(std::uint16_t param, std::uint8_t code, std::span<const std::uint16_t> values) const {
    constexpr TRefusalReason none = TRefusalReason::None;
    const auto it = m_d.params.find(param);
    if (it == m_d.params.end()) return {TWriteResult::Refused, none};
    const TSimParam& d = it->second;
    if (const auto r = m_faults.refuse.find(param); r != m_faults.refuse.end())
        return {TWriteResult::Refused, r->second};
    if (m_faults.outOfLimits.count(param)) return {TWriteResult::OutOfLimits, none};
    // The password and change-enable parameters skip this check, so they stay writable while
    // changes are disabled.
    if (param != kPasswordParam && param != kChangeEnableParam && m_d.params.count(kChangeEnableParam) &&
        RamWord(kChangeEnableParam) == 0)
        return {TWriteResult::Refused, TRefusalReason::ChangeDisabled};
    if (d.level > AccessLevel()) return {TWriteResult::Refused, PasswordReason(d.level)};
    if (d.runLock && m_running) return {TWriteResult::Refused, TRefusalReason::Running};
    const bool text = valueformat::IsText(d.format);
    if (text) {
        // Text content is not checked; only the request must fit the text's size, two words for
        // WriteParam2 and otherwise WriteParam4.
        const std::uint8_t expected =
            valueformat::TextWords(d.format) == 2 ? req::WriteParam2 : req::WriteParam4;
        return {code == expected ? TWriteResult::Accepted : TWriteResult::OutOfLimits, none};
    }
    // A number or selector needs a one-word write with a value; any other request is out of
    // limits.
    if (code != req::WriteParam1 || values.empty()) return {TWriteResult::OutOfLimits, none};
    const std::uint16_t v = values[0];
    const long s = valueformat::WordValue(d.format, v);
    // The value is compared after WordValue, the same way as the limits.
    if (s < valueformat::WordValue(d.format, d.min) || s > valueformat::WordValue(d.format, d.max))
        return {TWriteResult::OutOfLimits, none};
    if (valueformat::IsSelector(d.format)) {
        const auto& g = m_d.selectors.at(d.group);
        // A selector is also refused when its value lies past the group's options or is marked
        // unavailable.
        if (v >= g.options.size() || g.unavailable.count(v)) return {TWriteResult::OutOfLimits, none};
    }
    return {TWriteResult::Accepted, none};
}

void TConverterSim::ParameterWrite(std::uint8_t code, std::uint16_t address, std::span<const std::uint16_t> values) {
    if (m_faults.neverEcho) return;
    m_result.fill(0);
    const std::uint16_t param = ParamOfCode(address);
    if (param == 0) return;
    m_result[Echo(display::EchoAddress)] = static_cast<std::uint8_t>(address >> 8);
    m_result[Echo(display::EchoAddress) + 1] = static_cast<std::uint8_t>(address);
    // A parameter is busy once if busyOnce lists it, or on its first write when busyOnceEvery is
    // set. Busy stores nothing, and the next write goes through.
    const bool busy = m_faults.busyOnce.count(param) || (m_faults.busyOnceEvery && !m_busyDone.count(param));
    if (busy) {
        m_faults.busyOnce.erase(param);
        m_busyDone.insert(param);
        EchoResult(TWriteResult::Busy);
        if (m_writeObserver) m_writeObserver(param, values, TWriteResult::Busy);
        return;
    }
    // A new write drops any odd result still waiting to settle.
    m_oddPending.reset();
    const auto [result, reason] = CheckWrite(param, code, values);
    // An odd result echoes the configured code in place of the real check. It may store at once
    // when accepted, and may settle later through SettleOddResult.
    if (const auto odd = m_faults.oddResult.find(param); odd != m_faults.oddResult.end()) {
        const TSimOddResult& o = odd->second;
        EchoResult(o.code);
        if (o.storedAtOnce && result == TWriteResult::Accepted) Store(param, code, values);
        if (o.settleAfterMs > 0)
            m_oddPending = TOddPending{m_now + std::uint64_t{o.settleAfterMs} * 1000u, param, code, o.code,
                                       TWords(values.begin(), values.end())};
        if (m_writeObserver) m_writeObserver(param, values, o.code);
        return;
    }
    // The normal path echoes the check's own result and reason and stores only an accepted write.
    EchoResult(result, reason);
    if (result == TWriteResult::Accepted) Store(param, code, values);
    if (m_writeObserver) m_writeObserver(param, values, result);
}

// Writes the result byte and, when directory word 23 is set, the reason into the echo area that
// later display frames repeat.
void TConverterSim::EchoResult(TWriteResult result, TRefusalReason reason) {
    m_result[Echo(display::WriteResult)] = static_cast<std::uint8_t>(result);
    // Without directory word 23 the converter does not tell why.
    m_result[Echo(display::WriteReason)] = m_image.directory[23] != 0 ? static_cast<std::uint8_t>(reason) : 0;
}

// The write is checked again at settle time and stored if now accepted. Its echo is replaced only
// while the echo still shows this parameter with the odd code.
void TConverterSim::SettleOddResult() {
    const TOddPending w = *m_oddPending;
    m_oddPending.reset();
    const std::uint16_t address = CodeOfParam(w.param);
    // Another request since has its own echo: only the converter's value tells.
    const bool echoed = m_result[Echo(display::EchoAddress)] == static_cast<std::uint8_t>(address >> 8) &&
                        m_result[Echo(display::EchoAddress) + 1] == static_cast<std::uint8_t>(address) &&
                        TWriteResult{m_result[Echo(display::WriteResult)]} == w.code;
    const auto [result, reason] = CheckWrite(w.param, w.request, w.values);
    if (result == TWriteResult::Accepted) Store(w.param, w.request, w.values);
    if (!echoed) return;
    EchoResult(result, reason);
}

// A text write fills at most the text's words in the text area; a number write is stored only from
// a one-word write. Either way the status word names the parameter.
void TConverterSim::Store(std::uint16_t param, std::uint8_t code, std::span<const std::uint16_t> values) {
    const auto& d = m_d.params.at(param);
    if (valueformat::IsText(d.format)) {
        const std::size_t first = m_image.TextVariableRamStart() + m_image.firstTextVariable.at(param);
        const std::size_t n = std::min<std::size_t>(values.size(), valueformat::TextWords(d.format));
        for (std::size_t i = 0; i < n; ++i) m_ram[first + i] = values[i];
    } else if (code == req::WriteParam1 && !values.empty()) {
        m_ram[param] = values[0];
    }
    m_statusWord = param;
}

// Changes a parameter as if by the keypad: there is no write check, only the index range. The
// change is logged and marked in the status word.
void TConverterSim::ChangeParameterAtConverter(std::uint16_t param, std::uint16_t value) {
    if (param >= m_image.paramCount) return;
    m_ram[param] = value;
    m_statusWord = param;
    AppendLog(false, simevent::ParameterChanged);
}

// ---- the drive ---------------------------------------------------------

void TConverterSim::SetRunning(bool running) {
    // A faulted drive does not start, and a state that does not change logs nothing.
    if (running && m_faultCode != 0) return; // a faulted drive does not start
    if (running == m_running) return;
    m_running = running;
    AppendLog(false, running ? simevent::Start : simevent::Stop);
}

// A fault stops the drive and zeroes the frequency at once, with no ramp, then logs the fault code
// in the error log. Code 0 is ignored.
void TConverterSim::TriggerFault(std::uint16_t errorCode) {
    if (errorCode == 0) return;
    m_faultCode = errorCode;
    m_running = false;
    m_frequency = 0;
    AppendLog(true, errorCode);
}

// Each log is a ring of 256 entries of 4 words. The status word holds the newest index in its high
// byte and the count, stopping at 255, in its low byte.
void TConverterSim::AppendLog(bool errorLog, std::uint16_t code) {
    const std::uint16_t statusAt = errorLog ? kSimErrorStatus : kSimEventStatus;
    const std::uint16_t base = errorLog ? kSimErrorLogBase : kSimEventLogBase;
    const std::uint16_t status = m_extended[statusAt];
    const unsigned count = status & 0xFF;
    // Example: status 0x0000 writes entry 0 and leaves 0x0001; the next entry writes index 1 and
    // leaves 0x0102. After 255 entries the index still moves on modulo 256.
    const unsigned newest = count == 0 ? (status >> 8) : ((status >> 8) + 1u) % 256u;
    const std::uint64_t minutes = m_now / 60000000u;
    const std::size_t at = base + 4u * newest;
    m_extended[at] = code;
    // The hours word is the description's operating hours plus the running time in whole hours.
    m_extended[at + 1] = static_cast<std::uint16_t>(m_d.operatingHours + m_runMicros / 3600000000u);
    // The date and time words come only from the simulated clock, so each run with the same clock
    // steps gives the same stamps.
    m_extended[at + 2] = LogDateWord(2026, 12, static_cast<int>((m_now / 1000000u) % 60));
    m_extended[at + 3] = LogTimeWord(12, static_cast<int>(8 + minutes / 60 % 16), static_cast<int>(minutes % 60));
    m_extended[statusAt] = static_cast<std::uint16_t>(newest << 8 | std::min(count + 1u, 255u));
}

// One step of the drive, from the state and the simulated clock only: the output
// frequency ramps at the ramp times' rate (0 to the maximum frequency setting, or the
// output frequency's full range without one) towards
// the setpoint while running and to 0 when stopped; the load follows a slow profile
// of the running time, current rises with load and while accelerating, voltage
// follows U/f, power is frequency times load, speed follows frequency.
void TConverterSim::UpdateLive() {
    using simvalue::TLive;
    constexpr double kNominalHz = 50;
    const double dt = static_cast<double>(kLiveStepMicros) / 1e6;
    double setpoint = 0;
    double maxFreq = 50;
    std::optional<double> maxFreqSetting;
    double accelSeconds = 0;
    double decelSeconds = 0;
    for (const auto& [param, role] : m_liveRole) {
        const auto& d = m_d.params.at(param);
        if (role == TLive::Setpoint) setpoint = simvalue::ValueOf(d.format, m_ram[param]);
        // The maximum comes from the frequency parameter's maximum, at least 1 Hz; a positive
        // maximum-frequency setting can only lower it.
        if (role == TLive::Freq) maxFreq = std::max(1.0, simvalue::ValueOf(d.format, d.max));
        if (role == TLive::Accel) accelSeconds = simvalue::ValueOf(d.format, m_ram[param]);
        if (role == TLive::Decel) decelSeconds = simvalue::ValueOf(d.format, m_ram[param]);
        if (role == TLive::MaxFreq) maxFreqSetting = simvalue::ValueOf(d.format, m_ram[param]);
    }
    if (maxFreqSetting && *maxFreqSetting > 0) maxFreq = std::min(maxFreq, *maxFreqSetting);
    // Without ramp times the drive sweeps 50 Hz a second.
    const auto rate = [&](double seconds) { return seconds > 0 ? maxFreq / seconds : 50.0; };
    // Example: with a 50 Hz maximum and a 10 s acceleration time the rate is 5 Hz/s, or 0.5 Hz per
    // step, so 0 to 30 Hz takes 60 steps.
    const double target = m_running ? std::clamp(setpoint, 0.0, maxFreq) : 0.0;
    const double before = m_frequency;
    if (m_frequency < target)
        m_frequency = std::min(target, m_frequency + rate(accelSeconds) * dt);
    else
        m_frequency = std::max(target, m_frequency - rate(decelSeconds) * dt);
    // The accelerating flag adds the extra current and torque while the frequency rises.
    const bool accelerating = m_frequency > before;
    // Running time grows only while running; it drives the load profile and the hours.
    if (m_running) m_runMicros += kLiveStepMicros;
    const double t = static_cast<double>(m_runMicros) / 1e6;
    constexpr double kTwoPi = 6.283185307179586;
    // The seeded draw gives a small ripple and keeps the fault decisions' sequence as it was.
    const double ripple = (static_cast<double>(m_random.Below(1000)) - 500.0) / 50000.0;
    // Load is 0.55 plus sines with periods of 20 s and 3.7 s, plus the ripple, clamped to 0.1 to
    // 1.
    const double load = std::clamp(
        0.55 + 0.15 * std::sin(kTwoPi * t / 20.0) + 0.05 * std::sin(kTwoPi * t / 3.7) + ripple, 0.1, 1.0);
    // Flux is the frequency over 50 Hz, capped at 1. Example: 25 Hz gives 0.5, so the voltage is
    // half the identity's.
    const double flux = std::min(1.0, m_frequency / kNominalHz);
    const double ratedCurrent = m_d.identity.power100 / 100.0 * 2.0;
    const bool turning = m_frequency > 0;
    for (const auto& [param, role] : m_liveRole) {
        double value = 0;
        switch (role) {
        case TLive::Freq:
            value = m_frequency;
            break;
        case TLive::Current:
            // Example: load 0.55 while accelerating gives 0.3 + 0.33 + 0.35, so the current is
            // 0.98 times the rated current.
            value = turning ? ratedCurrent * (0.3 + 0.6 * load + (accelerating ? 0.35 : 0.0)) : 0;
            break;
        case TLive::Voltage:
            value = m_d.identity.voltage * flux;
            break;
        case TLive::Power:
            value = m_d.identity.power100 / 100.0 * flux * load;
            break;
        case TLive::Speed:
            value = m_frequency * 29.4;
            break;
        case TLive::Torque:
            value = turning ? 100 * load + (accelerating ? 40.0 : 0.0) : 0;
            break;
        case TLive::DcBus:
            value = m_d.identity.voltage * 1.35 + ripple * 100;
            break;
        case TLive::Temp:
            value = 31 + 25 * flux * load;
            break;
        case TLive::Hours:
            value = m_d.operatingHours + static_cast<double>(m_runMicros) / 3.6e9;
            break;
        case TLive::Setpoint:
        case TLive::Accel:
        case TLive::Decel:
        case TLive::MaxFreq:
            continue; // read, not written
        }
        // The values go into RAM through ClampedWordOf, so word reads and the screen show them.
        m_ram[param] = simvalue::ClampedWordOf(m_d.params.at(param).format, value);
    }
}

// ---- terminal memory -------------------------------------------------

void TConverterSim::WriteTerminalMemory(std::uint16_t address, const std::array<std::uint8_t, 16>& bytes) {
    // Writes and reads are only queued; DisplayPayload sends at most one of them per display
    // frame.
    m_memoryWrites.push_back({address, bytes});
}

void TConverterSim::RequestTerminalMemory(std::uint16_t address) { m_memoryReads.push_back(address); }

// ---- keypad and screen ---------------------------------------------

void TConverterSim::OnKeys(std::uint8_t key0, std::uint8_t key1) {
    // A key acts once when it goes down; holding it does not repeat.
    const std::uint8_t down0 = static_cast<std::uint8_t>(key0 & ~m_keys0);
    const std::uint8_t down1 = static_cast<std::uint8_t>(key1 & ~m_keys1);
    m_keys0 = key0;
    m_keys1 = key1;
    static const TSimKey order[] = {simkey::Up, simkey::Down, simkey::Left, simkey::Right, simkey::Enter, simkey::Esc,
                                    simkey::D,  simkey::K,    simkey::I,    simkey::S,     simkey::A};
    // When several keys go down in one frame, they act in this fixed order.
    for (const auto& key : order)
        if ((key.byte == 0 ? down0 : down1) & key.mask) OnKey(key);
}

// Depth follows the lowest nonzero field of the code. Example: 0x1188 has low bits 0 but 0x1188 &
// 0x78 is nonzero, so its depth is 2.
int TConverterSim::Depth(std::size_t line) const {
    const std::uint16_t c = m_d.menu[line].code;
    if (c & 0x07) return 3;
    if (c & 0x78) return 2;
    if (c & 0x0F80) return 1;
    return 0;
}

// Looks for the next line of the same depth without crossing a shallower line. When there is none
// the line stays, so Up on a first child does nothing.
std::size_t TConverterSim::NextSibling(std::size_t line, int direction) const {
    const int depth = Depth(line);
    if (direction > 0) {
        for (std::size_t i = line + 1; i < m_d.menu.size(); ++i) {
            if (Depth(i) < depth) break;
            if (Depth(i) == depth) return i;
        }
    } else {
        // `i-- > 0` starts the backward scan at line - 1 and stops after index 0.
        for (std::size_t i = line; i-- > 0;) {
            if (Depth(i) < depth) break;
            if (Depth(i) == depth) return i;
        }
    }
    return line;
}

void TConverterSim::ShowMessage(const std::string& text) {
    m_message = text;
    m_messageUntil = m_now + kMessageMicros;
}

// Selectors step over unavailable options and stop at the range edge. Numbers step in WordValue
// terms and are clamped: value 5 in 0 to 10 plus 10 steps gives 10.
std::uint16_t TConverterSim::StepEditValue(int steps) const {
    const auto& d = m_d.params.at(m_d.menu[m_line].param);
    if (valueformat::IsSelector(d.format)) {
        const auto& g = m_d.selectors.at(d.group);
        long v = m_editValue;
        const int dir = steps > 0 ? 1 : -1;
        for (int n = 0; n < std::abs(steps); ++n) {
            long next = v;
            do {
                next += dir;
            } while (next >= d.min && next <= d.max && g.unavailable.count(static_cast<unsigned>(next)));
            if (next < d.min || next > d.max) break;
            v = next;
        }
        return static_cast<std::uint16_t>(v);
    }
    const long v =
        std::clamp<long>(valueformat::WordValue(d.format, m_editValue) + steps,
                         valueformat::WordValue(d.format, d.min), valueformat::WordValue(d.format, d.max));
    return static_cast<std::uint16_t>(v);
}

// Start, stop, fault reset, display mode and home act on every screen; the other keys depend on
// the screen shown.
void TConverterSim::OnKey(const TSimKey& key) {
    auto is = [&](const TSimKey& k) { return k.byte == key.byte && k.mask == key.mask; };
    if (is(simkey::I)) {
        SetRunning(true);
        // Starting a faulted drive changes nothing, and only the message is shown.
        if (m_faultCode != 0) ShowMessage("Hiba! Nem indul");
        return;
    }
    if (is(simkey::S)) {
        SetRunning(false);
        return;
    }
    if (is(simkey::A)) {
        if (m_faultCode != 0) {
            m_faultCode = 0;
            AppendLog(false, simevent::FaultReset);
            ShowMessage("Hiba nyugtázva");
        }
        return;
    }
    if (is(simkey::K)) {
        m_graphic = !m_graphic;
        return;
    }
    if (is(simkey::D)) {
        m_screen = TScreen::Home;
        return;
    }
    // Without menu lines only the keys above act.
    if (m_d.menu.empty()) return;
    switch (m_screen) {
    case TScreen::Home:
        if (is(simkey::Enter) || is(simkey::Right)) {
            m_screen = TScreen::Menu;
            m_line = 0;
        }
        break;
    case TScreen::Menu:
        if (is(simkey::Up)) m_line = NextSibling(m_line, -1);
        else if (is(simkey::Down)) m_line = NextSibling(m_line, 1);
        else if (is(simkey::Esc) || is(simkey::Left)) {
            // At depth 0 the screen goes home; deeper, the walk back stops at the nearest
            // shallower line, the parent.
            const int depth = Depth(m_line);
            if (depth == 0) {
                m_screen = TScreen::Home;
            } else {
                std::size_t i = m_line;
                while (i > 0 && Depth(i) >= depth) --i;
                m_line = i;
            }
        } else if (is(simkey::Enter) || is(simkey::Right)) {
            const auto& line = m_d.menu[m_line];
            // A heading opens into its first child only when the next line is deeper.
            if (line.param == 0) {
                if (m_line + 1 < m_d.menu.size() && Depth(m_line + 1) > Depth(m_line)) m_line = m_line + 1;
            } else {
                const auto& d = m_d.params.at(line.param);
                // The operator's settings stay the operator's to set; every other live value is the drive's.
                const auto live = simvalue::LiveByName(d.live);
                // Live values that are not operator settings are read-only; text and menu-line
                // formats can be changed only from the PC.
                const bool readOnly = live && !simvalue::IsOperatorSetting(*live);
                if (valueformat::IsText(d.format) || valueformat::IsMenuLine(d.format) || readOnly) {
                    ShowMessage(readOnly ? "Csak olvasható" : "Csak PC-ről");
                } else {
                    // Editing starts from the current RAM value, and nothing is stored until
                    // Enter.
                    m_editValue = m_ram[line.param];
                    m_screen = TScreen::Edit;
                }
            }
        }
        break;
    case TScreen::Edit:
        if (is(simkey::Up)) m_editValue = StepEditValue(1);
        else if (is(simkey::Down)) m_editValue = StepEditValue(-1);
        else if (is(simkey::Right)) m_editValue = StepEditValue(10);
        else if (is(simkey::Left)) m_editValue = StepEditValue(-10);
        else if (is(simkey::Esc)) m_screen = TScreen::Menu;
        else if (is(simkey::Enter)) {
            // Enter runs the same check as a one-word PC write. An accepted value that differs is
            // stored as a change at the converter and logged; an equal one is not.
            const std::uint16_t param = m_d.menu[m_line].param;
            const std::uint16_t v[1] = {m_editValue};
            const auto [result, reason] = CheckWrite(param, req::WriteParam1, v);
            if (result == TWriteResult::Accepted) {
                if (m_ram[param] != m_editValue) ChangeParameterAtConverter(param, m_editValue);
                ShowMessage("Elfogadva");
            } else if (reason == TRefusalReason::Running) {
                ShowMessage("Üzemben tiltott");
            } else if (reason == TRefusalReason::ChangeDisabled) {
                ShowMessage("Módosítás tiltva");
            } else if (reason >= TRefusalReason::UserPassword) {
                ShowMessage("Jelszó szükséges");
            } else {
                ShowMessage("Határon kívül");
            }
            // The screen goes back to the menu whatever the result.
            m_screen = TScreen::Menu;
        }
        break;
    }
}

// A selector shows its option text or "?", a menu-line format shows the line's code text, and
// numbers are written with a point.
std::string TConverterSim::ValueTextOf(std::uint16_t param, std::uint16_t raw) const {
    const auto& d = m_d.params.at(param);
    const unsigned f = d.format;
    if (valueformat::IsSelector(f)) {
        const auto& g = m_d.selectors.at(d.group);
        return raw < g.options.size() ? g.options[raw] : "?";
    }
    if (valueformat::IsText(f)) {
        const std::size_t first = m_image.TextVariableRamStart() + m_image.firstTextVariable.at(param);
        std::string bytes;
        for (std::size_t i = 0; i < valueformat::TextWords(f); ++i) {
            const std::uint16_t w = m_ram[first + i];
            // Each text word gives its low byte first, then its high byte; zero bytes are skipped.
            if (w & 0xFF) bytes += static_cast<char>(w & 0xFF);
            if (w >> 8) bytes += static_cast<char>(w >> 8);
        }
        return Cp1250ToUtf8(bytes);
    }
    if (valueformat::IsMenuLine(f)) return raw < m_d.menu.size() ? CodeText(m_d.menu[raw].code) : "?";
    return valueformat::NumberText(f, raw, "."); // the converter's display writes a point
}

// The first parameter with the role gives the text with its unit; "-" when none has it.
std::string TConverterSim::LiveText(simvalue::TLive role) const {
    for (const auto& [param, r] : m_liveRole)
        if (r == role) return ValueTextOf(param, m_ram[param]) + m_d.params.at(param).unit;
    return "-";
}

// A fault shows the description's error text, or the code's number when the description has none.
std::string TConverterSim::StatusText() const {
    if (m_faultCode != 0) {
        const auto it = m_d.errors.find(m_faultCode);
        return "HIBA " + (it != m_d.errors.end() ? it->second.text : std::to_string(m_faultCode));
    }
    return m_running ? "ÜZEMBEN" : "ÜZEMKÉSZ";
}

// Home shows three live values and the bottom line. The menu shows the code, the line text, and a
// value or ">>>" for headings. Every row is padded or cut to 16 characters.
std::array<std::string, 4> TConverterSim::ScreenRows() const {
    std::array<std::string, 4> rows;
    const bool message = !m_message.empty() && m_now < m_messageUntil;
    const std::string bottom = message ? m_message : StatusText();
    if (m_screen == TScreen::Home || m_d.menu.empty()) {
        rows[0] = "f  " + PadLeft(LiveText(simvalue::TLive::Freq), 13);
        rows[1] = "I  " + PadLeft(LiveText(simvalue::TLive::Current), 13);
        rows[2] = "U  " + PadLeft(LiveText(simvalue::TLive::Voltage), 13);
        rows[3] = bottom;
    } else {
        const auto& line = m_d.menu[m_line];
        std::string number = CodeText(line.code);
        // Example: code "1-3-1" with parameter 42 becomes "1-3-1" padded to 11 characters, then "
        // P42".
        if (line.param != 0) number = PadRight(number, 11) + PadLeft("P" + std::to_string(line.param), 5);
        rows[0] = number;
        rows[1] = line.text;
        if (line.param == 0) {
            rows[2] = "          >>>";
        } else {
            const auto& d = m_d.params.at(line.param);
            const std::uint16_t raw = m_screen == TScreen::Edit ? m_editValue : m_ram[line.param];
            const std::string value = ValueTextOf(line.param, raw) + (d.unit.empty() ? "" : " " + d.unit);
            rows[2] = (m_screen == TScreen::Edit ? "*" : " ") + PadLeft(value, 15);
        }
        // While editing, the hint replaces the status line unless a message is still showing.
        rows[3] = m_screen == TScreen::Edit && !message ? "Enter:OK Esc:Ki" : bottom;
    }
    for (auto& r : rows) r = PadRight(r, 16);
    return rows;
}

} // namespace tvx
