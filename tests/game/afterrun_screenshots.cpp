// Writes pictures of the main window after a run (mid-wipe, rolling, finished) and of the
// epilogue (eye closed and winking) into a folder, to look at by eye:
//   afterrun_screenshots OUTPUT_FOLDER [DATA_FOLDER]
// DATA_FOLDER holds the dat/ and cg/ to use; without it the pictures and the roll are made here.
// The README's after-run picture is afterrun-rolling.png on the built game's own data
// (DATA_FOLDER build/bin, SDL_AUDIODRIVER=dummy): 47 s after the end of a run.
// The program lives in a folder of its own: it replaces the dat/ and cg/ beside it.

#include <QApplication>
#include <QDir>
#include <filesystem>
#include <iostream>

#include "game/epilogue_window.h"
#include "game/main_window.h"
#include "game/program_folder.h"
#include "game/roll_state.h"
#include "game/story_window.h"
#include "after_run_clock.h"
#include "game_files.h"
#include "toolkit/fonts.h"

namespace {

namespace fs = std::filesystem;
using namespace game;

QImage MadePicture(int index) {
    QImage picture(60, 80, QImage::Format_RGB32);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 60; ++x) {
            const int dx = x - 30, dy = y - 40;
            const bool disc = dx * dx + dy * dy < (10 + 2 * index) * (10 + 2 * index);
            picture.setPixel(x, y,
                             disc ? qRgb(255 - 20 * index, 80 + 15 * index, 40) : qRgb(20 * index, 40, 120 + x + y));
        }
    return picture;
}

void MakeData() {
    using namespace game::test;
    WriteRollFile({Cp932(QStringLiteral("ポムレット")), "", Cp932(QStringLiteral("あそんでくれて")),
                   Cp932(QStringLiteral("ありがとう！")), "", Cp932(QStringLiteral("― とうじょうじんぶつ ―")),
                   Cp932(QStringLiteral("とてもとてもながいぎょうはみぎのはしできれます")), "end"});
    WriteRecordsFile(0, 0, 1);
    WritePicture("pic_bak.bmp", NumberedPicture(240, 320, 0));
    for (int i = 0; i < 10; ++i) WritePicture("pic" + std::to_string(i) + ".bmp", MadePicture(i));
}

void CopyData(const fs::path& from) {
    for (const char* folder : {"dat", "cg"})
        fs::copy(from / folder, ProgramFolder() / folder,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void Save(QWidget* window, const QString& folder, const char* name) {
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    if (!window->grab().save(path)) std::cerr << "cannot write " << path.toStdString() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: afterrun_screenshots OUTPUT_FOLDER [DATA_FOLDER]\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    toolkit::useTheNamedFaces();
    game::test::ResetDataFolders();
    if (argc > 2)
        CopyData(fs::absolute(argv[2]));
    else
        MakeData();
    const QString output = QString::fromLocal8Bit(argv[1]);

    TForm1 mainWindow;
    TForm2 storyWindow;
    TForm3 epilogueWindow;

    // The run: the start hides the title, the ending shows the window again and starts the timers.
    mainWindow.start_bClick();
    storyWindow.hide();
    mainWindow.show();
    game::test::AfterRunClock clock(mainWindow);
    clock.runUntil(15000 + 8 * 60);
    Save(&mainWindow, output, "afterrun-mid-wipe.png");
    clock.runUntil(47000);
    Save(&mainWindow, output, "afterrun-rolling.png");
    clock.runUntilTheRollEnds();
    Save(&mainWindow, output, "afterrun-finished.png");

    epilogueWindow.pic2->hide();
    Save(&epilogueWindow, output, "epilogue.png");
    epilogueWindow.pic2->show();
    Save(&epilogueWindow, output, "epilogue-wink.png");
    epilogueWindow.l1MouseDown();
    Save(&epilogueWindow, output, "epilogue-dedication.png");
    return 0;
}
