/*
 * Splits the words after a command name into value options, flag options and positional words, and
 * dispatches to the matching entry of the command table. RunCli handles help and version first,
 * finds the command by its first word, parses the remaining words against that command's own
 * option lists, then calls its handler. Any parse failure prints the error with the command's
 * usage line and returns kExitUsage.
 */
#include "cli/CliCommand.h"

#include "base/Version.h"

#include <algorithm>
#include <cctype>
#include <ostream>

namespace tvx::cli {

bool TArgs::Parse(const std::vector<std::string>& words, const std::vector<std::string>& valueOptions,
                  std::string& error, const std::vector<std::string>& flagOptions) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        // "--" ends the options; a negative number ("-12.5") is a value, not an option.
        if (w == "--" && !optionsEnded) {
            optionsEnded = true;
            continue;
        }
        const bool number = w.size() > 1 && w[0] == '-' &&
                            (std::isdigit(static_cast<unsigned char>(w[1])) || w[1] == '.' || w[1] == ',');
        // After "--", every later word is positional, even a second "--" or one starting with "-".
        const bool longOption = !optionsEnded && w.rfind("--", 0) == 0 && w.size() > 2;
        const bool shortOption = !optionsEnded && !longOption && !number && w.size() > 1 && w[0] == '-' && w[1] != '-';
        if (longOption || shortOption) {
            const std::string name = w.substr(longOption ? 2 : 1);
            // Flags are looked up before value options, so a name in both lists takes no value.
            if (std::find(flagOptions.begin(), flagOptions.end(), name) != flagOptions.end()) {
                flags_.push_back(name);
                continue;
            }
            if (std::find(valueOptions.begin(), valueOptions.end(), name) == valueOptions.end()) {
                error = "ismeretlen kapcsoló: " + w;
                return false;
            }
            if (i + 1 >= words.size()) {
                error = "hiányzik az érték: " + w;
                return false;
            }
            // The next word is taken as the value even if it starts with "-": "--port --x" sets
            // port to "--x".
            options_.emplace_back(name, words[++i]);
        } else {
            positional_.push_back(w);
        }
    }
    return true;
}

std::optional<std::string> TArgs::Option(const std::string& name) const {
    // Searching from the back makes the last repeat win: "--port a --port b" gives "b".
    for (auto it = options_.rbegin(); it != options_.rend(); ++it)
        if (it->first == name) return it->second;
    return std::nullopt;
}

bool TArgs::Flag(const std::string& name) const {
    return std::find(flags_.begin(), flags_.end(), name) != flags_.end();
}

namespace {

void PrintUsage(std::ostream& out) {
    out << "Használat: tarvolinex-cli PARANCS [KAPCSOLÓK]\n\nParancsok:\n";
    for (const auto& c : Commands()) out << "  " << c.usage << "\n      " << c.summary << "\n";
    out << "  --version\n      a program verziója\n";
}

} // namespace

int RunCli(const std::vector<std::string>& words, TIo& io) {
    if (words.empty() || words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        // With no words, usage goes to err and exits kExitUsage; an explicit help request prints
        // to out and succeeds.
        PrintUsage(words.empty() ? io.err : io.out);
        return words.empty() ? kExitUsage : kExitOk;
    }
    // "--version" is recognised only as the sole word; with more words it falls through to the
    // command lookup.
    if (words.size() == 1 && words[0] == "--version") {
        io.out << "tarvolinex-cli " << TVX_VERSION << "\n";
        return kExitOk;
    }
    const auto& commands = Commands();
    const auto it = std::find_if(commands.begin(), commands.end(), [&](const TCommand& c) { return words[0] == c.name; });
    if (it == commands.end()) {
        io.err << "Ismeretlen parancs: " << words[0] << "\n";
        PrintUsage(io.err);
        return kExitUsage;
    }
    TArgs args;
    std::string error;
    if (!args.Parse({words.begin() + 1, words.end()}, it->valueOptions, error, it->flagOptions)) {
        io.err << error << "\nHasználat: tarvolinex-cli " << it->usage << "\n";
        return kExitUsage;
    }
    return it->run(args, io);
}

} // namespace tvx::cli
