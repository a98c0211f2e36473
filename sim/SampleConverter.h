#pragma once
// The sample converter's description, built into the programs so that the
// simulator works wherever the program is copied.
#include <string_view>

namespace tvx {

std::string_view SampleConverterDescription();

} // namespace tvx
