#include "model/PreparedSet.h"

#include "protocol/ValueFormat.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace tvx {

namespace {

// Identification words of the manufacturer number that belong to one unit: the
// year and month it was made, and its serial number. Word 4 (the rated power) is
// the type's.
constexpr std::size_t kMadeWord = 2;
constexpr std::size_t kSerialWord = 5;
constexpr std::size_t kVoltageWord = 6;

} // namespace

std::string BuildPreparedSet(const TCacheContents& contents, TFrequencyConverter& model) {
    TFrequencyConverter work;
    if (contents.Identity.size() < kIdentificationWords) return "Hibás azonosító blokk";
    try {
        work.SetDirectory(contents.Directory);
    } catch (const TRangeError&) {
        return "Hibás könyvtár";
    }
    // As the readout takes a cache file: a table of another length than the
    // directory describes is not this directory's.
    if (contents.Table.size() != work.TableAreaLength) return "A tábla hossza nem egyezik a könyvtárral";
    work.Identity.Store(contents.Identity);
    work.TableImage = contents.Table;
    // No RAM is read: Build takes the zeros of an empty image (so the user macros
    // stay empty), and every value is then set to its default.
    try {
        work.Build();
    } catch (const TRangeError&) {
        return "Hibás táblák";
    }
    if (work.MenuCount == 0) return "A táblákban nincs menüsor";
    for (TParamEntry& p : work.ParamTable) p.Value = p.DefaultValue;
    for (TTextVariable& v : work.TextVariables) v.Value = v.DefaultValue;
    ClearManufacturerNumber(work);
    model = std::move(work);
    return {};
}

std::string PreparedSetFromCache(const std::filesystem::path& cacheFile, TFrequencyConverter& model) {
    TCacheContents contents;
    if (std::string failure = ReadCacheFile(cacheFile, contents); !failure.empty()) return failure;
    return BuildPreparedSet(contents, model);
}

void ClearManufacturerNumber(TFrequencyConverter& model) {
    TWords& words = model.Identity.Words;
    if (words.size() < kIdentificationWords) return;
    const std::size_t first = words.size() - kIdentificationWords;
    words[first + kMadeWord] = 0;
    words[first + kSerialWord] = 0;
}

bool IsPreparedSet(const TFrequencyConverter& model) {
    try {
        return model.Identity.Word(kMadeWord) == 0 && model.Identity.Word(kSerialWord) == 0;
    } catch (const TRangeError&) {
        return false;
    }
}

std::vector<std::size_t> MenuReferenceLines(const TFrequencyConverter& model) {
    std::vector<std::size_t> lines;
    const std::size_t n = model.LineCount();
    for (std::size_t m = 0; m < n; ++m) {
        const TMenuEntry& line = model.MenuTable[m];
        if (line.Has(TMenuFlag::Heading) || line.ParamIndex() >= model.ParamTable.size()) continue;
        if (valueformat::IsMenuLine(model.ParamTable[line.ParamIndex()].Format())) lines.push_back(m);
    }
    return lines;
}

std::vector<TSeenConverterType> ListSeenConverterTypes(const TCacheFolders& folders) {
    std::vector<TSeenConverterType> seen;
    const auto listed = [&](const std::filesystem::path& file) {
        return std::any_of(seen.begin(), seen.end(),
                           [&](const TSeenConverterType& s) { return s.File.filename() == file.filename(); });
    };
    for (const auto& folder : {folders.data, folders.fallback}) {
        if (folder.empty()) continue;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::filesystem::path& file = it->path();
            std::error_code fileError;
            if (file.extension() != ".dat" || !it->is_regular_file(fileError) || listed(file)) continue;
            TCacheContents contents;
            if (!ReadCacheFile(file, contents).empty()) continue;
            const auto time = std::filesystem::last_write_time(file, fileError);
            if (fileError) continue;
            TFrequencyConverter named;
            named.Identity.Store(contents.Identity);
            // The reader has checked that the block holds the identification words.
            seen.push_back({file, named.TypeText(), named.RatedPowerText(), named.Identity.Word(kVoltageWord),
                            named.SoftwareVersionText(true), time});
        }
    }
    std::sort(seen.begin(), seen.end(), [](const TSeenConverterType& a, const TSeenConverterType& b) {
        if (a.Time != b.Time) return a.Time > b.Time;
        return a.File.filename() < b.File.filename();
    });
    return seen;
}

} // namespace tvx
