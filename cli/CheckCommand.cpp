#include "cli/Commands.h"
#include "files/ParamFile.h"
#include "model/DataCache.h"

#include <algorithm>
#include <fstream>
#include <ostream>

namespace tvx::cli {
namespace {

bool HasExtension(const std::string& path, const char* wanted) {
    const std::string name = FileNameOf(path);
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == wanted;
}

bool StartsWithParamHeader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string head(kParamFileHeader.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    return in && head == kParamFileHeader;
}

} // namespace

int RunCheck(const TArgs& args, TIo& io) {
    if (args.Positional().size() != 1) {
        io.err << "Használat: tarvolinex-cli check FÁJL.par|FÁJL.log|FÁJL.dat\n";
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
    // A parameter file under another name is still checked; other files are not.
    if (!HasExtension(path, ".par") && !StartsWithParamHeader(path)) {
        io.err << "A check parancs paraméter fájlokat (.par), napló fájlokat (.log) és tábla gyorsítótár fájlokat (.dat) ellenőriz: "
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
