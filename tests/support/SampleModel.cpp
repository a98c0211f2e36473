/*
 * Builds the simulator's sample converter model, saves its table cache, and finds menu lines by
 * their number. WriteSampleCache builds a fresh model through BuildSampleModel and returns any
 * build error before it tries to write the cache.
 */
#include "tests/support/SampleModel.h"

#include "base/TextTrim.h"
#include "model/DataCache.h"
#include "sim/SampleConverter.h"
#include "sim/model/SimModel.h"

#include <stdexcept>

namespace tvx::testing {

std::string BuildSampleModel(TFrequencyConverter& model) {
    return BuildModelFromDescription(SampleConverterDescription(), model);
}

std::string WriteSampleCache(const std::filesystem::path& base) {
    TFrequencyConverter model;
    if (std::string error = BuildSampleModel(model); !error.empty()) return error;
    if (!SaveCache(model, TCacheFolders::Under(base)))
        return "the table cache could not be written under " + base.string();
    return "";
}

std::string Trimmed(std::string text) {
    return Trim(text);
}

// Walks every line in order and compares its trimmed menu number text, asked for with the second
// argument true. The first match wins, so a number shared by two lines gives the lower line.
std::size_t LineOf(TFrequencyConverter& model, const std::string& number) {
    for (std::size_t m = 0; m < model.LineCount(); ++m)
        if (Trimmed(model.MenuNumberText(m, true)) == number) return m;
    throw std::invalid_argument("no menu line " + number);
}

} // namespace tvx::testing
