// The companion's edit: values of a parameter file changed without a converter, by
// the rules `set` applies; a refusal leaves the file exactly as it was.
#include "base/AppPaths.h"
#include "cli/CliCommand.h"
#include "files/ParamFile.h"
#include "tests/cli/CliRun.h"
#include "tests/support/DecimalSeparatorScope.h"
#include "tests/support/SampleModel.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tvx::cli {
namespace {

using clitest::Companion;
using clitest::Lines;
using clitest::TRun;
using testing::LineOf;
using testing::Trimmed;

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class EditCommand : public ::testing::Test {
public:
    void SetUp() override {
        SetAppPaths(TAppPaths(dir_ / "tarvolinex", dir_ / "config"));
        ASSERT_EQ(testing::BuildSampleModel(model_), "");
        TScriptedMessageDialog messages;
        ASSERT_TRUE(WriteParamFile(file_, model_, messages));
    }
    void TearDown() override { SetAppPaths(saved_); }

    // The value `show` prints for a line of the file at `path`.
    static std::string ValueIn(const std::string& path, const std::string& number) {
        TFrequencyConverter m;
        TScriptedMessageDialog messages;
        if (!ReadParamFile(path, m, messages)) return "(unreadable)";
        return Trimmed(m.ValueText(LineOf(m, number), TValueSlot::Value, true));
    }

    testsupport::TDecimalSeparatorScope comma_{","};
    test::TTempFolder dir_;
    TAppPaths saved_ = AppPaths();
    TFrequencyConverter model_;
    std::string file_ = (dir_ / "set.par").string();
};

TEST_F(EditCommand, EveryFormatFamilyEditedInOrderAndNothingElse) {
    const std::string out = (dir_ / "edited.par").string();
    const std::string before = Contents(file_);
    const TRun r = Companion({"edit", file_, "2-1-3=12.3", "3-2-3=-20,5", "5-1-1-1=#3", "6-2-1=PUMPA",
                              "11-22-1=2-1-1", "2-2-3=7", "2-2-3=N", "-o", out});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Contents(file_), before) << "-o leaves the file it read alone";

    EXPECT_EQ(ValueIn(out, "2-1-3"), "12,3");
    EXPECT_EQ(ValueIn(out, "3-2-3"), "-20,50");
    EXPECT_EQ(ValueIn(out, "6-2-1"), "PUMPA");
    EXPECT_EQ(ValueIn(out, "11-22-1"), "2-1-1");
    EXPECT_EQ(ValueIn(out, "2-2-3"), "N") << "pairs apply in order: the last one stays";
    EXPECT_EQ(Companion({"check", out}).code, kExitOk);

    // diff sees exactly the edited lines (2-2-3 ended where it was).
    const TRun d = Companion({"diff", file_, out});
    EXPECT_EQ(d.code, 1) << d.err;
    std::vector<std::string> numbers;
    for (const std::string& line : Lines(d.out)) numbers.push_back(line.substr(0, line.find('\t')));
    std::sort(numbers.begin(), numbers.end());
    std::vector<std::string> expected{"11-22-1", "2-1-3", "3-2-3", "5-1-1-1", "6-2-1"};
    EXPECT_EQ(numbers, expected) << d.out;
}

TEST_F(EditCommand, WithoutOutputTheFileIsReplacedAndAnUnchangedValueKeepsItsBytes) {
    const std::string before = Contents(file_);
    const std::string current = ValueIn(file_, "2-1-3");
    // The value it already has: byte for byte the same file.
    ASSERT_EQ(Companion({"edit", file_, "2-1-3=" + current}).code, kExitOk);
    EXPECT_EQ(Contents(file_), before);

    ASSERT_EQ(Companion({"edit", file_, "2-1-3=11,1"}).code, kExitOk);
    EXPECT_EQ(ValueIn(file_, "2-1-3"), "11,1");
    // Back to the value it had: the bytes it had.
    ASSERT_EQ(Companion({"edit", file_, "2-1-3=" + current}).code, kExitOk);
    EXPECT_EQ(Contents(file_), before);
}

TEST_F(EditCommand, ARefusalNamesThePairAndWritesNothing) {
    struct TCase {
        const char* pair;
        const char* message;
    };
    const TCase cases[] = {
        {"2-1-3=12,34", "Hibás érték!"},                        // one decimal shown, two typed
        {"2-2-3=-5", "Hibás érték!"},                           // no minus in this format
        {"2-1-3=600,1", "Határértéken kívüli érték!"},          // above the maximum
        {"3-2-3=-60", "Határértéken kívüli érték!"},            // below a signed minimum
        {"5-1-1-1=Tartalék", "Nem választható érték!"},         // an option the converter does not offer
        {"5-1-1-1=Nincs ilyen", "Határértéken kívüli érték!"},  // no option has this text
        {"11-22-1=2-5", "Nem választható érték!"},              // no line has this menu number
        {"6-2-1=ABCDEFGHIJ", "A szöveg túl hosszú: legfeljebb 8 karakter."},
        {"6-2-2=ЖЖ", "A szöveg olyan karaktert tartalmaz, amelyet a frekvenciaváltó nem tud megjeleníteni."},
        {"9-9-9=1", "Nincs 9-9-9 menüszámú paraméter."},
        {"2-1=1", "A 2-1 menüpont nem paraméter."},
    };
    const std::string out = (dir_ / "never.par").string();
    const std::string before = Contents(file_);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.pair);
        // A good pair before the bad one is not written either.
        const TRun r = Companion({"edit", file_, "2-1-3=11,1", c.pair});
        EXPECT_EQ(r.code, kExitFailed);
        EXPECT_EQ(r.err, std::string(c.pair) + ": " + c.message + "\n");
        EXPECT_EQ(Contents(file_), before);
        EXPECT_EQ(Companion({"edit", file_, c.pair, "-o", out}).code, kExitFailed);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    EXPECT_EQ(Companion({"edit", file_}).code, kExitUsage);
    EXPECT_EQ(Companion({"edit", file_, "2-1-3"}).code, kExitUsage);
    EXPECT_EQ(Contents(file_), before);
    const TRun missing = Companion({"edit", (dir_ / "none.par").string(), "2-1-3=1"});
    EXPECT_EQ(missing.code, kExitFailed);
    EXPECT_NE(missing.err.find(parmsg::CannotOpen), std::string::npos) << missing.err;
}

} // namespace
} // namespace tvx::cli
