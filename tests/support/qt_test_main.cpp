// A GoogleTest main for tests that need a QApplication (widgets, offscreen).
#include <QApplication>
#include <gtest/gtest.h>

#include "toolkit/fonts.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("ポムレット"));
    toolkit::registerFontSubstitutes();
    return RUN_ALL_TESTS();
}
