/*
 * Keeps the parameter requests sent, oldest first, and trims them as display echoes show the
 * converter taking them, so MayEcho can tell whether frames on their way may still show an
 * address.
 */
#include "line/EchoTracker.h"

#include <algorithm>

namespace tvx {

void TEchoTracker::Sent(std::uint16_t address, std::uint64_t nowMs) {
    std::erase_if(sent_, [&](const TSent& s) { return nowMs >= s.atMs + kLifetimeMs; });
    sent_.push_back({address, nowMs});
    while (sent_.size() > kMaxSent) sent_.pop_front();
}

void TEchoTracker::Seen(std::uint16_t address) {
    const bool changed = !known_ || lastSeen_ != address;
    lastSeen_ = address;
    known_ = true;
    if (!changed) return;
    const auto it = std::find_if(sent_.begin(), sent_.end(), [&](const TSent& s) { return s.address == address; });
    // Requests up to and including the first one for this address are dropped, since the converter
    // takes them in order.
    if (it != sent_.end()) sent_.erase(sent_.begin(), it + 1);
}

bool TEchoTracker::MayEcho(std::uint16_t address, std::uint64_t nowMs) const {
    if (!known_ || lastSeen_ == address) return true;
    return std::any_of(sent_.begin(), sent_.end(),
                       [&](const TSent& s) { return s.address == address && nowMs < s.atMs + kLifetimeMs; });
}

void TEchoTracker::Clear() {
    sent_.clear();
    known_ = false;
    lastSeen_ = 0;
}

} // namespace tvx
