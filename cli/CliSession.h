#pragma once
// A connection to a converter for the companion's commands: the same session core
// as the desktop program, with the main thread pumping the port thread's hand-over
// and the 100 ms poll timer driven from the command's loop.
#include "base/MessageDialog.h"
#include "app/core/Session.h"
#include "cli/CliCommand.h"
#include "link/MainThreadGate.h"

#include <array>
#include <functional>
#include <memory>
#include <thread>
#include <vector>
#include <string>

namespace tvx::cli {

class TCliStatusBar final : public IStatusBar {
public:
    void SetPanel(int panel, const std::string& text) override;
    const std::string& Panel(int panel) const { return panels_.at(static_cast<std::size_t>(panel)); }

private:
    std::array<std::string, 6> panels_;
};

// Readout progress as lines on stderr: each step as it starts, and the progress
// bar in tenths.
class TCliReadoutView final : public IReadoutView {
public:
    explicit TCliReadoutView(std::ostream& err) : err_(err) {}
    void OpenSteps(const std::vector<std::string>& names) override;
    void SetIdentity(const TReadoutIdentity&) override {}
    void SetStep(std::size_t step, bool bold, bool checked) override;
    void SetProgress(std::uint32_t value, std::uint32_t maximum) override;
    void SetConnectionLostPanel(bool visible) override;
    void CloseSteps() override {}

private:
    std::ostream& err_;
    std::vector<std::string> names_;
    std::size_t current_ = 0;
    int tenths_ = -1;
};

class TCliSession final : private IReadoutHost {
public:
    explicit TCliSession(TIo& io);
    ~TCliSession();

    TSession& Session() { return *session_; }

    // Opens the port (a port menu name or a device path); an open error has been
    // written to stderr when it returns false.
    bool Open(const std::string& port);
    // Runs the line until `done` holds. False, with "Nincs kapcsolat" on stderr, when
    // the line stays silent past the connection-lost limit or `limitMs` runs out.
    bool RunUntil(const std::function<bool()>& done, int limitMs);

    // Shows readout progress on stderr.
    void ShowReadoutProgress();
    // The table readout has finished and closed.
    bool TablesRead() const { return tablesRead_; }

private:
    void Wait(int milliseconds) override;
    void ReadoutClosed(TReadoutMode mode) override;

    TIo& io_;
    TPumpedMainThreadGate gate_;
    TConsoleMessageDialog dialog_;
    TCliStatusBar status_;
    std::unique_ptr<TSession> session_;
    std::unique_ptr<TCliReadoutView> readoutView_;
    bool tablesRead_ = false;
};

} // namespace tvx::cli
