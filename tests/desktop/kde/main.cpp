// Runs the KDE plugin's tests inside a GUI application (previews arrive as
// pixmaps), headless: QT_QPA_PLATFORM=offscreen comes from the environment,
// where KIO's workers find it too; a -platform argument would reach them
// and make them abort.

#include "test_environment.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    if (!ZELDesktopTest::SetUpEnvironment()) {
        fprintf(stderr, "cannot set up the test folders\n");
        return 1;
    }
    int result = 0;
    {
        QGuiApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    ZELDesktopTest::TearDownEnvironment();
    return result;
}
