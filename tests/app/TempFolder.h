/*
 * Makes a uniquely named folder with mkdtemp and hands out paths inside it through Path and
 * operator/. The destructor walks the tree adding owner permissions and then removes it, and an
 * error_code swallows every failure there. Copying is deleted, so two objects never remove the
 * same folder.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with everything in
// it (permissions restored first) when the test ends.
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace tvx::test {

class TTempFolder {
public:
    TTempFolder() {
        // mkdtemp replaces the six trailing X's in place, so pattern holds the created folder's
        // name after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "tvx-app-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TTempFolder() {
        std::error_code ec;
        // Owner read, write and enter rights are added first, because remove_all cannot empty a
        // folder that a test has locked.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Binary mode writes the bytes unchanged, with no line-end translation.
    static void Write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path path_;
};

} // namespace tvx::test
