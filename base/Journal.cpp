/*
 * Turns journal entries into styled lines and hands each line to an optional view, with
 * TStreamJournalView writing them as plain text. Message lines get a time prefix from an
 * injectable clock. Every entry updates lastEntry_, even with no view set, and a warning whose
 * text equals it is skipped. WriteJournalStartLines writes the opening lines of a run through any
 * IJournal.
 */
#include "base/Journal.h"

#include <cstdio>
#include <ctime>
#include <ostream>

namespace tvx {

// Only the segment texts are written; colour, bold and underline are dropped.
void TStreamJournalView::AppendLine(const TJournalLine& line) {
    for (const auto& segment : line)
        out_ << segment.text;
    out_ << '\n';
    out_.flush();
}

TJournal::TJournal(IJournalView* view, TClock clock) : view_(view), clock_(std::move(clock)) {
    // An explicitly passed empty function would throw when AddEntry calls it, so it falls back to
    // the local clock.
    if (!clock_) clock_ = LocalClock;
}

TClockTime TJournal::LocalClock() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // If the time cannot be converted, the prefix reads "00:00:00".
    if (!localtime_r(&now, &local)) return {};
    return {local.tm_hour, local.tm_min, local.tm_sec};
}

std::string TJournal::TimeText(const TClockTime& time) {
    char text[32];
    // Each field is padded to two digits, e.g. {9, 5, 7} gives "09:05:07".
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.hour, time.minute, time.second);
    return text;
}

void TJournal::Write(TJournalLine line) {
    if (view_) view_->AppendLine(line);
}

void TJournal::AddEntry(TEntryKind kind, const std::string& text, std::uint32_t colour) {
    switch (kind) {
    case TEntryKind::Message: {
        const std::string line = TimeText(clock_()) + "\t" + text;
        Write({TJournalSegment{line, colour, false, false}});
        // The stored line includes the time prefix, so a later warning with the same text as this
        // message still differs from it and is written.
        lastEntry_ = line;
        break;
    }
    case TEntryKind::Warning:
        // A condition that persists is reported once, not at every check.
        if (text == lastEntry_) return;
        // The heading and the text are two separate lines; only the heading is bold and
        // underlined.
        Write({TJournalSegment{kWarningHeading, colour, true, true}});
        Write({TJournalSegment{text, colour, false, false}});
        lastEntry_ = text;
        break;
    case TEntryKind::Separator:
        Write({TJournalSegment{kSeparatorLine, colour, false, false}});
        // After a separator, a warning repeated from before the separator is written again.
        lastEntry_ = kSeparatorLine;
        break;
    }
}

std::string PortOpenedText(const std::string& portName) { return portName + " port megnyitva"; }

void WriteJournalStartLines(IJournal& journal, bool portOpen, const std::string& portName) {
    journal.AddEntry(TEntryKind::Message, "Tarvolinex program elinditva", colour::Black);
    journal.AddEntry(TEntryKind::Separator, {}, colour::Grey);
    if (portOpen) {
        journal.AddEntry(TEntryKind::Message, PortOpenedText(portName), colour::Blue);
        journal.AddEntry(TEntryKind::Separator, {}, colour::Grey);
    }
}

} // namespace tvx
