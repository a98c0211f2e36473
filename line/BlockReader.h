#pragma once
// One block read at a time on the line, for the jobs that copy the converter's
// memory in blocks (the table readout, the transfer's whole-set readout): when a
// request may go, when it may go again, and which answer is its own.
//
// A request is not repeated while its answer may still be on the way: the
// request, a display frame the converter may send first and the answer take their
// time at the line rate, and a repeat sent before the answer arrives only costs a
// turn and a duplicate answer. A broken frame (perhaps the answer) or a silent
// spell ends the wait at once.
#include "line/ReadTracker.h"

#include <cstdint>
#include <optional>

namespace tvx {

class TLinkEngine;

class TBlockReader {
public:
    // Words per request: the largest, and how a broken frame lowers it.
    static constexpr std::uint16_t kLargestBlock = 32;
    static constexpr std::uint16_t kSmallestBlock = 8;
    static constexpr std::uint16_t kBlockStep = 4;

    explicit TBlockReader(TLinkEngine& engine) : engine_(engine) {}

    // How long after sending a request of `count` words its answer may still be on
    // the way: the request, a display frame the converter may send first, and the
    // answer at 1920 bytes a second, with a margin for the port and the PC.
    static std::uint64_t AnswerWindowMs(std::uint16_t count);
    // The block size after a broken frame: a step smaller, never below the smallest.
    static std::uint16_t Smaller(std::uint16_t count);

    // Nothing on the line: a job starts or stops.
    void Reset();
    // On the PC's turn: whether the request may go (again) now.
    bool MaySend() const;
    // Puts a read of at most `maxCount` words of `code` from `address` on the line
    // (TLinkEngine::SendBlockRead); the words asked for, or 0 when none went.
    std::uint16_t Send(std::uint8_t code, std::uint32_t address, std::uint16_t maxCount);
    // While a block answer is handled: the request it answers when that is the read
    // of `code` at `address`, which then counts as answered. Empty for any other
    // answer: a late one to a repeat of an earlier block, one nobody asked for.
    std::optional<TSentRead> TakeAnswer(std::uint8_t code, std::uint32_t address);
    // The answer will not come (a broken frame, a silent spell): the next turn repeats.
    void RepeatNow() { repeatNow_ = true; }
    bool Outstanding() const { return outstanding_; }

private:
    TLinkEngine& engine_;
    bool outstanding_ = false;
    bool repeatNow_ = false;
    std::uint64_t sentAtMs_ = 0;
    std::uint16_t sentCount_ = 0;
};

} // namespace tvx
