// The folders are layers: a file may include its own folder and the rows below its
// own, never a row above it nor a neighbour in its own row. The rows are read from
// docs/architecture.md, so the page and the code cannot drift apart; every folder
// of the repository has a row there or is named as holding no source, and the
// platform backends are included only by their own files (and the tests).
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kPage = "docs/architecture.md";

struct TLayerPage {
    std::map<std::string, int> rows;    // folder -> row; subfolders not listed belong to their parent
    std::vector<std::string> notSource; // names, a trailing '*' for any ending
    std::vector<std::string> backends;  // folders that only their own files and the tests include
    std::vector<std::string> errors;    // lines of the tables that do not read
};

// The tables of the page: "| Row | Folder | ...", "| Not source | ..." and "| Backend | ...".
// A table's header names it; its lines after the separator are its entries.
TLayerPage ReadLayerPage(std::istream& in) {
    TLayerPage page;
    const std::regex rowLine(R"(^\|\s*(\d+)\s*\|\s*`([^`]+)`\s*\|)");
    const std::regex notSourceLine(R"(^\|\s*`([^`]+)`\s*\|)");
    const std::regex separator(R"(^\|[\s:|-]+\|\s*$)");
    enum { None, Rows, NotSource, Backends } table = None;
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != '|') {
            table = None;
            continue;
        }
        if (std::regex_match(line, separator)) continue;
        if (std::regex_search(line, std::regex(R"(^\|\s*Row\s*\|\s*Folder\s*\|)"))) {
            table = Rows;
        } else if (std::regex_search(line, std::regex(R"(^\|\s*Not source\s*\|)"))) {
            table = NotSource;
        } else if (table == Rows && std::regex_search(line, m, rowLine)) {
            const std::string folder = m[2];
            if (!page.rows.emplace(folder, std::stoi(m[1])).second)
                page.errors.push_back("two rows for " + folder);
        } else if (std::regex_search(line, std::regex(R"(^\|\s*Backend\s*\|)"))) {
            table = Backends;
        } else if (table == NotSource && std::regex_search(line, m, notSourceLine)) {
            page.notSource.push_back(m[1]);
        } else if (table == Backends && std::regex_search(line, m, notSourceLine)) {
            page.backends.push_back(m[1]);
        } else if (table != None) {
            page.errors.push_back("unreadable table line: " + line);
        }
    }
    return page;
}

TLayerPage ReadLayerPage(const fs::path& root) {
    std::ifstream in(root / kPage);
    return ReadLayerPage(in);
}

bool Matches(const std::string& name, const std::string& pattern) {
    if (!pattern.empty() && pattern.back() == '*')
        return name.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0;
    return name == pattern;
}

// The folders at the top of the repository that neither have a row nor are named
// as holding no source.
std::vector<std::string> UnplacedFolders(const fs::path& root, const TLayerPage& page) {
    std::vector<std::string> unplaced;
    for (const auto& entry : fs::directory_iterator(root)) {
        if (!entry.is_directory()) continue;
        const std::string name = entry.path().filename().string();
        if (page.rows.count(name)) continue;
        bool named = false;
        for (const auto& pattern : page.notSource)
            named = named || Matches(name, pattern);
        if (!named) unplaced.push_back(name);
    }
    std::sort(unplaced.begin(), unplaced.end());
    return unplaced;
}

// The listed folder a path lies in (the longest match), or empty.
std::string FolderOf(const TLayerPage& page, const std::string& path) {
    std::string best;
    for (const auto& [folder, row] : page.rows)
        if (path.rfind(folder + "/", 0) == 0 && folder.size() > best.size()) best = folder;
    return best;
}

struct TArrow {
    std::string file;
    std::string include;
};

// The folder at the top of the repository a path lies in: params/ui/X.cpp is in params.
std::string TopOf(const std::string& path) {
    return path.substr(0, path.find('/'));
}

