#pragma once
// The converter model read from the simulator's sample converter: a realistic tree
// of main menus, sub-menus, groups and parameters, with the log menus 12 and 13.
#include "model/FrequencyConverter.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace tvx::testing {

// Fills `model` as the readout would: directory, identity, tables, RAM, Build.
// Returns an error text, empty on success.
std::string BuildSampleModel(TFrequencyConverter& model);

// Writes the sample converter's table cache into the "data" folder under `base`,
// as the end of a table readout would: a test connecting to the emulated converter
// then reads only its RAM, however many tests ran before it. Returns an error
// text, empty on success.
std::string WriteSampleCache(const std::filesystem::path& base);

// The menu line whose trimmed menu number text is `number` ("2-1-3"); throws when
// the sample has no such line.
std::size_t LineOf(TFrequencyConverter& model, const std::string& number);

std::string Trimmed(std::string text);

} // namespace tvx::testing
