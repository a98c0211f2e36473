/*
 * Reads and writes the settings record through an INI document. ForEachKey walks every key once
 * and hands it to a visitor: TLoader parses and clamps values into a default record, and TSaver
 * erases each of the program's sections and writes them again from the record. Because both walk
 * the same list, a key added to ForEachKey is loaded and saved alike. TNameLess makes section, key
 * and folder-kind names match without regard to case, and TFolderSettings keeps the folder last
 * used for each kind of file.
 */
#include "base/Settings.h"

#include "base/IniFile.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

namespace tvx {

namespace {

constexpr int kNoLimit = std::numeric_limits<int>::max();

// Every key in file order, section by section. Load and save walk the same list
// so that the two can never disagree on names or order. Upper limits that depend
// on the main window's height are evaluated when their key is reached, i.e. after
// that height was read and clamped.
template <class TVisitor>
void ForEachKey(TSettings& s, TVisitor& v) {
    v.Section("Tarvolinex");
    v.Bool("Size", s.Tarvolinex.Size);
    // FindFreq is passed for the saver; the loader ignores it, which matters because FindFreq is
    // read only on the next line.
    v.Port("Port", s.Tarvolinex.Port, s.Tarvolinex.FindFreq);
    v.Bool("FindFreq", s.Tarvolinex.FindFreq);
    v.Int("Left", s.Tarvolinex.Left, 0, kNoLimit);
    v.Int("Top", s.Tarvolinex.Top, 0, kNoLimit);
    v.Int("Width", s.Tarvolinex.Width, 400, kNoLimit);
    v.Int("Height", s.Tarvolinex.Height, 250, kNoLimit);

    v.Section("Terminal");
    v.Bool("Size", s.Terminal.Size);
    v.Int("Left", s.Terminal.Left, 0, kNoLimit);
    // Example: with Height read as 640, a Top of 700 clamps to 600. Height is at least 250, so
    // this limit is never below 210.
    v.Int("Top", s.Terminal.Top, 0, s.Tarvolinex.Height - kTopMarginBelow);
    v.Bool("Visible", s.Terminal.Visible);

    v.Section("Parameters");
    v.Int("Left", s.Parameters.Left, 0, kNoLimit);
    v.Int("Top", s.Parameters.Top, 0, s.Tarvolinex.Height - kTopMarginBelow);
    v.Int("Height", s.Parameters.Height, 180, kNoLimit);
    v.Bool("Visible", s.Parameters.Visible);
    v.Bool("SelectAllDownload", s.Parameters.SelectAllDownload);
    v.Bool("SelectAllReadout", s.Parameters.SelectAllReadout);
    v.Bool("SelectAllLoad", s.Parameters.SelectAllLoad);

    v.Section("Entries");
    v.Int("Left", s.Entries.Left, 0, kNoLimit);
    v.Int("Top", s.Entries.Top, 0, s.Tarvolinex.Height - kTopMarginBelow);
    v.Int("Width", s.Entries.Width, 250, kNoLimit);
    v.Int("Height", s.Entries.Height, 180, kNoLimit);
    v.Bool("Visible", s.Entries.Visible);

    v.Section("Trend");
    v.Int("Left", s.Trend.Left, 0, kNoLimit);
    v.Int("Top", s.Trend.Top, 0, s.Tarvolinex.Height - kTopMarginBelow);
    // The minimum is 0 because a width of 0 marks a trend window never placed by the user.
    v.Int("Width", s.Trend.Width, 0, kNoLimit);
    v.Int("Height", s.Trend.Height, 0, kNoLimit);

    v.Section("Export");
    // The loader ignores the stored value and sets 0, while the saver still writes it.
    v.Selection("Selection", s.Export.Selection);
    v.Bool("SelectAll", s.Export.SelectAll);
    v.Bool("Value", s.Export.Value);
    v.Bool("Default", s.Export.Default);
    v.Bool("MenuPoints", s.Export.MenuPoints);

    v.Section("Print");
    v.Int("MarginLeft", s.Print.MarginLeft, 0, 50);
    v.Int("MarginTop", s.Print.MarginTop, 0, 50);
    v.Int("MarginRight", s.Print.MarginRight, 0, 50);
    v.Int("MarginBottom", s.Print.MarginBottom, 0, 50);
    v.Selection("Selection", s.Print.Selection);
    v.Bool("SelectAll", s.Print.SelectAll);
    v.Bool("MenuPoints", s.Print.MenuPoints);

    v.Section("Folders");
    v.Folders(s.Folders);

    v.Section("OtherPorts");
    v.List(s.OtherPorts);
}

// A whole decimal integer with an optional sign and nothing else.
std::optional<long long> ParseInteger(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars rejects a leading '+', so it is skipped here; a lone "+" leaves an empty
    // range, which is then rejected.
    if (first != last && *first == '+') ++first;
    long long value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // Surrounding spaces, trailing characters and values out of the long long range all give
    // nullopt.
    if (ec != std::errc{} || end != last || first == last) return std::nullopt;
    return value;
}

class TLoader {
public:
    explicit TLoader(const TIniDocument& doc) : doc_(doc) {}

