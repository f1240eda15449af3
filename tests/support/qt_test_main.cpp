// A GoogleTest main for tests that need a QApplication (widgets, offscreen).
#include <QApplication>
#include <gtest/gtest.h>

#include "toolkit/application_title.h"
#include "toolkit/fonts.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Headless unless the developer asks for a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    toolkit::setApplicationTitle(QStringLiteral("ポムレット"));
    toolkit::useTheNamedFaces();
    return RUN_ALL_TESTS();
}
