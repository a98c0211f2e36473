/*
 * Turns a converter description's text into a converter image and loads that image into a
 * frequency converter model, returning error texts instead of throwing. Both public functions go
 * through the same parse-then-build helper. BuildModelFromDescription then loads the image in the
 * readout's order. SamplePreparedSet instead packs the sample's identity, directory words and
 * table area into cache contents for BuildPreparedSet.
 */
#include "sim/model/SimModel.h"

#include "model/PreparedSet.h"
#include "sim/SampleConverter.h"
#include "sim/SimDescription.h"

namespace tvx {

namespace {

// Parsing runs first and building second. The first failure's error text is returned, and an empty
// result means `image` has been filled.
std::string ImageOfDescription(std::string_view description, TConverterImage& image) {
    TSimDescription parsed;
    std::string error;
    if (!ParseSimDescription(description, parsed, error)) return error;
    if (!BuildConverterImage(parsed, 1, image, error)) return error;
    return {};
}

} // namespace

void LoadConverterImage(const TConverterImage& image, TFrequencyConverter& model) {
    model.SetDirectory(image.directory);
    model.Identity.Store(image.identity);
    model.TableImage = image.tableArea;
    model.RamImage = image.ram;
    // Build runs only after the directory, identity, table area and RAM image have all been
    // stored.
    model.Build();
}

std::string BuildModelFromDescription(std::string_view description, TFrequencyConverter& model) {
    TConverterImage image;
    if (std::string error = ImageOfDescription(description, image); !error.empty()) return error;
    LoadConverterImage(image, model);
    // A description can parse and build yet give a model with no menu lines. That counts as an
    // error here, although the model has already been loaded.
    if (model.MenuCount == 0) return "the converter gave no menu lines";
    return {};
}

std::string SamplePreparedSet(TFrequencyConverter& model) {
    TConverterImage image;
    if (std::string error = ImageOfDescription(SampleConverterDescription(), image); !error.empty()) return error;
    // The same words a table cache file of the sample would hold.
    const TCacheContents contents{image.identity, TWords(image.directory.begin(), image.directory.end()),
                                  image.tableArea};
    return BuildPreparedSet(contents, model);
}

} // namespace tvx
