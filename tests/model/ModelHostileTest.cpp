// Tables from the serial line are not trusted: wild indices must be refused cleanly.
#include "model/FrequencyConverter.h"
#include "protocol/ValueConversions.h"
#include "tests/model/TableBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace tvx;
using namespace tvx::test;

namespace {

// A small sound converter; hostile cases spoil one thing in it.
struct TSmallConverter {
    TTableBuilder b;
    std::uint16_t good, text, sel;
    TSmallConverter() {
        // The separator is set for every fresh converter, so the expected value text does not
        // depend on what an earlier test set.
        SetDecimalSeparator(".");
        const auto unit = b.AddUnit("Hz");
        const auto tv = b.AddTextVariables(2, "AB", "CD");
        const auto g = b.AddSelectorGroup(0b11, {"Ki", "Be"});
        good = b.AddParam(12, 10, 0, 100, TypeOf(0, unit));
        text = b.AddParam(0, 0, 0, tv, TypeOf(13));
        sel = b.AddParam(1, 0, 0, 1, SelectorType(g));
        // There are four menu lines: heading 0, then the numeric, text and selector lines at
        // indices 1 to 3. The cases refer to these indices.
        b.AddLine(Code(1), 0, "Fő");
        b.AddLine(Code(1, 1), good, "Jó");
        b.AddLine(Code(1, 2), text, "Szöveg");
        b.AddLine(Code(1, 3), sel, "Kapcsoló");
        b.EventTexts = TextWords("Esemény");
        b.ErrorTexts = TextWords("Hiba");
    }
};

void ExpectGoodLineWorks(TFrequencyConverter& m, const char* name) {
    // The numeric line is expected to show 12 padded to eight characters, the line text "Jó" and
    // the unit "Hz".
    EXPECT_EQ(m.ValueText(1, TValueSlot::Value, true), "   12   ") << name;
    EXPECT_EQ(m.MenuText(1, true), "Jó") << name;
    EXPECT_EQ(m.UnitText(1, true), "Hz") << name;
}

} // namespace

TEST(ModelHostile, IndicesOutsideTheirArraysAreRefused) {
    struct Case {
        const char* name;
        std::function<void(TFrequencyConverter&)> spoil; // after a sound build
        std::function<void(TFrequencyConverter&)> act;   // must throw TRangeError
    };
    // This is declared outside the case table, so both lambdas that capture it by reference share
    // one edit that outlives them.
    TParamEdit vanished; // begun on a line that the tables then lose
    const Case cases[] = {
        {"menu index past the table", nullptr, [](auto& m) { m.MenuText(4, true); }},
        {"value of a line past the table", nullptr, [](auto& m) { m.ValueText(99, TValueSlot::Value, true); }},
        {"parameter index 1023 of a small table", nullptr, [](auto& m) { m.ValueText(1023, TValueSlot::Value, false); }},
        {"edit of a line past the table", nullptr, [](auto& m) { m.BeginEdit(4, TValueSlot::Value); }},
        {"reset of a line past the table", nullptr, [](auto& m) { m.ResetToDefault(40000); }},
        {"text index past MenuTexts", [](auto& m) { m.MenuTable[2].TextIndex = 5000; },
         [](auto& m) { m.MenuText(2, true); }},
        {"text running off the end of MenuTexts", [](auto& m) { m.MenuTexts.back() = 0x4141; },
         [](auto& m) { m.MenuText(m.MenuTable[3].TextIndex, false); }},
        {"unit index past UnitTexts", [](auto& m) { m.ParamTable[2].TypeWord = TypeOf(0, 127); },
         [](auto& m) { m.UnitText(2, true); }},
        {"selector group past SelectorTable", [](auto& m) { m.ParamTable[3].TypeWord = SelectorType(4000); },
         [](auto& m) { m.ValueText(3, TValueSlot::Value, true); }},
        {"selector maximum past option 63", [](auto& m) { m.ParamTable[3].Max = 64; },
         [](auto& m) { m.ValueText(3, TValueSlot::Value, true); }},
        {"selector value past option 63", [](auto& m) { m.ParamTable[3].Value = 300; },
         [](auto& m) { m.ValueText(3, TValueSlot::Value, true); }},
        {"text parameter Max past TextVariables", [](auto& m) { m.ParamTable[2].Max = 1; },
         [](auto& m) { m.ValueText(2, TValueSlot::Value, true); }},
        {"storing into text variables past the array", [](auto& m) { m.ParamTable[2].Max = 60000; },
         [](auto& m) { m.SetTextVariable(2, "XY"); }},
        {"menu reference past MenuTable",
         [](auto& m) {
             m.ParamTable[2].TypeWord = TypeOf(6);
             m.ParamTable[2].Value = 999;
         },
         [](auto& m) { m.ValueText(2, TValueSlot::Value, true); }},
        {"line pointing at a parameter past the table", [](auto& m) { m.MenuTable[2].ParamWord = 1023; },
         [](auto& m) { m.ValueText(2, TValueSlot::Value, true); }},
        {"event text past EventTexts", nullptr, [](auto& m) { m.EventText(60000); }},
        {"error text past ErrorTexts", nullptr, [](auto& m) { m.ErrorText(3); }},
        {"user macros missing", [](auto& m) { m.UserMacros.clear(); },
         [](auto& m) { m.MacroLines(7); }},
        {"second user macro missing", [](auto& m) { m.UserMacros.resize(42); },
         [](auto& m) { m.MacroLines(8); }},
        {"edit of a line that vanished",
         [&vanished](auto& m) {
             vanished = m.BeginEdit(3, TValueSlot::Value);
             m.MenuTable.resize(2);
             m.MenuCount = 2;
         },
         [&vanished](auto& m) { m.CommitEdit(vanished); }},
        {"selector option past option 63", nullptr, [](auto& m) { m.SelectorText(64, 0, 1, 0); }},
        {"selector options past option 63", nullptr, [](auto& m) { m.SelectorOptions(0, 64, 0); }},
        {"access for a parameter past the table", nullptr,
         [](auto& m) { m.SetParamAccess(1023, TAccessBits{}); }},
        {"identity block too short", [](auto& m) { m.Identity.Words.resize(10); },
         [](auto& m) { m.TypeText(); }},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh converter, so no spoiling carries over into the next case.
        TSmallConverter s;
        TFrequencyConverter m = s.b.Make();
        if (c.spoil) c.spoil(m);
        // Text variable 0 is recorded before the call, so a refused call that had already written
        // part of its value would show.
        const auto textVariablesBefore = m.TextVariables.size() ? m.TextVariables[0].Value : 0;
        EXPECT_THROW(c.act(m), TRangeError) << c.name;
        EXPECT_EQ(m.TextVariables[0].Value, textVariablesBefore) << c.name;
        // Unless the case shrank the menu table or the identity, the sound numeric line must still
        // read as before. A refusal must leave the rest of the model usable.
        if (m.MenuTable.size() > 2 && m.Identity.Length() >= 16) ExpectGoodLineWorks(m, c.name);
    }
}

