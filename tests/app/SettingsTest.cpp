/*
 * Covers the settings record and the INI text behind it. ParseSettings fills a TSettings from
 * text, using defaults for missing or unreadable values and clamping positions and sizes.
 * SettingsText rewrites existing text with the record's sections in a fixed order while keeping
 * other programs' sections. SaveSettings writes that text to disk and reports any failure as one
 * error message, and LoadSettings reads a file back. Folder memory per dialog kind and the
 * TIniDocument edits the rewriting rests on are tested at the end.
 */
#include "base/Settings.h"

#include "base/IniFile.h"
#include "tests/support/TestFolders.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace tvx {
namespace {

namespace fs = std::filesystem;
using test::TTempFolder;

// Every failed save, whatever the cause, shows this single line.
constexpr const char* kReadOnlyLine = "A fájl nem írható! (Lehet, hogy írásvédett)";

// The file written for a record with every default and no port.
constexpr const char* kDefaultText = "[Tarvolinex]\n"
                                     "Size=0\nPort=\nFindFreq=0\nLeft=50\nTop=50\nWidth=850\nHeight=640\n"
                                     "\n[Terminal]\n"
                                     "Size=0\nLeft=10\nTop=10\nVisible=1\n"
                                     "\n[Parameters]\n"
                                     "Left=335\nTop=10\nHeight=570\nVisible=1\n"
                                     "SelectAllDownload=0\nSelectAllReadout=0\nSelectAllLoad=0\n"
                                     "\n[Entries]\n"
                                     "Left=10\nTop=400\nWidth=300\nHeight=180\nVisible=1\n"
                                     "\n[Trend]\n"
                                     "Left=0\nTop=0\nWidth=0\nHeight=0\n"
                                     "\n[Export]\n"
                                     "Selection=0\nSelectAll=1\nValue=1\nDefault=1\nMenuPoints=1\n"
                                     "\n[Print]\n"
                                     "MarginLeft=20\nMarginTop=20\nMarginRight=20\nMarginBottom=20\n"
                                     "Selection=0\nSelectAll=1\nMenuPoints=1\n";

// Every field away from its default (and inside its clamps).
TSettings Changed() {
    // Each field is off its default but inside its clamp, so a field dropped or clamped on the way
    // through the file shows up in the comparison. Terminal Top 300, for example, stays under
    // Height 700 - 40.
    TSettings s;
    s.Tarvolinex = {true, "ttyUSB0", false, 120, 90, 1000, 700};
    s.Terminal = {true, 400, 300, false};
    s.Parameters = {20, 30, 400, false, true, true, true};
    s.Entries = {500, 200, 410, 260, false};
    s.Trend = {300, 40, 900, 500};
    s.Export = {0, false, false, false, false};
    s.Print = {5, 6, 7, 8, 0, false, false};
    return s;
}

// A missing file is not an error: every field takes its default.
TEST(Settings, NoFileGivesEveryDefault) {
    TTempFolder dir;
    const TSettings s = LoadSettings((dir / "missing.ini").string());
    EXPECT_FALSE(s.Tarvolinex.Size);
    EXPECT_EQ(s.Tarvolinex.Port, "");
    EXPECT_FALSE(s.Tarvolinex.FindFreq);
    EXPECT_EQ(s.Tarvolinex.Left, 50);
    EXPECT_EQ(s.Tarvolinex.Top, 50);
    EXPECT_EQ(s.Tarvolinex.Width, 850);
    EXPECT_EQ(s.Tarvolinex.Height, 640);
    EXPECT_FALSE(s.Terminal.Size);
    EXPECT_EQ(s.Terminal.Left, 10);
    EXPECT_EQ(s.Terminal.Top, 10);
    EXPECT_TRUE(s.Terminal.Visible);
    EXPECT_EQ(s.Parameters.Left, 335);
    EXPECT_EQ(s.Parameters.Top, 10);
    EXPECT_EQ(s.Parameters.Height, 570);
    EXPECT_TRUE(s.Parameters.Visible);
    EXPECT_FALSE(s.Parameters.SelectAllDownload);
    EXPECT_FALSE(s.Parameters.SelectAllReadout);
    EXPECT_FALSE(s.Parameters.SelectAllLoad);
    EXPECT_EQ(s.Entries.Left, 10);
    EXPECT_EQ(s.Entries.Top, 400);
    EXPECT_EQ(s.Entries.Width, 300);
    EXPECT_EQ(s.Entries.Height, 180);
    EXPECT_TRUE(s.Entries.Visible);
    EXPECT_EQ(s.Export.Selection, 0);
    EXPECT_TRUE(s.Export.SelectAll && s.Export.Value && s.Export.Default && s.Export.MenuPoints);
    EXPECT_EQ(s.Print.MarginLeft, 20);
    EXPECT_EQ(s.Print.MarginTop, 20);
    EXPECT_EQ(s.Print.MarginRight, 20);
    EXPECT_EQ(s.Print.MarginBottom, 20);
    EXPECT_EQ(s.Print.Selection, 0);
    EXPECT_TRUE(s.Print.SelectAll && s.Print.MenuPoints);
    // An empty file and a file of other sections read the same.
    EXPECT_EQ(ParseSettings(""), s);
    EXPECT_EQ(ParseSettings("[Other]\nWidth=100\n"), s);
}

// field pulls one value out of the parsed record as an int, so integers and bools share one table.
struct TReadCase {
    const char* name;
    const char* text;
    std::function<int(const TSettings&)> field;
    int expected;
};

// Widths, heights and lefts have floors. Window tops are capped at the main window's Height - 40,
// using the height after its own clamp: Height=100 becomes 250, so Top=5000 becomes 210. Margins
// stay within 0 to 50. A value that is not a whole integer, or does not fit in 16 bits, keeps its
// default before any clamp, so Height=300 with Top=x gives 400 capped to 260. A bool is true for
// any non-zero integer and keeps its default otherwise. Names match in any case, and the first of
// repeated keys wins.
TEST(Settings, ValuesReadWithDefaultsAndClamps) {
    const std::vector<TReadCase> cases = {
        {"width below 400", "[Tarvolinex]\nWidth=100\n", [](auto& s) { return s.Tarvolinex.Width; }, 400},
        {"height below 250", "[Tarvolinex]\nHeight=100\n", [](auto& s) { return s.Tarvolinex.Height; }, 250},
        {"main left negative", "[Tarvolinex]\nLeft=-20\n", [](auto& s) { return s.Tarvolinex.Left; }, 0},
        {"terminal top above height-40", "[Tarvolinex]\nHeight=640\n[Terminal]\nTop=5000\n",
         [](auto& s) { return s.Terminal.Top; }, 600},
        {"top limit uses the clamped height", "[Tarvolinex]\nHeight=100\n[Terminal]\nTop=5000\n",
         [](auto& s) { return s.Terminal.Top; }, 210},
        {"parameters top above height-40", "[Tarvolinex]\nHeight=300\n[Parameters]\nTop=299\n",
         [](auto& s) { return s.Parameters.Top; }, 260},
        {"entries top with default height", "[Entries]\nTop=5000\n", [](auto& s) { return s.Entries.Top; }, 600},
        {"terminal top negative", "[Terminal]\nTop=-5\n", [](auto& s) { return s.Terminal.Top; }, 0},
        {"parameters height below 180", "[Parameters]\nHeight=100\n", [](auto& s) { return s.Parameters.Height; }, 180},
        {"entries width below 250", "[Entries]\nWidth=10\n", [](auto& s) { return s.Entries.Width; }, 250},
        {"entries height below 180", "[Entries]\nHeight=0\n", [](auto& s) { return s.Entries.Height; }, 180},
        {"margin 80", "[Print]\nMarginLeft=80\n", [](auto& s) { return s.Print.MarginLeft; }, 50},
        {"margin -3", "[Print]\nMarginBottom=-3\n", [](auto& s) { return s.Print.MarginBottom; }, 0},
        {"margin in range", "[Print]\nMarginTop=37\n", [](auto& s) { return s.Print.MarginTop; }, 37},
        {"garbage width", "[Tarvolinex]\nWidth=abc\n", [](auto& s) { return s.Tarvolinex.Width; }, 850},
        {"trailing garbage", "[Tarvolinex]\nLeft=12px\n", [](auto& s) { return s.Tarvolinex.Left; }, 50},
        {"empty value", "[Tarvolinex]\nTop=\n", [](auto& s) { return s.Tarvolinex.Top; }, 50},
        {"too big for 16 bits", "[Tarvolinex]\nWidth=70000\n", [](auto& s) { return s.Tarvolinex.Width; }, 850},
        {"garbage then clamp", "[Tarvolinex]\nHeight=300\n[Entries]\nTop=x\n",
         [](auto& s) { return s.Entries.Top; }, 260},
        {"blanks and sign", "[Terminal]\n  Left = +7  \n", [](auto& s) { return s.Terminal.Left; }, 7},
        {"names in any case", "[terminal]\nleft=5\n", [](auto& s) { return s.Terminal.Left; }, 5},
        {"first of repeated keys", "[Terminal]\nLeft=5\nLeft=6\n", [](auto& s) { return s.Terminal.Left; }, 5},
        {"windows line ends", "[Entries]\r\nWidth=333\r\n", [](auto& s) { return s.Entries.Width; }, 333},
        {"bool 0", "[Terminal]\nVisible=0\n", [](auto& s) { return int(s.Terminal.Visible); }, 0},
        {"bool non-zero", "[Tarvolinex]\nFindFreq=2\n", [](auto& s) { return int(s.Tarvolinex.FindFreq); }, 1},
        {"bool garbage", "[Export]\nValue=no\n", [](auto& s) { return int(s.Export.Value); }, 1},
        {"export selection not read", "[Export]\nSelection=3\n", [](auto& s) { return s.Export.Selection; }, 0},
        {"print selection not read", "[Print]\nSelection=2\n", [](auto& s) { return s.Print.Selection; }, 0},
        {"key of another section", "[Print]\nLeft=3\n", [](auto& s) { return s.Tarvolinex.Left; }, 50},
    };
    for (const auto& c : cases) EXPECT_EQ(c.field(ParseSettings(c.text)), c.expected) << c.name;
}

// The two Selection fields are written to the file but read back as 0. OtherPorts keeps its ten
// paths in list order under keys 1 to 10.
TEST(Settings, RoundTripThroughTheFile) {
    TTempFolder dir;
    const auto file = (dir / "tarvolinex.ini").string();
    TScriptedMessageDialog messages;
    TSettings written = Changed();
    written.Export.Selection = 2;
    written.Print.Selection = 1;
    // The first path contains '=', which must survive as part of the value and not split it into
    // another key.
    written.OtherPorts = {"/dev/serial/by-id/usb-FTDI_A=B", "/tmp/zym", "/dev/pts/3", "a", "b", "c", "d", "e", "f",
                          "g"};
    // A successful save shows no message at all.
    ASSERT_TRUE(SaveSettings(file, written, "ttyUSB0", messages));
    EXPECT_TRUE(messages.Shown().empty());

    TSettings expected = written;
    expected.Export.Selection = 0; // the dialogs always start at their first choice
    expected.Print.Selection = 0;
    EXPECT_EQ(LoadSettings(file), expected);
    // Selection=2 is in the file even though loading ignores it.
    EXPECT_NE(TTempFolder::Read(file).find("[Export]\nSelection=2\n"), std::string::npos);
    // The paths in their order, 10 after 9.
    EXPECT_NE(TTempFolder::Read(file).find("[OtherPorts]\n1=/dev/serial/by-id/usb-FTDI_A=B\n2=/tmp/zym\n"),
              std::string::npos);
    EXPECT_NE(TTempFolder::Read(file).find("[Print]\nMarginLeft=5\nMarginTop=6\nMarginRight=7\nMarginBottom=8\n"
                                           "Selection=1\n"),
              std::string::npos);
}

// Our own sections in the existing text are dropped, stale keys with them, and rewritten in the
// fixed order after everything else. Other sections and leading comments keep their text, and runs
// of blank lines before a section shrink to one.
TEST(Settings, WrittenTextKeepsOrderAndOtherSections) {
    // Our sections out of order, with a stale key, among another program's sections.
    const std::string existing = "; written by hand\n"
                                 "[Print]\nMarginLeft=3\nStale=1\n\n"
                                 "[Other]\nKey=Value\n; its comment\n\n\n"
                                 "[Tarvolinex]\nWidth=999\n"
                                 "[More]\nA=1\n";
    const std::string expectedHead = "; written by hand\n"
                                     "\n[Other]\nKey=Value\n; its comment\n"
                                     "\n[More]\nA=1\n"
                                     "\n";
    // The result is the kept head followed by the same text an empty file would get.
    EXPECT_EQ(SettingsText(existing, TSettings{}, ""), expectedHead + kDefaultText);
    EXPECT_EQ(SettingsText("", TSettings{}, ""), kDefaultText);
    // Writing twice changes nothing.
    EXPECT_EQ(SettingsText(SettingsText(existing, TSettings{}, ""), TSettings{}, ""), expectedHead + kDefaultText);
}

// With no search (FindFreq off) the port written is the one in use, not the record's. With search
// on, Port is written empty.
TEST(Settings, PortWrittenFromTheChosenPortUnlessSearching) {
    struct TCase {
        bool findFreq;
        const char* recordPort;
        const char* currentPort;
        const char* expected;
    };
    const TCase cases[] = {
        {false, "ttyS0", "ttyUSB1", "ttyUSB1"},
        {false, "", "ttyS0", "ttyS0"},
        {true, "ttyS0", "ttyUSB1", ""},
        {true, "", "", ""},
        // A line break in a port name must not smuggle a key into the file.
        {false, "", "ttyS0\n[Tarvolinex]\nSize=1", "ttyS0 [Tarvolinex] Size=1"},
    };
    for (const auto& c : cases) {
        TSettings s;
        s.Tarvolinex.FindFreq = c.findFreq;
        s.Tarvolinex.Port = c.recordPort;
        const std::string text = SettingsText("", s, c.currentPort);
        const TSettings back = ParseSettings(text);
        EXPECT_EQ(back.Tarvolinex.Port, c.expected) << c.currentPort;
        EXPECT_EQ(back.Tarvolinex.FindFreq, c.findFreq);
        EXPECT_FALSE(back.Tarvolinex.Size) << c.currentPort;
    }
}

// A read-only file makes the save return false and show one error titled with the file's name. The
// pending lines are emptied and the old text is left as it was.
TEST(Settings, ReadOnlyFileIsReportedAndKept) {
    TTempFolder dir;
    const auto file = dir / "tarvolinex.ini";
    const std::string old = "[Tarvolinex]\nWidth=900\n";
    TTempFolder::Write(file, old);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    TScriptedMessageDialog messages;
    EXPECT_FALSE(SaveSettings(file.string(), Changed(), "ttyS0", messages));
    ASSERT_EQ(messages.Shown().size(), 1u);
    const auto& m = messages.Shown()[0];
    EXPECT_EQ(m.icon, TIconKind::Error);
    EXPECT_EQ(m.caption, "Hiba!");
    EXPECT_EQ(m.title, "tarvolinex.ini");
    EXPECT_EQ(m.flags, btn::Ok);
    EXPECT_EQ(m.lines, std::vector<std::string>{kReadOnlyLine});
    EXPECT_TRUE(messages.PendingLines().empty());
    EXPECT_EQ(TTempFolder::Read(file), old);
    // One entry in the folder means the save left no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1) << "stray files";
}

// Each place that cannot be written gives the same single message, titled with the file name of
// the path.
TEST(Settings, UnwritablePlacesAreReported) {
    TTempFolder dir;
    const auto locked = dir / "locked";
    fs::create_directory(locked);
    TTempFolder::Write(locked / "app.ini", "[Tarvolinex]\nLeft=1\n");
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const auto lockedEmpty = dir / "locked-empty";
    fs::create_directory(lockedEmpty);
    fs::permissions(lockedEmpty, fs::perms::owner_read | fs::perms::owner_exec);
    const auto notAFolder = dir / "plain";
    TTempFolder::Write(notAFolder, "x");
    fs::create_directory(dir / "folder.ini");

    // In the first case the file itself is writable but its folder is not, and the save is still
    // expected to fail, so saving needs to create a file in the folder.
    const fs::path cases[] = {
        locked / "app.ini",           // file writable, folder not: no safe replacement
        lockedEmpty / "app.ini",      // new file in a locked folder
        dir / "missing" / "app.ini",  // folder does not exist
        notAFolder / "app.ini",       // "folder" is a file
        dir / "folder.ini",           // the settings name is taken by a folder
    };
    for (const auto& path : cases) {
        TScriptedMessageDialog messages;
        EXPECT_FALSE(SaveSettings(path.string(), TSettings{}, "", messages)) << path;
        ASSERT_EQ(messages.Shown().size(), 1u) << path;
        EXPECT_EQ(messages.Shown()[0].title, path.filename().string());
        EXPECT_EQ(messages.Shown()[0].lines, std::vector<std::string>{kReadOnlyLine});
    }
    // The refused save left the existing file's text as it was.
    EXPECT_EQ(TTempFolder::Read(locked / "app.ini"), "[Tarvolinex]\nLeft=1\n");
}

// A rewritten file keeps its mode (owner read and write, group read here) and leaves no extra file
// in the folder.
TEST(Settings, SaveReplacesTheFileKeepingItsPermissions) {
    TTempFolder dir;
    const auto file = dir / "tarvolinex.ini";
    TTempFolder::Write(file, "[Other]\nA=1\n");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    TScriptedMessageDialog messages;
    ASSERT_TRUE(SaveSettings(file.string(), TSettings{}, "", messages));
    // The other program's section stays first, then a blank line, then our sections.
    EXPECT_EQ(TTempFolder::Read(file), std::string("[Other]\nA=1\n\n") + kDefaultText);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1) << "stray files";

