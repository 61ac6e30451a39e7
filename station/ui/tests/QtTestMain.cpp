// The dialogs' tests run offscreen under one QApplication per test process.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "vrdn/testing/TempDir.h"

int main(int argc, char **argv) {
    // Runs offscreen unless the environment already names a platform, so the tests need no
    // display.
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    vrdn::testing::TempDir runtime;
    // Gives Qt a private runtime directory with mode 0700, kept for the whole run.
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    ::chmod(runtime.Path().c_str(), 0700);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
