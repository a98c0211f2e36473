// Every file the program keeps, written while the disk fails at each point of the
// write in turn, into a read-only folder and into a folder that was removed: the
// previous file stays as it was, no temporary file is left behind, and the user
// is told (the table cache, which the user never sees, reports through its
// return value and the readout's journal).
#include "base/FileWrite.h"
#include "base/Settings.h"
#include "files/ParamFile.h"
#include "logs/LogFile.h"
#include "model/DataCache.h"
#include "reports/ExportJob.h"
#include "terminal/TerminalMemoryFile.h"
#include "terminal/TerminalState.h"
#include "tests/support/SampleModel.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tvx {
namespace {

namespace fs = std::filesystem;
using test::TTempFolder;

// One kind of file: where it lies in a folder and how the program writes it;
// `version` tells two contents apart.
struct TFileKind {
    const char* name;
    std::function<fs::path(const fs::path& folder)> path;
    std::function<bool(const fs::path& folder, int version, IMessageDialog& messages)> write;
    bool tellsThroughDialog = true;
};

std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

class FilesNeverLost : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(testing::BuildSampleModel(model_), ""); }
    void TearDown() override { SetWriteFaultHook(nullptr); }

    // The sample converter with one value that tells the versions apart.
    TFrequencyConverter Version(int version) {
        TFrequencyConverter m = model_;
        m.ParamTable[20].Value = static_cast<std::uint16_t>(300 + version);
        return m;
    }

    std::vector<TFileKind> Kinds() {
        std::vector<TFileKind> kinds;
        kinds.push_back({"settings", [](const fs::path& f) { return f / "tarvolinex.ini"; },
                         [](const fs::path& f, int v, IMessageDialog& m) {
                             TSettings s;
                             s.Tarvolinex.Width = static_cast<std::int16_t>(600 + v);
                             return SaveSettings((f / "tarvolinex.ini").string(), s, "SIM", m);
                         }});
        kinds.push_back({"table cache", [this](const fs::path& f) { return f / "data" / model_.CacheFileName(); },
                         [this](const fs::path& f, int v, IMessageDialog&) {
                             TFrequencyConverter m = model_;
                             m.TableImage[0] = static_cast<std::uint16_t>(v);
                             return SaveCache(m, TCacheFolders::Under(f));
                         },
                         false});
        kinds.push_back({"parameter file", [](const fs::path& f) { return f / "gep.par"; },
                         [this](const fs::path& f, int v, IMessageDialog& m) {
                             return WriteParamFile((f / "gep.par").string(), Version(v), m);
                         }});
        kinds.push_back({"log file", [](const fs::path& f) { return f / "esemeny.log"; },
                         [this](const fs::path& f, int v, IMessageDialog& m) {
                             TRawLog log;
                             log.Count = 1;
                             log.Entries[0] = {static_cast<std::uint16_t>(v + 1), 0x1234, 0x0203, 77};
                             return SaveLog((f / "esemeny.log").string(), model_, log, TLogKind::Events, m);
                         }});
        kinds.push_back({"terminal memory", [](const fs::path& f) { return f / "Tarvolinex.mem"; },
                         [](const fs::path& f, int v, IMessageDialog& m) {
                             TTerminalState state;
                             state.Memory()[7] = static_cast<std::uint8_t>(v + 1);
                             TTerminalMemoryFile file(state, m, f / "Tarvolinex.mem");
                             return file.SaveMemoryFile("");
                         }});
        for (const TExportFormat format :
             {TExportFormat::Text, TExportFormat::Csv, TExportFormat::Worksheet, TExportFormat::Html}) {
            const std::string name = std::string("export.") + ExportExtension(format);
            kinds.push_back({"export", [name](const fs::path& f) { return f / name; },
                             [this, name, format](const fs::path& f, int v, IMessageDialog& m) {
                                 TFrequencyConverter set = Version(v);
                                 TExportState state;
                                 return ExportParamSetToFile((f / name).string(), set, TExportSettings{}, format,
                                                             state, m) == TExportResult::Done;
                             }});
        }
        return kinds;
    }

    TFrequencyConverter model_;
};

