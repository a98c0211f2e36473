// The companion's get and set against tarvolinex-sim over a pseudo-terminal.
#include "base/AppPaths.h"
#include "cli/CliCommand.h"
#include "tests/cli/CliRun.h"
#include "tests/cli/CompanionFixture.h"
#include "tests/cli/SimProcess.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace tvx::cli {
namespace {

using clitest::Companion;
using clitest::TRun;
using clitest::TSimProcess;

// A simulator with its own folders (the table cache among them) for one test.
class ParamCommands : public clitest::TCompanionTest {
protected:
    std::string Journal() const { return (dir_ / "journal.txt").string(); }
    // The simulator's journal: one line per parameter write it received.
    std::vector<std::string> Writes() const {
        std::vector<std::string> writes;
        std::ifstream in(Journal());
        for (std::string line; std::getline(in, line);)
            if (line.rfind("write ", 0) == 0) writes.push_back(line);
        return writes;
    }
};

TEST_F(ParamCommands, EveryFormatFamilyGoesThereAndBack) {
    TSimProcess sim(Link(), {"--password-level", "3"});
    ASSERT_TRUE(sim.Serving());
    struct TCase {
        const char* menu;
        const char* value;
        const char* read; // what get prints afterwards
    };
    const TCase cases[] = {
        {"2-1-3", "12,5", "12.5\tHz"},        // one decimal, typed with a comma
        {"9-2-2", "-12.5", "-12.5\t%"},       // signed
        {"2-2-3", "n", "N\ts"},               // N for zero
        {"1-2-2", "400.2", "400.2\tMWh"},     // format 11 above 327.67
        {"6-2-2", "B7", "B7\t"},              // text of 4
        {"6-2-1", "Gépház-1", "Gépház-1\t"}, // text of 8, counted in characters
        {"3-2-3", "-25", "-25.00\t%"},       // format 26, minimum -50.00: a minus
        {"7-3-2", "-100", "-100\t%"},        // format 24 at its negative minimum
        {"2-3-2", "Soros", "Soros\t"},        // selector by its option's text
        {"2-3-2", "#4", "Busz\t"},           // ... and by its place in the list
        {"11-22-1", "3-2", "3-2\t"},          // a menu reference by menu number
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.menu);
        const TRun set = Set(c.menu, c.value);
        EXPECT_EQ(set.code, kExitOk) << set.err;
        const TRun get = Get(c.menu);
        EXPECT_EQ(get.code, kExitOk) << get.err;
        EXPECT_EQ(get.out, std::string(c.read) + "\n");
    }
}

TEST_F(ParamCommands, RefusalsAndFailuresExitWithOneAndSayWhy) {
    struct TCase {
        std::vector<std::string> sim;
        std::string command; // "set" or "get"
        const char* menu;
        const char* value;
        const char* line;
    };
    const TCase cases[] = {
        {{"--refuse", "25:2"}, "set", "2-2-3", "5", "A változtatás engedélyezés ki van kapcsolva!"},
        {{}, "set", "8-3-1", "90", "A paraméter csak telepítői jelszó megadása után módosítható!"},
        {{"--out-of-limits", "25"}, "set", "2-2-3", "5", "A paraméter értéke határértéken kívül esik!"},
        {{"--running", "--no-reasons"}, "set", "2-1-1", "40", "A paraméter üzem közben nem módosítható!"},
        {{"--never-echo"}, "set", "2-2-3", "5", "A paraméter letöltése nem sikerült!"},
        {{"--never-echo"}, "get", "2-2-3", "", "A paraméter kiolvasása nem sikerült!"},
        {{}, "set", "2-2-3", "abc", "Hibás érték!"},
        {{}, "set", "2-2-3", "99", "Határértéken kívüli érték!"},
        {{}, "set", "2-3-2", "Nincs ilyen", "Határértéken kívüli érték!"},
        {{}, "get", "2-1", "", "nem paraméter"},
        {{}, "get", "9-9-9", "", "Nincs 9-9-9"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.command + " " + c.menu + " " + c.value);
        TSimProcess sim(Link(), c.sim);
        ASSERT_TRUE(sim.Serving());
        const TRun r = c.command == "set" ? Set(c.menu, c.value) : Get(c.menu);
        EXPECT_EQ(r.code, kExitFailed);
        EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

TEST_F(ParamCommands, WhatTheModifyDialogRefusesIsNeverSent) {
    // Writes of every parameter allowed: only the companion's own checks refuse.
    TSimProcess sim(Link(), {"--password-level", "3", "--journal", Journal()});
    ASSERT_TRUE(sim.Serving());
    struct TCase {
        const char* menu;
        const char* value;
        const char* line;
    };
    const TCase cases[] = {
        {"2-1-3", "12.34", "Hibás érték!"},                // one decimal shown, two typed
        {"1-2-2", "400.25", "Hibás érték!"},               // format 11 above 327.67: tenths only
        {"2-2-3", "-5", "Hibás érték!"},                   // no minus in this format
        {"5-1-1-2", "-1", "Hibás érték!"},                 // format 25 whose minimum is 0: no minus
        {"3-2-3", "-60", "Határértéken kívüli érték!"},    // format 26 below its minimum, -50.00
        {"6-2-1", "ABCDEFGHIJ", "A szöveg túl hosszú: legfeljebb 8 karakter."}, // not cut
        {"6-2-2", "ÁRBOC", "A szöveg túl hosszú: legfeljebb 4 karakter."},      // characters, not bytes
        {"6-2-2", "ЖЖ", "A szöveg olyan karaktert tartalmaz, amelyet a frekvenciaváltó nem tud megjeleníteni."},
        {"11-22-1", "2-5", "Nem választható érték!"},      // no line has this menu number
        {"2-1-3", "600.1", "Határértéken kívüli érték!"},  // above the maximum, 600.0
        {"2-2-1", "0", "Határértéken kívüli érték!"},      // below the minimum, 0.1
        {"5-1-1-1", "Tartalék", "Nem választható érték!"}, // options the converter does not offer
        {"5-1-1-1", "#15", "Nem választható érték!"},      // past the 14 offered options
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.menu) + " " + c.value);
        const TRun before = Get(c.menu);
        ASSERT_EQ(before.code, kExitOk) << before.err;
        const TRun r = Set(c.menu, c.value);
        EXPECT_EQ(r.code, kExitFailed);
        EXPECT_EQ(r.err, std::string(c.line) + "\n");
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_EQ(Get(c.menu).out, before.out);
    }
    EXPECT_EQ(Writes(), std::vector<std::string>{});

    // The journal does see a write the checks let through.
    EXPECT_EQ(Set("2-1-3", "12.3").code, kExitOk);
    const std::vector<std::string> writes = Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].rfind("write 22 123 ", 0), 0u) << writes[0];
}

TEST_F(ParamCommands, Usage) {
    EXPECT_EQ(Companion({"get", "2-1-3"}).code, kExitUsage);
    EXPECT_EQ(Companion({"set", "--port", "SIM", "2-1-3"}).code, kExitUsage);
}

} // namespace
} // namespace tvx::cli
