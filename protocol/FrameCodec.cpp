/*
 * Converts between payload bytes and the line's text frames, in which each payload byte is written
 * as two nibble characters and an 8-bit checksum follows. DecodeFrame walks a frame with a bounded
 * reader and returns the payload's first byte as the message type. FrameBytesMissing tells a
 * reader how much of a partly received frame is still due. EncodeFrame writes the same layout and
 * checksum that DecodeFrame checks. The request builders lay out the PC's 'P' payloads, and
 * PayloadWord and PayloadWordCount read the words of incoming data payloads from byte 5 on.
 */
#include "FrameCodec.h"

namespace tvx {
namespace {

// Any byte 0x30 to 0x3F is a nibble character; only its low four bits carry the value.
bool IsNibbleChar(std::uint8_t c) { return (c & 0xF0) == 0x30; }
std::uint8_t NibbleChar(unsigned nibble) { return static_cast<std::uint8_t>(0x30 + (nibble & 0x0F)); }

} // namespace

std::uint8_t DecodeFrame(std::span<const std::uint8_t> frame, TBytes& payload) {
    std::size_t pos = 0;
    // Each test fails where the text runs out; nothing beyond it is read.
    auto next = [&](std::uint8_t& c) {
        if (pos >= frame.size()) return false;
        c = frame[pos++];
        return true;
    };
    std::uint8_t c = 0;
    if (!next(c) || c != kFrameStart) return kInvalidFrame;
    // The sum runs over the characters as sent, not the decoded bytes. For payload {0x4D} the
    // characters are 0x30 0x31 0x34 0x3D, the sum is 0x02+0x30+0x31+0x34+0x3D = 0xD4, and the
    // checksum characters are 0x3D then 0x34.
    std::uint8_t sum = kFrameStart;
    std::uint8_t hi = 0;
    std::uint8_t lo = 0;
    if (!next(hi) || !IsNibbleChar(hi) || !next(lo) || !IsNibbleChar(lo)) return kInvalidFrame;
    sum = static_cast<std::uint8_t>(sum + hi + lo);
    // The length is one byte, so 0 to 255. The payload is resized before the bytes are read, so
    // after a failed decode it may hold partly decoded bytes.
    const std::size_t length = static_cast<std::size_t>((hi & 0x0F) * 16 + (lo & 0x0F));
    payload.resize(length);
    for (std::size_t i = 0; i < length; ++i) {
        if (!next(hi) || !IsNibbleChar(hi) || !next(lo) || !IsNibbleChar(lo)) return kInvalidFrame;
        sum = static_cast<std::uint8_t>(sum + hi + lo);
        payload[i] = static_cast<std::uint8_t>((hi & 0x0F) * 16 + (lo & 0x0F));
    }
    if (!next(hi) || !IsNibbleChar(hi) || (hi & 0x0F) != (sum >> 4)) return kInvalidFrame;
    if (!next(lo) || !IsNibbleChar(lo) || (lo & 0x0F) != (sum & 0x0F)) return kInvalidFrame;
    if (!next(c) || c != kFrameEnd) return kInvalidFrame;
    // A frame that passes every test but has length zero is still rejected, because there is no
    // type byte to return.
    if (payload.empty()) return kInvalidFrame;
    return payload[0];
}

std::uint8_t DecodeFrame(std::string_view frame, TBytes& payload) {
    return DecodeFrame(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()),
                       payload);
}

std::size_t FrameBytesMissing(std::span<const std::uint8_t> text) {
    // Scanning backwards makes the last start byte count, and an end byte met first means the text
    // ends outside a frame. For the text 0x02 0x30 0x33 0x78 the length is 3, the whole frame is
    // 12 bytes and 4 are here, so 8 are missing.
    for (std::size_t i = text.size(); i-- > 0;) {
        if (text[i] == kFrameEnd) return 0;
        if (text[i] != kFrameStart) continue;
        const std::size_t have = text.size() - i;
        if (have < 3 || !IsNibbleChar(text[i + 1]) || !IsNibbleChar(text[i + 2])) return 0;
        const std::size_t length = static_cast<std::size_t>((text[i + 1] & 0x0F) * 16 + (text[i + 2] & 0x0F));
        const std::size_t whole = 6 + 2 * length; // start, length, payload, checksum, end
        return whole > have ? whole - have : 0;
    }
    return 0;
}