    // Through a link the file it names is replaced, the link stays.
    const auto link = dir / "link.ini";
    // Saving through a symbolic link writes the file the link names, and the link itself remains a
    // link.
    fs::create_symlink(file, link);
    TSettings s;
    s.Tarvolinex.Width = 777;
    ASSERT_TRUE(SaveSettings(link.string(), s, "", messages));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(LoadSettings(file.string()).Tarvolinex.Width, 777);
}

// Folder kinds are matched by TNameLess in any case. The first of repeated keys wins, so PARAM is
// dropped, an empty value stores nothing, blanks around a value are trimmed, and a kind this
// version does not know (Scope) is kept through a rewrite.
TEST(SettingsFolders, LastFolderPerKindRoundTripsAndUnknownKindsStay) {
    // An older file has no such section: nothing is remembered, nothing else changes.
    EXPECT_TRUE(ParseSettings("[Tarvolinex]\nWidth=900\n").Folders.ByKind.empty());
    // No remembered folders means no [Folders] section at all.
    EXPECT_EQ(SettingsText("", TSettings{}, ""), kDefaultText) << "no empty section for no folders";

    // A later version's kind, names in another case, a repeated key and an empty value.
    const std::string text = "[Folders]\nparam=/work/gep\nLog = /var/naplo \nScope=/later/kind\n"
                             "PARAM=/second\nMemory=\n";
    TSettings s = ParseSettings(text);
    const std::map<std::string, std::string, TNameLess> read = {
        {"param", "/work/gep"}, {"Log", "/var/naplo"}, {"Scope", "/later/kind"}};
    EXPECT_EQ(s.Folders.ByKind, read);

    TTempFolder dir;
    // Remember keeps the chosen file's folder, not the file, and does not need the folder to
    // exist: dir/sub/lista.html gives dir/sub.
    s.Folders.Remember(folderkind::Param, (dir / "uj.par").string());
    s.Folders.Remember(folderkind::Export, (dir / "sub" / "lista.html").string());
    const std::string written = SettingsText(text, s, "");
    EXPECT_NE(written.find("\n[Folders]\n"), std::string::npos) << written;
    // Remember replaced the value read under param, and only one key for that kind is written.
    EXPECT_EQ(written.find("PARAM="), std::string::npos) << "one key per kind: " << written;
    const TSettings back = ParseSettings(written);
    EXPECT_EQ(back, s);
    EXPECT_EQ(back.Folders.ByKind.at("Param"), dir.Path().string());
    EXPECT_EQ(back.Folders.ByKind.at("Export"), (dir / "sub").string());
    EXPECT_EQ(back.Folders.ByKind.at("Scope"), "/later/kind");
    EXPECT_EQ(back.Folders.ByKind.at("Log"), "/var/naplo");
}

