// The settings file reader, and the rewrite that keeps other programs' sections:
// whatever was read must be read back the same from the text written over it.
#include "base/IniFile.h"
#include "base/Settings.h"
#include "base/TextTrim.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tvx;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TSettings settings = ParseSettings(text);
    const std::string port = settings.Tarvolinex.Port;
    const std::string written = SettingsText(text, settings, port);
    // The port is written empty while the search is on (the search finds it again);
    // a carriage return in it is written as a blank, and blanks at its ends are not kept.
    TSettings expected = settings;
    std::string& p = expected.Tarvolinex.Port;
    if (expected.Tarvolinex.FindFreq) p.clear();
    for (char& c : p)
        if (c == '\r') c = ' ';
    p = Trim(p);
    if (!(ParseSettings(written) == expected)) std::abort();
    const TIniDocument doc = TIniDocument::Parse(text);
    (void)doc.Text();
    return 0;
}