    void Section(const char* name) { section_ = name; }

    void Bool(const char* key, bool& field) {
        // The file's convention is 1 and 0; as with any integer, non-zero is true.
        if (const auto n = Integer(key)) field = *n != 0;
    }

    void Port(const char* key, std::string& field, bool) {
        if (auto value = doc_.Value(section_, key)) field = std::move(*value);
    }

    template <class T>
    void Int(const char* key, T& field, int low, int high) {
        // A value the field cannot hold is as unusable as one that is no number:
        // it reads as the default instead of wrapping round.
        if (const auto n = Integer(key);
            n && *n >= std::numeric_limits<T>::min() && *n <= std::numeric_limits<T>::max())
            field = static_cast<T>(*n);
        // The clamp runs even when the key is missing, so defaults are clamped too; e.g. a Width
        // of 300 read from the file becomes 400.
        int v = field;
        if (v < low) v = low;
        if (v > high) v = high;
        field = static_cast<T>(v);
    }

    void Selection(const char*, int& field) { field = 0; }

    void List(std::vector<std::string>& list) {
        // Keys 1, 2, ... in their order; a value the rewrite could not keep is dropped.
        std::vector<std::pair<long long, std::string>> numbered;
        // Keys that are not integers, and empty values, are dropped. Keys "3", "x" and "1" give
        // the values of 1 then 3, so gaps close up.
        for (auto& [key, value] : doc_.Entries(section_))
            if (const auto n = ParseInteger(key); n && !value.empty() && value.find('\r') == std::string::npos)
                numbered.emplace_back(*n, std::move(value));
        // A stable sort keeps file order for keys with the same number, such as "1" and "01".
        std::stable_sort(numbered.begin(), numbered.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // Without the section, the list ends up empty.
        list.clear();
        for (auto& [n, value] : numbered) list.push_back(std::move(value));
    }

    void Folders(TFolderSettings& folders) {
        // A carriage return inside a name would not survive the rewrite.
        for (auto& [kind, folder] : doc_.Entries(section_))
            if (!folder.empty() && (kind + folder).find('\r') == std::string::npos)
                folders.ByKind.emplace(std::move(kind), std::move(folder));
    }

private:
    std::optional<long long> Integer(const char* key) const {
        const auto value = doc_.Value(section_, key);
        return value ? ParseInteger(*value) : std::nullopt;
    }

    const TIniDocument& doc_;
    const char* section_ = "";
};

class TSaver {
public:
    TSaver(TIniDocument& doc, const std::string& currentPort) : doc_(doc), currentPort_(currentPort) {}

