#include "sim/model/SimModel.h"

#include "sim/SimDescription.h"

namespace tvx {

void LoadConverterImage(const TConverterImage& image, TFrequencyConverter& model) {
    model.SetDirectory(image.directory);
    model.Identity.Store(image.identity);
    model.TableImage = image.tableArea;
    model.RamImage = image.ram;
    model.Build();
}

std::string BuildModelFromDescription(std::string_view description, TFrequencyConverter& model) {
    TSimDescription parsed;
    TConverterImage image;
    std::string error;
    if (!ParseSimDescription(description, parsed, error)) return error;
    if (!BuildConverterImage(parsed, 1, image, error)) return error;
    LoadConverterImage(image, model);
    if (model.MenuCount == 0) return "the converter gave no menu lines";
    return {};
}

} // namespace tvx
