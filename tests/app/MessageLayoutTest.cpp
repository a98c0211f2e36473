/*
 * Checks the widget-free arithmetic behind the message window: ComputeMessageLayout turns the
 * measured title and line widths plus the button flags into the client size, line tops, button top
 * and button lefts. It also checks the flag-to-button order with its captions and the beep picked
 * for each icon kind.
 */
#include "base/MessageBeep.h"
#include "base/MessageDialog.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

// In the table, the width is the larger of the widest text + 75 and the button row + 20. The
// height is 85 + 15 per shown line, line i sits at 35 + 15 i, and the buttons sit at 50 + 15 per
// line. For "widest line sets the width": 400 + 75 = 475, the two buttons span 185, so they start
// at (475 - 185) / 2 = 145 and 240.
TEST(MessageLayout, SizesAndPlaces) {
    struct TCase {
        const char* name;
        int titleWidth;
        std::vector<int> lineWidths;
        std::uint16_t flags;
        int width, height, buttonTop;
        std::vector<int> lineTops, buttonLefts;
    };
    const std::vector<int> fifteen(15, 100);
    const TCase cases[] = {
        // Content 40 + 75 = 115 is wider than one button's 110.
        {"no lines, OK", 40, {}, btn::Ok, 115, 85, 50, {}, {12}},
        {"narrow title, OK: button width wins", 10, {}, btn::Ok, 110, 85, 50, {}, {10}},
        {"fifteen lines cut to twelve", 50, fifteen, btn::Ok, 175, 265, 230,
         {35, 50, 65, 80, 95, 110, 125, 140, 155, 170, 185, 200}, {42}},
        {"four buttons", 60, {80}, 480, 395, 100, 65, {35}, {10, 105, 200, 295}},
        {"widest line sets the width", 60, {30, 400, 90}, 160, 475, 130, 95, {35, 50, 65}, {145, 240}},
        {"no buttons", 60, {}, 0, 135, 85, 50, {}, {}},
    };
    for (const auto& c : cases) {
        const TMessageLayout l = ComputeMessageLayout(c.titleWidth, c.lineWidths, c.flags);
        EXPECT_EQ(l.clientWidth, c.width) << c.name;
        EXPECT_EQ(l.clientHeight, c.height) << c.name;
        EXPECT_EQ(l.buttonTop, c.buttonTop) << c.name;
        EXPECT_EQ(l.lineTops, c.lineTops) << c.name;
        EXPECT_EQ(l.buttonLefts, c.buttonLefts) << c.name;
    }
}

// Buttons come out in rising flag order whatever the flags' sum: 480 gives Yes, Yes all, No, No
// all, and 528 gives OK, Skip all.
TEST(MessageLayout, ButtonsInRisingFlagOrder) {
    const std::vector<std::uint16_t> flags = ButtonFlags(480);
    ASSERT_EQ(flags, (std::vector<std::uint16_t>{btn::Yes, btn::YesAll, btn::No, btn::NoAll}));
    const char* captions[] = {"Igen", "Igen, mindet", "Nem", "Nem, egyet sem"};
    for (std::size_t i = 0; i < flags.size(); ++i) EXPECT_EQ(ButtonCaption(flags[i]), captions[i]);
    EXPECT_EQ(ButtonFlags(528), (std::vector<std::uint16_t>{btn::Ok, btn::SkipAll}));
}

// Question shares Information's Asterisk beep, so four icon kinds map to three beeps.
TEST(MessageLayout, OneBeepPerIconKind) {
    EXPECT_EQ(BeepKindFor(TIconKind::Information), TBeepKind::Asterisk);
    EXPECT_EQ(BeepKindFor(TIconKind::Question), TBeepKind::Asterisk);
    EXPECT_EQ(BeepKindFor(TIconKind::Warning), TBeepKind::Exclamation);
    EXPECT_EQ(BeepKindFor(TIconKind::Error), TBeepKind::Hand);
}

} // namespace
} // namespace tvx
