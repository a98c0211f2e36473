// Loading a parameter file's values into the connected converter's working set:
// which lines a selection covers, what may be taken over from a file and from a
// converter of another type, and the questions and refusals on the way. The
// file is the sample converter written and read back as a parameter file; the
// connected converter is the sample converter, or one of another type, or one
// described with another menu (lines added or missing, other value formats).
#include "params/ParamFileLoad.h"
#include "files/ParamFile.h"
#include "files/ParamRows.h"
#include "params/ParamGrid.h"
#include "params/ParamSelection.h"
#include "sim/SampleConverter.h"
#include "sim/model/SimModel.h"
#include "tests/params/MenuNumberSwap.h"
#include "tests/support/DecimalSeparatorScope.h"
#include "tests/support/SampleModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tvx {
namespace {

using testing::LineOf;
using testing::Trimmed;

constexpr std::uint16_t kGroupButtons = btn::Yes | btn::YesAll | btn::No | btn::NoAll;
constexpr std::uint16_t kSingleButtons = btn::Yes | btn::No;
constexpr std::uint16_t kRefusalButtons = btn::Ok | btn::SkipAll;

// One change to the menu of the sample converter's description.
struct TLineEdit {
    enum TKind { Replace, Drop, InsertBefore };
    TKind kind;
    std::string number; // the menu line, as the description writes its code
    std::string line;   // Replace, InsertBefore: the whole new line
};

// The sample converter's description with its menu edited; each edited line must exist.
std::string EditedSample(const std::vector<TLineEdit>& edits) {
    std::istringstream in{std::string(SampleConverterDescription())};
    std::string out;
    std::string section;
    std::size_t applied = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (!first.empty() && first.front() == '[') section = first;
        bool keep = true;
        for (const TLineEdit& e : edits) {
            if (section != "[menu]" || first != e.number) continue;
            ++applied;
            if (e.kind != TLineEdit::Drop) out += e.line + '\n';
            if (e.kind != TLineEdit::InsertBefore) keep = false;
        }
        if (keep) out += line + '\n';
    }
    EXPECT_EQ(applied, edits.size()) << "an edited line is missing from the sample";
    return out;
}

class ParamFileLoadTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_EQ(testing::BuildSampleModel(source_), "");
        ASSERT_EQ(testing::BuildSampleModel(connected_), "");
    }

    // Writes the source as a parameter file and reads it into the file model.
    void ReadFile() {
        TParamFileImage image;
        ASSERT_TRUE(BuildParamFileImage(source_, image));
        ASSERT_EQ(DecodeParamFile(ParamFileBytes(image), file_), TParamReadResult::Ok);
        load_ = std::make_unique<TParamFileLoad>(file_, connected_);
    }
    // The file's converter and the connected one from two descriptions.
    void BuildFrom(const std::string& fileDescription, const std::string& connectedDescription) {
        source_ = TFrequencyConverter();
        connected_ = TFrequencyConverter();
        ASSERT_EQ(BuildModelFromDescription(fileDescription, source_), "");
        ASSERT_EQ(BuildModelFromDescription(connectedDescription, connected_), "");
        ASSERT_EQ(connected_.TypeText(), source_.TypeText());
    }
    // The connected converter becomes one of another type (another supply voltage).
    void OtherType() {
        TWords& id = connected_.Identity.Words;
        id[id.size() - 16 + 6] = 230;
        ASSERT_NE(connected_.TypeText(), source_.TypeText());
    }
    TParamEntry& SourceParam(const std::string& number) {
        return source_.ParamTable[source_.ParamIndexOf(LineOf(source_, number), true)];
    }
    TParamEntry& ConnectedParam(const std::string& number) {
        return connected_.ParamTable[connected_.ParamIndexOf(LineOf(connected_, number), true)];
    }
    // Gives the file's line a valid value other than the converter's.
    void Differ(const std::string& number) {
        TParamEntry& p = SourceParam(number);
        p.Value = p.Value == p.Min ? static_cast<std::uint16_t>(p.Min + 1) : p.Min;
    }
    std::string Working(const std::string& number) {
        return Trimmed(connected_.ValueText(LineOf(connected_, number), TValueSlot::Value, true));
    }
    std::string InFile(const std::string& number) { return Trimmed(file_.ValueText(LineOf(file_, number), TValueSlot::Value, true)); }
    bool Modified(const std::string& number) {
        return connected_.MenuTable[LineOf(connected_, number)].Has(TMenuFlag::Modified);
    }
    TFileLoadSummary Load(const std::string& number, int code) {
        return load_->Load(LineOf(file_, number), code, dialog_);
    }
    std::vector<std::string> Titles() const {
        std::vector<std::string> titles;
        for (const auto& m : dialog_.Shown()) titles.push_back(m.title);
        return titles;
    }

    testsupport::TDecimalSeparatorScope comma_{","};
    TFrequencyConverter source_;
    TFrequencyConverter connected_;
    TFrequencyConverter file_;
    std::unique_ptr<TParamFileLoad> load_;
    TScriptedMessageDialog dialog_;
};

TEST_F(ParamFileLoadTest, SameTypeTakesTheFilesValuesAndMarksThemForDownload) {
    Differ("2-1-1");
    Differ("4-1-11"); // may be loaded only into the same type
    ASSERT_NO_FATAL_FAILURE(ReadFile());
    for (const char* number : {"2-1-1", "4-1-11"}) {
        SCOPED_TRACE(number);
        ASSERT_NE(Working(number), InFile(number));
        EXPECT_EQ(Load(number, sel::SelectedChanged), (TFileLoadSummary{1, 0, 0, 0}));
        EXPECT_EQ(Working(number), InFile(number));
        EXPECT_TRUE(Modified(number));
    }
    EXPECT_TRUE(dialog_.Shown().empty());
}

