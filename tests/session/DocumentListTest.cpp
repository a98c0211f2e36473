// The one list of open parameter and log files: one window and one menu entry per
// path and kind, brought back (also from minimised) when opened again, and exactly
// its own entry gone when it closes.
#include "session/DocumentList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace tvx {
namespace {

struct TWindowState {
    bool minimised = false;
    int broughtForward = 0;
};

class TFakeWindow final : public IDocumentWindow {
public:
    explicit TFakeWindow(TWindowState& state) : state_(state) {}
    void BringForward() override {
        state_.minimised = false;
        ++state_.broughtForward;
    }

private:
    TWindowState& state_;
};

struct TEntry {
    TOpenFileKind kind;
    int entry;
    std::string name, path;
};

class TFakeMenus final : public IDocumentMenus {
public:
    void AddEntry(TOpenFileKind kind, int entry, const std::string& name, const std::string& path) override {
        entries.push_back({kind, entry, name, path});
    }
    void RemoveEntry(TOpenFileKind kind, int entry) override {
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const TEntry& e) { return e.kind == kind && e.entry == entry; });
        ASSERT_NE(it, entries.end()) << "an entry that was never added";
        entries.erase(it);
    }
    // The paths listed in `kind`'s menu, top to bottom.
    std::vector<std::string> Paths(TOpenFileKind kind) const {
        std::vector<std::string> paths;
        for (const TEntry& e : entries)
            if (e.kind == kind) paths.push_back(e.path);
        return paths;
    }
    int EntryOf(TOpenFileKind kind, const std::string& path) const {
        for (const TEntry& e : entries)
            if (e.kind == kind && e.path == path) return e.entry;
        return -1;
    }

    std::vector<TEntry> entries;
};

using TPaths = std::vector<std::string>;

class DocumentList : public ::testing::TestWithParam<TOpenFileKind> {
protected:
    bool Open(const std::string& path) {
        return list_.Add(GetParam(), path, std::make_unique<TFakeWindow>(states_[path]));
    }

    TFakeMenus menus_;
    TDocumentList list_{menus_};
    std::map<std::string, TWindowState> states_;
};

TEST_P(DocumentList, ReopeningBringsTheWindowBackWithoutASecondEntry) {
    const TOpenFileKind kind = GetParam();
    ASSERT_TRUE(Open("/data/a.x"));
    ASSERT_TRUE(Open("/data/b.x"));
    EXPECT_EQ(menus_.Paths(kind), (TPaths{"/data/a.x", "/data/b.x"}));
    EXPECT_EQ(menus_.entries.front().name, "a.x") << "the entry shows the name without its folder";

    states_["/data/a.x"].minimised = true;
    EXPECT_TRUE(list_.BringForward(kind, "/data/a.x"));
    EXPECT_FALSE(states_["/data/a.x"].minimised) << "a minimised window is restored";
    EXPECT_EQ(states_["/data/a.x"].broughtForward, 1);
    EXPECT_FALSE(list_.BringForward(kind, "/data/c.x")) << "not open";

    // Listed a second time all the same: the open window comes back instead.
    states_["/data/b.x"].minimised = true;
    EXPECT_FALSE(list_.Add(kind, "/data/b.x", std::make_unique<TFakeWindow>(states_["other"])));
    EXPECT_FALSE(states_["/data/b.x"].minimised);
    EXPECT_EQ(states_["other"].broughtForward, 0);
    EXPECT_EQ(list_.Windows(kind).size(), 2u);
    EXPECT_EQ(menus_.Paths(kind), (TPaths{"/data/a.x", "/data/b.x"}));

    // The menu entry brings its own window forward.
    list_.EntryChosen(menus_.EntryOf(kind, "/data/b.x"));
    EXPECT_EQ(states_["/data/b.x"].broughtForward, 2);
    EXPECT_EQ(states_["/data/a.x"].broughtForward, 1);
}

TEST_P(DocumentList, ClosingRemovesExactlyItsOwnEntry) {
    const TOpenFileKind kind = GetParam();
    for (const char* path : {"/data/a.x", "/data/b.x", "/data/c.x"})
        ASSERT_TRUE(Open(path));
    list_.Remove(kind, "/data/b.x");
    EXPECT_EQ(menus_.Paths(kind), (TPaths{"/data/a.x", "/data/c.x"}));
    ASSERT_EQ(list_.Windows(kind).size(), 2u);
    EXPECT_EQ(list_.Find(kind, "/data/b.x"), nullptr);
    list_.Remove(kind, "/data/b.x"); // closed twice: nothing more goes
    EXPECT_EQ(menus_.Paths(kind), (TPaths{"/data/a.x", "/data/c.x"}));

    // Opened again after closing: a new window and a new entry, at the end.
    ASSERT_TRUE(Open("/data/b.x"));
    EXPECT_EQ(menus_.Paths(kind), (TPaths{"/data/a.x", "/data/c.x", "/data/b.x"}));
    for (const char* path : {"/data/a.x", "/data/c.x", "/data/b.x"})
        list_.Remove(kind, path);
    EXPECT_TRUE(menus_.entries.empty());
    EXPECT_TRUE(list_.Documents().empty());
}

INSTANTIATE_TEST_SUITE_P(BothKinds, DocumentList,
                         ::testing::Values(TOpenFileKind::ParamFile, TOpenFileKind::LogFile),
                         [](const auto& param) {
                             return param.param == TOpenFileKind::ParamFile ? std::string("ParamFile")
                                                                            : std::string("LogFile");
                         });

TEST(DocumentListKinds, TheSamePathOfTheOtherKindIsAnotherDocument) {
    TFakeMenus menus;
    TDocumentList list(menus);
    TWindowState param, log;
    ASSERT_TRUE(list.Add(TOpenFileKind::ParamFile, "/data/same", std::make_unique<TFakeWindow>(param)));
    ASSERT_TRUE(list.Add(TOpenFileKind::LogFile, "/data/same", std::make_unique<TFakeWindow>(log)));
    EXPECT_EQ(menus.Paths(TOpenFileKind::ParamFile), TPaths{"/data/same"});
    EXPECT_EQ(menus.Paths(TOpenFileKind::LogFile), TPaths{"/data/same"});
    list.Remove(TOpenFileKind::LogFile, "/data/same");
    EXPECT_EQ(menus.Paths(TOpenFileKind::ParamFile), TPaths{"/data/same"});
    EXPECT_TRUE(menus.Paths(TOpenFileKind::LogFile).empty());
    EXPECT_TRUE(list.BringForward(TOpenFileKind::ParamFile, "/data/same"));
    EXPECT_EQ(param.broughtForward, 1);
    EXPECT_EQ(log.broughtForward, 0);
}

} // namespace
} // namespace tvx
