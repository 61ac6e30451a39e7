// Calmira's widget tests: drawn offscreen, under one application object for
// the test process, with a runtime folder of their own.
#include "vrdn/testing/TempDir.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <sys/stat.h>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const vrdn::testing::TempDir runtimeFolder;
    const std::string folder = runtimeFolder.Path().string();
    ::chmod(folder.c_str(), S_IRWXU);
    qputenv("XDG_RUNTIME_DIR", folder.c_str());
    const QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
