// A write through the companion ends with the converter's answer: a refusal for a
// reason the program does not know, and a refusal of a parameter that makes the
// converter's tables be read again, exit 1 and leave the converter's value as it was;
// so does a result code that means nothing, unless it turns into "accepted".
#include "cli/CliCommand.h"
#include "files/ParamFile.h"
#include "tests/cli/CliRun.h"
#include "tests/cli/CompanionFixture.h"
#include "tests/cli/SimProcess.h"
#include "tests/support/SampleModel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace tvx::cli {
namespace {

using clitest::Companion;
using clitest::TRun;
using clitest::TSimProcess;
using testing::LineOf;

constexpr const char* kUnknownReason = "A frekvenciaváltó elutasította a paraméter módosítását!";

class WriteEndings : public clitest::TCompanionTest {
protected:
    void SetUp() override {
        TCompanionTest::SetUp();
        ASSERT_EQ(testing::BuildSampleModel(model_), "");
    }
    std::string Param(const std::string& number) {
        return std::to_string(model_.ParamIndexOf(LineOf(model_, number), true));
    }

    TFrequencyConverter model_; // the sample converter
};

TEST_F(WriteEndings, SetEndsWithTheConvertersAnswer) {
    struct TCase {
        const char* menu;
        const char* value;
        const char* reason; // the simulator's refusal reason; null: it takes the value
        const char* line;   // on stderr
    };
    const TCase cases[] = {
        {"2-1-3", "30", "7", kUnknownReason},
        {"2-1-3", "30", "0", kUnknownReason},
        {"10-2-4-4", "5", "2",
         "A változtatás engedélyezés ki van kapcsolva!"}, // the tables are read again after it
        {"10-2-4-4", "5", nullptr, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.menu) + " " + c.value +
                     (c.reason ? std::string(", refused ") + c.reason : ""));
        std::vector<std::string> options{"--password-level", "3"};
        if (c.reason) options.insert(options.end(), {"--refuse", Param(c.menu) + ":" + c.reason});
        TSimProcess sim(Link(), options);
        ASSERT_TRUE(sim.Serving());
        const TRun before = Get(c.menu);
        ASSERT_EQ(before.code, kExitOk) << before.err;
        ASSERT_NE(before.out.substr(0, before.out.find('\t')), c.value) << "the value must change";

        const TRun set = Set(c.menu, c.value);
        EXPECT_EQ(set.code, c.reason ? kExitFailed : kExitOk) << set.err;
        EXPECT_NE(set.err.find(c.line), std::string::npos) << set.err;

        const TRun after = Get(c.menu);
        ASSERT_EQ(after.code, kExitOk) << after.err;
        if (c.reason)
            EXPECT_EQ(after.out, before.out);
        else
            EXPECT_EQ(after.out.substr(0, after.out.find('\t')), c.value);
    }
}

// A result code that means nothing ends the write within seconds on a line that
// keeps talking: by the converter's value, never as a lost connection.
TEST_F(WriteEndings, SetEndsAfterAResultCodeThatMeansNothing) {
    struct TCase {
        const char* odd; // the simulator's code, and what follows it
        bool written;
        const char* line; // on stderr
    };
    const TCase cases[] = {
        {"4", false, "A frekvenciaváltó ismeretlen eredménykódot adott (4), a paraméter nem íródott be."},
        {"4:500", true, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.odd);
        TSimProcess sim(Link(), {"--password-level", "3", "--odd-result", Param("2-1-3") + ":" + c.odd});
        ASSERT_TRUE(sim.Serving());
        const TRun before = Get("2-1-3");
        ASSERT_EQ(before.code, kExitOk) << before.err;
        ASSERT_NE(before.out.substr(0, before.out.find('\t')), "30.0") << "the value must change";

        const auto started = std::chrono::steady_clock::now();
        const TRun set = Set("2-1-3", "30");
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(set.code, c.written ? kExitOk : kExitFailed) << set.err;
        EXPECT_NE(set.err.find(c.line), std::string::npos) << set.err;
        EXPECT_EQ(set.err.find("Nincs kapcsolat"), std::string::npos) << set.err;
        // The companion's own limit for a transfer is two minutes.
        EXPECT_LT(took, std::chrono::seconds(30));

        const TRun after = Get("2-1-3");
        ASSERT_EQ(after.code, kExitOk) << after.err;
        if (c.written)
            EXPECT_EQ(after.out.substr(0, after.out.find('\t')), "30.0");
        else
            EXPECT_EQ(after.out, before.out);
    }
}

TEST_F(WriteEndings, DownloadWithARefusalOfUnknownReasonExitsWithOne) {
    TParamEntry& p = model_.ParamTable[model_.ParamIndexOf(LineOf(model_, "2-1-3"), true)];
    const std::uint16_t fileValue = p.Value == p.Min ? static_cast<std::uint16_t>(p.Min + 1) : p.Min;
    p.Value = fileValue;
    const std::string file = (dir_ / "set.par").string();
    {
        TScriptedMessageDialog messages;
        ASSERT_TRUE(WriteParamFile(file, model_, messages));
    }
    TSimProcess sim(Link(), {"--password-level", "3", "--refuse", Param("2-1-3") + ":200"});
    ASSERT_TRUE(sim.Serving());
    const TRun before = Get("2-1-3");
    ASSERT_EQ(before.code, kExitOk) << before.err;

    const TRun run = Companion({"download", "--port", Link(), file});
    EXPECT_EQ(run.code, kExitFailed) << run.err;
    EXPECT_NE(run.err.find(kUnknownReason), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("nem került letöltésre"), std::string::npos) << run.err;
    EXPECT_EQ(Get("2-1-3").out, before.out);
}

} // namespace
} // namespace tvx::cli
