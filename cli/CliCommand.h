#pragma once
// The command layer of the companion: each command is one entry in a table with
// its usage line and a handler. Adding a command means adding one entry.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tvx::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// The words after the command name: "--name value" options and positional words.
class TArgs {
public:
    // False (with `error`) when an option that takes a value has none or is unknown.
    // `flagOptions` take no value ("--event").
    bool Parse(const std::vector<std::string>& words, const std::vector<std::string>& valueOptions,
               std::string& error, const std::vector<std::string>& flagOptions = {});
    std::optional<std::string> Option(const std::string& name) const;
    bool Flag(const std::string& name) const;
    const std::vector<std::string>& Positional() const { return positional_; }

private:
    std::vector<std::pair<std::string, std::string>> options_;
    std::vector<std::string> flags_;
    std::vector<std::string> positional_;
};

struct TIo {
    std::ostream& out;
    std::ostream& err;
};

struct TCommand {
    const char* name;
    const char* usage;    // e.g. "identify --port PORT"
    const char* summary;  // one line for the help text
    std::vector<std::string> valueOptions;
    int (*run)(const TArgs& args, TIo& io);
    std::vector<std::string> flagOptions = {};
};

const std::vector<TCommand>& Commands();

// Runs the companion with argv[1..]; returns the exit code.
int RunCli(const std::vector<std::string>& words, TIo& io);

} // namespace tvx::cli
