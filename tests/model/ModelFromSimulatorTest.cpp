// The model built from the emulated converter's memory must read back exactly
// what the converter's description says: two independent readings of one layout.
#include "model/FrequencyConverter.h"
#include "model/LineView.h"
#include "protocol/TextCodec.h"
#include "protocol/ValueConversions.h"
#include "sim/SampleConverter.h"
#include "sim/SimDescription.h"
#include "sim/SimImage.h"
#include "tests/support/DecimalSeparatorScope.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

// Model texts come padded with trailing spaces or NULs, so both sides are trimmed before they are
// compared.
std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

class ModelFromSimulator : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // Both the description and the memory image are built from one sample text, so the model
        // and the expectations share a source but are read independently.
        ASSERT_TRUE(ParseSimDescription(SampleConverterDescription(), d_, error)) << error;
        ASSERT_TRUE(BuildConverterImage(d_, 1, image_, error)) << error;
        // The order the line delivers them: directory, identity, tables, RAM.
        model_.SetDirectory(image_.directory);
        ASSERT_EQ(model_.IdentityLength, image_.identity.size());
        model_.Identity.Store(image_.identity);
        ASSERT_EQ(model_.TableAreaLength, image_.tableArea.size());
        model_.TableImage = image_.tableArea;
        model_.RamImage = image_.ram;
        // Build runs only after all four images are in place.
        model_.Build();
    }
    // The decimal comma is in force for every test of the fixture, so numbers read as in "7,5".
    testsupport::TDecimalSeparatorScope comma_{","};
    TSimDescription d_;
    TConverterImage image_;
    TFrequencyConverter model_;
};

TEST_F(ModelFromSimulator, IdentificationTexts) {
    // The type text shows the power with the comma separator set by the fixture.
    EXPECT_EQ(model_.TypeText(), "ZYM-T075 7,5 (400V)");
    EXPECT_EQ(model_.SoftwareVersionText(true), "8.47.1 (3127)");
    EXPECT_EQ(model_.ManufacturingTimeText(), "2025.03");
    EXPECT_EQ(model_.ManufacturerNumberText(), "25-7,5-10542");
    EXPECT_EQ(model_.OptionText(), "HU-EMC-B");
    EXPECT_EQ(model_.StatusAddress, d_.layout.statusAddress);
}

TEST_F(ModelFromSimulator, EveryMenuLineAndParameterReadsBack) {
    ASSERT_EQ(model_.MenuCount, d_.menu.size());
    for (std::size_t i = 0; i < d_.menu.size(); ++i) {
        SCOPED_TRACE(model_.MenuCodeText(d_.menu[i].code));
        const auto& line = model_.MenuTable[i];
        EXPECT_EQ(line.Code, d_.menu[i].code);
        EXPECT_EQ(model_.MenuText(i, true), d_.menu[i].text);
        // A line is a heading exactly when the description gives it parameter 0.
        EXPECT_EQ(line.Has(TMenuFlag::Heading), d_.menu[i].param == 0);
        if (d_.menu[i].param != 0) {
            // The parameter's MenuIndex must point back at the line that names it.
            EXPECT_EQ(model_.ParamTable[d_.menu[i].param].MenuIndex, i);
        }
    }
    for (const auto& [index, p] : d_.params) {
        SCOPED_TRACE(index);
        const auto& entry = model_.ParamTable.at(index);
        // Formats from 32 upward mark selectors, whose stored format is not compared; only formats
        // below 32 must match the description.
        EXPECT_EQ(entry.Format(), p.format >= 32 ? entry.Format() : p.format);
        EXPECT_EQ(entry.IsSelector(), p.format >= 32);
        EXPECT_EQ(entry.LockedWhileRunning(), p.runLock);
        // Formats 13 and 21 are text parameters: their default is a text, checked through
        // TextVariableText. The numeric default and limits are checked only for the other formats.
        if (p.format == 13 || p.format == 21) {
            EXPECT_EQ(model_.TextVariableText(index, TValueSlot::Default, false), p.textDefault);
        } else {
            EXPECT_EQ(entry.DefaultValue, p.defaultValue);
            EXPECT_EQ(entry.Min, p.min);
            EXPECT_EQ(entry.Max, p.max);
        }
        if (!entry.IsSelector() && !p.unit.empty()) {
            // Units are compared by their first four UTF-8 characters, the width the model keeps.
            EXPECT_EQ(model_.UnitText(index, false), Utf8Left(p.unit, 4));
        }
    }
}

