// Edits of a set with no converter behind it: steps undone and redone back to the
// opened state, the marks of edited lines, and whether the present state is on disk.
#include "params/ParamSetEdits.h"
#include "sim/model/SimModel.h"
#include "tests/support/DecimalSeparatorScope.h"
#include "tests/support/SampleModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvx {
namespace {

using testing::LineOf;
using testing::Trimmed;

class ParamSetEditsTest : public ::testing::Test {
public:
    void SetUp() override { ASSERT_EQ(testing::BuildSampleModel(model_), ""); }
    std::string Value(const std::string& number) {
        return Trimmed(model_.ValueText(LineOf(model_, number), TValueSlot::Value, true));
    }
    TEntryMessage Set(TParamSetEdits& edits, const std::string& number, const std::string& text) {
        return edits.SetValue(LineOf(model_, number), text);
    }

    testsupport::TDecimalSeparatorScope comma_{","};
    TFrequencyConverter model_;
};

TEST_F(ParamSetEditsTest, UndoAndRedoWalkTheStepsAndTheMarksFollow) {
    TParamSetEdits edits(model_);
    const std::string number = Value("2-1-3"), text = Value("6-2-1");
    EXPECT_FALSE(edits.Unsaved());
    EXPECT_FALSE(edits.CanUndo());

    ASSERT_EQ(Set(edits, "2-1-3", "12,3"), TEntryMessage::None);
    ASSERT_EQ(Set(edits, "6-2-1", "PUMPA"), TEntryMessage::None);
    // A refusal and a value equal to the present one are no steps.
    EXPECT_EQ(Set(edits, "2-1-3", "600,1"), TEntryMessage::OutsideLimits);
    EXPECT_EQ(Set(edits, "2-1-3", "12,3"), TEntryMessage::None);
    EXPECT_TRUE(edits.Unsaved());
    EXPECT_TRUE(edits.Edited(LineOf(model_, "2-1-3")));
    EXPECT_TRUE(edits.Edited(LineOf(model_, "6-2-1")));
    EXPECT_FALSE(edits.Edited(LineOf(model_, "2-1-1")));

    ASSERT_TRUE(edits.Undo());
    EXPECT_EQ(Value("6-2-1"), text);
    EXPECT_FALSE(edits.Edited(LineOf(model_, "6-2-1")));
    EXPECT_EQ(Value("2-1-3"), "12,3");
    ASSERT_TRUE(edits.Undo());
    EXPECT_EQ(Value("2-1-3"), number);
    EXPECT_FALSE(edits.Undo());
    EXPECT_TRUE(edits.AtOpenedState());
    EXPECT_FALSE(edits.Unsaved()) << "back at the state on disk";

    ASSERT_TRUE(edits.Redo());
    EXPECT_EQ(Value("2-1-3"), "12,3");
    // A new step after an undo drops the steps ahead.
    ASSERT_EQ(Set(edits, "2-2-3", "7"), TEntryMessage::None);
    EXPECT_FALSE(edits.CanRedo());
    EXPECT_EQ(Value("6-2-1"), text);
}

TEST_F(ParamSetEditsTest, SavedStateAndTheOneNeverOnDisk) {
    TParamSetEdits edits(model_);
    ASSERT_EQ(Set(edits, "2-1-3", "12,3"), TEntryMessage::None);
    edits.Saved();
    EXPECT_FALSE(edits.Unsaved());
    EXPECT_FALSE(edits.AtOpenedState());
    ASSERT_TRUE(edits.Undo());
    EXPECT_TRUE(edits.Unsaved()) << "the file holds the edit";
    // Branching away from the saved step loses it: unsaved until saved again.
    ASSERT_EQ(Set(edits, "2-2-3", "7"), TEntryMessage::None);
    ASSERT_TRUE(edits.Undo());
    EXPECT_TRUE(edits.Unsaved());

    // A new set was never written: unsaved even untouched.
    TFrequencyConverter fresh;
    ASSERT_EQ(testing::BuildSampleModel(fresh), "");
    TParamSetEdits prepared(fresh, false);
    EXPECT_TRUE(prepared.Unsaved());
}

TEST_F(ParamSetEditsTest, DefaultsSetThroughAChangeAreOneStep) {
    TParamSetEdits edits(model_);
    ASSERT_EQ(Set(edits, "2-1-3", "12,3"), TEntryMessage::None);
    ASSERT_EQ(Set(edits, "2-2-3", "7"), TEntryMessage::None);
    const bool changed = edits.Change([&] {
        for (std::size_t m = 0; m < model_.LineCount(); ++m) model_.ResetToDefault(m);
    });
    EXPECT_TRUE(changed);
    EXPECT_EQ(Value("2-2-3"), Trimmed(model_.ValueText(LineOf(model_, "2-2-3"), TValueSlot::Default, true)));
    ASSERT_TRUE(edits.Undo());
    EXPECT_EQ(Value("2-1-3"), "12,3");
    EXPECT_EQ(Value("2-2-3"), "7,0");

    // A change that throws half way leaves nothing behind.
    EXPECT_THROW(edits.Change([&] {
        model_.ParamTable[model_.ParamIndexOf(LineOf(model_, "2-1-3"), true)].Value = 1;
        throw TRangeError("tables");
    }),
                 TRangeError);
    EXPECT_EQ(Value("2-1-3"), "12,3");
    EXPECT_TRUE(edits.CanRedo());
}

} // namespace
} // namespace tvx

namespace tvx {
namespace {

// A prepared set's menu references hold a default word whose meaning is not settled:
// each is to be reviewed until it is edited, and after a save and a new opening while
// it still holds that word. An opened converter's set has nothing to review.
TEST(ParamSetEditsReview, APreparedSetsMenuReferencesAreReviewedUntilEdited) {
    testsupport::TDecimalSeparatorScope comma{","};
    TFrequencyConverter model;
    ASSERT_EQ(SamplePreparedSet(model), "");
    const auto review = [&](const TParamSetEdits& edits) {
        std::vector<std::string> numbers;
        for (std::size_t m = 0; m < model.LineCount(); ++m)
            if (edits.ToReview(m)) numbers.push_back(Trimmed(model.MenuNumberText(m, true)));
        return numbers;
    };
    {
        TParamSetEdits edits(model, false);
        EXPECT_EQ(review(edits), (std::vector<std::string>{"11-22-1", "11-22-2", "11-22-3"}));
        ASSERT_EQ(edits.SetValue(LineOf(model, "11-22-2"), "2-1-3"), TEntryMessage::None);
        EXPECT_EQ(review(edits), (std::vector<std::string>{"11-22-1", "11-22-3"}));
        ASSERT_TRUE(edits.Undo());
        EXPECT_EQ(review(edits), (std::vector<std::string>{"11-22-1", "11-22-2", "11-22-3"}));
        ASSERT_TRUE(edits.Redo());
    }
    // Opened again as saved: the edited reference holds a word of its own now.
    TParamSetEdits reopened(model);
    EXPECT_EQ(review(reopened), (std::vector<std::string>{"11-22-1", "11-22-3"}));

    TFrequencyConverter read;
    ASSERT_EQ(testing::BuildSampleModel(read), "");
    TParamSetEdits converters(read);
    for (std::size_t m = 0; m < read.LineCount(); ++m) EXPECT_FALSE(converters.ToReview(m)) << m;
}

} // namespace
} // namespace tvx
