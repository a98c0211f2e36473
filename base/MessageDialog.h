#pragma once
// How core code tells the user something: queue explanatory lines, then show a
// message with an icon, a caption, a bold title and a row of buttons. The desktop
// program implements it with its own dialog window; tests and the command-line
// companion use the implementations below.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace tvx {

enum class TIconKind { Information = 0, Question = 1, Warning = 2, Error = 3 };

// Button flags: each set bit adds one button whose result is the flag itself.
namespace btn {
inline constexpr std::uint16_t Ok = 0x0010;
inline constexpr std::uint16_t Yes = 0x0020;
inline constexpr std::uint16_t YesAll = 0x0040;
inline constexpr std::uint16_t No = 0x0080;
inline constexpr std::uint16_t NoAll = 0x0100;
inline constexpr std::uint16_t SkipAll = 0x0200;
inline constexpr std::uint16_t Abort = 0x0400;
inline constexpr std::uint16_t Retry = 0x0800;
inline constexpr std::uint16_t Skip = 0x1000;
inline constexpr std::uint16_t Cancel = 0x2000;
} // namespace btn

// The result when the dialog is closed with Escape or its close box; no button has it.
inline constexpr int kDialogClosed = 2;
inline constexpr std::size_t kMaxMessageLines = 12;

// Caption of a button flag ("OK", "Igen", ...); empty for a bit with no button text.
std::string ButtonCaption(std::uint16_t flag);
// The set bits of `flags`, lowest first: the buttons from left to right.
std::vector<std::uint16_t> ButtonFlags(std::uint16_t flags);

// One message at a time: a Show while a message is showing (from a timer or a port
// event that runs inside the modal loop) returns kDialogClosed at once and leaves
// the message on screen alone; the lines queued for the refused message are dropped.
class IMessageDialog {
public:
    virtual ~IMessageDialog() = default;
    virtual void QueueLine(std::string line) = 0;
    virtual int Show(TIconKind icon, const std::string& caption, const std::string& title, std::uint16_t flags) = 0;
    // True while a message is on screen, that is inside Show.
    virtual bool Showing() const = 0;
};

// Geometry of one showing, in pixels, from the measured text widths.
struct TMessageLayout {
    int clientWidth = 0;
    int clientHeight = 0;
    std::vector<int> lineTops;    // each line label at left 65
    int buttonTop = 0;
    std::vector<int> buttonLefts; // each button 90 x 25
};
TMessageLayout ComputeMessageLayout(int titleWidth, const std::vector<int>& lineWidths, std::uint16_t flags);

// Keeps the line queue between calls and the one-at-a-time rule: Show
// implementations run their showing through RunShowing.
class TMessageDialogBase : public IMessageDialog {
public:
    void QueueLine(std::string line) override { lines_.push_back(std::move(line)); }
    const std::vector<std::string>& PendingLines() const { return lines_; }
    bool Showing() const override { return showing_; }

protected:
    // Runs `show` with the queued lines (cut to twelve, the queue emptied) unless a
    // message is showing already: then drops the queued lines and returns
    // kDialogClosed without calling it. Lines queued while `show` runs belong to no
    // message and are dropped when it returns.
    int RunShowing(const std::function<int(std::vector<std::string> lines)>& show);

private:
    std::vector<std::string> TakeLines();

    std::vector<std::string> lines_;
    bool showing_ = false;
};

struct TShownMessage {
    TIconKind icon = TIconKind::Information;
    std::string caption;
    std::string title;
    std::vector<std::string> lines;
    std::uint16_t flags = 0;
    int result = 0;
};

// For tests: records every message and answers from a script; with the script
// empty it presses the leftmost button.
class TScriptedMessageDialog : public TMessageDialogBase {
public:
    int Show(TIconKind icon, const std::string& caption, const std::string& title, std::uint16_t flags) override;
    void ScriptAnswer(int result) { answers_.push_back(result); }
    // Runs inside every Show while the message is up, as a modal loop runs the
    // program's timers and port events; it gets the message being shown.
    void SetWhileShown(std::function<void(const TShownMessage&)> whileShown) {
        whileShown_ = std::move(whileShown);
    }
    const std::vector<TShownMessage>& Shown() const { return shown_; }
    // Shows refused because another message was showing.
    std::size_t Refused() const { return refused_; }
    void Clear() { shown_.clear(); }

private:
    std::vector<int> answers_;
    std::vector<TShownMessage> shown_;
    std::function<void(const TShownMessage&)> whileShown_;
    std::size_t refused_ = 0;
};

// For the command-line companion: writes the message to a stream (stderr) and
// presses the first of the preferred answers that is one of its buttons, else the
// leftmost button.
class TConsoleMessageDialog : public TMessageDialogBase {
public:
    explicit TConsoleMessageDialog(std::ostream& out, int preferredAnswer = 0) : out_(out), preferred_{preferredAnswer} {}
    TConsoleMessageDialog(std::ostream& out, std::vector<int> preferredAnswers)
        : out_(out), preferred_(std::move(preferredAnswers)) {}
    int Show(TIconKind icon, const std::string& caption, const std::string& title, std::uint16_t flags) override;

private:
    std::ostream& out_;
    std::vector<int> preferred_;
};

} // namespace tvx
