#pragma once
// The load of a parameter file's values into the connected converter's working
// set, apart from any window: which lines a selection covers, which may be taken
// over from a file (and only from a converter of the same type), and the
// questions and refusals the user sees on the way. The desktop's parameter file
// window and the companion's `download` both run it; they differ only in how the
// message interface answers.
//
// A load never talks to the converter: it changes the working values (marked
// Modified), which are downloaded afterwards.
#include "base/MessageDialog.h"
#include "model/FrequencyConverter.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvx {

namespace filetext {
inline constexpr const char* LoadCaption = "Paraméterek betöltése";
inline constexpr const char* UnsavedEdits = "A fájl módosításai nincsenek mentve.";
inline constexpr const char* SaveThem = "Menti a módosításokat?";
inline constexpr const char* OpenElsewhere = "A fájl egy másik ablakban nyitva van.";
inline constexpr const char* Untitled = "Névtelen";
inline constexpr const char* LoadVerb = "betöltése";
inline constexpr const char* NotLoadable = "A paraméter nem tölthető be!";
inline constexpr const char* SameTypeOnly = "A paraméter csak típusegyezés esetén tölthető be!";
inline constexpr const char* LoadAnyway = "Mégis be kívánja tölteni?";
inline constexpr const char* NotInProgram = "Nem létezik a frekvenciaváltó programjában!";
inline constexpr const char* OutOfLimits = "Határértéken kívüli érték!";
inline constexpr const char* NotAvailable = "Nem választható érték!";
inline constexpr const char* NotRepresentable = "A fájl értéke ebben a formátumban nem ábrázolható!";
inline constexpr const char* NotTransferable = "A paraméter nem tölthető le a frekvenciaváltóba!";
inline constexpr const char* TextTooLong = "A szöveg nem fér el a frekvenciaváltó formátumában!";
inline constexpr const char* TextNotEncodable =
    "A szöveg olyan betűt tartalmaz, amelyet a frekvenciaváltó nem ismer!";
// "A paraméter menüszáma a fájlban 3-2-3, a frekvenciaváltóban 3-2-4."
std::string MenuNumbersDiffer(const std::string& inFile, const std::string& inConverter);
} // namespace filetext

// "Új → Paraméter fájl...": the choice of the converter type a new set is made of.
namespace newsettext {
inline constexpr const char* Caption = "Új paraméter fájl";
inline constexpr const char* Prompt = "A frekvenciaváltó típusa (az eddig látott táblák szerint):";
inline constexpr const char* Sample = "Minta frekvenciaváltó (szimulátor)";
} // namespace newsettext

// What became of one line of a load.
enum class TFileLoadOutcome {
    Taken,        // the file's value is in the working set (Modified when it differed)
    NotLoadable,  // the line may never be loaded from a file
    TypeRefused,  // a converter of another type, and the user said no
    NotInProgram, // the connected converter has no such parameter (or none is connected)
    OutOfLimits,
    NotAvailable,      // a selector option the connected converter does not offer, a menu line it
                       // lacks, or a value of another kind (text, number, selector, menu reference)
    NotRepresentable,  // a number with more decimals than the converter's format keeps
    TextTooLong,       // a text with more characters than the converter's text format holds
    TextNotEncodable,  // a text with a character the converter's code page lacks
    NotTransferable,   // the converter's line for the parameter is never written to it
    MenuNumberRefused, // the converter shows the parameter at another menu number, and the user said no
    Unreadable,        // the file's or the converter's tables could not give the line
    Heading,           // nothing to load: a heading has no value
};

struct TFileLoadSummary {
    std::size_t Taken = 0;
    std::size_t Refused = 0;     // refused lines, reported or silenced
    std::size_t TypeRefused = 0; // declined at the type question
    std::size_t Unreadable = 0;
    std::size_t MenuNumberRefused = 0; // declined at the menu number question

    bool Clean() const {
        return Refused == 0 && TypeRefused == 0 && Unreadable == 0 && MenuNumberRefused == 0;
    }
    bool operator==(const TFileLoadSummary&) const = default;
};

// The answers remembered during one load, as the message dialog returned them;
// kNotAsked until a message of the kind was shown.
struct TFileLoadAnswers {
    static constexpr std::uint16_t kNotAsked = btn::No;
    std::uint16_t NotLoadable = kNotAsked;
    std::uint16_t Type = kNotAsked;
    std::uint16_t Missing = kNotAsked;
    std::uint16_t Value = kNotAsked; // out of limits, not available, not representable and texts alike
    std::uint16_t NotTransferable = kNotAsked;
    std::uint16_t MenuNumber = kNotAsked;

    bool operator==(const TFileLoadAnswers&) const = default;
};

