#include "base/IniFile.h"

#include "base/AppPaths.h"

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

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// "[Name]" → Name; nullopt for any other line.
std::optional<std::string_view> SectionHeader(std::string_view line) {
    const auto t = Trim(line);
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    const auto close = t.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

bool IsComment(std::string_view trimmed) { return !trimmed.empty() && (trimmed[0] == ';' || trimmed[0] == '#'); }

// Splits "key=value" into its trimmed key and value; nullopt for other lines.
std::optional<std::pair<std::string_view, std::string_view>> KeyValue(std::string_view line) {
    const auto t = Trim(line);
    if (t.empty() || IsComment(t)) return std::nullopt;
    const auto eq = t.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return std::make_pair(Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)));
}

void DropTrailingBlankLines(std::vector<std::string>& lines) {
    while (!lines.empty() && Trim(lines.back()).empty()) lines.pop_back();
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
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    doc.sections_.push_back(TSection{});
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = end + 1;
        if (const auto name = SectionHeader(line)) {
            doc.sections_.push_back(TSection{std::string(*name), {}});
        } else {
            doc.sections_.back().lines.emplace_back(line);
        }
    }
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

void TIniDocument::EraseSection(std::string_view section) {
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
    if (in.bad()) return std::nullopt;
    return buffer.str();
}

bool WriteFileReplacing(const std::string& path, std::string_view text, std::string* error) {
    namespace fs = std::filesystem;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::error_code ec;
    // Follow a link so that the file it names is replaced, not the link.
    fs::path target = path;
    if (fs::is_symlink(target, ec)) {
        const auto resolved = fs::canonical(target, ec);
        if (ec) return fail("dangling link: " + path);
        target = resolved;
    }
    mode_t mode = 0644;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return fail("not a regular file: " + target.string());
        if (!IsWritablePath(target)) return fail("read-only file: " + target.string());
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return fail(std::string("cannot inspect: ") + std::strerror(errno));
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (!IsWritablePath(folder)) return fail("folder not writable: " + folder.string());

    std::string temp = (folder / (target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return fail(std::string("cannot create temporary file: ") + std::strerror(errno));
    bool ok = true;
    std::string why;
    const char* data = text.data();
    std::size_t left = text.size();
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            why = std::string("write failed: ") + std::strerror(errno);
        } else {
            data += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    if (ok && ::fchmod(fd, mode) != 0) {
        ok = false;
        why = std::string("cannot set permissions: ") + std::strerror(errno);
    }
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        why = std::string("sync failed: ") + std::strerror(errno);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = std::string("close failed: ") + std::strerror(errno);
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        why = std::string("rename failed: ") + std::strerror(errno);
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return fail(why);
    }
    return true;
}

} // namespace tvx
