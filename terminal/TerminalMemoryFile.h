#pragma once
// The terminal memory file: the 8192-byte terminal memory image behind a short
// header whose characters are scrambled. The program loads its default file at
// start and saves it at exit; the terminal's memory commands load and save any
// other file.
#include "base/MessageDialog.h"
#include "terminal/TerminalState.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tvx {

inline constexpr std::string_view kMemoryFileHeader = "{TAVRON Terminal Full Memory File}";
// Length byte, header, image.
inline constexpr std::size_t kMemoryFileSize = 1 + kMemoryFileHeader.size() + kTerminalMemorySize;
// The default file's name; it lies in the program's data folder, beside the settings file.
inline constexpr std::string_view kDefaultMemoryFileName = "Tarvolinex.mem";

// The length byte and the header, each character scrambled: rotated right by a
// bit, its position (from 1) added, XOR 0x6D. How every file the program writes begins.
std::string MemoryFileHeaderBytes();
// The whole file as the program writes it: kMemoryFileSize bytes.
std::string MemoryFileBytes(const TTerminalMemory& image);

enum class TMemoryFileRead {
    Read,       // sound: the image was taken
    NotOpened,  // missing, not a plain file, or not readable
    Damaged,    // header cut short or different, or fewer than 8192 image bytes
};

// Reads and checks a file; `image` is written only when the file is sound, so a
// damaged file never leaves half an image behind. Bytes after the image are ignored.
TMemoryFileRead ReadMemoryFile(const std::filesystem::path& file, TTerminalMemory& image);

// Loads and saves the terminal's memory image, reporting through the message
// dialog (error icon, "Hiba!", the file's name without its folder, OK).
class TTerminalMemoryFile {
public:
    // `defaultFile` is the file an empty path stands for.
    TTerminalMemoryFile(TTerminalState& state, IMessageDialog& messages, std::filesystem::path defaultFile);

    // A missing file changes nothing and is not reported. A damaged one leaves the
    // image as it was and is reported only when a path was given: the default
    // file at start is silently ignored.
    TMemoryFileRead LoadMemoryFile(const std::string& path);
    // Writes a temporary file beside the target and renames it over the target,
    // so a failed save keeps the old file. Failures are always reported.
    bool SaveMemoryFile(const std::string& path);

private:
    std::filesystem::path FileOf(const std::string& path) const;
    void Report(const std::filesystem::path& file, std::string_view line);

    TTerminalState& state_;
    IMessageDialog& messages_;
    std::filesystem::path defaultFile_;
};

} // namespace tvx