TEST(ModelHostile, BuildRefusesTablesThatPointOutsideThemselves) {
    struct Case {
        const char* name;
        std::function<void(TTableBuilder&)> prepare;
        std::function<void(TLayout&)> spoil;
    };
    const Case cases[] = {
        {"menu line with parameter 1023", [](auto& b) { b.AddLine(Code(2), 1023, "wild"); }, nullptr},
        {"menu line with parameter just past the table",
         [](auto& b) { b.AddLine(Code(2), static_cast<std::uint16_t>(b.Params.size()), "wild"); }, nullptr},
        {"table image ends inside the error texts", nullptr, [](auto& l) { l.Table.resize(l.Table.size() - 11); }},
        {"RAM image shorter than the parameters", nullptr, [](auto& l) { l.Ram.resize(3); }},
        {"identity block shorter than 16 words", nullptr, [](auto& l) { l.Identity.resize(8); }},
    };
    for (const Case& c : cases) {
        TSmallConverter s;
        // The model first holds a sound build. The spoiled images then replace its raw images, and
        // the failing Build must not replace the records it made.
        TFrequencyConverter m = s.b.Make(); // an earlier sound build
        if (c.prepare) c.prepare(s.b);
        TLayout layout = s.b.Layout();
        if (c.spoil) c.spoil(layout);
        m.SetDirectory(layout.Directory);
        m.Identity.Store(layout.Identity);
        m.TableImage = layout.Table;
        m.RamImage = layout.Ram;
        EXPECT_THROW(m.Build(), TRangeError) << c.name;
        // The model keeps the earlier build's records.
        EXPECT_EQ(m.MenuCount, 4u) << c.name;
        EXPECT_EQ(m.ParamTable[s.good].MenuIndex, 1) << c.name;
        EXPECT_EQ(m.MenuText(1, true), "Jó") << c.name;
        // The selector line still reads "Be", the second option, taken from the earlier build's
        // value.
        EXPECT_EQ(m.ValueText(3, TValueSlot::Value, true), "Be") << c.name;
    }
}

