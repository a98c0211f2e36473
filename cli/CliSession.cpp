#include "cli/CliSession.h"

#include "app/core/AppPaths.h"
#include "link/PortThread.h"

#include <chrono>
#include <ostream>

namespace tvx::cli {

void TCliStatusBar::SetPanel(int panel, const std::string& text) {
    if (panel >= 0 && panel < static_cast<int>(panels_.size())) panels_[static_cast<std::size_t>(panel)] = text;
}

TCliSession::TCliSession(TIo& io) : io_(io), dialog_(io.err) {
    session_ = std::make_unique<TSession>(dialog_, gate_, status_, AppPaths().DataFolder());
}

TCliSession::~TCliSession() {
    if (session_->Port().IsOpen()) session_->Port().Close();
    session_.reset();
}

bool TCliSession::Open(const std::string& port) { return session_->OpenPort(port); }

bool TCliSession::RunUntil(const std::function<bool()>& done, int limitMs) {
    using Clock = std::chrono::steady_clock;
    const auto tick = std::chrono::milliseconds(100);
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    auto nextTick = Clock::now() + tick;
    auto& engine = session_->Engine();
    while (!done()) {
        const auto now = Clock::now();
        if (now >= deadline || engine.SilenceCounter() > TLinkEngine::kLostSilenceTicks) {
            io_.err << "Nincs kapcsolat\n";
            return false;
        }
        if (now >= nextTick) {
            engine.OnTimerTick();
            nextTick += tick;
            continue;
        }
        gate_.WaitAndProcess(std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - now) +
                             std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace tvx::cli