// Every include that names a folder, from every file under a folder with a row;
// "Foo.h" without a folder is a neighbour in the same folder.
std::vector<TArrow> Includes(const fs::path& root, const TLayerPage& page) {
    std::vector<TArrow> includes;
    const std::regex includeLine(R"(^\s*#\s*include\s*"([^"]+)\")");
    for (const auto& [top, row] : page.rows) {
        if (top.find('/') != std::string::npos || !fs::is_directory(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".in")) continue;
            const std::string file = fs::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            std::string line;
            std::smatch m;
            while (std::getline(in, line))
                if (std::regex_search(line, m, includeLine) && m.str(1).find('/') != std::string::npos)
                    includes.push_back({file, m[1]});
        }
    }
    return includes;
}

std::vector<TArrow> WrongArrows(const fs::path& root, const TLayerPage& page) {
    std::vector<TArrow> wrong;
    for (const auto& [file, include] : Includes(root, page)) {
        const std::string own = FolderOf(page, file);
        const std::string target = FolderOf(page, include);
        if (target.empty()) {
            wrong.push_back({file, include + " (no layer)"});
            continue;
        }
        const bool sameFolder = target == own;
        if (!sameFolder && page.rows.at(target) >= page.rows.at(own)) {
            wrong.push_back({file, include});
            continue;
        }
        for (const auto& backend : page.backends) {
            const std::string prefix = backend + "/";
            if (include.rfind(prefix, 0) == 0 && file.rfind(prefix, 0) != 0 && TopOf(file) != "tests")
                wrong.push_back({file, include + " (a backend)"});
        }
    }
    return wrong;
}

// Subfolders have rows of their own, so the rows alone let two top-level folders
// reach each other (say line/ includes terminal/ while terminal/ui/ includes
// line/). Each loop among the top-level folders is the arrows round it, one file
// and include for each, starting at its first folder by name. Every loop the
// search meets is named, not every loop of a tangle: mending one may show the next.
std::vector<std::vector<TArrow>> FolderLoops(const std::vector<TArrow>& includes) {
    std::map<std::string, std::map<std::string, TArrow>> arrows; // from -> to -> the first include by name
    for (const auto& arrow : includes) {
        const std::string from = TopOf(arrow.file);
        const std::string to = TopOf(arrow.include);
        if (from == to) continue;
        auto [it, added] = arrows[from].emplace(to, arrow);
        if (!added && std::tie(arrow.file, arrow.include) < std::tie(it->second.file, it->second.include))
            it->second = arrow;
    }
    std::vector<std::vector<TArrow>> loops;
    enum { Unseen, OnPath, Done };
    std::map<std::string, int> state;
    std::vector<TArrow> path;
    std::function<void(const std::string&)> visit = [&](const std::string& folder) {
        state[folder] = OnPath;
        if (const auto out = arrows.find(folder); out != arrows.end()) {
            for (const auto& [next, arrow] : out->second) {
                if (state[next] == Done) continue;
                if (state[next] == Unseen) {
                    path.push_back(arrow);
                    visit(next);
                    path.pop_back();
                    continue;
                }
                std::vector<TArrow> loop(std::find_if(path.begin(), path.end(),
                                                      [&](const TArrow& a) { return TopOf(a.file) == next; }),
                                         path.end());
                loop.push_back(arrow);
                std::rotate(loop.begin(),
                            std::min_element(loop.begin(), loop.end(),
                                             [](const TArrow& a, const TArrow& b) {
                                                 return TopOf(a.file) < TopOf(b.file);
                                             }),
                            loop.end());
                loops.push_back(loop);
            }
        }
        state[folder] = Done;
    };
    for (const auto& [folder, out] : arrows)
        if (state[folder] == Unseen) visit(folder);
    return loops;
}

// "line -> terminal -> line", then the include behind each arrow.
std::string LoopReport(const std::vector<TArrow>& loop) {
    std::string report = TopOf(loop.front().file);
    for (const auto& arrow : loop)
        report += " -> " + TopOf(arrow.include);
    for (const auto& arrow : loop)
        report += "\n  " + arrow.file + " includes " + arrow.include;
    return report;
}

// A small repository in a temporary folder, removed afterwards.
class TFixtureTree {
public:
    TFixtureTree() { fs::create_directories(Root() / "docs"); }
    const fs::path& Root() const { return folder_.Path(); }
    void Write(const std::string& path, const std::string& text) const {
        fs::create_directories((Root() / path).parent_path());
        tvx::test::TTempFolder::Write(Root() / path, text);
    }

private:
    tvx::test::TTempFolder folder_;
};

const char* const kFixturePage = R"(# Architecture

| Row | Folder | What it holds |
|----:|--------|---------------|
| 1 | `model` | tables |
| 0 | `protocol` | bytes only |

Folders that hold no code of a layer:

| Not source | What it holds |
|------------|---------------|
| `build*` | build trees |
| `docs` | this page |

| Backend | What it opens |
|---------|---------------|
| `model/disk` | table files |
)";