TEST(ModelHostile, MenuTableWithoutEndCode) {
    TSmallConverter s;
    TFrequencyConverter m = s.b.Make();
    ASSERT_EQ(m.MenuCount, 4u);
    s.b.AddLine(Code(2), 0, "extra");
    s.b.AddLine(Code(2, 1), s.good, "extra 2");
    // The lines are written without the end code that closes the menu table.
    s.b.EndCode = false;
    TTableBuilder::Load(m, s.b.Layout());
    EXPECT_EQ(m.MenuTable.size(), 6u); // all Length/3 lines kept
    EXPECT_EQ(m.MenuCount, 4u);        // the count stays as it was
    EXPECT_EQ(m.MenuText(5, true), "extra 2");
    EXPECT_EQ(m.ParamTable[s.good].MenuIndex, 5);

    TFrequencyConverter fresh = s.b.Make();
    EXPECT_EQ(fresh.MenuTable.size(), 6u);
    // A model built without an end code counts zero lines, so macros list nothing and the search
    // finds nothing.
    EXPECT_EQ(fresh.MenuCount, 0u);
    EXPECT_EQ(fresh.MacroLines(0), std::vector<bool>{});
    TNonDefaultSearch search;
    EXPECT_EQ(fresh.FindNextNonDefault(search), 0u);
    EXPECT_EQ(search.SearchPos, 0u);
}

TEST(ModelHostile, CountLargerThanTheTable) {
    TSmallConverter s;
    TFrequencyConverter m = s.b.Make();
    // MenuCount is set far past the four lines the table holds.
    m.MenuCount = 50; // a caller's count must not lead any walk past the array
    // Macro listings are sized by LineCount(), not by the oversized MenuCount.
    EXPECT_EQ(m.MacroLines(0)->size(), m.LineCount());
    EXPECT_EQ(m.MacroLines(7)->size(), m.LineCount());
    m.SetBranchAccess(Code(1), TAccessBits{});
    EXPECT_EQ(m.MenuIndexOfCode(Code(9)), 0u);
    TNonDefaultSearch search;
    // The search gets at most five steps, and it stops once SearchPos reaches MenuCount.
    for (int i = 0; i < 5 && search.SearchPos < m.MenuCount; ++i)
        m.FindNextNonDefault(search);
    // The search ends at the count of 50, so it has not walked the missing lines one by one.
    EXPECT_EQ(search.SearchPos, 50u);
}

TEST(ModelHostile, GarbageTablesNeverReadOutsideArrays) {
    // Deterministic garbage: only TRangeError may come out, and nothing may read
    // outside an array (the sanitizer build watches that).
    std::mt19937 random(12345);
    TSmallConverter s;
    const TLayout sound = s.b.Layout();
    int built = 0;
    for (int round = 0; round < 300; ++round) {
        TLayout layout = sound;
        // Each round spoils 1 to 6 table words.
        const int hits = 1 + static_cast<int>(random() % 6);
        for (int h = 0; h < hits; ++h) {
            auto& word = layout.Table[random() % layout.Table.size()];
            // One hit in three writes a small value from 0 to 7, which lands inside small tables
            // more often than a full random word does.
            word = (random() % 3 == 0) ? static_cast<std::uint16_t>(random() % 8) : static_cast<std::uint16_t>(random());
        }
        TFrequencyConverter m;
        try {
            TTableBuilder::Load(m, layout);
            ++built;
        } catch (const TRangeError&) {
            // A table that Build refuses is skipped; only models that built are probed.
            continue;
        }
        for (TValueSlot which : {TValueSlot::Value, TValueSlot::Compare, TValueSlot::Default}) {
            // The index runs two past the table's end, so every call is also tried just outside
            // it.
            for (std::size_t i = 0; i < m.MenuTable.size() + 2; ++i) {
                const std::function<void()> calls[] = {
                    [&] { m.ValueText(i, which, true); },     [&] { m.UnitText(i, true); },
                    [&] { m.MenuText(i, true); },             [&] { m.TextVariableText(i, which, true); },
                    [&] { m.EqualsDefault(i, true); },        [&] { m.MenuNumberText(i, true); },
                    [&] { m.BeginEdit(i, which); },           [&] { m.ResetToDefault(i); },
                    [&] { m.ValueText(i * 97, which, false); },
                };
                for (const auto& call : calls) {
                    try {
                        call();
                    } catch (const TRangeError&) {
                    }
                }
            }
        }
        // Macros 0 to 8 are probed, which includes numbers the small converter never defines.
        for (int macro = 0; macro <= 8; ++macro) {
            try {
                (void)m.MacroLines(macro);
            } catch (const TRangeError&) {
            }
        }
    }
    // At least one of the spoiled layouts must still build, otherwise the probing above would
    // never run.
    EXPECT_GT(built, 0); // the garbage must not keep every table from building
}
