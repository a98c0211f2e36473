#pragma once
// The line engine's inner state, for tests that set a situation up or check a
// counter no caller of the engine needs.
#include "line/LinkEngine.h"

namespace tvx {

class TLinkEngineProbe {
public:
    static TLinkState& State(TLinkEngine& e) { return e.state_; }
    static std::uint8_t PollDivider(const TLinkEngine& e) { return e.pollDivider_; }
    static std::uint8_t ModeDetectionCountdown(const TLinkEngine& e) { return e.modeCountdown_; }
    static bool GraphicCandidate(const TLinkEngine& e) { return e.graphicCandidate_; }
    static std::uint16_t LastSeenChangedParameter(const TLinkEngine& e) { return e.lastSeenChanged_; }
    static const TBytes& ReceiveBuffer(const TLinkEngine& e) { return e.rxBuffer_; }
    static const std::optional<TRequest>& PendingWrite(const TLinkEngine& e) { return e.pendingWrite_; }
    static const std::optional<TRequest>& PendingRead(const TLinkEngine& e) { return e.pendingRead_; }
};

} // namespace tvx
