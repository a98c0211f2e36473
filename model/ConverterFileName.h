#pragma once
// The file name a save proposes for what belongs to one converter: its type, its
// serial number and the time, in pieces any file system takes
// ("ZYM-T075_7.5_400V_25-7.5-10542_20261214-152011").
#include <cstdint>
#include <string>

namespace tvx {

// Letters, digits, dot and dash stay; a run of anything else becomes one '_', and
// none is left at either end.
std::string FileNamePiece(const std::string& text);

// `type` and `serial` as the converter shows them; `ms` since the epoch, in local time.
// A piece that comes out empty is left out.
std::string ConverterFileStem(const std::string& type, const std::string& serial, std::int64_t ms);

} // namespace tvx
