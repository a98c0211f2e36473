#pragma once
// The program's running journal ("Üzenetek"): one styled line per notable event.
// The journal decides what is written; a view only shows the lines it is given
// (the entries window, a recorder in tests, standard error in the companion).
#include "base/Reports.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace tvx {

// One run of text in one style. Colours are 0x00BBGGRR values.
struct TJournalSegment {
    std::string text;
    std::uint32_t colour = colour::Black;
    bool bold = false;
    bool underline = false;

    bool operator==(const TJournalSegment&) const = default;
};
using TJournalLine = std::vector<TJournalSegment>;

class IJournalView {
public:
    virtual ~IJournalView() = default;
    // Appends one line at the end (the line break is the view's) and shows it.
    virtual void AppendLine(const TJournalLine& line) = 0;
};

// Writes each line as plain text, one per line (the companion's standard error).
class TStreamJournalView final : public IJournalView {
public:
    explicit TStreamJournalView(std::ostream& out) : out_(out) {}
    void AppendLine(const TJournalLine& line) override;

private:
    std::ostream& out_;
};

struct TClockTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

inline constexpr const char* kWarningHeading = "FIGYELEM!";
inline constexpr const char* kSeparatorLine = "--------------";

class TJournal final : public IJournal {
public:
    using TClock = std::function<TClockTime()>;

    // Without a view the entries are still kept track of (LastEntry) but shown nowhere.
    explicit TJournal(IJournalView* view = nullptr, TClock clock = LocalClock);

    void SetView(IJournalView* view) { view_ = view; }
    void AddEntry(TEntryKind kind, const std::string& text, std::uint32_t colour) override;
    // The last line written; a warning equal to it is not written again.
    const std::string& LastEntry() const { return lastEntry_; }

    static TClockTime LocalClock();
    // "hh:mm:ss" of a clock time.
    static std::string TimeText(const TClockTime& time);

private:
    void Write(TJournalLine line);

    IJournalView* view_;
    TClock clock_;
    std::string lastEntry_;
};

// The lines that open every run's journal: the start message, a separator and,
// when a port is already open, the port line with its own separator.
void WriteJournalStartLines(IJournal& journal, bool portOpen, const std::string& portName);

// "<port> port megnyitva": written whenever a port has been opened.
std::string PortOpenedText(const std::string& portName);

} // namespace tvx
