// Entry point of the tests without windows.
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    tvx::test::InstallTestFolders();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    tvx::test::RemoveTestFolders();
    return result;
}
