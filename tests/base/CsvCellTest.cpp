// The one cell rule of the semicolon-separated files: what a spreadsheet reads
// back as the same single cell.
#include "base/CsvCell.h"

#include <gtest/gtest.h>

#include <string>

namespace tvx {
namespace {

TEST(CsvCell, QuotesOnlyWhatWouldLeaveItsColumn) {
    struct TCase {
        const char* what;
        std::string text;
        std::string cell;
    };
    const TCase cases[] = {
        {"a plain text", "Kimenő frekv.", "Kimenő frekv."},
        {"a number with a comma", "50,3", "50,3"},
        {"empty", "", ""},
        {"the separator", "a;b", "\"a;b\""},
        {"quotes are doubled", "say \"N\"", "\"say \"\"N\"\"\""},
        {"a line feed", "a\nb", "\"a\nb\""},
        {"a carriage return", "a\rb", "\"a\rb\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvCell(c.text), c.cell) << c.what;
}

} // namespace
} // namespace tvx
