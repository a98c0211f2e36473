#pragma once
// The one frame format of the terminal line: start byte, length, payload spelled
// as nibble characters (0x30 + nibble), 8-bit checksum, end byte.
#include "Bytes.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace tvx {

inline constexpr std::uint8_t kFrameStart = 0x02;
inline constexpr std::uint8_t kFrameEnd = 0x03;
// Decode's answer for a frame that fails any test.
inline constexpr std::uint8_t kInvalidFrame = 1;

// Message types (first payload byte).
namespace msg {
inline constexpr std::uint8_t Configuration = 'C'; // answer to identify
inline constexpr std::uint8_t Display = 'M';
inline constexpr std::uint8_t ProgTerminal = 'K';
inline constexpr std::uint8_t OperTerminal = 'k';
inline constexpr std::uint8_t ConfigWords = 'c'; // answer to '8'
inline constexpr std::uint8_t DataWords = 'd';   // answer to 'P'
inline constexpr std::uint8_t ExtendedWords = 'e'; // answer to '@'
inline constexpr std::uint8_t PcFrame = 'P';
} // namespace msg

// Request codes (send payload offset 3).
namespace req {
inline constexpr std::uint8_t MemoryAnswer = 0x00;
inline constexpr std::uint8_t Identify = '0';
inline constexpr std::uint8_t ReadConfig = '8';
inline constexpr std::uint8_t ReadExtended = '@';
inline constexpr std::uint8_t ReadData = 'P';
inline constexpr std::uint8_t ReadParamP = 'p';
inline constexpr std::uint8_t ReadParamQ = 'q';
inline constexpr std::uint8_t ReadParamS = 's';
inline constexpr std::uint8_t WriteParam1 = 'x';
inline constexpr std::uint8_t WriteParam2 = 'y';
inline constexpr std::uint8_t WriteParam4 = '{';
} // namespace req

// Returns the message type, or kInvalidFrame. `frame` starts at its start byte and
// may run on past the end byte. A zero-length payload has no type and is invalid.
std::uint8_t DecodeFrame(std::span<const std::uint8_t> frame, TBytes& payload);
std::uint8_t DecodeFrame(std::string_view frame, TBytes& payload);

// How many bytes are still to come for the frame the text ends inside: from its
// last start byte with no end byte behind it, once that frame's two length
// characters are in. 0 when the text ends outside a frame, before the length is
// known, or past the length the frame gave.
std::size_t FrameBytesMissing(std::span<const std::uint8_t> text);

// Encodes a payload of at most 255 bytes.
TBytes EncodeFrame(std::span<const std::uint8_t> payload);

// Number of value words a request code carries (1, 2 or 4).
int RequestValueWords(std::uint8_t code);

// The PC's request payload: 'P', the two key bytes, code, address (high first) and
// the value words the code carries. With code MemoryAnswer the first value word holds
// the two memory bytes (first byte high).
TBytes BuildRequestPayload(std::uint8_t keyByte0, std::uint8_t keyByte1, std::uint8_t code,
                           std::uint16_t address, std::span<const std::uint16_t> values);

// The idle frame's payload: 'P', the key bytes and five zero bytes.
TBytes BuildIdlePayload(std::uint8_t keyByte0, std::uint8_t keyByte1);

// Data word k of a 'C', 'c', 'd' or 'e' payload (payload bytes 5+2k, 6+2k);
// the number of complete words such a payload holds.
std::uint16_t PayloadWord(const TBytes& payload, std::size_t k);
std::size_t PayloadWordCount(const TBytes& payload);

} // namespace tvx
