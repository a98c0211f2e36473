/*
 * Drives TJournal through a view that records each line's styled pieces. The tests check how each
 * entry kind becomes lines, the two-digit time stamp, and the dropping of a warning equal to the
 * last line written. They also check the program's start lines, a plain-text stream view and a
 * journal with no view. The fixture's clock returns its now field, 09:05:07.
 */
#include "base/Journal.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tvx {
namespace {

// Keeps every line it receives. Texts joins each line's pieces and drops colour and style, for
// comparisons by text alone.
struct TRecorder final : IJournalView {
    std::vector<TJournalLine> lines;
    void AppendLine(const TJournalLine& line) override { lines.push_back(line); }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& line : lines) {
            std::string text;
            for (const auto& s : line)
                text += s.text;
            out.push_back(text);
        }
        return out;
    }
};

struct JournalFixture : ::testing::Test {
    TClockTime now{9, 5, 7};
    TRecorder view;
    TJournal journal{&view, [this] { return now; }};
};

using Lines = std::vector<std::string>;

// A message is one timed line. A warning is a red, bold, underlined FIGYELEM! line followed by its
// text, plain. A separator ignores its text and writes dashes. LastEntry is the last line written.
TEST_F(JournalFixture, EachKindWritesItsLinesInItsStyle) {
    journal.AddEntry(TEntryKind::Message, "COM1 port megnyitva", colour::Blue);
    journal.AddEntry(TEntryKind::Warning, "Ismeretlen frekvenciaváltó", colour::Red);
    journal.AddEntry(TEntryKind::Separator, "this text is ignored", colour::Grey);

    ASSERT_EQ(view.lines.size(), 4u);
    EXPECT_EQ(view.lines[0], (TJournalLine{{"09:05:07\tCOM1 port megnyitva", colour::Blue, false, false}}));
    EXPECT_EQ(view.lines[1], (TJournalLine{{"FIGYELEM!", colour::Red, true, true}}));
    EXPECT_EQ(view.lines[2], (TJournalLine{{"Ismeretlen frekvenciaváltó", colour::Red, false, false}}));
    EXPECT_EQ(view.lines[3], (TJournalLine{{"--------------", colour::Grey, false, false}}));
    EXPECT_EQ(journal.LastEntry(), "--------------");
}

// Hours, minutes and seconds are each padded to two digits, from midnight to 23:59:59.
TEST(JournalTime, TwoDigitFieldsAcrossTheDay) {
    const struct {
        TClockTime time;
        const char* text;
    } cases[] = {
        {{0, 0, 0}, "00:00:00"}, {{9, 5, 7}, "09:05:07"}, {{12, 30, 59}, "12:30:59"}, {{23, 59, 59}, "23:59:59"}};
    for (const auto& c : cases) {
        TRecorder view;
        TJournal journal(&view, [&] { return c.time; });
        journal.AddEntry(TEntryKind::Message, "x", colour::Black);
        EXPECT_EQ(view.Texts(), Lines{std::string(c.text) + "\tx"}) << c.text;
        EXPECT_EQ(journal.LastEntry(), std::string(c.text) + "\tx");
    }
}

// The second identical warning is dropped because the first one's text is still the last entry.
TEST_F(JournalFixture, RepeatedWarningIsWrittenOnceUntilSomethingElseIsWritten) {
    const char* w = "Nincs válasz";
    journal.AddEntry(TEntryKind::Warning, w, colour::Red);
    journal.AddEntry(TEntryKind::Warning, w, colour::Red);
    EXPECT_EQ(view.Texts(), (Lines{"FIGYELEM!", w}));

    // A message in between lets the same warning through again.
    journal.AddEntry(TEntryKind::Message, "kapcsolat", colour::Blue);
    journal.AddEntry(TEntryKind::Warning, w, colour::Red);
    // So does a separator: the last entry becomes the dashes.
    journal.AddEntry(TEntryKind::Separator, {}, colour::Grey);
    journal.AddEntry(TEntryKind::Warning, w, colour::Red);
    journal.AddEntry(TEntryKind::Warning, w, colour::Red);
    EXPECT_EQ(view.Texts(), (Lines{"FIGYELEM!", w, "09:05:07\tkapcsolat", "FIGYELEM!", w, "--------------",
                                   "FIGYELEM!", w}));
}

TEST_F(JournalFixture, DifferentWarningsAreAllWritten) {
    journal.AddEntry(TEntryKind::Warning, "a", colour::Red);
    journal.AddEntry(TEntryKind::Warning, "b", colour::Red);
    journal.AddEntry(TEntryKind::Warning, "a", colour::Red);
    EXPECT_EQ(view.Texts(), (Lines{"FIGYELEM!", "a", "FIGYELEM!", "b", "FIGYELEM!", "a"}));
}

TEST_F(JournalFixture, WarningEqualToTheLastTimedMessageIsStillSuppressed) {
    // The check compares with the written line, time included.
    journal.AddEntry(TEntryKind::Message, "x", colour::Black);
    // Equal to the stamped line "09:05:07\tx", this warning is dropped, while the bare "x" after
    // it differs from the last entry and is written.
    journal.AddEntry(TEntryKind::Warning, "09:05:07\tx", colour::Red);
    journal.AddEntry(TEntryKind::Warning, "x", colour::Red);
    EXPECT_EQ(view.Texts(), (Lines{"09:05:07\tx", "FIGYELEM!", "x"}));
}

// Without an open port, only the start line and a separator are written. With one, a blue port
// line and a second separator follow.
TEST_F(JournalFixture, StartLinesWithAndWithoutAnOpenPort) {
    const struct {
        bool open;
        Lines expected;
        std::vector<std::uint32_t> colours;
    } cases[] = {
        {false,
         {"09:05:07\tTarvolinex program elinditva", "--------------"},
         {colour::Black, colour::Grey}},
        {true,
         {"09:05:07\tTarvolinex program elinditva", "--------------", "09:05:07\tttyUSB0 port megnyitva",
          "--------------"},
         {colour::Black, colour::Grey, colour::Blue, colour::Grey}},
    };
    for (const auto& c : cases) {
        view.lines.clear();
        WriteJournalStartLines(journal, c.open, "ttyUSB0");
        EXPECT_EQ(view.Texts(), c.expected) << c.open;
        ASSERT_EQ(view.lines.size(), c.colours.size());
        for (std::size_t i = 0; i < c.colours.size(); ++i)
            EXPECT_EQ(view.lines[i][0].colour, c.colours[i]) << i;
    }
}

// The stream view writes each line's text and a newline, with no colour or style.
TEST(JournalStream, PlainTextOneLineEach) {
    std::ostringstream out;
    TStreamJournalView view(out);
    TJournal journal(&view, [] { return TClockTime{1, 2, 3}; });
    journal.AddEntry(TEntryKind::Warning, "w", colour::Red);
    journal.AddEntry(TEntryKind::Separator, {}, colour::Grey);
    EXPECT_EQ(out.str(), "FIGYELEM!\nw\n--------------\n");
}

// With no view nothing is shown, but LastEntry still holds the warning's text.
TEST(JournalWithoutView, KeepsTheLastEntry) {
    TJournal journal(nullptr, [] { return TClockTime{1, 2, 3}; });
    journal.AddEntry(TEntryKind::Warning, "w", colour::Red);
    EXPECT_EQ(journal.LastEntry(), "w");
}

} // namespace
} // namespace tvx
