#pragma once
// The parameter file (".par"): one converter's parameter set with the tables needed
// to show it without the converter. Little-endian 16-bit words: a plain-text header,
// the format version, seven framed sections (leading count, data, running-sum check)
// and a sealed check word over the whole file.
//
// Files come from anywhere and are not trusted: the reader checks every count
// against what is left in the file, refuses anything that would index outside an
// array, and fills the caller's model only when the whole file passed.
#include "base/MessageDialog.h"
#include "model/FrequencyConverter.h"
#include "protocol/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tvx {

inline constexpr std::string_view kParamFileHeader = "TAVRON - Tarvolinex param file";
inline constexpr std::size_t kParamFileHeaderWords = 15;
inline constexpr std::uint16_t kParamFileVersion = 0x12A4;
// Slots for the back references from menu lines to parameters while a file is read.
inline constexpr std::size_t kParamFileSlots = 672;
// Seal selectors of the two sealed words.
inline constexpr std::uint16_t kIdentityLengthSelector = 1;
inline constexpr std::uint16_t kFileCheckSelector = 0;

// Message texts of the reader and the writer.
namespace parmsg {
inline constexpr const char* Caption = "Hiba!";
inline constexpr const char* NotParamFile = "Nem Tarvolinex paraméter fájl!";
inline constexpr const char* NewerProgram = "A fájl megnyitásához újabb Tarvolinex program szükséges!";
inline constexpr const char* Checksum = "Chksum hiba!";
inline constexpr const char* CannotOpen = "A fájlt nem lehet megnyitni.";
inline constexpr const char* CannotCreate = "A fájlt nem lehet létrehozni.";
inline constexpr const char* WriteFailed = "A fájl írása nem sikerült.";
inline constexpr const char* TooLarge = "A paraméterkészlet túl nagy a paraméter fájlhoz.";
} // namespace parmsg

// The words of a file as written, and how they are grouped into writes; the writes
// drive the progress of a save.
struct TParamFileImage {
    TWords words;
    std::vector<std::size_t> writes; // word counts, in order; they sum to words.size()
};

// Fails (false, nothing in `image`) when a table has more than 65,535 elements,
// which a 16-bit count cannot hold, or a menu line names a parameter at or beyond
// kParamFileSlots, which the reader has no slot for.
bool BuildParamFileImage(const TFrequencyConverter& model, TParamFileImage& image);
TBytes ParamFileBytes(const TParamFileImage& image);

// The progress bar's maximum for a save: the table lengths plus 30.
std::size_t ParamSaveProgressMax(const TFrequencyConverter& model);

class IParamSaveProgress {
public:
    virtual ~IParamSaveProgress() = default;
    virtual void SetRange(std::size_t maximum) = 0;
    // `words` more words were written.
    virtual void Advance(std::size_t words) = 0;
};

// Writes the model to `path`. The words go to a new file in the same folder that
// replaces `path` only once it is completely written, so a failed save leaves an
// existing file as it was. A failure is shown through `messages` (caption "Hiba!",
// the file name as title) and returns false.
bool WriteParamFile(const std::string& path, const TFrequencyConverter& model, IMessageDialog& messages,
                    IParamSaveProgress* progress = nullptr);
// The same for a set read from a file: while its values are as read (`unchanged`)
// the file's own bytes are written back, so a set saved with no edits stays byte
// for byte the file it was; otherwise, or with no bytes, the model is written.
bool WriteParamSet(const std::string& path, const TFrequencyConverter& model, const TBytes& readBytes, bool unchanged,
                   IMessageDialog& messages);

enum class TParamReadResult {
    Ok,
    NotParamFile, // wrong or incomplete header
    Newer,        // version word above ours
    CheckFailed,  // a check word differs, the file ends early or it points outside its tables
};

// Decodes a whole file image into `model`; on anything but Ok the model is left as it
// was. `detail` (optional) says where a refused file failed, for diagnostics.
TParamReadResult DecodeParamFile(const TBytes& bytes, TFrequencyConverter& model, std::string* detail = nullptr);

// Reads the file at `path` into `model` (a fresh model owned by the caller). On
// failure shows one message through `messages` and returns false; `model` is then
// unchanged. `bytes` (optional) gets the file's bytes as read.
bool ReadParamFile(const std::string& path, TFrequencyConverter& model, IMessageDialog& messages,
                   TBytes* bytes = nullptr);

// The file name without its folder: the title of the messages.
std::string FileNameOf(const std::string& path);

} // namespace tvx
