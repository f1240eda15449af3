// The game's window tests: run from a copy with folders of its own, one application object,
// headless unless told otherwise, the game's font names in place.

#include <QApplication>
#include <gtest/gtest.h>

#include "program_copy.h"
#include "toolkit/fonts.h"

int main(int argc, char** argv)
{
    if (const auto status = game::test::RunFromFreshCopy(argc, argv))
        return *status;
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    toolkit::registerFontSubstitutes();
    return RUN_ALL_TESTS();
}