// The disk fails at the first step, then at the second, and so on, until a write
// passes every step; each failed write leaves the folder exactly as it was.
TEST_F(FilesNeverLost, AFailureAtAnyPointOfTheWriteKeepsThePreviousFile) {
    for (const TFileKind& kind : Kinds()) {
        SCOPED_TRACE(kind.name + std::string(" ") + kind.path("/").filename().string());
        TTempFolder dir;
        const fs::path file = kind.path(dir.Path());
        TScriptedMessageDialog messages;
        ASSERT_TRUE(kind.write(dir.Path(), 0, messages));
        const std::string previous = TTempFolder::Read(file);
        const auto listing = Listing(file.parent_path());

        int failAt = 0;
        bool written = false;
        std::set<TWriteStep> stepsFailed;
        for (; failAt < 10000 && !written; ++failAt) {
            int step = 0;
            TWriteStep failed = TWriteStep::Inspect;
            SetWriteFaultHook([&](TWriteStep s) {
                if (step++ != failAt) return false;
                failed = s;
                return true;
            });
            messages.Clear();
            written = kind.write(dir.Path(), 1, messages);
            SetWriteFaultHook(nullptr);
            if (written) break;
            stepsFailed.insert(failed);
            EXPECT_EQ(TTempFolder::Read(file), previous) << "failed at step " << failAt;
            EXPECT_EQ(Listing(file.parent_path()), listing) << "a temporary file was left behind";
            if (kind.tellsThroughDialog) {
                ASSERT_EQ(messages.Shown().size(), 1u) << "failed at step " << failAt;
                EXPECT_EQ(messages.Shown()[0].caption, "Hiba!");
            }
        }
        ASSERT_TRUE(written) << "the write never got through";
        EXPECT_NE(TTempFolder::Read(file), previous) << "the last write replaced the file";
        // Every kind of point was hit at least once.
        EXPECT_EQ(stepsFailed, (std::set<TWriteStep>{TWriteStep::Inspect, TWriteStep::Create, TWriteStep::Write,
                                                      TWriteStep::Permissions, TWriteStep::Sync, TWriteStep::Close,
                                                      TWriteStep::Rename}));
    }
}

TEST_F(FilesNeverLost, AReadOnlyOrRemovedFolderIsReportedAndChangesNothing) {
    for (const TFileKind& kind : Kinds()) {
        SCOPED_TRACE(kind.name + std::string(" ") + kind.path("/").filename().string());
        TTempFolder dir;
        const fs::path file = kind.path(dir.Path());
        TScriptedMessageDialog messages;
        ASSERT_TRUE(kind.write(dir.Path(), 0, messages));
        const std::string previous = TTempFolder::Read(file);
        const fs::path folder = file.parent_path();

        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        messages.Clear();
        // Every kind refuses; the table cache says so only through its return value.
        const bool written = kind.write(dir.Path(), 1, messages);
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        EXPECT_FALSE(written);
        EXPECT_EQ(TTempFolder::Read(file), previous);
        if (kind.tellsThroughDialog) {
            ASSERT_EQ(messages.Shown().size(), 1u);
            EXPECT_EQ(messages.Shown()[0].caption, "Hiba!");
        } else {
            EXPECT_TRUE(messages.Shown().empty());
        }

        fs::remove_all(folder);
        messages.Clear();
        if (kind.tellsThroughDialog) {
            EXPECT_FALSE(kind.write(dir.Path(), 1, messages));
            ASSERT_EQ(messages.Shown().size(), 1u);
            EXPECT_FALSE(fs::exists(file));
        } else {
            // The cache makes its folder again and writes the new table there.
            EXPECT_TRUE(kind.write(dir.Path(), 1, messages));
            EXPECT_TRUE(messages.Shown().empty());
            EXPECT_TRUE(fs::exists(file));
            EXPECT_NE(TTempFolder::Read(file), previous);
        }
    }
}

} // namespace
} // namespace tvx
