#pragma once
// A connection to a converter for the companion's commands: the same session core
// as the desktop program, with the main thread pumping the port thread's hand-over
// and the 100 ms poll timer driven from the command's loop.
#include "app/core/MessageDialog.h"
#include "app/core/Session.h"
#include "cli/CliCommand.h"
#include "link/MainThreadGate.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace tvx::cli {

class TCliStatusBar final : public IStatusBar {
public:
    void SetPanel(int panel, const std::string& text) override;
    const std::string& Panel(int panel) const { return panels_.at(static_cast<std::size_t>(panel)); }

private:
    std::array<std::string, 6> panels_;
};

class TCliSession {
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

private:
    TIo& io_;
    TPumpedMainThreadGate gate_;
    TConsoleMessageDialog dialog_;
    TCliStatusBar status_;
    std::unique_ptr<TSession> session_;
};

} // namespace tvx::cli
