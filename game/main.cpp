// Start-up: the application object, the three windows, the message loop.

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include "game/desktop_check.h"
#include "game/epilogue_window.h"
#include "game/main_window.h"
#include "game/open_files_limit.h"
#include "game/program_folder.h"
#include "game/records.h"
#include "game/records_lock.h"
#include "game/stop_signals.h"
#include "game/story_window.h"
#include "toolkit/application_title.h"
#include "toolkit/dialogs.h"
#include "toolkit/fonts.h"

int main(int argc, char** argv) {
    // Nothing is open yet, so the records are untouched when the game cannot start.
    const game::OpenFilesRoom room = game::MakeRoomForOpenFiles();
    if (room.free < game::NeededFreeDescriptors) {
        std::fprintf(
            stderr,
            "pomlette: too few open files allowed: %ld free under a limit of %ld (ulimit -n); the game needs %ld\n",
            room.free, room.limit, game::NeededFreeDescriptors);
        return 1;
    }
    try {
        game::StopSignals::installHandlers();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pomlette: %s\n", error.what());
        return 1;
    }
    std::optional<game::DesktopCheck> desktopCheck(std::in_place, argv[0]);
    QApplication application(argc, argv);
    desktopCheck.reset();
    QApplication::setApplicationName(QStringLiteral("pomlette"));
    QApplication::setApplicationVersion(QStringLiteral(POMLETTE_VERSION));
    // Wayland shells match the windows to the desktop entry and its icon by this id.
    QApplication::setDesktopFileName(QStringLiteral(POMLETTE_APP_ID));
    toolkit::setApplicationTitle(QStringLiteral("ポムレット"));
    // Named: a picture of no named format has Qt load every image plugin to ask whether it is theirs.
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(QImage(QStringLiteral(":/main/icon.png"), "PNG"))));
    toolkit::useTheNamedFaces();

    // A stop from a terminal or a logout closes the main window as its close box does. A box open
    // at that moment (the start-up error box, say) would hold the program, so it is dismissed first.
    game::StopSignals stopSignals;
    std::unique_ptr<game::TForm1> mainWindow;
    bool stopRequested = false;
    QObject::connect(&stopSignals, &game::StopSignals::stopRequested, [&] {
        stopRequested = true;
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
        if (mainWindow) mainWindow->close();
    });

    // A second copy on the same records would overwrite what this one stores at its close.
    const std::filesystem::path& recordsFolder = game::TheGameFolders().records;
    const game::RecordsLock recordsLock(recordsFolder / "my.dat");
    if (!recordsLock.acquired()) {
        std::fprintf(stderr, "pomlette: another copy is running on these records\n");
        toolkit::showMessage(nullptr, QStringLiteral("ポムレットはもう動いています。"));
        return 1;
    }
    game::RemoveUnfinishedSaves(recordsFolder);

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

    if (stopRequested) {
        mainWindow->close();
        return 0;
    }
    mainWindow->show();
    const int status = QApplication::exec();
    mainWindow->letTheQueuedCuesBeHeard();
    return status;
}
