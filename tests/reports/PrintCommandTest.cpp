// The companion's print command: a parameter file's pages in a PDF file on A4,
// as many as the print layout makes for the same choices, and its refusals.
#include "cli/CliCommand.h"
#include "files/ParamFile.h"
#include "reports/PrintLayout.h"
#include "tests/cli/CliRun.h"
#include "tests/support/SampleModel.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

namespace tvx::cli {
namespace {

using clitest::TRun;

// Page objects of a PDF file ("/Type /Page", not "/Type /Pages").
int PdfPages(const std::string& pdf) {
    // The trailing non-letter class keeps "/Type /Pages", the page-tree node, from being counted,
    // so only the leaf page objects are.
    static const std::regex page(R"(/Type\s*/Page[^a-zA-Z])");
    // The distance between the first match iterator and the end iterator is the number of
    // non-overlapping matches in the whole file.
    return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

// A4 at the companion's 300 dpi, printable everywhere.
TPrintDevice PdfA4() {
    TPrintDevice d;
    d.PhysicalWidth = d.PrintableWidth = 2479;
    d.PhysicalHeight = d.PrintableHeight = 3508;
    d.DpiX = d.DpiY = 300;
    return d;
}

class PrintCommand : public ::testing::Test {
protected:
    // Builds the sample model and saves it as set.par; every test prints that file, while model_
    // stays the in-memory copy the expected layout is computed from.
    void SetUp() override {
        ASSERT_EQ(testing::BuildSampleModel(model_), "");
        TScriptedMessageDialog messages;
        ASSERT_TRUE(WriteParamFile(Path("set.par"), model_, messages));
    }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    std::string Read(const std::string& name) const { return test::TTempFolder::Read(folder_ / name); }

    test::TTempFolder folder_;
    TFrequencyConverter model_;
};

TEST_F(PrintCommand, WritesThePagesThePrintLayoutMakes) {
    struct Case {
        std::vector<std::string> options;
        TPrintSettings settings;
    };
    // Each settings value changes only the fields its command-line option should change, so the
    // expected layout differs from the defaults in the same way the command's run does.
    TPrintSettings changed;
    changed.SelectAll = false;
    TPrintSettings paramsOnly;
    paramsOnly.MenuPoints = false;
    TPrintSettings wide;
    // The four values follow the option's order: "0,50,50,45" is left, top, right and bottom.
    wide.MarginLeft = 0, wide.MarginTop = 50, wide.MarginRight = 50, wide.MarginBottom = 45;
    const Case cases[] = {
        {{}, TPrintSettings{}},
        {{"--changed"}, changed},
        {{"--params-only"}, paramsOnly},
        {{"--margins", "0,50,50,45"}, wide},
    };
    std::set<int> counts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "defaults" : c.options[0]);
        std::vector<std::string> words = {"print", Path("set.par"), "-o", Path("set.pdf")};
        words.insert(words.end(), c.options.begin(), c.options.end());
        const TRun r = clitest::Companion(words);
        // ASSERT rather than EXPECT, because the steps that follow read a PDF that a failed run
        // may not have written.
        ASSERT_EQ(r.code, kExitOk) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        const bool never = false;
        // The expected page count is taken from laying out the same model with the same device and
        // settings, not from a fixed number; never is the cancel flag, which stays false.
        const auto pages = LayOutPrint(model_, ComputePageFrame(PdfA4(), MarginsOf(c.settings)), c.settings, never).Pages.size();
        const std::string pdf = Read("set.pdf");
        // rfind at position 0 only checks that the file starts with "%PDF-".
        EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
        EXPECT_EQ(PdfPages(pdf), static_cast<int>(pages));
        counts.insert(PdfPages(pdf));
    }
    // The choices make different documents: one page for the differing lines, more for the rest.
    EXPECT_TRUE(counts.count(1));
    EXPECT_GE(counts.size(), 3u);
}

// Each of these is refused as usage: no -o, no input, three margins, a margin of 51, a trailing
// comma, letters, a negative value or a fraction.
TEST_F(PrintCommand, UsageErrorsAndFailuresWriteNothing) {
    const std::vector<std::vector<std::string>> usage = {
        {"print", Path("set.par")},
        {"print", "-o", Path("out.pdf")},
        {"print", Path("set.par"), "-o", Path("out.pdf"), "--margins", "10,20,30"},
        {"print", Path("set.par"), "-o", Path("out.pdf"), "--margins", "10,20,30,51"},
        {"print", Path("set.par"), "-o", Path("out.pdf"), "--margins", "10,20,30,4,"},
        {"print", Path("set.par"), "-o", Path("out.pdf"), "--margins", "a,b,c,d"},
        {"print", Path("set.par"), "-o", Path("out.pdf"), "--margins", "-1,0,0,0"},
        {"print", Path("set.par"), "-o", Path("out.pdf"), "--margins", "1.5,0,0,0"},
    };
    for (const auto& words : usage) {
        const TRun r = clitest::Companion(words);
        EXPECT_EQ(r.code, kExitUsage) << words.back();
        EXPECT_NE(r.err.find("print FÁJL.par -o KIMENET.pdf"), std::string::npos) << r.err;
    }
    // A file that does not parse and an output path in a missing folder fail with kExitFailed, not
    // kExitUsage.
    test::TTempFolder::Write(folder_ / "broken.par", "not a parameter file");
    const TRun broken = clitest::Companion({"print", Path("broken.par"), "-o", Path("out.pdf")});
    EXPECT_EQ(broken.code, kExitFailed);
    EXPECT_FALSE(broken.err.empty());
    const TRun nowhere = clitest::Companion({"print", Path("set.par"), "-o", Path("missing/out.pdf")});
    EXPECT_EQ(nowhere.code, kExitFailed);
    EXPECT_NE(nowhere.err.find("A fájlt nem lehet létrehozni."), std::string::npos) << nowhere.err;
    // Every run here names out.pdf or a path in a missing folder, so its absence shows that no
    // refused run left a file behind.
    EXPECT_FALSE(std::filesystem::exists(Path("out.pdf")));
}

} // namespace
} // namespace tvx::cli
