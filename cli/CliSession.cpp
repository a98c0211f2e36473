#include "cli/CliSession.h"

#include "base/Version.h"

#include "base/AppPaths.h"
#include "line/LineBusy.h"
#include "link/PortThread.h"
#include "params/ParamSetEdits.h"

#include <chrono>
#include <ostream>

namespace tvx::cli {

void TCliStatusBar::SetPanel(int panel, const std::string& text) {
    if (panel >= 0 && panel < static_cast<int>(panels_.size()))
        panels_[static_cast<std::size_t>(panel)] = text;
}

void TCliReadoutView::SetStep(std::size_t step, bool bold, bool) {
    if (bold && step < names_.size() && step != current_) {
        current_ = step;
        err_ << names_[step] << "...\n";
    }
}

void TCliReadoutView::OpenSteps(const std::vector<std::string>& names) {
    names_ = names;
    current_ = names.size();
    tenths_ = -1;
}

void TCliReadoutView::SetProgress(std::uint32_t value, std::uint32_t maximum) {
    if (maximum == 0) return;
    const int tenths = static_cast<int>(std::uint64_t{value} * 10 / maximum);
    if (tenths != tenths_) {
        tenths_ = tenths;
        err_ << tenths * 10 << "%\n";
    }
}

void TCliReadoutView::SetConnectionLostPanel(bool visible) {
    if (visible) err_ << "Megszakadt a kapcsolat a frekvenciaváltóval...\n";
}

void TCliTransferView::AppendLog(const std::string& text, std::uint32_t colour) {
    // The opening and closing lines and the separators say nothing a script needs.
    if (colour == colour::Green || colour == colour::Silver) return;
    err_ << text.substr(0, text.find("\r\n")) << '\n';
}

void TCliTransferView::SetCommErrorPanel(bool visible) {
    if (visible) err_ << transfertext::ConnectionLost << '\n';
}

TCliSession::TCliSession(TIo& io, bool keepHistory) : io_(io), dialog_(io.err), transferView_(io.err) {
    session_ = std::make_unique<TSession>(dialog_, gate_, status_, AppPaths().DataFolder());
    session_->Subscribe(static_cast<ISessionObserver&>(*this));
    // Without its history the companion still does what it was asked: it says so once.
    if (keepHistory && !session_->OpenHistory({"tarvolinex-cli", TVX_VERSION}))
        if (const auto problem = session_->TakeHistoryProblem()) io_.err << *problem << '\n';
    session_->SetPacing(this);
    session_->SetTransferView(&transferView_);
}

bool TCliSession::ReadTables(const std::function<bool()>& cancelled) {
    // A full table readout at 19200 baud takes well under a minute; silence ends a
    // dead line much sooner.
    constexpr int kReadLimitMs = 180000;
    if (!RunUntil([&] { return tablesRead_ || (cancelled && cancelled()); }, kReadLimitMs)) return false;
    if (!tablesRead_) return false;
    // Tables that do not fit together have been reported on stderr.
    return session_->TablesIn();
}

std::optional<std::size_t> TCliSession::LineOf(const std::string& menuNumber) const {
    const std::size_t line = session_->Converter().MenuIndexOfNumber(menuNumber);
    if (line == std::string::npos) return std::nullopt;
    return line;
}

std::optional<std::uint16_t> TCliSession::FindParameter(const std::string& menuNumber) {
    const TParameterLookup found = FindParameterLine(session_->Converter(), menuNumber);
    if (!found.Line) {
        io_.err << found.Refusal << '\n';
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(*found.Line);
}

bool TCliSession::RunTransfer(TSelectionCode selection, bool download, std::uint16_t menuIndex) {
    constexpr int kTransferLimitMs = 120000;
    auto& transfer = session_->Transfer();
    const TTransferStart start = transfer.StartTransfer(selection, download, menuIndex);
    if (start.Kind == TTransferStart::TKind::LineBusy || start.Kind == TTransferStart::TKind::NotIdentified) {
        const bool busy = start.Kind == TTransferStart::TKind::LineBusy;
        io_.err << (busy ? busytext::Busy : busytext::NotIdentified) << ' '
                << (busy ? busytext::BusyLine : busytext::NotIdentifiedLine) << '\n';
        return false;
    }
    if (!start) {
        io_.err << "A paraméter nem vihető át: "
                << Trim(session_->Converter().MenuNumberText(menuIndex, true)) << '\n';
        return false;
    }
    const bool finished = RunUntil([&] { return transfer.Finished(); }, kTransferLimitMs);
    const bool clean = finished && !transfer.Cancelled() && transfer.ProblemCount() == 0;
    transfer.Close();
    return clean;
}

void TCliSession::ShowReadoutProgress() {
    readoutView_ = std::make_unique<TCliReadoutView>(io_.err);
    session_->SetReadoutView(readoutView_.get());
}

void TCliSession::Wait(int milliseconds) {
    // The port thread waits on the hand-over meanwhile; a short pause costs nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void TCliSession::LogRead(TReadoutMode mode, const TWords& words) {
    log_.emplace(mode, words);
}

void TCliSession::ReadoutClosed(TReadoutMode mode) {
    if (mode == TReadoutMode::Tables) tablesRead_ = true;
    if (mode == TReadoutMode::EventLog || mode == TReadoutMode::ErrorLog) logClosed_ = true;
}

bool TCliSession::ReadLog(TReadoutMode mode, TWords& words) {
    // Reading the whole log at 19200 baud takes seconds; silence ends a dead line sooner.
    constexpr int kLogLimitMs = 60000;
    if (!ReadTables()) return false;
    // The desktop program leaves its log menu disabled for such a converter.
    if (!session_->LogsAvailable()) {
        io_.err << "Ennek a frekvenciaváltónak nincs eseménynaplója és hibanaplója.\n";
        return false;
    }
    log_.reset();
    logClosed_ = false;
    if (!session_->Readout().StartReadout(mode)) {
        io_.err << "A kiválasztott feladat nem hajtható végre.\n";
        return false;
    }
    if (!RunUntil([&] { return logClosed_; }, kLogLimitMs)) return false;
    if (!log_ || log_->first != mode) return false;
    words = log_->second;
    return true;
}

TCliSession::~TCliSession() {
    if (session_->Port().IsOpen()) session_->Port().Close();
    session_->SetReadoutView(nullptr);
    session_->SetTransferView(nullptr);
    session_.reset();
}

void TCliSession::OutsideChanges(const TOutsideChangeReport& report) {
    io_.err << report.Summary() << '\n';
    for (const std::string& line : report.Lines()) io_.err << "  " << line << '\n';
}

bool TCliSession::Open(const std::string& port) {
    return session_->OpenPort(port);
}

bool TCliSession::RunUntil(const std::function<bool()>& done, int limitMs) {
    using Clock = std::chrono::steady_clock;
    const auto tick = std::chrono::milliseconds(100);
    const auto deadline =
        limitMs == kNoLimit ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(limitMs);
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
            // A loop held up (a loaded machine, a slow disk) does not catch up on the
            // ticks it missed, as a desktop timer does not: a burst of ticks with no
            // chance to read the line between them would count as silence.
            nextTick += tick;
            if (nextTick <= now) nextTick = now + tick;
            continue;
        }
        gate_.WaitAndProcess(std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - now) +
                             std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace tvx::cli
