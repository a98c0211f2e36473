/*
 * Writes and reads the terminal memory file: a length byte, the scrambled header, then the raw
 * 8192-byte image. The free functions do the byte work. TTerminalMemoryFile maps an empty path to
 * its default file and passes a sound image to TTerminalState::LoadMemory. On failure it queues a
 * line and shows an error box through the message dialog.
 */
#include "terminal/TerminalMemoryFile.h"

#include "base/IniFile.h"

#include <fstream>

namespace tvx {

namespace fs = std::filesystem;

namespace {

constexpr std::uint8_t kHeaderMask = 0x6D;
constexpr std::string_view kMemoryFileDamaged = "Hibás memória fájl!";
constexpr std::string_view kMemoryFileNotWritable = "A fájl nem írható! (Lehet, hogy írásvédett)";

// Rotates right by one bit, adds the position modulo 256, then XORs with the mask.
// UnscrambleHeaderByte undoes the steps in reverse. Example: c = 0x02 at position 1 gives rotated
// 0x01, sum 0x02, result 0x6F; unscrambling 0x6F gives back 0x02.
std::uint8_t ScrambleHeaderByte(std::uint8_t c, std::size_t position) {
    const auto rotated = static_cast<std::uint8_t>((c >> 1) | (c << 7));
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(rotated + position) ^ kHeaderMask);
}

std::uint8_t UnscrambleHeaderByte(std::uint8_t b, std::size_t position) {
    const auto sum = static_cast<std::uint8_t>((b ^ kHeaderMask) - position);
    return static_cast<std::uint8_t>((sum << 1) | (sum >> 7));
}

} // namespace

std::string MemoryFileHeaderBytes() {
    // Positions passed to the scrambler start at 1, as ReadMemoryFile expects when it unscrambles.
    std::string bytes(1, static_cast<char>(kMemoryFileHeader.size()));
    for (std::size_t i = 0; i < kMemoryFileHeader.size(); ++i)
        bytes.push_back(static_cast<char>(ScrambleHeaderByte(static_cast<std::uint8_t>(kMemoryFileHeader[i]), i + 1)));
    return bytes;
}

std::string MemoryFileBytes(const TTerminalMemory& image) {
    std::string bytes = MemoryFileHeaderBytes();
    // The header is already in place. Reserving the full file size lets the 8192-byte append run
    // without reallocating.
    bytes.reserve(kMemoryFileSize);
    bytes.append(reinterpret_cast<const char*>(image.data()), image.size());
    return bytes;
}

TMemoryFileRead ReadMemoryFile(const fs::path& file, TTerminalMemory& image) {
    // Only plain files: opening a pipe or a device could wait forever.
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return TMemoryFileRead::NotOpened;
    std::ifstream in(file, std::ios::binary);
    if (!in) return TMemoryFileRead::NotOpened;

    char length = 0;
    if (!in.get(length)) return TMemoryFileRead::Damaged;
    // The length byte is read as unsigned, so any value 0-255 is taken as the header size. A wrong
    // length then fails the comparison with kMemoryFileHeader.
    std::string header(static_cast<unsigned char>(length), '\0');
    if (!in.read(header.data(), static_cast<std::streamsize>(header.size()))) return TMemoryFileRead::Damaged;
    for (std::size_t i = 0; i < header.size(); ++i)
        header[i] = static_cast<char>(UnscrambleHeaderByte(static_cast<std::uint8_t>(header[i]), i + 1));
    if (header != kMemoryFileHeader) return TMemoryFileRead::Damaged;

    // Into a copy first: a file cut short must not leave part of an image behind.
    TTerminalMemory read{};
    in.read(reinterpret_cast<char*>(read.data()), static_cast<std::streamsize>(read.size()));
    // gcount gives the bytes actually read. Anything short of the full image is Damaged, and
    // `image` stays untouched.
    if (static_cast<std::size_t>(in.gcount()) != read.size()) return TMemoryFileRead::Damaged;
    image = read;
    return TMemoryFileRead::Read;
}

TTerminalMemoryFile::TTerminalMemoryFile(TTerminalState& state, IMessageDialog& messages, fs::path defaultFile)
    : state_(state), messages_(messages), defaultFile_(std::move(defaultFile)) {}

fs::path TTerminalMemoryFile::FileOf(const std::string& path) const {
    return path.empty() ? defaultFile_ : fs::path(path);
}

TMemoryFileRead TTerminalMemoryFile::LoadMemoryFile(const std::string& path) {
    const fs::path file = FileOf(path);
    TTerminalMemory image{};
    const TMemoryFileRead result = ReadMemoryFile(file, image);
    if (result == TMemoryFileRead::Read) state_.LoadMemory(image);
    else if (result == TMemoryFileRead::Damaged && !path.empty()) Report(file, kMemoryFileDamaged);
    return result;
}

bool TTerminalMemoryFile::SaveMemoryFile(const std::string& path) {
    const fs::path file = FileOf(path);
    // The write happens whether or not the state's save command is enabled. Only a failed write is
    // reported.
    if (WriteFileReplacing(file.string(), MemoryFileBytes(state_.Memory()))) return true;
    Report(file, kMemoryFileNotWritable);
    return false;
}

void TTerminalMemoryFile::Report(const fs::path& file, std::string_view line) {
    messages_.QueueLine(std::string(line));
    // The error box shows only the file's name, without its folder.
    messages_.Show(TIconKind::Error, "Hiba!", file.filename().string(), btn::Ok);
}

} // namespace tvx
