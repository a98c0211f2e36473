// The settings file reader, and the rewrite that keeps other programs' sections:
// whatever was read must be read back the same from the text written over it.
#include "base/IniFile.h"
#include "base/Settings.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tvx;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TSettings settings = ParseSettings(text);
    const std::string port = settings.Tarvolinex.Port;
    const std::string written = SettingsText(text, settings, port);
    if (!(ParseSettings(written) == settings)) std::abort();
    const TIniDocument doc = TIniDocument::Parse(text);
    (void)doc.Text();
    return 0;
}
