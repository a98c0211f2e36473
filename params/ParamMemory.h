#pragma once
// What the parameter memory window decides without drawing: the converter's three
// stored parameter sets, which one is shown (written into the model's CompareValue
// fields), the window's own rows over it, the tab strip's hit test, and the load of
// stored values into the working set of the parameters window.
//
// A load never talks to the converter: it changes the model's working values
// (marked Modified), which the user downloads afterwards. Each value that cannot be
// taken over is reported on its own, unless the user chose "Mind kihagyja" for that
// kind of refusal during the same load.
#include "base/MessageDialog.h"
#include "line/LineBusy.h"
#include "params/ParamGrid.h"
#include "protocol/Bytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace tvx {

class TLinkEngine;

namespace memorytext {
inline constexpr const char* Caption = "Memóriában tárolt paraméterek";
inline constexpr std::array<const char*, 3> TabLabels{"Memória 1", "Memória 2", "Memória 3"};
inline constexpr const char* LoadCaption = "Paraméterek betöltése";
inline constexpr const char* LoadVerb = "betöltése";
inline constexpr const char* NotLoadable = "A paraméter nem tölthető be!";
inline constexpr const char* NotInProgram = "Nem létezik a frekvenciaváltó programjában!";
inline constexpr const char* OutOfLimits = "Határértéken kívüli érték!";
inline constexpr const char* NotAvailable = "Nem választható érték!";
} // namespace memorytext


// What became of one line of a load.
enum class TLoadOutcome {
    Taken,        // the stored value is in the working set (Modified when it differed)
    NotLoadable,  // the line may not be loaded from a memory
    NotInProgram, // no menu line of the converter shows the parameter
    OutOfLimits,
    NotAvailable, // a selector option the converter does not offer
    Unreadable,   // the model could not read the line
    Heading,      // nothing to load: a heading has no value
};

struct TLoadSummary {
    std::size_t Taken = 0;
    std::size_t Refused = 0;    // refused lines, reported or silenced
    std::size_t Unreadable = 0;

    bool operator==(const TLoadSummary&) const = default;
};

class TParamMemory {
public:
    static constexpr int kMemoryCount = 3;
    static constexpr std::size_t kMemoryWords = 1024;
    static constexpr std::size_t kAllWords = kMemoryCount * kMemoryWords;
    // The tab strip: tabs 80 pixels wide starting 5 pixels in.
    static constexpr int kTabWidth = 80;
    static constexpr int kTabStripLeft = 5;
    static constexpr int kTabStripWidth = kMemoryCount * kTabWidth + 10;

    explicit TParamMemory(TFrequencyConverter& model);

    TFrequencyConverter& Model() { return grid_.Model(); }
    TParamGrid& Grid() { return grid_; }
    const TParamGrid& Grid() const { return grid_; }

    // The words of the memory readout (three memories, one after the other); the
    // shown memory becomes the active tab's. False, keeping nothing, for a buffer
    // of any other length.
    bool TakeWords(const TWords& words);
    bool HasWords() const { return !words_.empty(); }
    const TWords& Words() const { return words_; }
    // The model's tables were built anew (another converter): the words read
    // before belong to other tables and are dropped; the rows go back to one.
    void Forget();

    // Writes memory n's words into the CompareValue fields of the parameters and
    // text variables and rebuilds the rows from row 0. False (nothing changed) for n
    // outside 0-2, before the words are read, or when the tables place a value
    // outside the memory.
    bool ShowMemory(int n);
    int ShownMemory() const { return shown_; }
    // The shown memory as a set of its own: the tables with the memory's values as
    // the values, for an export or a print of what the window shows.
    TFrequencyConverter ShownSet();

    int ActiveTab() const { return activeTab_; }
    // The tab under x on the strip; a press beyond either end counts as the last
    // tab at that end.
    static int TabAt(int x);
    // A press on the strip at x: the tab under it becomes active and its memory is
    // shown. False when the tab was active already.
    bool PressTabs(int x);

    // Loading from the current row: nothing on the rows of the log menus (12, 13).
    bool LoadAllowed(std::size_t row) const;
    // Whether the row is a single parameter (not a heading): the selection dialog's
    // single-parameter flag.
    bool SingleParameter(std::size_t row) const;
    // Loads what the selection dialog's `code` covers around `row`: 11 and 12 the
    // row's line (a heading: the lines below it), 15 and 16 the whole set; 11 and 15
    // only lines whose shown memory value reads differently from the working value.
    // The remembered answers start at "ask" for each load.
    TLoadSummary Load(std::size_t row, int code, IMessageDialog& dialog);
    // Takes the shown memory's value of menu line m into the working set, asking
    // or keeping quiet by the remembered answers of the current load.
    TLoadOutcome LoadFromMemory(std::size_t m, IMessageDialog& dialog);

private:
    // The remembered answers of the current load: true once the user chose
    // "Mind kihagyja" for that kind of refusal.
    struct TSkipAll {
        bool NotLoadable = false;
        bool NotInProgram = false;
        bool Limits = false; // out of limits and options not available alike
    };

    // Shows one refusal unless its kind is silenced; "Mind kihagyja" silences it.
    void Refuse(bool& skipAll, TIconKind icon, const char* caption, const std::string& title,
                std::initializer_list<const char*> lines, IMessageDialog& dialog);
    std::string Title(std::size_t m) const;

    TParamGrid grid_;
    TWords words_;
    int shown_ = 0;
    int activeTab_ = 0;
    TSkipAll skip_;
};

} // namespace tvx
