// The selection dialog's choices: wording, enabling of the narrowing radios and
// the codes it closes with.
#include "params/ParamSelection.h"

#include <gtest/gtest.h>

#include <optional>

namespace tvx {
namespace {

// Configure's second argument is appended to the text of the radio for changed parameters, and its
// third argument picks the wording for the selected-items radio: true gives the single-parameter
// text, false the text for the parameters under a menu line.
TEST(ParamSelection, ConfigureWordsTheRadios) {
    TParamSelection s;
    s.Configure("Paraméterek letöltése", "letöltése", true);
    EXPECT_EQ(s.Caption(), "Paraméterek letöltése");
    EXPECT_EQ(s.ModifiedText(), "Csak a megváltoztatott paraméterek letöltése");
    EXPECT_EQ(s.AllText(), "Minden paraméter letöltése");
    EXPECT_EQ(s.SelectedText(), "Kijelölt paraméter");
    // An empty second argument leaves the trailing space of the changed-parameters text in place,
    // as the last expectation shows.
    s.Configure("Alapérték beállítása", "", false);
    EXPECT_EQ(s.SelectedText(), "Kijelölt menüpont alá tartozó paraméterek");
    EXPECT_EQ(s.ModifiedText(), "Csak a megváltoztatott paraméterek ");
}

// Layout's first flag decides whether the narrowing radios take room. Without them, both the
// client height (205 to 135) and the button top (170 to 100) drop by 70. Its second flag is what
// AllChecked reports.
TEST(ParamSelection, LayoutWithAndWithoutNarrowing) {
    TParamSelection s;
    s.Layout(true, true);
    EXPECT_EQ(s.ClientHeight(), 205);
    EXPECT_EQ(s.ButtonTop(), 170);
    EXPECT_TRUE(s.AllChecked());
    s.Layout(false, false);
    EXPECT_EQ(s.ClientHeight(), 135);
    EXPECT_EQ(s.ButtonTop(), 100);
    EXPECT_FALSE(s.AllChecked());
}

// Narrowing is disabled only when single is true and the Selected group is chosen; every other
// pair in the table enables it.
TEST(ParamSelection, NarrowingRadiosFollowTheSingleFlagAndTheGroup) {
    const struct {
        bool single;
        TSelectGroup group;
        bool enabled;
    } cases[] = {
        {true, TSelectGroup::Selected, false}, {true, TSelectGroup::Full, true},
        {true, TSelectGroup::Macro, true},     {false, TSelectGroup::Selected, true},
        {false, TSelectGroup::Full, true},
    };
    for (const auto& c : cases) {
        TParamSelection s;
        s.Configure("x", "y", c.single);
        s.SelectGroup(c.group);
        EXPECT_EQ(s.NarrowingEnabled(), c.enabled) << c.single << " " << static_cast<int>(c.group);
    }
    // Configure re-evaluates with the group kept from the last showing.
    TParamSelection s;
    s.Configure("x", "y", false);
    s.SelectGroup(TSelectGroup::Selected);
    EXPECT_TRUE(s.NarrowingEnabled());
    // Configure checks the single flag again against the group that is already chosen, so the
    // radios can change state without SelectGroup being called.
    s.Configure("x", "y", true);
    EXPECT_FALSE(s.NarrowingEnabled());
    s.SelectGroup(TSelectGroup::Full);
    EXPECT_TRUE(s.NarrowingEnabled());
}

// The Selected group closes with 11 when narrowing is shown and All is unchecked, and with 12
// otherwise. Full asks first and gives the same pair plus 4 (15 or 16), but only when the answer
// is Yes. Macro never yields a code. For example, Full with narrowing false and all false is
// answered Yes and gives 16.
TEST(ParamSelection, StartCodes) {
    const int yes = btn::Yes;
    const int no = btn::No;
    const struct {
        TSelectGroup group;
        bool narrowing;
        bool all;
        int answer; // to the confirmation, 0: none asked
        std::optional<int> code;
    } cases[] = {
        {TSelectGroup::Selected, true, false, 0, 11},
        {TSelectGroup::Selected, true, true, 0, 12},
        {TSelectGroup::Selected, false, false, 0, 12},
        {TSelectGroup::Full, true, false, yes, 15},
        {TSelectGroup::Full, true, true, yes, 16},
        {TSelectGroup::Full, false, false, yes, 16},
        {TSelectGroup::Full, true, true, no, std::nullopt},
        {TSelectGroup::Full, true, true, kDialogClosed, std::nullopt},
        {TSelectGroup::Macro, true, true, 0, std::nullopt},
        {TSelectGroup::Macro, false, false, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.group) << " narrowing " << c.narrowing << " all "
                                          << c.all << " answer " << c.answer);
        TParamSelection s;
        s.Configure("x", "y", false);
        s.Layout(c.narrowing, c.all);
        s.SelectGroup(c.group);
        TScriptedMessageDialog messages;
        // An answer is scripted only for the cases that expect the confirmation, so case 0 also
        // proves that no dialog was shown.
        if (c.answer != 0) messages.ScriptAnswer(c.answer);
        EXPECT_EQ(s.Start(messages), c.code);
        if (c.answer == 0) {
            EXPECT_TRUE(messages.Shown().empty());
        } else {
            ASSERT_EQ(messages.Shown().size(), 1u);
            const TShownMessage& shown = messages.Shown()[0];
            EXPECT_EQ(shown.icon, TIconKind::Question);
            EXPECT_EQ(shown.caption, "Megerősítés");
            EXPECT_EQ(shown.title, "Az összes paraméteren végrehajtja a módosítást?");
            EXPECT_EQ(shown.flags, 160);
        }
        // Start leaves the chosen group unchanged, whatever the answer was.
        EXPECT_EQ(s.Group(), c.group) << "the choice stays";
    }
}

// Only codes 11 to 16 are stored: even codes write true and odd codes write false. Codes outside
// that range return false and leave the field as it was.
TEST(ParamSelection, SelectAllIsStoredOnlyForOperationCodes) {
    const struct {
        int code;
        bool stored;
        bool value;
    } cases[] = {
        {11, true, false}, {12, true, true}, {13, true, false}, {14, true, true},
        {15, true, false}, {16, true, true}, {2, false, true},  {0, false, true}, {17, false, true},
    };
    for (const auto& c : cases) {
        // The field starts as true, so an untouched field and a stored true look alike. That is
        // why the odd codes are the ones that prove a write happened.
        bool field = true;
        EXPECT_EQ(StoreSelectAll(c.code, field), c.stored) << c.code;
        EXPECT_EQ(field, c.value) << c.code;
    }
}

} // namespace
} // namespace tvx
