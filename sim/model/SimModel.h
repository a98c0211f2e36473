#pragma once
// The model a table readout of an emulated converter builds, without the line: for
// the tests, the fuzz targets and the benchmarks, which need a realistic converter
// model but no dialogue; and the sample converter's prepared set for the companion.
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

// The prepared set (model/PreparedSet.h) of the built-in sample converter's tables,
// as if they came from its table cache file: always at hand, even before any
// converter was seen. Returns an error text, empty on success.
std::string SamplePreparedSet(TFrequencyConverter& model);

} // namespace tvx
