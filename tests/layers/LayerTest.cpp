// The folders are layers: a file may include its own folder and the rows below its
// own, never a row above it nor a neighbour in its own row. The rows are the ones
// docs/architecture.md draws; a new folder has to be placed here before it builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Folder -> row, lowest first. Subfolders not listed belong to their parent.
const std::map<std::string, int> kRows{
    {"base", 0},
    {"protocol", 1},
    {"model", 2},     {"terminal", 2}, {"sim", 2},      {"link", 2},
    {"link/sim", 3},  {"sim/model", 3}, {"line", 3},
    {"params", 4},    {"files", 4},    {"logs", 4},
    {"app/core", 5},  {"reports", 5},
    {"model/ui", 6},  {"terminal/ui", 6}, {"line/ui", 6}, {"params/ui", 6}, {"files/ui", 6}, {"logs/ui", 6},
    {"reports/ui", 6},
    {"link/qt", 6},
    {"cli", 6},       {"fuzz", 6},
    {"app/ui", 7},
    {"app", 8},
};

// The listed folder a path lies in (the longest match), or empty.
std::string FolderOf(const std::string& path) {
    std::string best;
    for (const auto& [folder, row] : kRows)
        if (path.rfind(folder + "/", 0) == 0 && folder.size() > best.size()) best = folder;
    return best;
}

struct TArrow {
    std::string file;
    std::string include;
};

std::vector<TArrow> WrongArrows(const fs::path& root) {
    std::vector<TArrow> wrong;
    const std::regex includeLine(R"(^\s*#\s*include\s*"([^"]+)\")");
    for (const auto& [top, row] : kRows) {
        if (top.find('/') != std::string::npos || !fs::is_directory(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".in")) continue;
            const std::string file = fs::relative(entry.path(), root).generic_string();
            const std::string own = FolderOf(file);
            std::ifstream in(entry.path());
            std::string line;
            std::smatch m;
            while (std::getline(in, line)) {
                if (!std::regex_search(line, m, includeLine)) continue;
                const std::string include = m[1];
                // "Foo.h" without a folder is a neighbour in the same folder.
                if (include.find('/') == std::string::npos) continue;
                const std::string target = FolderOf(include);
                if (target.empty()) {
                    wrong.push_back({file, include + " (no layer)"});
                    continue;
                }
                const bool sameFolder = target == own;
                if (!sameFolder && kRows.at(target) >= kRows.at(own)) wrong.push_back({file, include});
            }
        }
    }
    return wrong;
}

TEST(Layers, NoFileIncludesItsOwnRowOrAHigherOne) {
    const fs::path root = TVX_SOURCE_ROOT;
    ASSERT_TRUE(fs::is_directory(root / "protocol")) << root;
    for (const auto& arrow : WrongArrows(root)) ADD_FAILURE() << arrow.file << " includes " << arrow.include;
}

TEST(Layers, TheRuleCatchesAnUpwardArrow) {
    // The check itself: a file of the protocol row that reaches up to the model.
    const fs::path root = fs::temp_directory_path() / ("tvx-layers-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "protocol");
    fs::create_directories(root / "model");
    std::ofstream(root / "protocol" / "Codec.cpp") << "#include \"protocol/Codec.h\"\n#include \"model/Tables.h\"\n";
    std::ofstream(root / "model" / "Tables.cpp") << "#include \"protocol/Codec.h\"\n#include \"Tables.h\"\n";
    const auto wrong = WrongArrows(root);
    fs::remove_all(root);
    ASSERT_EQ(wrong.size(), 1u);
    EXPECT_EQ(wrong[0].file, "protocol/Codec.cpp");
    EXPECT_EQ(wrong[0].include, "model/Tables.h");
}

} // namespace
