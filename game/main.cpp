// Start-up: the application object, the three windows, the message loop.

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <exception>
#include <memory>

#include "game/epilogue_window.h"
#include "game/main_window.h"
#include "game/stop_signals.h"
#include "game/story_window.h"
#include "toolkit/dialogs.h"
#include "toolkit/fonts.h"

int main(int argc, char** argv)
{
    game::StopSignals::installHandlers();
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("ポムレット"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/main/icon.png")));
    toolkit::registerFontSubstitutes();

    // Listening before the main window is built, so that a stop also ends a start-up error box.
    game::StopSignals stopSignals;
    std::unique_ptr<game::TForm1> mainWindow;
    try {
        mainWindow = std::make_unique<game::TForm1>();
    } catch (const std::exception& error) {
        // The main window could not be built: no game window, records untouched.
        std::fprintf(stderr, "pomlette: %s\n", error.what());
        toolkit::showErrorBox(nullptr, QString::fromLocal8Bit(error.what()));
        return 1;
    }
    game::TForm2 storyWindow;
    game::TForm3 epilogueWindow;

    // A stop from a terminal or a logout closes the main window as its close box does.
    QObject::connect(&stopSignals, &game::StopSignals::stopRequested, mainWindow.get(), &QWidget::close);

    mainWindow->show();
    return QApplication::exec();
}
