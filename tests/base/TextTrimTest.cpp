// The one trim of the program: what it takes for a blank decides what the export
// cells, the settings file, the simulator's description and typed entries keep.
#include "base/TextTrim.h"

#include <gtest/gtest.h>

#include <string>

namespace tvx {
namespace {

using namespace std::string_literals;

TEST(TextTrim, CutsOnlyAsciiBlanksAtTheEnds) {
    struct TCase {
        const char* what;
        std::string text;
        std::string both;
        std::string left;
        std::string right;
    };
    const TCase cases[] = {
        {"a menu number padded to its width", "  2-1-3 ", "2-1-3", "2-1-3 ", "  2-1-3"},
        {"blanks inside are kept", " a  b ", "a  b", "a  b ", " a  b"},
        {"a settings line read from a CR LF file", "Port=ttyS0\r", "Port=ttyS0", "Port=ttyS0\r",
         "Port=ttyS0"},
        {"a tab-indented description line", "\tfmt=1 \t", "fmt=1", "fmt=1 \t", "\tfmt=1"},
        {"vertical tab and form feed", "\v\fx\f\v", "x", "x\f\v", "\v\fx"},
        {"a pasted entry ending in a line feed", "35,0\n", "35,0", "35,0\n", "35,0"},
        {"nothing but blanks", " \t\r\n ", "", "", ""},
        {"empty", "", "", "", ""},
        // UTF-8: the last byte of "à" is 0xA0 and of "Å" 0x85, which a Latin-1
        // locale's isspace takes for blanks; cutting them would break the character.
        {"a UTF-8 text ending in 0xA0", "voilà", "voilà", "voilà", "voilà"},
        {"a UTF-8 text ending in 0x85", " Å ", "Å", "Å ", " Å"},
        {"a no-break space is a character", "\u00A0x\u00A0", "\u00A0x\u00A0", "\u00A0x\u00A0",
         "\u00A0x\u00A0"},
        {"an 8-bit text's no-break space (0xA0)", "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},
        // The converter's NUL padding is dropped when its words are decoded; a NUL
        // that is still there is data and stops the trim.
        {"a NUL is not a blank", "ab \0"s, "ab \0"s, "ab \0"s, "ab \0"s},
        {"a NUL before padding", " \0 "s, "\0"s, "\0 "s, " \0"s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Trim(c.text), c.both) << c.what;
        EXPECT_EQ(TrimLeft(c.text), c.left) << c.what;
        EXPECT_EQ(TrimRight(c.text), c.right) << c.what;
    }
}

TEST(TextTrim, ViewsPointIntoTheText) {
    const std::string line = "  [Tarvolinex]\r";
    const std::string_view view = TrimView(line);
    EXPECT_EQ(view, "[Tarvolinex]");
    EXPECT_EQ(view.data(), line.data() + 2);
}

} // namespace
} // namespace tvx
