/*
 * Holds the button captions, the pixel layout of a message and the one-at-a-time rule shared by
 * the test and console dialogs. Callers queue lines, then call Show. Show passes a lambda to
 * RunShowing, which refuses nested showings, hands over at most twelve queued lines and clears the
 * queue on every way out. Each lambda picks the result from its answers or preferences, else from
 * the leftmost button that ButtonFlags yields.
 */
#include "base/MessageDialog.h"

#include <algorithm>
#include <ostream>

namespace tvx {

std::string ButtonCaption(std::uint16_t flag) {
    switch (flag) {
    case btn::Ok: return "OK";
    case btn::Yes: return "Igen";
    case btn::YesAll: return "Igen, mindet";
    case btn::No: return "Nem";
    case btn::NoAll: return "Nem, egyet sem";
    case btn::SkipAll: return "Mind kihagyja";
    case btn::Abort: return "Megszakít";
    case btn::Retry: return "Újrapróbál";
    case btn::Skip: return "Kihagy";
    case btn::Cancel: return "Mégse";
    default: return {};
    }
}

std::vector<std::uint16_t> ButtonFlags(std::uint16_t flags) {
    std::vector<std::uint16_t> out;
    // Bits are scanned from 0 upwards, so Yes|No (0x00A0) gives {0x0020, 0x0080}. Set bits without
    // a caption are included too.
    for (int bit = 0; bit < 16; ++bit) {
        const auto flag = static_cast<std::uint16_t>(1u << bit);
        if (flags & flag) out.push_back(flag);
    }
    return out;
}

TMessageLayout ComputeMessageLayout(int titleWidth, const std::vector<int>& lineWidths, std::uint16_t flags) {
    TMessageLayout layout;
    // Widths beyond the twelfth are ignored, matching the lines that TakeLines passes on.
    const std::size_t count = std::min(lineWidths.size(), kMaxMessageLines);
    const int lines = static_cast<int>(count);
    // Example with 3 lines: height 3*15+85 = 130, line tops 35, 50 and 65, and button top 95.
    layout.clientHeight = lines * 15 + 85;
    int content = titleWidth;
    for (std::size_t i = 0; i < count; ++i) {
        layout.lineTops.push_back(static_cast<int>(i) * 15 + 35);
        content = std::max(content, lineWidths[i]);
    }
    content += 75;
    const int n = static_cast<int>(ButtonFlags(flags).size());
    // Each button takes 95 pixels (90 wide plus a 5-pixel gap), plus 15 of margin, so the width
    // always fits the button row.
    layout.clientWidth = std::max(content, n * 95 + 15);
    layout.buttonTop = lines * 15 + 50;
    // Centres the row, e.g. width 300 with two buttons: (300-190+5)/2 = 57, giving lefts 57 and
    // 152.
    for (int k = 0; k < n; ++k) layout.buttonLefts.push_back((layout.clientWidth - n * 95 + 5) / 2 + k * 95);
    return layout;
}

std::vector<std::string> TMessageDialogBase::TakeLines() {
    std::vector<std::string> lines;
    // The swap empties the queue before `show` runs, so lines queued meanwhile are kept apart and
    // cleared by the scope.
    lines.swap(lines_);
    if (lines.size() > kMaxMessageLines) lines.resize(kMaxMessageLines);
    return lines;
}

int TMessageDialogBase::RunShowing(const std::function<int(std::vector<std::string> lines)>& show) {
    if (showing_) {
        // A refused showing also discards the lines queued for it, so they cannot leak into the
        // next message.
        lines_.clear();
        return kDialogClosed;
    }
    // Reset on every way out, an exception from `show` included.
    struct TShowingScope {
        TMessageDialogBase& dialog;
        explicit TShowingScope(TMessageDialogBase& d) : dialog(d) { dialog.showing_ = true; }
        ~TShowingScope() {
            dialog.showing_ = false;
            dialog.lines_.clear();
        }
        TShowingScope(const TShowingScope&) = delete;
        TShowingScope& operator=(const TShowingScope&) = delete;
    } scope(*this);
    // TakeLines runs after showing_ is set, so a nested Show from inside `show` is refused.
    return show(TakeLines());
}

int TScriptedMessageDialog::Show(TIconKind icon, const std::string& caption, const std::string& title,
                                 std::uint16_t flags) {
    // Checked before RunShowing, which then returns kDialogClosed without calling the lambda.
    if (Showing()) ++refused_;
    return RunShowing([&](std::vector<std::string> lines) {
        TShownMessage m{icon, caption, title, std::move(lines), flags, 0};
        // The callback sees result 0, because the answer is chosen only after it returns.
        if (whileShown_) whileShown_(m);
        if (!answers_.empty()) {
            m.result = answers_.front();
            // Answers are used first in, first out; a scripted answer need not be one of the
            // buttons.
            answers_.erase(answers_.begin());
        } else {
            const auto buttons = ButtonFlags(flags);
            m.result = buttons.empty() ? kDialogClosed : buttons.front();
        }
        // Only messages actually shown are recorded; refused ones only raise the count.
        shown_.push_back(m);
        return m.result;
    });
}

int TConsoleMessageDialog::Show(TIconKind, const std::string& caption, const std::string& title,
                                std::uint16_t flags) {
    return RunShowing([&](std::vector<std::string> lines) {
        out_ << caption << ' ' << title << '\n';
        for (const auto& line : lines) out_ << "  " << line << '\n';
        const auto buttons = ButtonFlags(flags);
        // Preferences are tried in order. The default preference 0 matches no button, because
        // ButtonFlags yields only set bits.
        for (const int answer : preferred_)
            if (std::find(buttons.begin(), buttons.end(), answer) != buttons.end()) return answer;
        return buttons.empty() ? kDialogClosed : buttons.front();
    });
}

} // namespace tvx
