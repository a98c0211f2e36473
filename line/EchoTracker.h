#pragma once
// What the converter's display frames may be echoing. A display line carries the
// address of the last parameter request the converter took, with its result, until
// the next one: frames that left the converter before it took a new request still
// show the old echo. A request for an address that the echo may be showing already
// could therefore be given an earlier request's result. This keeps the addresses
// the frames on their way may echo: the last one seen, and those of the parameter
// requests sent since that the converter may still take (in order, each at most
// once, within kLifetimeMs). A request is safe to judge by the echo only when its
// address is not among them.
#include <cstdint>
#include <deque>

namespace tvx {

class TEchoTracker {
public:
    static constexpr std::uint64_t kLifetimeMs = 3000;
    static constexpr std::size_t kMaxSent = 64;

    // A parameter request for `address` went on the line.
    void Sent(std::uint16_t address, std::uint64_t nowMs);
    // A display line showed the echo `address`. When it differs from the echo seen
    // before, the converter took a request for it since: the first outstanding one,
    // and those before it were taken or lost. The same echo again tells nothing new.
    void Seen(std::uint16_t address);
    // Whether frames still on their way may echo `address`. Before any display line
    // has been seen the echo is unknown and may be anything.
    bool MayEcho(std::uint16_t address, std::uint64_t nowMs) const;
    bool Known() const { return known_; }
    std::uint16_t LastSeen() const { return lastSeen_; }
    void Clear();

private:
    struct TSent {
        std::uint16_t address;
        std::uint64_t atMs;
    };
    std::deque<TSent> sent_;
    std::uint16_t lastSeen_ = 0;
    bool known_ = false;
};

} // namespace tvx
