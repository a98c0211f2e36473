#pragma once
// Which read request a block answer ('c', 'd', 'e') belongs to.
//
// The converter answers requests in the order it receives them, each at most once,
// and an answer carries exactly the words asked for; what it writes at payload
// offsets 1-4 is not relied on. So an answer belongs to the oldest outstanding
// request of its kind and length, and requests sent before that one got no answer.
// The sender never lets two requests of one kind and length be outstanding for
// different addresses, so a late or repeated answer can only land where it belongs.
// A request unanswered for kLifetimeMs is taken as lost: a converter answers within a
// display cycle, and without the limit one lost answer would block its kind for good.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace tvx {

struct TSentRead {
    std::uint8_t Code = 0;       // '8', 'P' or '@'
    std::uint8_t AnswerType = 0; // 'c', 'd' or 'e'
    std::uint32_t Address = 0;
    std::uint16_t Count = 0;
    std::uint64_t SentAtMs = 0;

    bool operator==(const TSentRead&) const = default;
};

class TReadTracker {
public:
    // More than this many requests without any answer means the line is dead; the
    // oldest are forgotten so the list stays small.
    static constexpr std::size_t kMaxOutstanding = 64;
    static constexpr std::uint64_t kLifetimeMs = 3000;

    // The answer type of a block read code, 0 for any other request.
    static std::uint8_t AnswerTypeOf(std::uint8_t code);

    // False when a request of the same kind and length is outstanding for another
    // address: its answer could not be told from this one's.
    bool MaySend(std::uint8_t code, std::uint32_t address, std::uint16_t count, std::uint64_t nowMs) const;
    // A block read went on the line.
    void Sent(std::uint8_t code, std::uint32_t address, std::uint16_t count, std::uint64_t nowMs);
    // The request a received answer of `type` holding `words` words belongs to;
    // empty for an answer nobody asked for (a duplicate whose request was already
    // answered, a foreign frame). Takes that request and the older ones off the list.
    std::optional<TSentRead> Match(std::uint8_t type, std::size_t words, std::uint64_t nowMs);
    void Clear() { sent_.clear(); }
    std::size_t Outstanding() const { return sent_.size(); }

private:
    static bool Alive(const TSentRead& r, std::uint64_t nowMs) { return nowMs < r.SentAtMs + kLifetimeMs; }

    std::deque<TSentRead> sent_;
};

} // namespace tvx
