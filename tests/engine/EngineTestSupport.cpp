/*
 * Builds frame payloads in the converter's wire layout and implements the recorders' lookups, so
 * engine tests can feed hand-made answers and inspect what the engine sent.
 */
#include "tests/engine/EngineTestSupport.h"

#include <algorithm>

namespace tvx::enginetest {

int TRecJournal::Count(const std::string& text) const {
    return static_cast<int>(
        std::count_if(entries.begin(), entries.end(), [&](const TEntry& e) { return e.text == text; }));
}

TBytes TRecWriter::Payload(std::size_t i) const {
    TBytes payload;
    // An out-of-range index or a frame that fails to decode gives an empty payload, so LastPayload
    // with no frames sent also returns empty.
    if (i >= frames.size() || DecodeFrame(std::span<const std::uint8_t>(frames[i]), payload) == kInvalidFrame)
        return {};
    return payload;
}

TBytes DisplayPayload(std::uint8_t status, const TBytes& cells, std::uint16_t echo) {
    TBytes p{msg::Display, 0, status};
    // Cells past the given text are padded with spaces and anything beyond 16 is dropped; a 3-byte
    // text gets 13 spaces.
    for (std::size_t i = 0; i < 16; ++i) p.push_back(i < cells.size() ? cells[i] : 0x20);
    p.push_back(static_cast<std::uint8_t>(echo >> 8));
    p.push_back(static_cast<std::uint8_t>(echo));
    p.push_back(0);
    p.push_back(0);
    return p;
}

TBytes RowPayload(int row, const std::string& text) {
    // Only the low two bits of row become the status, so row 5 shows as row 1.
    return DisplayPayload(static_cast<std::uint8_t>(row & 3), TBytes(text.begin(), text.end()));
}

TBytes WordsPayload(std::uint8_t type, const TWords& words) {
    TBytes p{type, 0, 0, 0, 0};
    for (std::uint16_t w : words) {
        p.push_back(static_cast<std::uint8_t>(w >> 8));
        p.push_back(static_cast<std::uint8_t>(w));
    }
    return p;
}

TBytes Frame(const TBytes& payload) { return EncodeFrame(payload); }

TBytes Concat(const std::vector<TBytes>& parts) {
    TBytes all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TWords Directory(std::uint16_t identityStart, std::uint16_t statusAddress) {
    TWords w(kDirectoryWordCount, 0);
    w[24] = statusAddress;
    w[26] = 0x0400;
    w[28] = 0x1000;
    w[30] = identityStart;
    return w;
}

TWords IdentityBlock(std::size_t length, std::uint16_t version, std::uint16_t serial) {
    TWords block(length, 0);
    for (std::size_t i = 0; i < length; ++i) block[i] = static_cast<std::uint16_t>(0x0100 + i);
    // The version, build and serial sit at fixed offsets from the start of the identification
    // words, so length must exceed kIdentificationWords by at least eight.
    const std::size_t id = length - kIdentificationWords;
    block[id] = version;
    block[id + 1] = 7;      // build
    block[id + 2] = 0x4B5A; // type text "ZK..."
    block[id + 3] = 0x3135;
    block[id + 8] = serial;
    return block;
}

} // namespace tvx::enginetest
