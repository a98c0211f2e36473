#pragma once
// The table cache: the converter's table area kept on disk per converter type and
// software version, so that a known converter only needs its RAM read.
//
// File layout, little-endian 16-bit words:
//   header        9 words  "Tarvolinex ZyM >>>" as plain bytes
//   sealed header 9 words  the same words, word i sealed with selector i
//   identity length, the identity block (word i sealed with selector i)
//   directory length (32), the directory words (word i sealed with selector i)
//   table length, the table area (word i sealed with selector i)
//   check word    the sum of the sealed words from the identity length to the last
//                 table word, sealed with selector 1
// Lengths are sealed with selector 1.
#include "protocol/Bytes.h"

#include <filesystem>
#include <string>

namespace tvx {

class TFrequencyConverter;

inline constexpr const char* kCacheHeader = "Tarvolinex ZyM >>>";
inline constexpr std::size_t kCacheHeaderWords = 9;

// Where cache files live: the "data" folder first, the folder above it as fallback.
struct TCacheFolders {
    std::filesystem::path data;
    std::filesystem::path fallback;
    // The "data" folder inside `base`, with `base` itself as fallback.
    static TCacheFolders Under(const std::filesystem::path& base) { return {base / "data", base}; }
};

// What a cache file holds, unsealed.
struct TCacheContents {
    TWords Identity;
    TWords Directory;
    TWords Table;
};

// Reads and checks a cache file on its own. Returns an empty string and fills
// `contents` when the file is sound, else a short line naming the failed check.
std::string ReadCacheFile(const std::filesystem::path& file, TCacheContents& contents);
// The same without keeping the contents (the companion's check of .dat files).
std::string CheckCacheFile(const std::filesystem::path& file);

// The file's words for the converter's identity, directory and table image.
TBytes CacheFileBytes(const TFrequencyConverter& converter);

// Looks for the converter's cache file in the data folder, then the fallback. A file
// that is missing, foreign, damaged or made for another build, directory or table
// length is ignored: false, the model untouched. On success TableImage holds the table.
bool LoadCache(TFrequencyConverter& converter, const TCacheFolders& folders);
// The file found by LoadCache's search, or an empty path.
std::filesystem::path FindCacheFile(const TFrequencyConverter& converter, const TCacheFolders& folders);

// Writes the cache into the data folder (created on demand; the fallback when it
// cannot be). The file is written beside its final name and renamed into place, so
// a failed write leaves any earlier file as it was. False when nothing was written.
bool SaveCache(const TFrequencyConverter& converter, const TCacheFolders& folders);

} // namespace tvx
