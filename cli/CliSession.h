#pragma once
// A connection to a converter for the companion's commands: the same session core
// as the desktop program, with the main thread pumping the port thread's hand-over
// and the 100 ms poll timer driven from the command's loop.
#include "base/MessageDialog.h"
#include "base/TextTrim.h"
#include "cli/CliCommand.h"
#include "link/MainThreadGate.h"
#include "session/Session.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

// The transfer log on stderr: every problem line as it is logged.
class TCliTransferView final : public ITransferView {
public:
    explicit TCliTransferView(std::ostream& err) : err_(err) {}
    void Open(const std::string&) override {}
    void AppendLog(const std::string& text, std::uint32_t colour) override;
    void SetProgress(std::uint32_t, std::uint32_t) override {}
    void ShowOk() override {}
    void SetCommErrorPanel(bool visible) override;
    void CloseWindow() override {}

private:
    std::ostream& err_;
};

class TCliSession final : private ISessionObserver, private IReadoutPacing {
public:
    // `keepHistory` false runs without the converters' history (for a benchmark's comparison).
    explicit TCliSession(TIo& io, bool keepHistory = true);
    ~TCliSession();

    TSession& Session() { return *session_; }

    // Opens the port (a port menu name or a device path); an open error has been
    // written to stderr when it returns false.
    bool Open(const std::string& port);
    // RunUntil's limit for a command that runs for as long as it is told to.
    static constexpr int kNoLimit = 0;
    // Runs the line until `done` holds. False, with "Nincs kapcsolat" on stderr, when
    // the line stays silent past the connection-lost limit or `limitMs` (unless
    // kNoLimit) runs out.
    bool RunUntil(const std::function<bool()>& done, int limitMs);

    // Shows readout progress on stderr.
    void ShowReadoutProgress();
    // A table readout has ended and closed (whether the tables are in: the session says).
    bool TablesRead() const { return tablesRead_; }
    // Runs the line until the tables have been read; false (the reason on stderr)
    // when the line fails or the tables do not fit together, and quietly when
    // `cancelled` (if given) holds first.
    bool ReadTables(const std::function<bool()>& cancelled = {});
    // The menu index of a parameter by its menu number as the parameters window
    // shows it ("2-1-3"); empty, with the reason on stderr, when there is none or
    // it may not be transferred.
    std::optional<std::uint16_t> FindParameter(const std::string& menuNumber);
    // The menu line whose number, trimmed, is `menuNumber` trimmed; any kind of line.
    std::optional<std::size_t> LineOf(const std::string& menuNumber) const;
    // Reads the converter's event (mode 2) or error (mode 3) log through the readout
    // after the tables, as the log window does: 1024 entry words and the status word.
    // False, with the reason on stderr, when the converter keeps no logs or the line fails.
    bool ReadLog(TReadoutMode mode, TWords& words);
    // Runs a transfer to its end with its log on stderr; true only when it ran and
    // logged no problem.
    bool RunTransfer(TSelectionCode selection, bool download, std::uint16_t menuIndex);

private:
    void Wait(int milliseconds) override;
    void LogRead(TReadoutMode mode, const TWords& words) override;
    void ReadoutClosed(TReadoutMode mode) override;
    // What changed at the converter since the history's last set: on stderr.
    void OutsideChanges(const TOutsideChangeReport& report) override;

    TIo& io_;
    TPumpedMainThreadGate gate_;
    TConsoleMessageDialog dialog_;
    TCliStatusBar status_;
    std::unique_ptr<TSession> session_;
    std::unique_ptr<TCliReadoutView> readoutView_;
    TCliTransferView transferView_;
    bool tablesRead_ = false;
    bool logClosed_ = false;
    std::optional<std::pair<TReadoutMode, TWords>> log_;
};

} // namespace tvx::cli