// Working values that were loaded but still wait for a download (modified lines
// that go over the line): a batch skips lines that may only be written by themselves.
std::size_t WaitingDownloadLines(const TFrequencyConverter& connected);

// The converter's line that a file's line `j` loads into: the line that shows the
// same parameter (by parameter index, as stored files are written). Nothing when
// the file's line is a heading or outside the file, or the converter has no such
// parameter. Its menu number may differ from the file's: a converter of another
// software version can show a parameter elsewhere.
std::optional<std::size_t> ConnectedLineOf(const TFrequencyConverter& file, std::size_t j,
                                           const TFrequencyConverter& connected);

// A line refused because its menu numbers differ, for a report that names both.
struct TMenuNumberRefusal {
    std::size_t FileLine = 0;
    std::string InFile; // the menu numbers, as the grids show them without the indent
    std::string InConverter;
    bool operator==(const TMenuNumberRefusal&) const = default;
};

class TParamFileLoad {
public:
    // `file` is the parameter file's own model; `connected` the converter's, whose
    // working set receives the values. Both must outlive the load.
    TParamFileLoad(TFrequencyConverter& file, TFrequencyConverter& connected);

    // Rows of the log menus (12, 13) load nothing; neither does a line outside the file.
    bool LoadAllowed(std::size_t menuIndex) const;
    // The selection dialog's single-parameter flag: the line is no heading.
    bool SingleParameter(std::size_t menuIndex) const;

    // Loads what the selection dialog's `code` covers around menu line
    // `menuIndex`: 11 and 12 the line (a heading: the lines below it), 15 and 16
    // the whole file; 11 and 15 only lines whose value differs from its default.
    // 13, 14 and 2 load nothing. The remembered answers start afresh.
    TFileLoadSummary Load(std::size_t menuIndex, int code, IMessageDialog& dialog);

    // Loads the given lines one after another, as a group when there are several
    // (the differences ticked in a comparison): each is loaded whether it differs
    // from its default or not; headings and the log menus load nothing. The
    // remembered answers start afresh.
    TFileLoadSummary LoadLines(const std::vector<std::size_t>& lines, IMessageDialog& dialog);

    // Whether a converter is there to take values: its tables and identity are known.
    bool ConnectedReady() const;
    TFrequencyConverter& Connected() { return connected_; }

    // Takes line j's value from the file into the connected working set, into the
    // line ConnectedLineOf names. In group mode the type and menu number questions
    // offer "Igen, mindet" and "Nem, egyet sem".
    //
    // A line the converter shows at another menu number than the file is loaded
    // only when the user says yes: the file may come from a software version that
    // numbers its menu otherwise, and the number the user sees would then name
    // another parameter. A line the converter never takes over the line (not
    // Transferable) is refused and left unmarked, since no download would write it.
    //
    // The value is taken by what it means, since the file's converter may differ
    // from the connected one: a menu reference names the line with the same menu
    // number in the connected converter, and a number keeps its value when the
    // two parameters' formats differ (12.5 is 125 with one decimal, 1250 with
    // two). A number the connected format cannot hold exactly is refused, and so
    // is a text it cannot hold whole (TextFitsFormat): neither is ever cut.
    TFileLoadOutcome LoadEntry(std::size_t j, bool group, IMessageDialog& dialog);

    // The lines of the last Load or LoadLines refused at the menu number question, in
    // the order they came (after "Nem, egyet sem" without a question).
    const std::vector<TMenuNumberRefusal>& MenuNumberRefusals() const { return menuNumberRefusals_; }

    const TFileLoadAnswers& Answers() const { return answers_; }
    void ResetAnswers() {
        answers_ = {};
        menuNumberRefusals_.clear();
    }

private:
    std::string Title(std::size_t j) const;
    // The file's edit into the connected one's, then CommitEdit: Taken or the refusal.
    TFileLoadOutcome TakeEditedValue(const TParamEdit& from, TParamEdit& to);
    // Shows one refusal unless its kind was silenced with "Mind kihagyja".
    // Asks whether to load despite `why` ("Igen, mindet" and "Nem, egyet sem" in a
    // group, remembered in `answer`); true for a yes.
    bool AskToLoad(std::uint16_t& answer, const std::string& title, const std::string& why, bool group,
                   IMessageDialog& dialog);
    void Refuse(std::uint16_t& answer, TIconKind icon, const char* caption, const std::string& title,
                std::initializer_list<const char*> lines, IMessageDialog& dialog);

    TFrequencyConverter& file_;
    TFrequencyConverter& connected_;
    TFileLoadAnswers answers_;
    std::vector<TMenuNumberRefusal> menuNumberRefusals_;
};

} // namespace tvx