    void Section(const char* name) {
        section_ = name;
        // Erasing first means keys no longer in the walk disappear from our sections, while other
        // sections stay untouched.
        doc_.EraseSection(name);
    }
    void Bool(const char* key, bool& field) { Put(key, field ? "1" : "0"); }
    // With the search option on, Port is written empty so that no port is reopened at start.
    void Port(const char* key, std::string&, bool findFreq) { Put(key, findFreq ? std::string() : currentPort_); }
    template <class T>
    void Int(const char* key, T& field, int, int) {
        Put(key, std::to_string(field));
    }
    void Selection(const char* key, int& field) { Put(key, std::to_string(field)); }
    void List(std::vector<std::string>& list) {
        // Writes keys 1, 2, ... in list order, which the loader reads back in the same order.
        for (std::size_t i = 0; i < list.size(); ++i) doc_.SetValue(section_, std::to_string(i + 1), list[i]);
    }
    void Folders(TFolderSettings& folders) {
        for (const auto& [kind, folder] : folders.ByKind)
            doc_.SetValue(section_, kind, folder);
    }

private:
    void Put(const char* key, const std::string& value) { doc_.SetValue(section_, key, value); }

    TIniDocument& doc_;
    const std::string& currentPort_;
    const char* section_ = "";
};

} // namespace

bool TNameLess::operator()(std::string_view a, std::string_view b) const {
    // Only ASCII letters are folded; other bytes compare by their char value.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return lower(x) < lower(y); });
}

std::string TFolderSettings::StartFolder(std::string_view kind) const {
    // The transparent comparator lets a string_view be looked up without building a std::string.
    const auto it = ByKind.find(kind);
    if (it == ByKind.end()) return {};
    std::error_code ec;
    // The error_code overload does not throw; a folder that is missing or no longer a folder gives
    // an empty string.
    return std::filesystem::is_directory(it->second, ec) ? it->second : std::string();
}

void TFolderSettings::Remember(std::string_view kind, const std::string& chosenFile) {
    if (chosenFile.empty()) return;
    std::error_code ec;
    // A relative name is resolved against the current folder before its parent is taken.
    const std::string folder = std::filesystem::absolute(chosenFile, ec).parent_path().string();
    // The file's reader trims values and reads one line each: such a folder would come back as another.
    const bool storable = !ec && !folder.empty() && folder.find_first_of("\r\n") == std::string::npos &&
                          folder.front() != ' ' && folder.front() != '\t' && folder.back() != ' ' &&
                          folder.back() != '\t';
    if (!storable) return;
    // Replaces the value under the key as it was first written.
    ByKind[std::string(kind)] = folder;
}

TSettings ParseSettings(std::string_view fileText) {
    const TIniDocument doc = TIniDocument::Parse(fileText);
    TSettings settings;
    TLoader loader(doc);
    ForEachKey(settings, loader);
    return settings;
}

TSettings LoadSettings(const std::string& path) {
    const auto text = ReadWholeFile(path);
    // An unreadable or missing file parses as empty text, so every field keeps its default.
    return ParseSettings(text ? std::string_view(*text) : std::string_view());
}

std::string SettingsText(std::string_view existingText, const TSettings& settings, const std::string& currentPort) {
    TIniDocument doc = TIniDocument::Parse(existingText);
    // ForEachKey takes a non-const record because the loader writes into it, so the saver gets a
    // copy.
    TSettings copy = settings;
    TSaver saver(doc, currentPort);
    ForEachKey(copy, saver);
    return doc.Text();
}

bool SaveSettings(const std::string& path, const TSettings& settings, const std::string& currentPort,
                  IMessageDialog& messages) {
    std::error_code ec;
    std::optional<std::string> existing;
    bool ok = true;
    if (std::filesystem::exists(path, ec)) {
        // An existing file that cannot be read would lose other programs' sections.
        existing = ReadWholeFile(path);
        // A file that exists but cannot be read stops the save, rather than being rewritten from
        // nothing.
        ok = existing.has_value();
    }
    if (ok) ok = WriteFileReplacing(path, SettingsText(existing.value_or(std::string()), settings, currentPort));
    if (!ok) {
        messages.QueueLine("A fájl nem írható! (Lehet, hogy írásvédett)");
        // The title shows only the file name, not the full path.
        messages.Show(TIconKind::Error, "Hiba!", std::filesystem::path(path).filename().string(), btn::Ok);
    }
    return ok;
}

} // namespace tvx