// Each refusal of a single line: its message, and the working value left alone.
TEST_F(ParamFileLoadTest, RefusalsOfASingleLine) {
    struct TCase {
        const char* number;
        std::function<void(ParamFileLoadTest&)> prepare;
        TIconKind icon;
        const char* caption;
        std::vector<std::string> lines;
    };
    const std::vector<TCase> cases = {
        {"11-1-1", nullptr, TIconKind::Warning, "Figyelem!", {filetext::NotLoadable}},
        {"2-1-2",
         [](ParamFileLoadTest& t) {
             TParamEntry& p = t.SourceParam("2-1-2");
             p.Value = static_cast<std::uint16_t>(t.ConnectedParam("2-1-2").Max + 1);
             p.Max = static_cast<std::uint16_t>(p.Value + 1); // the file's own limits allow it
         },
         TIconKind::Error, "Hiba!", {filetext::NotLoadable, filetext::OutOfLimits}},
        {"5-1-1-1", [](ParamFileLoadTest& t) { t.SourceParam("5-1-1-1").Value = 13; }, // an option switched off
         TIconKind::Error, "Hiba!", {filetext::NotLoadable, filetext::NotAvailable}},
        {"2-2-1",
         [](ParamFileLoadTest& t) {
             t.Differ("2-2-1");
             t.ConnectedParam("2-2-1").MenuIndex = 0; // the converter's program has no such parameter
         },
         TIconKind::Error, "Hiba!", {filetext::NotLoadable, filetext::NotInProgram}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.number);
        SetUp();
        if (c.prepare) c.prepare(*this);
        ASSERT_NO_FATAL_FAILURE(ReadFile());
        const std::string before = Working(c.number);
        dialog_.Clear();
        const TFileLoadSummary summary = Load(c.number, sel::SelectedAll);
        EXPECT_EQ(summary, (TFileLoadSummary{0, 1, 0, 0}));
        ASSERT_EQ(dialog_.Shown().size(), 1u);
        const TShownMessage& m = dialog_.Shown()[0];
        EXPECT_EQ(m.icon, c.icon);
        EXPECT_EQ(m.caption, c.caption);
        EXPECT_EQ(m.title, std::string(c.number) + "  " + file_.MenuText(LineOf(file_, c.number), true));
        EXPECT_EQ(m.lines, c.lines);
        EXPECT_EQ(m.flags, kRefusalButtons);
        EXPECT_EQ(Working(c.number), before);
        EXPECT_FALSE(Modified(c.number));
    }
}

