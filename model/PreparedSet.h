#pragma once
// A parameter set prepared at the desk, without a converter: the tables of a
// converter type the program has seen (its table cache file), every parameter and
// text variable at its default, and the manufacturer number's unit words (the
// month of manufacture and the serial number) at 0, so the set names no real
// converter. Such a set is told apart by those zero words.
#include "model/DataCache.h"
#include "model/FrequencyConverter.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tvx {

// Builds the prepared set of the tables in `contents` into `model`. Returns an empty
// string on success, else the reason (the model is then untouched).
std::string BuildPreparedSet(const TCacheContents& contents, TFrequencyConverter& model);

// The same from a table cache file: a missing, foreign or damaged file gives the
// cache reader's reason.
std::string PreparedSetFromCache(const std::filesystem::path& cacheFile, TFrequencyConverter& model);

// Sets the words of the manufacturer number that name one unit to 0.
void ClearManufacturerNumber(TFrequencyConverter& model);

// True for a set whose manufacturer number names no unit (a prepared set); false
// too for an identification block too short to tell.
bool IsPreparedSet(const TFrequencyConverter& model);
// What stands in place of a prepared set's manufacturer number.
inline constexpr const char* kPreparedText = "előkészített";

// The menu lines whose parameter holds a menu line's index (format 6). In a
// prepared set they keep the default word, which names a line of the converter's
// own tree: they are worth a look before the set is downloaded.
std::vector<std::size_t> MenuReferenceLines(const TFrequencyConverter& model);

// A converter type whose tables the program has seen: one table cache file.
struct TSeenConverterType {
    std::filesystem::path File;
    std::string TypeText;        // "ZYM-T075 7,5 (400V)"
    std::string RatedPowerText;  // "7,5"
    std::uint16_t Voltage = 0;   // 400
    std::string SoftwareVersion; // "8.47.0 (3127)"
    std::filesystem::file_time_type Time{};
};

// The cache files of the data folder and its fallback (a name in both: the data
// folder's, as the readout finds it), newest first. Files that cannot be read as a
// cache file are left out.
std::vector<TSeenConverterType> ListSeenConverterTypes(const TCacheFolders& folders);

} // namespace tvx
