#include "cli/Commands.h"
#include "files/ParamFile.h"
#include "model/DataCache.h"
#include "terminal/TerminalMemoryFile.h"

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string_view>

namespace tvx::cli {
namespace {

bool HasExtension(const std::string& path, const char* wanted) {
    const std::string name = FileNameOf(path);
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == wanted;
}

bool StartsWith(const std::string& path, std::string_view header) {
    std::ifstream in(path, std::ios::binary);
    std::string head(header.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    return in && head == header;
}

// Through the program's own loader, so every check it makes is made here and its
// message is printed as the program would show it.
int CheckMemoryFile(const std::string& path, TIo& io) {
    TTerminalState state;
    TConsoleMessageDialog messages(io.err);
    TTerminalMemoryFile file(state, messages, {});
    switch (file.LoadMemoryFile(path)) {
    case TMemoryFileRead::Read:
        io.out << "Rendben: " << FileNameOf(path) << '\n';
        return kExitOk;
    case TMemoryFileRead::NotOpened:
        // The program passes over a file it cannot open; a check has to say so.
        messages.QueueLine("A fájlt nem lehet megnyitni.");
        messages.Show(TIconKind::Error, "Hiba!", FileNameOf(path), btn::Ok);
        return kExitFailed;
    case TMemoryFileRead::Damaged:
        break;
    }
    return kExitFailed;
}

} // namespace

int RunCheck(const TArgs& args, TIo& io) {
    if (args.Positional().size() != 1) {
        io.err << "Használat: tarvolinex-cli check FÁJL.par|FÁJL.log|FÁJL.dat|FÁJL.mem\n";
        return kExitUsage;
    }
    const std::string& path = args.Positional()[0];
    if (HasExtension(path, ".dat")) {
        // A table cache file: the same checks the program makes before it trusts one.
        const std::string failure = CheckCacheFile(path);
        if (!failure.empty()) {
            io.err << FileNameOf(path) << ": " << failure << '\n';
            return kExitFailed;
        }
        io.out << "Rendben: " << FileNameOf(path) << '\n';
        return kExitOk;
    }
    if (IsLogFile(path)) return CheckLogFile(path, io);
    // A parameter or memory file under another name is still checked; other files are not.
    if (HasExtension(path, ".mem") || StartsWith(path, MemoryFileHeaderBytes())) return CheckMemoryFile(path, io);
    if (!HasExtension(path, ".par") && !StartsWith(path, kParamFileHeader)) {
        io.err << "A check parancs paraméter fájlokat (.par), napló fájlokat (.log), tábla gyorsítótár fájlokat (.dat) "
                  "és terminál memória fájlokat (.mem) ellenőriz: "
               << FileNameOf(path) << "\n";
        return kExitUsage;
    }
    TFrequencyConverter model;
    TConsoleMessageDialog messages(io.err);
    if (!ReadParamFile(path, model, messages)) return kExitFailed;
    io.out << "Rendben: " << FileNameOf(path) << '\n';
    return kExitOk;
}

} // namespace tvx::cli
