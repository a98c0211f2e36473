#pragma once
// A companion test against tarvolinex-sim in a folder of its own: the program's
// paths (table cache, settings) point into it, and the simulator's pseudo-terminal
// lies there too.
#include "base/AppPaths.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <string>

namespace tvx::clitest {

class TCompanionTest : public ::testing::Test {
protected:
    void SetUp() override { SetAppPaths(TAppPaths(dir_ / "tarvolinex", dir_ / "config")); }
    void TearDown() override { SetAppPaths(saved_); }
    std::string Link() const { return (dir_ / "zym").string(); }
    TRun Get(const std::string& menu) { return Companion({"get", "--port", Link(), menu}); }
    TRun Set(const std::string& menu, const std::string& value) {
        return Companion({"set", "--port", Link(), menu, value});
    }

    test::TTempFolder dir_;
    TAppPaths saved_ = AppPaths();
};

} // namespace tvx::clitest