// StartFolder gives the stored folder only while it still exists and is a folder; otherwise it
// gives an empty string. Kind names match in any case.
TEST(SettingsFolders, DialogsStartOnlyInFoldersThatStillExist) {
    TTempFolder dir;
    fs::create_directory(dir / "par");
    TTempFolder::Write(dir / "plain", "x");
    TFolderSettings f;
    f.ByKind = {{"Param", (dir / "par").string()},
                {"Log", (dir / "gone").string()},
                {"Memory", (dir / "plain").string()}};
    EXPECT_EQ(f.StartFolder(folderkind::Param), (dir / "par").string());
    EXPECT_EQ(f.StartFolder("param"), (dir / "par").string());
    EXPECT_EQ(f.StartFolder(folderkind::Log), "") << "removed meanwhile";
    EXPECT_EQ(f.StartFolder(folderkind::Memory), "") << "no folder";
    EXPECT_EQ(f.StartFolder(folderkind::Print), "") << "never used";
}

// Remember takes the parent folder: "/a.par" gives "/", and a relative name is made absolute from
// the current folder. An empty choice stores nothing, and so does a folder with a line break or a
// trailing blank. Values are trimmed when read, as the Log case above shows, so a trailing blank
// would not survive.
TEST(SettingsFolders, WhatIsRememberedOfAChosenFile) {
    const auto current = fs::current_path().string();
    struct TCase {
        const char* name;
        std::string chosen;
        std::string remembered; // empty: nothing
    } const cases[] = {
        {"a full path", "/data/gepek/a.par", "/data/gepek"},
        {"a file in the root", "/a.par", "/"},
        {"a relative name", "sub/a.par", current + "/sub"},
        {"nothing chosen", "", ""},
        {"a line break in the folder", "/data/x\ny/a.par", ""},
        {"a blank at the folder's end", "/data/x /a.par", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFolderSettings f;
        f.Remember(folderkind::Log, c.chosen);
        // An empty expected value means nothing may be stored for any kind.
        if (c.remembered.empty())
            EXPECT_TRUE(f.ByKind.empty());
        else
            EXPECT_EQ(f.ByKind.at("Log"), c.remembered);
    }
}

// A leading UTF-8 byte order mark is dropped. Section and key lookups ignore case and take the
// first match, so ("a", "X") finds [A]'s 1 and not [a]'s 3.
TEST(IniDocument, EditsKeepTheRestOfTheFile) {
    TIniDocument doc = TIniDocument::Parse("\xEF\xBB\xBF" "top=1\n[A]\nx = 1\n; note\n[B]\ny=2\n[a]\nx=3\n");
    EXPECT_EQ(doc.Value("a", "X"), "1");
    EXPECT_FALSE(doc.Value("B", "x").has_value());
    // SetValue replaces an existing key in place, adds a new key at the end of its section, and
    // adds a new section at the end after a blank line.
    doc.SetValue("B", "y", "5");
    doc.SetValue("B", "z", "6");
    doc.SetValue("C", "w", "7");
    // EraseSection removes every section of that name in any case, both [A] and [a], together with
    // their comments.
    doc.EraseSection("A");
    EXPECT_FALSE(doc.HasSection("a"));
    EXPECT_EQ(doc.Text(), "top=1\n\n[B]\ny=5\nz=6\n\n[C]\nw=7\n");
}

// Any number of byte order marks at the very start are removed, not just the first.
TEST(IniDocument, ByteOrderMarksAtTheStartAreAllDropped) {
    const TIniDocument doc = TIniDocument::Parse("\xEF\xBB\xBF\xEF\xBB\xBF[Folders]\nLog=/var/naplo\n");
    EXPECT_EQ(doc.Value("Folders", "Log"), "/var/naplo");
    EXPECT_EQ(doc.Text(), "[Folders]\nLog=/var/naplo\n") << "read back, the text means the same";
}

} // namespace
} // namespace tvx
