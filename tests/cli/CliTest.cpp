/*
 * Runs the companion's command layer in-process through Companion and checks its output. It covers
 * usage errors and their exit code, help and version output, TArgs option parsing, and the port
 * list. It also runs identify against the simulator and against a missing or silent serial port.
 * The Hungarian texts on stdout and stderr are compared exactly or by a required part.
 */
#include "cli/CliCommand.h"
#include "tests/cli/CliRun.h"
#include "tests/support/DecimalSeparatorScope.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <sstream>
#include <unistd.h>

namespace tvx::cli {
namespace {

using clitest::Companion;
using clitest::TRun;

TEST(Cli, UsageErrorsExitWithTwo) {
    struct Case {
        std::vector<std::string> words;
        const char* errPart;
    };
    // The cases are no words at all, an unknown command, and a known command given an extra word.
    // Each names a part that the error text must contain.
    const Case cases[] = {
        {{}, "Használat"},
        {{"nosuch"}, "Ismeretlen parancs: nosuch"},
        {{"ports", "extra"}, "Használat: tarvolinex-cli ports"},
    };
    for (const auto& c : cases) {
        // A placeholder names the case that has no words, where words[0] would be out of range.
        SCOPED_TRACE(c.words.empty() ? "(nothing)" : c.words[0]);
        const TRun r = Companion(c.words);
        EXPECT_EQ(r.code, kExitUsage);
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
    }
}

TEST(Cli, HelpListsEveryCommand) {
    const TRun r = Companion({"--help"});
    EXPECT_EQ(r.code, kExitOk);
    for (const auto& c : Commands()) EXPECT_NE(r.out.find(c.usage), std::string::npos) << c.name;
    EXPECT_NE(r.out.find("--version"), std::string::npos);

    const TRun version = Companion({"--version"});
    EXPECT_EQ(version.code, kExitOk);
    EXPECT_EQ(version.out, "tarvolinex-cli 9.1\n");
    EXPECT_EQ(Companion({"--version", "extra"}).code, kExitUsage);
}

TEST(Cli, OptionsTakeValuesAndUnknownOnesAreRefused) {
    TArgs args;
    std::string error;
    // An option given twice keeps its last value, ttyS1, and the positional word between the two
    // is kept.
    ASSERT_TRUE(args.Parse({"--port", "SIM", "file.par", "--port", "ttyS1"}, {"port"}, error));
    EXPECT_EQ(args.Option("port"), "ttyS1");
    EXPECT_EQ(args.Positional(), std::vector<std::string>{"file.par"});
    EXPECT_FALSE(args.Option("other"));

    TArgs missing;
    // An option with nothing after it fails, and so does one outside the allowed list. Both error
    // texts name the option.
    EXPECT_FALSE(missing.Parse({"--port"}, {"port"}, error));
    EXPECT_NE(error.find("--port"), std::string::npos);
    TArgs unknown;
    EXPECT_FALSE(unknown.Parse({"--speed", "9600"}, {"port"}, error));
    EXPECT_NE(error.find("--speed"), std::string::npos);

    // A negative value is a value; after "--" everything is.
    TArgs values;
    ASSERT_TRUE(values.Parse({"--port", "SIM", "9-2-2", "-12.5", "-,5", "--", "-x", "--port"}, {"port"}, error));
    // The "--" itself is not among the positional words.
    EXPECT_EQ(values.Positional(), (std::vector<std::string>{"9-2-2", "-12.5", "-,5", "-x", "--port"}));
    EXPECT_EQ(values.Option("port"), "SIM");
}

TEST(Cli, PortsEndWithTheSimulator) {
    const TRun r = Companion({"ports"});
    EXPECT_EQ(r.code, kExitOk);
    ASSERT_GE(r.out.size(), 4u);
    EXPECT_EQ(r.out.substr(r.out.size() - 4), "SIM\n");
    // SIM is the last line, after a line holding only a dash.
    EXPECT_NE(r.out.find("\n-\nSIM\n"), std::string::npos) << r.out;
}

TEST(Cli, IdentifyPrintsTheReadoutFieldsOfTheSimulator) {
    // A point as decimal separator for this test, which shows in the type's 7.5.
    const testsupport::TDecimalSeparatorScope point(".");
    const TRun r = Companion({"identify", "--port", "SIM"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(r.out,
              "Típus: ZYM-T075 7.5 (400V)\n"
              "Gyártási szám: 25-7.5-10542\n"
              "Gyártási idő: 2025.03\n"
              "Szoftver verzió: 8.47.1 (3127)\n"
              "Opció: HU-EMC-B\n");
}

TEST(Cli, IdentifyFailuresSayWhyInTheProgramsWords) {
    const TRun missing = Companion({"identify", "--port", "/nonexistent/ttyX"});
    EXPECT_EQ(missing.code, kExitFailed);
    EXPECT_NE(missing.err.find("Nincs ilyen soros port"), std::string::npos) << missing.err;
    EXPECT_TRUE(missing.out.empty());

    // A line on which nobody speaks: a pseudo-terminal whose other end stays quiet.
    int master = -1, slave = -1;
    // The test never writes to master, so identify on the slave's name gets no answer at all.
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const std::string path = ::ttyname(slave);
    const TRun silent = Companion({"identify", "--port", path});
    ::close(slave);
    ::close(master);
    EXPECT_EQ(silent.code, kExitFailed);
    EXPECT_EQ(silent.err, "Nincs kapcsolat\n");

    // Identify without --port, or with a positional word, is a usage error.
    EXPECT_EQ(Companion({"identify"}).code, kExitUsage);
    EXPECT_EQ(Companion({"identify", "--port", "SIM", "extra"}).code, kExitUsage);
}

} // namespace
} // namespace tvx::cli