TEST(Layers, ThePageHasARowForEveryFolderItNames) {
    const fs::path root = TVX_SOURCE_ROOT;
    const TLayerPage page = ReadLayerPage(root);
    for (const auto& error : page.errors)
        ADD_FAILURE() << kPage << ": " << error;
    ASSERT_TRUE(page.rows.count("protocol")) << "no layer table read from " << kPage;
    EXPECT_TRUE(page.rows.count("bench"));
    for (const auto& [folder, row] : page.rows)
        EXPECT_TRUE(fs::is_directory(root / folder))
            << kPage << " has a row for " << folder << ", which is not there";
}

TEST(Layers, EveryFolderOfTheRepositoryIsPlaced) {
    const fs::path root = TVX_SOURCE_ROOT;
    for (const auto& folder : UnplacedFolders(root, ReadLayerPage(root)))
        ADD_FAILURE() << "the folder " << folder << " has no row in " << kPage
                      << " and is not named there as holding no source";
}

TEST(Layers, NoFileIncludesItsOwnRowOrAHigherOne) {
    const fs::path root = TVX_SOURCE_ROOT;
    const TLayerPage page = ReadLayerPage(root);
    ASSERT_TRUE(page.rows.count("protocol")) << root;
    for (const auto& arrow : WrongArrows(root, page))
        ADD_FAILURE() << arrow.file << " includes " << arrow.include;
}

TEST(Layers, NoTwoTopLevelFoldersIncludeEachOther) {
    const fs::path root = TVX_SOURCE_ROOT;
    const TLayerPage page = ReadLayerPage(root);
    ASSERT_TRUE(page.rows.count("protocol")) << root;
    for (const auto& loop : FolderLoops(Includes(root, page)))
        ADD_FAILURE() << "top-level folders include each other round a loop: " << LoopReport(loop);
}

TEST(Layers, ThePageReadsItsTables) {
    std::istringstream in(std::string(kFixturePage) + "\n| 2 | `line` | after the tables: not a row |\n");
    const TLayerPage page = ReadLayerPage(in);
    EXPECT_TRUE(page.errors.empty());
    EXPECT_EQ(page.rows, (std::map<std::string, int>{{"model", 1}, {"protocol", 0}}));
    EXPECT_EQ(page.notSource, (std::vector<std::string>{"build*", "docs"}));
    EXPECT_EQ(page.backends, (std::vector<std::string>{"model/disk"}));

    std::istringstream broken("| Row | Folder | x |\n|--|--|--|\n| two | `model` | x |\n| 1 | `model` | x "
                              "|\n| 2 | `model` | x |\n");
    EXPECT_EQ(
        ReadLayerPage(broken).errors,
        (std::vector<std::string>{"unreadable table line: | two | `model` | x |", "two rows for model"}));
}

TEST(Layers, AFolderWithoutARowIsNamed) {
    const TFixtureTree tree;
    tree.Write("docs/architecture.md", kFixturePage);
    tree.Write("protocol/Codec.cpp", "#include \"protocol/Codec.h\"\n");
    tree.Write("model/Tables.cpp", "#include \"protocol/Codec.h\"\n");
    tree.Write("build-asan/x.cpp", "");
    EXPECT_TRUE(UnplacedFolders(tree.Root(), ReadLayerPage(tree.Root())).empty());

    tree.Write("gadgets/Gadget.cpp", "#include \"model/Tables.h\"\n");
    tree.Write("buildings/Plan.cpp", "");
    EXPECT_EQ(UnplacedFolders(tree.Root(), ReadLayerPage(tree.Root())), (std::vector<std::string>{"gadgets"}))
        << "build* names build trees only by their start";
}

