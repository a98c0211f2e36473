#pragma once
// The settings record: window layout, the port to reopen, the options of the
// export and print dialogs and the folder last used for each kind of file. Read
// once when the main window is created, written once when it closes; in between
// the windows read and update the record.
#include "base/MessageDialog.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include <string_view>

namespace tvx {

struct TMainWindowSettings {
    bool Size = false;          // maximized
    std::string Port;           // port to reopen at start; empty: none
    bool FindFreq = false;      // search the ports for the converter
    std::int16_t Left = 50;
    std::int16_t Top = 50;
    std::int16_t Width = 850;   // client width
    std::int16_t Height = 640;  // client height

    bool operator==(const TMainWindowSettings&) const = default;
};

struct TTerminalSettings {
    bool Size = false;          // big layout
    std::int16_t Left = 10;
    std::int16_t Top = 10;
    bool Visible = true;

    bool operator==(const TTerminalSettings&) const = default;
};

struct TParametersSettings {
    std::int16_t Left = 335;
    std::int16_t Top = 10;
    std::int16_t Height = 570;  // client height; the window keeps no width
    bool Visible = true;
    bool SelectAllDownload = false;
    bool SelectAllReadout = false;
    bool SelectAllLoad = false;

    bool operator==(const TParametersSettings&) const = default;
};

struct TEntriesSettings {
    std::int16_t Left = 10;
    std::int16_t Top = 400;
    std::int16_t Width = 300;   // client width
    std::int16_t Height = 180;  // client height
    bool Visible = true;

    bool operator==(const TEntriesSettings&) const = default;
};

// The trend window's place and size in the main window's area; a width of 0:
// never placed by the user, the program places it beside the terminal.
struct TTrendSettings {
    std::int16_t Left = 0;
    std::int16_t Top = 0;
    std::int16_t Width = 0;
    std::int16_t Height = 0;

    bool operator==(const TTrendSettings&) const = default;
};

struct TExportSettings {
    int Selection = 0; // the last choice within a run; saved, but every run starts at 0
    bool SelectAll = true;
    bool Value = true;
    bool Default = true;
    bool MenuPoints = true;

    bool operator==(const TExportSettings&) const = default;
};

struct TPrintSettings {
    std::int32_t MarginLeft = 20;
    std::int32_t MarginTop = 20;
    std::int32_t MarginRight = 20;
    std::int32_t MarginBottom = 20;
    int Selection = 0; // the last choice within a run; saved, but every run starts at 0
    bool SelectAll = true;
    bool MenuPoints = true;

    bool operator==(const TPrintSettings&) const = default;
};

// Section and key names of the settings file match without regard to letter case.
struct TNameLess {
    bool operator()(std::string_view a, std::string_view b) const;
    using is_transparent = void;
};

// The kinds of file whose dialogs start in the folder last used for that kind.
namespace folderkind {
inline constexpr std::string_view Param = "Param";   // parameter files (.par), opened and saved
inline constexpr std::string_view Log = "Log";       // log files (.log)
inline constexpr std::string_view Memory = "Memory"; // terminal memory files (.mem)
inline constexpr std::string_view Export = "Export"; // exports of parameter sets and logs
inline constexpr std::string_view Print = "Print";   // prints into a PDF file (a print on paper forgets it)
} // namespace folderkind

// The folder last used for each kind of file. Kinds this version does not know
// (written by a later one) are kept as read and written back.
struct TFolderSettings {
    std::map<std::string, std::string, TNameLess> ByKind;

    // The remembered folder of `kind` when it still is a folder, else empty (the
    // dialog then starts where it would anyway).
    std::string StartFolder(std::string_view kind) const;
    // Remembers the folder of a file the user chose; a relative name counts from
    // the current folder. A folder the settings file cannot hold on one line is
    // not remembered.
    void Remember(std::string_view kind, const std::string& chosenFile);

    bool operator==(const TFolderSettings&) const = default;
};

struct TSettings {
    TMainWindowSettings Tarvolinex;
    TTerminalSettings Terminal;
    TParametersSettings Parameters;
    TEntriesSettings Entries;
    TTrendSettings Trend;
    TExportSettings Export;
    TPrintSettings Print;
    TFolderSettings Folders;
    // The device paths opened by "Egyéb port...", the latest first.
    std::vector<std::string> OtherPorts;

    bool operator==(const TSettings&) const = default;
};

// The lowest a window's top may be read as: 40 pixels above the main window's
// client bottom, so that a window can always be reached.
inline constexpr int kTopMarginBelow = 40;

// Reads the settings from the text of a settings file. A missing key, and a value
// that is no integer or does not fit its field, reads as the default; every value
// then passes its clamp.
TSettings ParseSettings(std::string_view fileText);
// Reads the settings file; a missing or unreadable file gives every default.
TSettings LoadSettings(const std::string& path);

// The settings file's text: `existingText` with our sections replaced, in their
// fixed order at the end, other programs' sections kept. "Port" is written empty
// when the search option is on, else as `currentPort`.
std::string SettingsText(std::string_view existingText, const TSettings& settings, const std::string& currentPort);

// Writes the settings file. On any failure the old file stays as it was, the user
// is told through `messages` and false is returned.
bool SaveSettings(const std::string& path, const TSettings& settings, const std::string& currentPort,
                  IMessageDialog& messages);

} // namespace tvx
