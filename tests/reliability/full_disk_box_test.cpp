// What the player sees when the disk is full at the end: the standard error box naming my.dat
// and the failure, then the window closes; the records stored before are still there.

#include "game_windows_fixture.h"
#include "toolkit/application_title.h"

#include <QApplication>
#include <csignal>
#include <sys/resource.h>

namespace game::test {
namespace {

// Files of this process may not grow past a few bytes while it lives; a write beyond fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        savedAction_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limited{bytes, saved_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedAction_);
    }

private:
    rlimit saved_{};
    void (*savedAction_)(int) = SIG_DFL;
};

using FullDisk = GameWindows;

TEST_F(FullDisk, ErrorBoxNamesTheRecordsFileAndTheWindowStillCloses) {
    startGame();
    {
        const FileSizeLimit full(4);
        mainWindow_->close();
    }

    EXPECT_FALSE(mainWindow_->isVisible());
    ASSERT_EQ(answerer_.seen().size(), 1u);
    const SeenBox& box = answerer_.seen()[0];
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.title, toolkit::applicationTitle());
    EXPECT_TRUE(box.text.contains(QStringLiteral("my.dat"))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("File too large"))) << box.text.toStdString();
    EXPECT_EQ(readDatFile("my.dat"), StoredRecords);
}

}  // namespace
}  // namespace game::test
