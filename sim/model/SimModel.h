#pragma once
// The model a table readout of an emulated converter builds, without the line: for
// the tests, the fuzz targets and the benchmarks, which need a realistic converter
// model but no dialogue.
#include "model/FrequencyConverter.h"
#include "sim/SimImage.h"

#include <string>
#include <string_view>

namespace tvx {

// Fills `model` from the image as the readout does: directory, identity, tables,
// RAM, then Build.
void LoadConverterImage(const TConverterImage& image, TFrequencyConverter& model);

// The same from a description's text. Returns an error text, empty on success; a
// description that gives no menu lines is an error too.
std::string BuildModelFromDescription(std::string_view description, TFrequencyConverter& model);

} // namespace tvx