TEST(Layers, TheRuleCatchesAnUpwardArrow) {
    // The check itself: a file of the protocol row that reaches up to the model.
    const TFixtureTree tree;
    tree.Write("docs/architecture.md", kFixturePage);
    tree.Write("protocol/Codec.cpp", "#include \"protocol/Codec.h\"\n#include \"model/Tables.h\"\n");
    tree.Write("model/Tables.cpp",
               "#include \"protocol/Codec.h\"\n#include \"Tables.h\"\n#include \"gadgets/G.h\"\n");
    // A backend is included by its own folder only, even from its own layer.
    tree.Write("model/disk/Disk.cpp", "#include \"model/disk/Disk.h\"\n#include \"model/Tables.h\"\n");
    tree.Write("model/Cache.cpp", "#include \"model/disk/Disk.h\"\n");
    auto wrong = WrongArrows(tree.Root(), ReadLayerPage(tree.Root()));
    std::sort(wrong.begin(), wrong.end(), [](const TArrow& a, const TArrow& b) { return a.file < b.file; });
    ASSERT_EQ(wrong.size(), 3u);
    EXPECT_EQ(wrong[0].file, "model/Cache.cpp");
    EXPECT_EQ(wrong[0].include, "model/disk/Disk.h (a backend)");
    EXPECT_EQ(wrong[1].file, "model/Tables.cpp");
    EXPECT_EQ(wrong[1].include, "gadgets/G.h (no layer)");
    EXPECT_EQ(wrong[2].file, "protocol/Codec.cpp");
    EXPECT_EQ(wrong[2].include, "model/Tables.h");
}

TEST(Layers, TheRuleCatchesALoopOfTopLevelFolders) {
    // A subfolder counts as its top-level folder; a folder including itself is no loop.
    const struct {
        const char* name;
        std::vector<TArrow> includes;
        std::vector<std::string> loops;
    } cases[] = {
        {"two folders",
         {{"line/LinkEngine.cpp", "terminal/TerminalState.h"},
          {"terminal/ui/Form_Terminal.cpp", "line/LinkInterfaces.h"},
          {"terminal/ui/Form_Terminal.cpp", "terminal/TerminalState.h"},
          {"terminal/TerminalState.cpp", "base/Reports.h"}},
         {"line -> terminal -> line\n  line/LinkEngine.cpp includes terminal/TerminalState.h\n"
          "  terminal/ui/Form_Terminal.cpp includes line/LinkInterfaces.h"}},
        {"three folders, reached from outside the loop",
         {{"app/main.cpp", "logs/LogRows.h"},
          {"params/ui/Grid.cpp", "files/ParFile.h"},
          {"files/ParFile.cpp", "logs/LogRows.h"},
          {"logs/LogRows.cpp", "params/Rows.h"},
          {"logs/LogFile.cpp", "params/Guards.h"},
          {"params/Rows.cpp", "params/ui/Grid.h"}},
         {"files -> logs -> params -> files\n  files/ParFile.cpp includes logs/LogRows.h\n"
          "  logs/LogFile.cpp includes params/Guards.h\n  params/ui/Grid.cpp includes files/ParFile.h"}},
        {"no loop",
         {{"app/main.cpp", "line/LinkEngine.h"},
          {"app/main.cpp", "terminal/TerminalState.h"},
          {"line/LinkEngine.cpp", "terminal/TerminalState.h"},
          {"terminal/ui/Form_Terminal.cpp", "terminal/TerminalState.h"},
          {"params/Rows.cpp", "params/ui/Grid.h"},
          {"tests/LineTest.cpp", "line/LinkEngine.h"}},
         {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> loops;
        for (const auto& loop : FolderLoops(c.includes))
            loops.push_back(LoopReport(loop));
        EXPECT_EQ(loops, c.loops) << c.name;
    }
}

} // namespace
