#pragma once
// A reader and writer of the classic sectioned "key=value" file that keeps the
// file as it stands: sections and keys stay in their order, comments and the
// sections of other programs survive a rewrite untouched.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tvx {

class TIniDocument {
public:
    TIniDocument() = default;
    static TIniDocument Parse(std::string_view text);

    // Section and key names match without regard to ASCII letter case; the first
    // occurrence of a repeated key wins. Values come back with their surrounding
    // blanks removed.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    bool HasSection(std::string_view section) const;
    // Every key of the section with its value, in file order; a repeated key
    // only as it first occurs.
    std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;

    // Removes a section with every line in it.
    void EraseSection(std::string_view section);
    // Replaces the first occurrence of the key, else appends it to its section,
    // else appends a new section at the end. Line breaks in the value become
    // blanks, so one value can never split into extra keys.
    void SetValue(std::string_view section, std::string_view key, std::string_view value);

    // Lines end in '\n'; one blank line separates sections.
    std::string Text() const;

private:
    struct TSection {
        std::string name;                // empty for the lines before the first section
        std::vector<std::string> lines;  // raw lines after the header, trailing blanks dropped
    };
    TSection* Find(std::string_view section);
    const TSection* Find(std::string_view section) const;

    std::vector<TSection> sections_;
};

// Writes `text` as one piece through the program's replace-by-rename writer
// (base/FileWrite.h); `error` (optional) says why it failed.
bool WriteFileReplacing(const std::string& path, std::string_view text, std::string* error = nullptr);

// Whole file as bytes; nullopt when it cannot be opened.
std::optional<std::string> ReadWholeFile(const std::string& path);

} // namespace tvx
