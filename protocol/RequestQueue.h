#pragma once
// The PC's outgoing requests: a first-in first-out queue of request records that
// the windows fill and the sender empties, one record per turn on the line.
#include <cstddef>
#include <cstdint>
#include <deque>

namespace tvx {

struct TRequest {
    std::uint8_t Active = 0;
    std::uint8_t Code = 0;
    std::uint16_t MenuIndex = 0; // write requests: the line whose result is awaited
    std::uint32_t Address = 0;   // only its low 16 bits go on the line
    std::uint16_t Value1 = 0;    // first value word, or the word count of a block read
    std::uint16_t Value2 = 0;
    std::uint16_t Value3 = 0;
    std::uint16_t Value4 = 0;
    std::uint8_t Retries = 0;

    bool operator==(const TRequest&) const = default;
};

class TRequestQueue {
public:
    // Starts as one identify request: a fresh line has to be identified first.
    TRequestQueue() { ResetToIdentify(); }

    void ResetToIdentify();
    // Cuts the queue to one fresh record of `code`; the caller fills in the rest.
    TRequest& ReplaceWith(std::uint8_t code);
    void Append(const TRequest& request) { items_.push_back(request); }
    void PushFront(const TRequest& request) { items_.push_front(request); }
    void Clear() { items_.clear(); }

    bool Empty() const { return items_.empty(); }
    std::size_t Size() const { return items_.size(); }
    const TRequest& Front() const { return items_.front(); }
    void PopFront() { items_.pop_front(); }
    const TRequest& operator[](std::size_t i) const { return items_[i]; }
    const std::deque<TRequest>& Items() const { return items_; }

private:
    std::deque<TRequest> items_;
};

} // namespace tvx
