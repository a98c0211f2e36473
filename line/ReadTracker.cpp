/*
 * Keeps the outstanding block reads in a deque, oldest first. Sent appends each one, MaySend
 * refuses a send whose answer would be ambiguous, and Match takes an answer's request off the
 * list. Entries past kLifetimeMs count as gone in every check.
 */
#include "line/ReadTracker.h"

#include "protocol/FrameCodec.h"

#include <algorithm>

namespace tvx {

std::uint8_t TReadTracker::AnswerTypeOf(std::uint8_t code) {
    switch (code) {
    case req::ReadConfig: return msg::ConfigWords;
    case req::ReadData: return msg::DataWords;
    case req::ReadExtended: return msg::ExtendedWords;
    default: return 0;
    }
}

bool TReadTracker::MaySend(std::uint8_t code, std::uint32_t address, std::uint16_t count, std::uint64_t nowMs) const {
    const std::uint8_t type = AnswerTypeOf(code);
    // Codes without a block answer are never tracked or held back.
    if (type == 0) return true;
    return std::none_of(sent_.begin(), sent_.end(), [&](const TSentRead& r) {
        // The same address is allowed: a repeat of an outstanding read gets an answer that fits
        // either request.
        return Alive(r, nowMs) && r.AnswerType == type && r.Count == count && r.Address != address;
    });
}

void TReadTracker::Sent(std::uint8_t code, std::uint32_t address, std::uint16_t count, std::uint64_t nowMs) {
    const std::uint8_t type = AnswerTypeOf(code);
    if (type == 0) return;
    // Expired entries are pruned before appending. The size cap then drops the oldest.
    std::erase_if(sent_, [&](const TSentRead& r) { return !Alive(r, nowMs); });
    sent_.push_back({code, type, address, count, nowMs});
    while (sent_.size() > kMaxOutstanding) sent_.pop_front();
}

std::optional<TSentRead> TReadTracker::Match(std::uint8_t type, std::size_t words, std::uint64_t nowMs) {
    const auto it = std::find_if(sent_.begin(), sent_.end(), [&](const TSentRead& r) {
        return Alive(r, nowMs) && r.AnswerType == type && r.Count == words;
    });
    if (it == sent_.end()) return std::nullopt;
    const TSentRead read = *it;
    // Because answers arrive in order, every older entry is removed as never answered.
    sent_.erase(sent_.begin(), it + 1);
    return read;
}

} // namespace tvx