// A menu reference names a line: it loads as the converter's line with the same
// menu number, wherever the converter's menu puts it, and is refused when the
// converter has no such line.
TEST_F(ParamFileLoadTest, MenuReferencesLoadAsTheLineTheyName) {
    // The sample's own menu references (11-22) may not be loaded from a file; this one may.
    const TLineEdit reference{TLineEdit::InsertBefore, "11",
                              R"(10-4-4 617 fmt=6 min=0 max=@13 def=@1-1-1 "Kijelzés")"};
    const TLineEdit lineMore{TLineEdit::InsertBefore, "2", R"(1-3-5 30 fmt=0 min=0 max=10 def=0 "Tartalék")"};
    struct TCase {
        const char* name;
        std::vector<TLineEdit> converter; // the connected converter's menu against the file's
        const char* named;                // the line the file's value names; none: past the file's menu
        int shift;                        // where the named line sits in the converter against the file
        bool taken;
    };
    const std::vector<TCase> cases = {
        {"the same menu", {}, "2-1-1", 0, true},
        {"a line more before it", {lineMore}, "2-1-1", 1, true},
        {"a line fewer before it", {{TLineEdit::Drop, "1-3-3", ""}}, "2-1-1", -1, true},
        {"the line itself missing", {{TLineEdit::Drop, "1-3-4", ""}}, "1-3-4", 0, false},
        {"past the file's own menu", {}, nullptr, 0, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TLineEdit> converter = c.converter;
        converter.push_back(reference);
        ASSERT_NO_FATAL_FAILURE(BuildFrom(EditedSample({reference}), EditedSample(converter)));
        if (c.named) SourceParam("10-4-4").Value = static_cast<std::uint16_t>(LineOf(source_, c.named));
        ASSERT_NO_FATAL_FAILURE(ReadFile());
        TParamEntry& inFile = file_.ParamTable[file_.ParamIndexOf(LineOf(file_, "10-4-4"), true)];
        if (!c.named) inFile.Value = static_cast<std::uint16_t>(file_.LineCount() + 2);
        if (c.taken) {
            ASSERT_EQ(static_cast<int>(LineOf(connected_, c.named)) - static_cast<int>(inFile.Value),
                      c.shift);
        }
        const std::uint16_t before = ConnectedParam("10-4-4").Value;
        dialog_.Clear();

        const TFileLoadSummary summary = Load("10-4-4", sel::SelectedAll);
        if (c.taken) {
            EXPECT_EQ(summary, (TFileLoadSummary{1, 0, 0, 0}));
            EXPECT_TRUE(dialog_.Shown().empty());
            EXPECT_EQ(ConnectedParam("10-4-4").Value, LineOf(connected_, c.named));
            EXPECT_EQ(Working("10-4-4"), c.named);
            EXPECT_TRUE(Modified("10-4-4"));
        } else {
            EXPECT_EQ(summary, (TFileLoadSummary{0, 1, 0, 0}));
            ASSERT_EQ(dialog_.Shown().size(), 1u);
            EXPECT_EQ(dialog_.Shown()[0].lines,
                      (std::vector<std::string>{filetext::NotLoadable, filetext::NotAvailable}));
            EXPECT_EQ(ConnectedParam("10-4-4").Value, before);
            EXPECT_FALSE(Modified("10-4-4"));
        }
    }
}

// A number keeps its value when the converter's parameter has another format (a
// converter of another software version): the word is converted, never copied.
// A value the converter's format cannot hold exactly is refused.
TEST_F(ParamFileLoadTest, NumbersKeepTheirValueAcrossFormats) {
    // 2-1-1 and 9-2-2 as the sample has them, and with other formats.
    const std::string oneDecimal =
        R"(20 fmt=1 unit=Hz min=0 max=600.0 def=50.0 run macros=1-6 "Max. frekvencia")";
    const std::string twoDecimals =
        R"(20 fmt=2 unit=Hz min=0 max=600.00 def=50.00 run macros=1-6 "Max. frekvencia")";
    const std::string twoDecimalsLow =
        R"(20 fmt=2 unit=Hz min=0 max=300.00 def=50.00 run macros=1-6 "Max. frekvencia")";
    const std::string whole = R"(20 fmt=0 unit=Hz min=0 max=1000 def=50 run macros=1-6 "Max. frekvencia")";
    const std::string twoRanges =
        R"(20 fmt=11 unit=Hz min=0 max=600.0 def=50.0 run macros=1-6 "Max. frekvencia")";
    const std::string selector = R"(20 group=0 def=0 run macros=1-6 "Max. frekvencia")";
    const std::string signedOne = R"(256 fmt=17 unit=% min=-100.0 max=100.0 def=0 "Alsó korlát")";
    const std::string signedTwo = R"(256 fmt=18 unit=% min=-100.00 max=100.00 def=0 "Alsó korlát")";
    const std::string unsignedOne = R"(256 fmt=1 unit=% min=0 max=100.0 def=0 "Alsó korlát")";
    const auto word = [](int value) { return static_cast<std::uint16_t>(value); };

    struct TCase {
        const char* name;
        const char* number;
        std::string inFile; // the line in the file's converter, and the word its value has
        std::uint16_t fileWord;
        std::string inConverter;
        const char* refusal; // none: taken as `text`, with word `taken`
        std::uint16_t taken = 0;
        const char* text = nullptr;
    };
    const std::vector<TCase> cases = {
        {"one decimal into two", "2-1-1", oneDecimal, 125, twoDecimals, nullptr, 1250, "12,50"},
        {"two decimals into one", "2-1-1", twoDecimals, 1250, oneDecimal, nullptr, 125, "12,5"},
        {"a decimal the converter does not keep", "2-1-1", twoDecimals, 1255, oneDecimal,
         filetext::NotRepresentable},
        {"whole numbers into two decimals", "2-1-1", whole, 600, twoDecimals, nullptr, 60000, "600,00"},
        {"beyond the converter's word", "2-1-1", whole, 700, twoDecimals, filetext::OutOfLimits},
        {"converted, but above the converter's maximum", "2-1-1", oneDecimal, 5000, twoDecimalsLow,
         filetext::OutOfLimits},
        {"into format 11's hundredths", "2-1-1", oneDecimal, 125, twoRanges, nullptr, 1250, "12,50"},
        {"into format 11's tenths", "2-1-1", oneDecimal, 4000, twoRanges, nullptr, 33491, "400,0"},
        {"from format 11's tenths", "2-1-1", twoRanges, 33491, oneDecimal, nullptr, 4000, "400,0"},
        {"from format 11's hundredths, a decimal lost", "2-1-1", twoRanges, 1255, oneDecimal,
         filetext::NotRepresentable},
        {"signed, more decimals", "9-2-2", signedOne, word(-55), signedTwo, nullptr, word(-550), "-5,50"},
        {"signed and positive into unsigned", "9-2-2", signedOne, 55, unsignedOne, nullptr, 55, "5,5"},
        {"negative into unsigned", "9-2-2", signedOne, word(-55), unsignedOne, filetext::OutOfLimits},
        {"a number into a selector", "2-1-1", oneDecimal, 1, selector, filetext::NotAvailable},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(
            BuildFrom(EditedSample({{TLineEdit::Replace, c.number, c.number + (" " + c.inFile)}}),
                      EditedSample({{TLineEdit::Replace, c.number, c.number + (" " + c.inConverter)}})));
        SourceParam(c.number).Value = c.fileWord;
        ASSERT_NO_FATAL_FAILURE(ReadFile());
        const std::uint16_t before = ConnectedParam(c.number).Value;
        if (!c.refusal) {
            ASSERT_NE(before, c.taken) << "the load must change the working value";
        }
        dialog_.Clear();

        const TFileLoadSummary summary = Load(c.number, sel::SelectedAll);
        if (!c.refusal) {
            EXPECT_EQ(summary, (TFileLoadSummary{1, 0, 0, 0}));
            EXPECT_TRUE(dialog_.Shown().empty());
            EXPECT_EQ(ConnectedParam(c.number).Value, c.taken);
            EXPECT_EQ(Working(c.number), c.text);
            EXPECT_TRUE(Modified(c.number));
        } else {
            EXPECT_EQ(summary, (TFileLoadSummary{0, 1, 0, 0}));
            ASSERT_EQ(dialog_.Shown().size(), 1u);
            EXPECT_EQ(dialog_.Shown()[0].lines, (std::vector<std::string>{filetext::NotLoadable, c.refusal}));
            EXPECT_EQ(ConnectedParam(c.number).Value, before);
            EXPECT_FALSE(Modified(c.number));
        }
    }
}

// A value the converter's format cannot hold is a value refusal like any other:
// "Mind kihagyja" at one silences the out-of-limits refusals after it.
TEST_F(ParamFileLoadTest, SkipAllSilencesValuesOfAnotherFormatWithTheOtherValueRefusals) {
    const std::vector<TLineEdit> file = {
        {TLineEdit::Replace, "2-1-1",
         R"(2-1-1 20 fmt=2 unit=Hz min=0 max=600.00 def=50.00 run "Max. frekvencia")"},
        {TLineEdit::Replace, "9-2-2", R"(9-2-2 256 fmt=17 unit=% min=-100.0 max=100.0 def=0 "Alsó korlát")"},
    };
    const std::vector<TLineEdit> converter = {
        {TLineEdit::Replace, "2-1-1",
         R"(2-1-1 20 fmt=1 unit=Hz min=0 max=600.0 def=50.0 run "Max. frekvencia")"},
        {TLineEdit::Replace, "9-2-2", R"(9-2-2 256 fmt=1 unit=% min=0 max=100.0 def=0 "Alsó korlát")"},
    };
    ASSERT_NO_FATAL_FAILURE(BuildFrom(EditedSample(file), EditedSample(converter)));
    SourceParam("2-1-1").Value = 1255;                            // 12.55: one decimal too many
    SourceParam("9-2-2").Value = static_cast<std::uint16_t>(-55); // -5.5: no unsigned word holds it
    ASSERT_NO_FATAL_FAILURE(ReadFile());
    const std::uint16_t before = ConnectedParam("9-2-2").Value;

    dialog_.ScriptAnswer(btn::SkipAll);
    const TFileLoadSummary summary = load_->Load(0, sel::FullChanged, dialog_);
    const auto title = [&](const char* number) {
        return number + ("  " + file_.MenuText(LineOf(file_, number), true));
    };
    // 9-2-2 silenced; the sample's not loadable 11-22-4 is another kind and still asked.
    EXPECT_EQ(Titles(), (std::vector<std::string>{title("2-1-1"), title("11-22-4")}));
    EXPECT_EQ(dialog_.Shown().at(0).lines,
              (std::vector<std::string>{filetext::NotLoadable, filetext::NotRepresentable}));
    EXPECT_EQ(summary.Refused, 3u);
    EXPECT_EQ(ConnectedParam("9-2-2").Value, before);
    EXPECT_FALSE(Modified("2-1-1"));
    EXPECT_FALSE(Modified("9-2-2"));
}

// A converter of another type: lines loadable only into the same type ask first.
TEST_F(ParamFileLoadTest, TypeQuestionInSingleAndGroupMode) {
    struct TCase {
        const char* name;
        const char* number; // a single line, or the heading 4-2 over 4-2-1 to 4-2-3
        int code;
        std::vector<int> answers;
        std::uint16_t buttons;
        std::size_t asked;
        std::size_t taken;
    };
    const std::vector<TCase> cases = {
        {"single yes", "4-1-11", sel::SelectedAll, {btn::Yes}, kSingleButtons, 1, 1},
        {"single no", "4-1-11", sel::SelectedAll, {btn::No}, kSingleButtons, 1, 0},
        {"single closed", "4-1-11", sel::SelectedAll, {kDialogClosed}, kSingleButtons, 1, 0},
        {"group yes to all", "4-2", sel::SelectedAll, {btn::YesAll}, kGroupButtons, 1, 3},
        {"group no to all", "4-2", sel::SelectedAll, {btn::NoAll}, kGroupButtons, 1, 0},
        {"group one by one", "4-2", sel::SelectedAll, {btn::Yes, btn::No, btn::Yes}, kGroupButtons, 3, 2},
        {"group no, then yes to all", "4-2", sel::SelectedAll, {btn::No, btn::YesAll}, kGroupButtons, 2, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (const char* number : {"4-1-11", "4-2-1", "4-2-2", "4-2-3"}) Differ(number);
        ASSERT_NO_FATAL_FAILURE(OtherType());
        ASSERT_NO_FATAL_FAILURE(ReadFile());
        dialog_ = TScriptedMessageDialog();
        for (const int answer : c.answers) dialog_.ScriptAnswer(answer);
        const TFileLoadSummary summary = Load(c.number, c.code);
        EXPECT_EQ(summary.Taken, c.taken);
        EXPECT_EQ(summary.TypeRefused + summary.Taken, std::string(c.number) == "4-2" ? 3u : 1u);
        ASSERT_EQ(dialog_.Shown().size(), c.asked);
        for (const TShownMessage& m : dialog_.Shown()) {
            EXPECT_EQ(m.caption, "Figyelem!");
            EXPECT_EQ(m.lines, (std::vector<std::string>{filetext::SameTypeOnly, filetext::LoadAnyway}));
            EXPECT_EQ(m.flags, c.buttons);
        }
    }
}

// The lines ticked in a comparison load under the same rules: one line asks as a
// single load does, several as a group; headings and the log menus load nothing,
// and every line is loaded whether it is at its default or not.
TEST_F(ParamFileLoadTest, ChosenLinesLoadUnderTheSameRules) {
    struct TCase {
        const char* name;
        std::vector<const char*> numbers;
        std::vector<int> answers;
        std::uint16_t buttons;
        TFileLoadSummary summary;
        std::vector<const char*> taken;
    };
    const std::vector<TCase> cases = {
        {"one line asks with yes and no", {"4-1-11"}, {btn::Yes}, kSingleButtons, {1, 0, 0, 0}, {"4-1-11"}},
        {"several ask as a group", {"2-1-1", "4-1-11", "4-2-1", "4-2-2"}, {btn::No, btn::NoAll}, kGroupButtons,
         {1, 0, 3, 0}, {"2-1-1"}},
        {"headings and lines at their default", {"4", "12", "2-1-2", "2-1-1"}, {}, 0, {2, 0, 0, 0}, {"2-1-2", "2-1-1"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (const char* number : {"2-1-1", "4-1-11", "4-2-1", "4-2-2"}) Differ(number);
        ASSERT_NO_FATAL_FAILURE(OtherType());
        ASSERT_NO_FATAL_FAILURE(ReadFile());
        connected_.ParamTable[connected_.ParamIndexOf(LineOf(connected_, "2-1-2"), true)].Value = 123;
        dialog_ = TScriptedMessageDialog();
        for (const int answer : c.answers) dialog_.ScriptAnswer(answer);
        std::vector<std::size_t> lines;
        for (const char* number : c.numbers) lines.push_back(LineOf(file_, number));
        EXPECT_EQ(load_->LoadLines(lines, dialog_), c.summary);
        ASSERT_EQ(dialog_.Shown().size(), c.answers.size());
        for (const TShownMessage& m : dialog_.Shown()) EXPECT_EQ(m.flags, c.buttons);
        for (const char* number : c.taken) {
            EXPECT_EQ(Working(number), InFile(number)) << number;
            EXPECT_TRUE(Modified(number)) << number;
        }
    }
    EXPECT_EQ(load_->LoadLines({file_.LineCount()}, dialog_), (TFileLoadSummary{0, 0, 0, 1})) << "past the file";
}

TEST_F(ParamFileLoadTest, AnotherTypeStillTakesLinesLoadableIntoAnyTypeWithoutAsking) {
    Differ("2-1-1");
    ASSERT_NO_FATAL_FAILURE(OtherType());
    ASSERT_NO_FATAL_FAILURE(ReadFile());
    EXPECT_EQ(Load("2-1-1", sel::SelectedAll).Taken, 1u);
    EXPECT_TRUE(dialog_.Shown().empty());
}

// "Mind kihagyja" silences its own kind for the rest of the load, and only that
// kind; the next load asks again.
TEST_F(ParamFileLoadTest, SkipAllSilencesOneKindForTheRestOfTheLoad) {
    SourceParam("2-1-1").Value = static_cast<std::uint16_t>(ConnectedParam("2-1-1").Max + 1);
    SourceParam("2-1-1").Max = static_cast<std::uint16_t>(SourceParam("2-1-1").Value + 1);
    SourceParam("2-1-2").Value = static_cast<std::uint16_t>(ConnectedParam("2-1-2").Max + 1);
    SourceParam("2-1-2").Max = static_cast<std::uint16_t>(SourceParam("2-1-2").Value + 1);
    SourceParam("5-1-1-1").Value = 13;
    SourceParam("11-1-1").Value = 1; // not loadable, differs from its default
    SourceParam("11-1-2").Value = 0;
    ASSERT_NO_FATAL_FAILURE(ReadFile());

    dialog_.ScriptAnswer(btn::SkipAll); // the first limit refusal
    const TFileLoadSummary first = load_->Load(0, sel::FullChanged, dialog_);
    // 2-1-1 asked; 2-1-2 and the option of 5-1-1-1 silenced; the not-loadable lines
    // still asked (the sample's own 11-22-4 differs from its default too).
    const auto title = [&](const char* number) { return number + ("  " + file_.MenuText(LineOf(file_, number), true)); };
    EXPECT_EQ(Titles(), (std::vector<std::string>{title("2-1-1"), title("11-1-1"), title("11-1-2"), title("11-22-4")}));
    EXPECT_EQ(first.Refused, 6u);
    EXPECT_EQ(load_->Answers().Value, btn::SkipAll);

    dialog_.Clear();
    load_->Load(LineOf(file_, "2-1"), sel::SelectedChanged, dialog_);
    EXPECT_EQ(dialog_.Shown().size(), 2u) << "a new load asks again";
}

// The converter shows a parameter at another menu number than the file (another
// software version). The file's line still goes into the converter's line of the
// same parameter, but only when the user says yes; a refused line leaves the
// converter's lines alone, and is listed with both numbers for the companion.
TEST_F(ParamFileLoadTest, AParameterAtAnotherMenuNumberLoadsOnlyWhenTheUserSaysYes) {
    using TNumbers = std::pair<std::string, std::string>; // in the file, in the converter
    enum TMenu { Swapped, Shifted };
    // Swapped: the file shows 3-2-2's and 3-2-3's parameters at each other's numbers.
    // Shifted: the converter has a new line 3-2-3 and shows the old one at 3-2-4.
    const std::map<std::string, std::string> swapped = {{"3-2-2", "3-2-3"}, {"3-2-3", "3-2-2"}};
    const std::map<std::string, std::string> shifted = {{"3-2-2", "3-2-2"}, {"3-2-3", "3-2-4"}};
    const TLineEdit shift{TLineEdit::Replace, "3-2-3",
                          "3-2-3 49 fmt=0 min=0 max=100 def=0 \"Tartalék\"\n"
                          "3-2-4 48 fmt=26 unit=% min=-50.00 max=50.00 def=0 \"Csúszás komp.\""};
    struct TCase {
        const char* name;
        TMenu menu;
        const char* number; // a line, the heading 3-2, or nullptr: the whole file, as `download` loads it
        std::vector<int> answers;
        std::uint16_t buttons;
        std::vector<TNumbers> asked;
        std::vector<std::string> taken; // the file's lines in 3-2 that were loaded
        std::vector<TNumbers> refused;
    };
    const std::vector<TCase> cases = {
        {"swapped, one line, yes", Swapped, "3-2-2", {btn::Yes}, kSingleButtons, {{"3-2-2", "3-2-3"}}, {"3-2-2"}, {}},
        {"swapped, one line, no", Swapped, "3-2-2", {btn::No}, kSingleButtons, {{"3-2-2", "3-2-3"}}, {},
         {{"3-2-2", "3-2-3"}}},
        {"swapped, a group, yes to all", Swapped, "3-2", {btn::YesAll}, kGroupButtons, {{"3-2-2", "3-2-3"}},
         {"3-2-2", "3-2-3"}, {}},
        {"swapped, a group, none", Swapped, "3-2", {btn::NoAll}, kGroupButtons, {{"3-2-2", "3-2-3"}}, {},
         {{"3-2-2", "3-2-3"}, {"3-2-3", "3-2-2"}}},
        {"swapped, a group, one by one", Swapped, "3-2", {btn::No, btn::Yes}, kGroupButtons,
         {{"3-2-2", "3-2-3"}, {"3-2-3", "3-2-2"}}, {"3-2-3"}, {{"3-2-2", "3-2-3"}}},
        {"shifted, one line, yes", Shifted, "3-2-3", {btn::Yes}, kSingleButtons, {{"3-2-3", "3-2-4"}}, {"3-2-3"}, {}},
        {"shifted, a group, none: the line at its own number still loads", Shifted, "3-2", {btn::NoAll},
         kGroupButtons, {{"3-2-3", "3-2-4"}}, {"3-2-2"}, {{"3-2-3", "3-2-4"}}},
        {"swapped, the whole file answered as download answers", Swapped, nullptr, {btn::NoAll}, kGroupButtons,
         {{"3-2-2", "3-2-3"}}, {}, {{"3-2-2", "3-2-3"}, {"3-2-3", "3-2-2"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.menu == Swapped) {
            SetUp();
        } else {
            ASSERT_NO_FATAL_FAILURE(BuildFrom(std::string(SampleConverterDescription()), EditedSample({shift})));
        }
        Differ("2-1-1");
        Differ("3-2-2");
        Differ("3-2-3");
        if (c.menu == Swapped) {
            ASSERT_NO_FATAL_FAILURE(testing::SwapMenuNumbers(source_, "3-2-2", "3-2-3"));
        }
        ASSERT_NO_FATAL_FAILURE(ReadFile());
        const std::map<std::string, std::string>& target = c.menu == Swapped ? swapped : shifted;
        std::map<std::string, std::string> before;
        for (const auto& [inFile, inConverter] : target) {
            ASSERT_NE(Working(inConverter), InFile(inFile)) << inFile;
            before[inConverter] = Working(inConverter);
        }
        dialog_ = TScriptedMessageDialog();
        for (const int answer : c.answers) dialog_.ScriptAnswer(answer);

        const TFileLoadSummary summary =
            c.number ? Load(c.number, sel::SelectedChanged) : load_->Load(0, sel::FullChanged, dialog_);
        std::vector<const TShownMessage*> questions;
        for (const TShownMessage& m : dialog_.Shown())
            if (m.lines.size() == 2 && m.lines[1] == filetext::LoadAnyway) questions.push_back(&m);
        ASSERT_EQ(questions.size(), c.asked.size());
        for (std::size_t i = 0; i < c.asked.size(); ++i) {
            const TShownMessage& m = *questions[i];
            const auto& [inFile, inConverter] = c.asked[i];
            EXPECT_EQ(m.icon, TIconKind::Warning);
            EXPECT_EQ(m.caption, "Figyelem!");
            EXPECT_EQ(m.title, inFile + "  " + file_.MenuText(LineOf(file_, inFile), true));
            EXPECT_EQ(m.lines[0], filetext::MenuNumbersDiffer(inFile, inConverter));
            EXPECT_EQ(m.lines[0], "A paraméter menüszáma a fájlban " + inFile + ", a frekvenciaváltóban " +
                                      inConverter + ".");
            EXPECT_EQ(m.flags, c.buttons);
        }
        for (const auto& [inFile, inConverter] : target) {
            SCOPED_TRACE(inFile);
            const bool taken = std::find(c.taken.begin(), c.taken.end(), inFile) != c.taken.end();
            EXPECT_EQ(Modified(inConverter), taken) << inConverter;
            EXPECT_EQ(Working(inConverter), taken ? InFile(inFile) : before[inConverter]) << inConverter;
        }
        if (c.menu == Shifted) {
            EXPECT_FALSE(Modified("3-2-3")) << "the converter's own new line";
        }
        if (c.number) {
            EXPECT_EQ(summary.Taken, c.taken.size());
        } else {
            EXPECT_TRUE(Modified("2-1-1")) << "the rest of the file loads";
        }
        EXPECT_EQ(summary.MenuNumberRefused, c.refused.size());
        EXPECT_EQ(summary.Clean(), c.refused.empty() && c.number);
        std::vector<TMenuNumberRefusal> refused;
        for (const auto& [inFile, inConverter] : c.refused) refused.push_back({LineOf(file_, inFile), inFile, inConverter});
        EXPECT_EQ(load_->MenuNumberRefusals(), refused);
    }
}

// A line whose converter line is never written to the converter (not transferable)
// is refused, once a load with "Mind kihagyja", and not marked: no download would
// write it, so a marked line would only wait for ever.
TEST_F(ParamFileLoadTest, ALineTheConverterDoesNotTransferIsRefusedAndNotMarked) {
    for (const char* number : {"2-1-1", "2-1-2", "2-1-3"}) Differ(number);
    for (const char* number : {"2-1-2", "2-1-3"})
        connected_.MenuTable[LineOf(connected_, number)].Flags &= static_cast<std::uint8_t>(~TMenuFlag::Transferable);
    ASSERT_NO_FATAL_FAILURE(ReadFile());
    const std::string before2 = Working("2-1-2");
    const std::string before3 = Working("2-1-3");

    dialog_.ScriptAnswer(btn::SkipAll);
    const TFileLoadSummary summary = Load("2-1", sel::SelectedChanged);
    EXPECT_EQ(summary, (TFileLoadSummary{1, 2, 0, 0}));
    EXPECT_FALSE(summary.Clean());
    ASSERT_EQ(dialog_.Shown().size(), 1u) << "2-1-3 silenced";
    const TShownMessage& m = dialog_.Shown()[0];
    EXPECT_EQ(m.icon, TIconKind::Error);
    EXPECT_EQ(m.caption, "Hiba!");
    EXPECT_EQ(m.title, "2-1-2  " + file_.MenuText(LineOf(file_, "2-1-2"), true));
    EXPECT_EQ(m.lines, (std::vector<std::string>{filetext::NotLoadable, filetext::NotTransferable}));
    EXPECT_EQ(m.flags, kRefusalButtons);
    EXPECT_TRUE(Modified("2-1-1"));
    EXPECT_FALSE(Modified("2-1-2"));
    EXPECT_FALSE(Modified("2-1-3"));
    EXPECT_EQ(Working("2-1-2"), before2);
    EXPECT_EQ(Working("2-1-3"), before3);
}

// A text goes in whole or not at all: more characters than the converter's text
// format holds is refused like a number it cannot represent, never cut.
// Characters are counted, not bytes.
TEST_F(ParamFileLoadTest, ATextTheConvertersFormatCannotHoldIsRefusedNotCut) {
    // 6-2-2 holds eight characters in the file's converter, four in the connected one.
    const TLineEdit eight{TLineEdit::Replace, "6-2-2", R"(6-2-2 355 fmt=21 def="A1" "Hely kód")"};
    struct TCase {
        const char* name;
        const char* text;
        const char* taken; // nullptr: refused
    };
    const TCase cases[] = {
        {"eight characters into four", "ABCDEFGH", nullptr},
        {"five characters into four", "ABCDE", nullptr},
        {"a fifth character after a blank", "AB C D", nullptr},
        {"four characters", "WXYZ", "WXYZ"},
        {"four accented letters, eight bytes in UTF-8", "ÁÉÍŐ", "ÁÉÍŐ"},
        {"blanks of padding past the four", "AB      ", "AB"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(BuildFrom(EditedSample({eight}), std::string(SampleConverterDescription())));
        source_.SetTextVariable(source_.ParamIndexOf(LineOf(source_, "6-2-2"), true), c.text);
        ASSERT_NO_FATAL_FAILURE(ReadFile());
        ASSERT_EQ(InFile("6-2-2"), Trimmed(c.text)) << "the file holds the whole text";
        const std::string before = Working("6-2-2");
        dialog_.Clear();

        const TFileLoadSummary summary = Load("6-2-2", sel::SelectedAll);
        if (c.taken) {
            EXPECT_EQ(summary, (TFileLoadSummary{1, 0, 0, 0}));
            EXPECT_TRUE(dialog_.Shown().empty());
            EXPECT_EQ(Working("6-2-2"), c.taken);
            EXPECT_TRUE(Modified("6-2-2"));
        } else {
            EXPECT_EQ(summary, (TFileLoadSummary{0, 1, 0, 0}));
            ASSERT_EQ(dialog_.Shown().size(), 1u);
            EXPECT_EQ(dialog_.Shown()[0].lines,
                      (std::vector<std::string>{filetext::NotLoadable, filetext::TextTooLong}));
            EXPECT_EQ(dialog_.Shown()[0].lines[1], "A szöveg nem fér el a frekvenciaváltó formátumában!");
            EXPECT_EQ(Working("6-2-2"), before);
            EXPECT_FALSE(Modified("6-2-2"));
        }
    }
}

// Changed-only loads take the lines whose file value differs from its default,
// whatever the converter holds; "all" loads take every line.
TEST_F(ParamFileLoadTest, ChangedOnlyFollowsTheFilesDefaults) {
    Differ("2-1-1");
    Differ("2-1-3");
    TParamEntry& held = ConnectedParam("2-1-2"); // the converter differs, the file does not
    held.Value = held.Value == held.Min ? static_cast<std::uint16_t>(held.Min + 1) : held.Min;
    ASSERT_NO_FATAL_FAILURE(ReadFile());
    ASSERT_NE(Working("2-1-2"), InFile("2-1-2"));

    EXPECT_EQ(Load("2-1", sel::SelectedChanged).Taken, 2u);
    EXPECT_NE(Working("2-1-2"), InFile("2-1-2"));
    EXPECT_EQ(Load("2-1", sel::SelectedAll).Taken, 3u);
    EXPECT_EQ(Working("2-1-2"), InFile("2-1-2"));
    EXPECT_TRUE(dialog_.Shown().empty());
}

TEST_F(ParamFileLoadTest, LogMenusAndCancelledOrMacroCodesLoadNothing) {
    for (const char* number : {"2-1-1", "2-1-2"}) Differ(number);
    ASSERT_NO_FATAL_FAILURE(ReadFile());
    for (const std::size_t m : {LineOf(file_, "12"), LineOf(file_, "13")}) {
        EXPECT_FALSE(load_->LoadAllowed(m));
        EXPECT_EQ(load_->Load(m, sel::FullAll, dialog_), TFileLoadSummary{});
    }
    for (const int code : {sel::MacroChanged, sel::MacroAll, sel::Cancelled})
        EXPECT_EQ(Load("2-1", code), TFileLoadSummary{}) << code;
    EXPECT_NE(Working("2-1-1"), InFile("2-1-1"));
    EXPECT_TRUE(dialog_.Shown().empty());
}

// Without a converter (no tables, no identity) every line that could be loaded is
// missing: no type question, nothing changed.
TEST_F(ParamFileLoadTest, NoConverterReportsEveryParameterAsMissing) {
    ASSERT_NO_FATAL_FAILURE(ReadFile());
    TFrequencyConverter none;
    TParamGrid grid(none); // the parameters window's state before any readout
    TParamFileLoad load(file_, none);
    dialog_.ScriptAnswer(btn::Ok);
    dialog_.ScriptAnswer(btn::SkipAll);
    const TFileLoadSummary summary = load.Load(LineOf(file_, "4-1-11"), sel::SelectedAll, dialog_);
    EXPECT_EQ(summary, (TFileLoadSummary{0, 1, 0, 0}));
    ASSERT_EQ(dialog_.Shown().size(), 1u);
    EXPECT_EQ(dialog_.Shown()[0].lines, (std::vector<std::string>{filetext::NotLoadable, filetext::NotInProgram}));

    dialog_.Clear();
    const TFileLoadSummary all = load.Load(0, sel::FullAll, dialog_);
    EXPECT_EQ(all.Taken, 0u);
    EXPECT_GT(all.Refused, 100u);
    for (const TShownMessage& m : dialog_.Shown()) EXPECT_NE(m.lines.front(), filetext::SameTypeOnly);
}

// The file window's rows: the file's own values, its default marks and the load
// marks in the marker column.
TEST_F(ParamFileLoadTest, FileRowsAndMarks) {
    Differ("2-1-1");
    Differ("11-1-1");
    ASSERT_NO_FATAL_FAILURE(ReadFile());
    TParamGrid grid(file_, TGridView::File);
    grid.BuildRows(0);
    // The companion's show lists the same rows, with the same texts.
    const std::vector<TParamFileRow> listed = ParamFileRows(file_);
    ASSERT_EQ(listed.size(), grid.RowCount());
    for (std::size_t r = 0; r < listed.size(); ++r) {
        EXPECT_EQ(listed[r].menuIndex, grid.Row(r).MenuIndex) << r;
        EXPECT_EQ(listed[r].value, grid.Cells(r).Text[3]) << r;
        EXPECT_EQ(listed[r].differsFromDefault, grid.Cells(r).Text[0] == "*") << r;
    }
    std::map<std::string, std::size_t> rowOf;
    for (std::size_t r = 0; r < grid.RowCount(); ++r) {
        EXPECT_EQ(grid.Row(r).IsMenuRow, 1) << "no log link rows in a file window";
        rowOf[Trimmed(grid.Cells(r).Text[1])] = r;
        const int depth = file_.MenuTable[grid.Row(r).MenuIndex].DepthLevel();
        EXPECT_EQ(grid.Cells(r).Tall, depth == 0);
    }
    struct TCase {
        const char* number;
        std::uint32_t background;
        std::uint32_t selectedBackground;
        bool star;
    };
    const TCase cases[] = {
        {"2-1-1", colours::White, colours::Grey, true},
        {"2-1-2", colours::White, colours::Grey, false},
        {"4-1-11", colours::Aqua, 0x808000, false},
        {"11-1-1", colours::Red, 0x000080, false}, // differs, but no star on red
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.number);
        const std::size_t r = rowOf.at(c.number);
        EXPECT_EQ(grid.Cells(r).Text[3], file_.ValueText(LineOf(file_, c.number), TValueSlot::Value, true));
        const TCellLook look = grid.CellLook(r, 0, r + 1);
        EXPECT_EQ(look.Background, c.background);
        EXPECT_EQ(look.Star, c.star);
        EXPECT_FALSE(look.Cross);
        EXPECT_EQ(grid.CellLook(r, 0, r).Background, c.selectedBackground);
    }

    // Closing a branch and opening it again gives the same rows; rows above stay.
    const std::vector<TParamGridRow> before = grid.Rows();
    const std::size_t heading = rowOf.at("4");
    ASSERT_TRUE(grid.ToggleExpanded(heading));
    EXPECT_LT(grid.RowCount(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(heading + 1),
                           grid.Rows().begin()));
    ASSERT_TRUE(grid.ToggleExpanded(heading));
    EXPECT_EQ(grid.Rows(), before);
    EXPECT_FALSE(grid.ToggleExpanded(rowOf.at("2-1-1")));
}

} // namespace
} // namespace tvx
