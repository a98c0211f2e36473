/*
 * Parses the text into a list of sections, the first an unnamed one holding the lines before any
 * header, and keeps every line raw. Lookups split lines into key and value each time they read
 * them, and SetValue rewrites or appends whole lines, so Text gives back every untouched line
 * exactly as it was read. The file helpers at the end read a whole file and write text as one
 * piece through the replace-by-rename writer.
 */
#include "base/IniFile.h"

#include "base/AppPaths.h"
#include "base/FileWrite.h"
#include "base/TextTrim.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tvx {

namespace {

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters are folded; every other byte must match exactly.
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// "[Name]" → Name; nullopt for any other line.
std::optional<std::string_view> SectionHeader(std::string_view line) {
    const auto t = TrimView(line);
    // Text after the first ']' is ignored, so "[Main] ; note" gives Main. "[]" gives an empty
    // name, which every lookup skips and Text writes without a header.
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    const auto close = t.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return TrimView(t.substr(1, close - 1));
}

bool IsComment(std::string_view trimmed) { return !trimmed.empty() && (trimmed[0] == ';' || trimmed[0] == '#'); }

// Splits "key=value" into its trimmed key and value; nullopt for other lines.
std::optional<std::pair<std::string_view, std::string_view>> KeyValue(std::string_view line) {
    const auto t = TrimView(line);
    // Lines starting with ';' or '#' are never keys; "a=b=c" splits at the first '=' into key a
    // and value b=c.
    if (t.empty() || IsComment(t)) return std::nullopt;
    const auto eq = t.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return std::make_pair(TrimView(t.substr(0, eq)), TrimView(t.substr(eq + 1)));
}

void DropTrailingBlankLines(std::vector<std::string>& lines) {
    while (!lines.empty() && TrimView(lines.back()).empty())
        lines.pop_back();
}

std::string OneLine(std::string_view value) {
    std::string out(value);
    for (auto& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    return out;
}

} // namespace

TIniDocument TIniDocument::Parse(std::string_view text) {
    TIniDocument doc;
    // Every mark goes: an editor may add one to a file that has one, and a mark kept
    // would hide the header behind it until the rewrite dropped the first of them.
    while (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // The unnamed section comes first and takes the lines before the first header.
    doc.sections_.push_back(TSection{});
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // The CR of a CRLF line is dropped; Text writes LF only.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A last line with no newline is still taken; text ending in '\n' stops here with no extra
        // empty line.
        pos = end + 1;
        if (const auto name = SectionHeader(line)) {
            doc.sections_.push_back(TSection{std::string(*name), {}});
        } else {
            doc.sections_.back().lines.emplace_back(line);
        }
    }
    // Trailing blank lines are dropped so that Text's single separator line does not grow with
    // each rewrite.
    for (auto& s : doc.sections_) DropTrailingBlankLines(s.lines);
    return doc;
}

TIniDocument::TSection* TIniDocument::Find(std::string_view section) {
    for (auto& s : sections_)
        if (!s.name.empty() && SameName(s.name, section)) return &s;
    return nullptr;
}

const TIniDocument::TSection* TIniDocument::Find(std::string_view section) const {
    for (const auto& s : sections_)
        if (!s.name.empty() && SameName(s.name, section)) return &s;
    return nullptr;
}

bool TIniDocument::HasSection(std::string_view section) const { return Find(section) != nullptr; }

std::optional<std::string> TIniDocument::Value(std::string_view section, std::string_view key) const {
    // A section may be repeated in a hand-edited file; the first key found wins.
    for (const auto& s : sections_) {
        if (s.name.empty() || !SameName(s.name, section)) continue;
        for (const auto& line : s.lines) {
            const auto kv = KeyValue(line);
            if (kv && SameName(kv->first, key)) return std::string(kv->second);
        }
    }
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> TIniDocument::Entries(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& s : sections_) {
        if (s.name.empty() || !SameName(s.name, section)) continue;
        for (const auto& line : s.lines) {
            const auto kv = KeyValue(line);
            if (!kv || kv->first.empty()) continue;
            // A key repeated within or across repeated sections is listed once, with the value
            // from its first occurrence.
            const bool seen = std::any_of(entries.begin(), entries.end(),
                                          [&](const auto& e) { return SameName(e.first, kv->first); });
            if (!seen) entries.emplace_back(std::string(kv->first), std::string(kv->second));
        }
    }
    return entries;
}

void TIniDocument::EraseSection(std::string_view section) {
    // The unnamed leading section has an empty name and is never erased.
    std::erase_if(sections_, [&](const TSection& s) { return !s.name.empty() && SameName(s.name, section); });
}

void TIniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    std::string line = std::string(key) + "=" + OneLine(value);
    TSection* s = Find(section);
    if (s == nullptr) {
        sections_.push_back(TSection{std::string(section), {}});
        s = &sections_.back();
    }
    for (auto& existing : s->lines) {
        const auto kv = KeyValue(existing);
        // The first matching line is replaced where it stands; later duplicates stay as they are.
        if (kv && SameName(kv->first, key)) {
            existing = std::move(line);
            return;
        }
    }
    s->lines.push_back(std::move(line));
}

std::string TIniDocument::Text() const {
    std::string out;
    for (const auto& s : sections_) {
        // An empty unnamed section writes nothing, so the output does not begin with a blank line.
        if (s.name.empty() && s.lines.empty()) continue;
        if (!out.empty()) out += '\n';
        if (!s.name.empty()) out += "[" + s.name + "]\n";
        for (const auto& line : s.lines) out += line + '\n';
    }
    return out;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // Only a read error fails here; an empty file gives an empty string.
    if (in.bad()) return std::nullopt;
    return buffer.str();
}

bool WriteFileReplacing(const std::string& path, std::string_view text, std::string* error) {
    const std::string_view pieces[] = {text};
    TWriteFailure failure;
    // The text goes as a single piece, with no progress callback.
    if (WriteFileReplacing(path, pieces, nullptr, &failure)) return true;
    if (error) *error = failure.why;
    return false;
}

} // namespace tvx
