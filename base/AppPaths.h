#pragma once
// Where the program keeps its files. The settings file, the terminal memory
// file and the table cache live beside the program; an installed copy keeps
// them in a per-user folder instead.
#include <filesystem>
#include <string>

namespace tvx {

// True when `path` exists, the system would let this process write it and it has
// at least one write permission bit. The bits are checked too because a process
// running as root is let through by the system even where nobody is meant to write.
bool IsWritablePath(const std::filesystem::path& path);

class TAppPaths {
public:
    // programFile: the running program; configHome: the user's configuration
    // base ($XDG_CONFIG_HOME or ~/.config), under which "tarvolinex" is used.
    TAppPaths(std::filesystem::path programFile, std::filesystem::path configHome);

    // The running program (/proc/self/exe) and the user's configuration base.
    static TAppPaths FromEnvironment();

    const std::filesystem::path& ProgramFile() const { return programFile_; }
    std::filesystem::path ProgramFolder() const { return programFile_.parent_path(); }
    // The program file's name without its extension ("tarvolinex").
    std::string ProgramName() const { return programFile_.stem().string(); }
    std::filesystem::path UserFolder() const { return configHome_ / "tarvolinex"; }
    // The installation's data folder as seen from the program's folder
    // (<prefix>/share/tarvolinex beside <prefix>/bin), whether or not it exists.
    std::filesystem::path InstalledDataFolder() const;
    // True when the program lies in an installation: its data folder exists.
    // Such a copy never writes beside itself, even under a prefix the user owns.
    bool IsInstalled() const;

    // The program's folder when it can be written and is no installation, else
    // the per-user folder
    // (created on demand; if that fails the path is still returned and the
    // first write there reports the failure).
    std::filesystem::path DataFolder() const;
    // `fileName` inside DataFolder().
    std::filesystem::path DataFile(const std::string& fileName) const { return DataFolder() / fileName; }
    // The program's name with ".ini", inside DataFolder().
    std::filesystem::path SettingsFile() const { return DataFile(ProgramName() + ".ini"); }

private:
    std::filesystem::path programFile_;
    std::filesystem::path configHome_;
};

// The paths of this run: from the environment unless a test set them.
const TAppPaths& AppPaths();
void SetAppPaths(TAppPaths paths);

} // namespace tvx
