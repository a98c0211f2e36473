// Entry point of the window tests: one application object for the whole run.
#include "tests/support/TestFolders.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
#ifdef TVX_TEST_SCREEN_CONFIG
    // Tests that need a screen of a given size describe it to the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TVX_TEST_SCREEN_CONFIG);
#else
    // Test discovery runs the program at build time, where no display may exist.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // Before the application object, which may look into the home folder.
    tvx::test::InstallTestFolders();
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    tvx::test::RemoveTestFolders();
    return result;
}
