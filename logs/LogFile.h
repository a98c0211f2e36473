#pragma once
// The log file (".log"): one event or error log with what is needed to show it
// without the converter, the identification block and the event or error table
// with its texts. Little-endian 16-bit words: a plain-text header, the format
// version, the kind, four framed sections (leading count, data, running-sum check)
// and a sealed check word over the whole file.
//
// Files come from anywhere and are not trusted: the reader checks every count
// against the file and the ring, and hands over the model and the log only when the
// whole file passed.
#include "base/MessageDialog.h"
#include "logs/LogStore.h"
#include "model/FrequencyConverter.h"
#include "protocol/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tvx {

inline constexpr std::string_view kLogFileHeader = "TAVRON - Tarvolinex log file";
inline constexpr std::size_t kLogFileHeaderWords = 14;
inline constexpr std::uint16_t kLogFileVersion = 4772;
inline constexpr std::uint16_t kLogFileCheckSelector = 0;

namespace logmsg {
inline constexpr const char* Caption = "Hiba!";
inline constexpr const char* NotLogFile = "Nem Tarvolinex napló fájl!";
inline constexpr const char* NewerProgram = "A fájl megnyitásához újabb Tarvolinex program szükséges!";
inline constexpr const char* BadFile = "Hibás file!";
inline constexpr const char* Checksum = "Chksum hiba!";
inline constexpr const char* CannotOpen = "A fájlt nem lehet megnyitni.";
inline constexpr const char* CannotWrite = "A fájl nem írható! (Lehet, hogy írásvédett)";
} // namespace logmsg

// The file dialogs' filter and default extension.
inline constexpr const char* kLogFileFilter = "Napló fájlok (*.log)|*.log|Minden fájl|*.*";
inline constexpr const char* kLogFileExtension = "log";

// The words of a log file for the model's identification block and its event or
// error table and texts, and `log`'s entries, newest first.
TWords BuildLogFileImage(const TFrequencyConverter& model, const TRawLog& log, TLogKind kind);
TBytes LogFileBytes(const TWords& words);

// Writes the file. The words go to a new file in the same folder that replaces
// `path` only once it is completely written, so a failed save leaves an existing
// file as it was. A failure is shown through `messages` (caption "Hiba!", the file
// name as title) and returns false.
bool SaveLog(const std::string& path, const TFrequencyConverter& model, const TRawLog& log, TLogKind kind,
             IMessageDialog& messages);

enum class TLogReadResult {
    Ok,
    NotLogFile,  // wrong or incomplete header
    Newer,       // version word above ours
    BadKind,     // kind neither 2 nor 3
    CheckFailed, // a check word differs, the file ends early, or the count or newest index is outside the ring
};

// Decodes a whole file image. On Ok `model` holds the identification block and the
// kind's table and texts (a fresh model) and `log` the entries, count, newest index
// and kind; on anything else both are left exactly as they were and `lines` (when
// given) holds the message's lines.
TLogReadResult DecodeLogFile(const TBytes& bytes, TFrequencyConverter& model, TRawLog& log,
                             std::vector<std::string>* lines = nullptr);

// Reads the file at `path`. On failure shows the message (error icon, caption
// "Hiba!", the file's name as title, OK) and returns false; `model` and `log` are
// then unchanged.
bool OpenLog(const std::string& path, TFrequencyConverter& model, TRawLog& log, IMessageDialog& messages);

// The file name without its folder.
std::string LogFileNameOf(const std::string& path);

} // namespace tvx