TBytes EncodeFrame(std::span<const std::uint8_t> payload) {
    TBytes out;
    // The reserve is the exact final size: start byte, two length characters, two characters per
    // byte, two checksum characters and the end byte.
    out.reserve(6 + 2 * payload.size());
    std::uint8_t sum = kFrameStart;
    out.push_back(kFrameStart);
    // Only the length and payload characters pass through put. The checksum characters and end
    // byte are pushed directly, which matches the sum DecodeFrame checks.
    auto put = [&](std::uint8_t c) {
        out.push_back(c);
        sum = static_cast<std::uint8_t>(sum + c);
    };
    const auto length = static_cast<std::uint8_t>(payload.size());
    // NibbleChar masks to the low nibble, so the whole length byte can be passed for the low
    // character.
    put(NibbleChar(length >> 4));
    put(NibbleChar(length));
    for (const std::uint8_t b : payload) {
        put(NibbleChar(b >> 4));
        put(NibbleChar(b));
    }
    out.push_back(NibbleChar(sum >> 4));
    out.push_back(NibbleChar(sum));
    out.push_back(kFrameEnd);
    return out;
}

int RequestValueWords(std::uint8_t code) {
    switch (code) {
    case req::WriteParam2: return 2;
    case req::WriteParam4: return 4;
    default: return 1;
    }
}

TBytes BuildRequestPayload(std::uint8_t keyByte0, std::uint8_t keyByte1, std::uint8_t code,
                           std::uint16_t address, std::span<const std::uint16_t> values) {
    TBytes p{msg::PcFrame, keyByte0, keyByte1, code, static_cast<std::uint8_t>(address >> 8),
             static_cast<std::uint8_t>(address)};
    // Reads and unknown codes carry a zero word whatever the caller passed.
    const bool carriesValues = code == req::MemoryAnswer || code == req::Identify || code == req::ReadConfig ||
                               code == req::ReadExtended || code == req::ReadData || code == req::WriteParam1 ||
                               code == req::WriteParam2 || code == req::WriteParam4;
    // The word count follows the code even when carriesValues is false, and missing values become
    // zero. For example, WriteParam2 with the single value 0x1234 gives 0x12 0x34 0x00 0x00, a
    // 10-byte payload.
    const int words = RequestValueWords(code);
    for (int i = 0; i < words; ++i) {
        const std::uint16_t w =
            carriesValues && static_cast<std::size_t>(i) < values.size() ? values[static_cast<std::size_t>(i)] : 0;
        p.push_back(static_cast<std::uint8_t>(w >> 8));
        p.push_back(static_cast<std::uint8_t>(w));
    }
    return p;
}

TBytes BuildIdlePayload(std::uint8_t keyByte0, std::uint8_t keyByte1) {
    // Eight bytes: the same first three as a request, then zeros where the code, address and one
    // value word would be.
    return TBytes{msg::PcFrame, keyByte0, keyByte1, 0, 0, 0, 0, 0};
}

std::uint16_t PayloadWord(const TBytes& payload, std::size_t k) {
    // For an 8-byte payload, word 0 uses bytes 5 and 6, while word 1 would need byte 8 and gives
    // 0.
    const std::size_t at = 5 + 2 * k;
    if (at + 1 >= payload.size()) return 0;
    return HighFirstWord(payload[at], payload[at + 1]);
}

// The count counts only complete words: 8 bytes give (8−5)/2 = 1, and 5 or fewer give 0.
std::size_t PayloadWordCount(const TBytes& payload) { return payload.size() > 5 ? (payload.size() - 5) / 2 : 0; }

} // namespace tvx
