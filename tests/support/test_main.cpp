#include "support/case_end_deletions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <clocale>
#include <memory>

// Listing needs no application object. Programs that test windows or video get a GUI application when a
// display exists (./test.sh runs ctest under xvfb-run); the rest never open a display connection.
int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    std::unique_ptr<QCoreApplication> app;
#ifdef NIMBRAL_TEST_NEEDS_DISPLAY
    const bool wantsDisplay = true;
#else
    const bool wantsDisplay = false;
#endif
    if (!wantsDisplay || (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")))
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QGuiApplication>(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    nimbral::testing::deleteLaterAtEveryCaseEnd();
    return RUN_ALL_TESTS();
}