TEST_F(ModelFromSimulator, SelectorOptionsAndTextSets) {
    EXPECT_EQ(model_.TextSetCount, image_.textSetCount);
    int checked = 0;
    for (const auto& [index, p] : d_.params) {
        if (p.format < 32) continue;
        const auto& group = d_.selectors.at(p.group);
        const TSelectorOptions options = model_.SelectorOptions(p.min, p.max, p.group);
        // The options walked run from the parameter's min to its max, cut off at the number of
        // options the group describes.
        for (std::size_t option = p.min; option <= p.max && option < group.options.size(); ++option) {
            SCOPED_TRACE(::testing::Message() << "parameter " << index << " option " << option);
            const std::string text = model_.SelectorText(option, p.min, p.max, p.group);
            // Option texts are compared by their first eight characters, trimmed on both sides.
            EXPECT_EQ(Trimmed(text), Trimmed(Utf8Left(group.options[option], 8)));
            EXPECT_EQ(options[option].Text, text);
            EXPECT_EQ(options[option].Available != 0,
                      group.unavailable.count(static_cast<unsigned>(option)) == 0);
            ++checked;
        }
    }
    // At least 21 options must have been checked, so the loops above cannot pass without checking
    // anything.
    EXPECT_GT(checked, 20);
}

TEST_F(ModelFromSimulator, UserMacroShowsItsLinesAndTheirHeadings) {
    ASSERT_FALSE(d_.userMacros[0].empty());
    TLineView view;
    // Macro filter 7 is checked against the description's first user macro, userMacros[0].
    view.ApplyMacroFilter(model_, 7);
    for (std::size_t i = 0; i < model_.MenuCount; ++i) {
        const auto& line = model_.MenuTable[i];
        if (line.Has(TMenuFlag::Heading)) continue;
        // Each non-heading line is shown exactly when its parameter belongs to the macro.
        EXPECT_EQ(view.Shown(i), d_.userMacros[0].count(line.ParamIndex()) == 1) << model_.MenuCodeText(line.Code);
    }
    // A shown line's main-menu heading is shown too.
    for (const auto param : d_.userMacros[0]) {
        const auto lineIndex = model_.ParamTable[param].MenuIndex;
        // Masking the code with 0xF000 keeps only the main-menu part, which is the code of that
        // main menu's heading.
        const auto main = static_cast<std::uint16_t>(model_.MenuTable[lineIndex].Code & 0xF000);
        EXPECT_TRUE(view.Shown(model_.MenuIndexOfCode(main))) << param;
    }
}

TEST_F(ModelFromSimulator, AccessRulesOfTheSecondConverterLine) {
    struct Case {
        std::uint16_t param;
        bool transferable, singleOnly, reread;
    };
    // The expected flags for each parameter's line. For example, 561 is the only case that is
    // rereadable after a transfer, and 607 is transferable without being limited to single
    // transfers.
    const Case cases[] = {{16, false, false, false}, {17, false, false, false}, {335, true, true, false},
                          {561, true, true, true},   {565, true, true, false},  {607, true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.param);
        const auto& line = model_.MenuTable.at(model_.ParamTable.at(c.param).MenuIndex);
        EXPECT_EQ(line.Has(TMenuFlag::Transferable), c.transferable);
        EXPECT_EQ(line.HasAccess(TAccessFlag::SingleOnly), c.singleOnly);
        EXPECT_EQ(line.HasAccess(TAccessFlag::RereadAfterTransfer), c.reread);
    }
}

} // namespace
} // namespace tvx
