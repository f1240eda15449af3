/*
 * Builds the game's data folder, offline sound device and three windows for a test, and plays the
 * user towards them. A polling timer watches for modal boxes, notes each one and presses its
 * button, after first letting the queued sound play out into playedWhileBoxUp_. Tests call
 * startGame() themselves, so they can still change the data files that the constructor wrote.
 */
#include "game_windows_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <filesystem>

#include "game/program_folder.h"
#include "platform/offline_audio.h"
#include "tests/support/sound_files.h"
#include "tests/support/wav_builder.h"
#include "tests/support/whole_files.h"

namespace platform = sonomerge::platform;

namespace game::test {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

// Four seconds at the mixer's default rate: far longer than all the cues a test queues.
constexpr uint32_t PlayOutBytes = 4 * 11025;

}  // namespace

// Opening a modal box blocks the code that opened it, but the box runs an event loop of its own.
// The timer keeps firing in that loop, which is how the box gets its answer.
BoxAnswerer::BoxAnswerer(std::function<void()> beforeAnswer) : beforeAnswer_(std::move(beforeAnswer)) {
    connect(&poller_, &QTimer::timeout, this, &BoxAnswerer::answerModalBox);
    poller_.start(5);
}

void BoxAnswerer::answerModalBox() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    auto* box = qobject_cast<QMessageBox*>(modal);
    // Another kind of dialog fails the test but is still closed, as the blocked caller would
    // otherwise never return.
    if (!box) {
        ADD_FAILURE() << "unexpected dialog " << modal->metaObject()->className();
        modal->close();
        return;
    }
    SeenBox seen{box->windowTitle(), box->text(), box->icon(), {}};
    QAbstractButton* ok = nullptr;
    for (QAbstractButton* button : box->buttons()) {
        seen.buttons << button->text();
        if (button->text() == QStringLiteral("OK")) ok = button;
    }
    seen_.push_back(seen);
    beforeAnswer_();
    // A box without an "OK" is closed, so that its event loop ends too.
    if (ok)
        QTest::mouseClick(ok, Qt::LeftButton);
    else
        box->close();
}

// The callback stores into playedWhileBoxUp_, which is declared before answerer_ and so outlives
// it.
GameWindows::GameWindows()
    : clickSamples_(testing_support::Pattern(700, 1)), answerer_([this] { playedWhileBoxUp_.push_back(playOut()); }) {
    removeDatFolder();
    std::filesystem::create_directories(DatFolder());
    writeDatFile("my.dat", StoredRecords);
    writeDatFile("roll.dat", "\x82\xdc\x82\xbe\r\nend\r\n");
    writeDatFile("1.wav", testing_support::WaveFileBytes(clickSamples_));
    platform::offline::install();
}

// The windows go first, while the sound device and the data folder they were built on are still
// there.
GameWindows::~GameWindows() {
    epilogueWindow_.reset();
    storyWindow_.reset();
    mainWindow_.reset();
    platform::offline::uninstall();
    removeDatFolder();
}

void GameWindows::writeDatFile(std::string_view name, std::string_view bytes) const {
    WriteFileBytes(DatFilePath(name), bytes);
}

std::string GameWindows::readDatFile(std::string_view name) const { return ReadFileBytes(DatFilePath(name)); }

void GameWindows::removeDatFolder() const { std::filesystem::remove_all(DatFolder()); }

void GameWindows::startGame() {
    mainWindow_ = std::make_unique<TForm1>();
    storyWindow_ = std::make_unique<TForm2>();
    epilogueWindow_ = std::make_unique<TForm3>();
    mainWindow_->show();
}

void GameWindows::letTheSoundStart() {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow_.get()));
    QTest::qWait(100);
}

void GameWindows::clickAsPlayer(QWidget* control) {
    QWidget* window = control->window();
    const QPoint at = control->mapTo(window, control->rect().center());
    // childAt() skips hidden widgets, so a hidden or covered control does not get the click; what
    // the player would see at that point does. Where no child lies there, the window itself is
    // clicked.
    QWidget* target = window->childAt(at);
    if (!target) target = window;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, at));
}

void GameWindows::closeAndExpectANormalEnd() {
    mainWindow_->close();
    EXPECT_FALSE(mainWindow_->isVisible());
    // The constructor stored 150, 3 and 0; the start raises the middle count to 4 and leaves the
    // others alone.
    EXPECT_EQ(readDatFile("my.dat"), "150\r\n4\r\n0\r\n");
    EXPECT_TRUE(answerer_.seen().empty());
}

std::vector<uint8_t> GameWindows::playOut() { return platform::offline::advance(PlayOutBytes); }

size_t GameWindows::clickCues(const std::vector<uint8_t>& played) const {
    // The mixer never mixes the last byte of a play.
    const std::vector<uint8_t> heard(clickSamples_.begin(), clickSamples_.end() - 1);
    return testing_support::FindAll(played, heard).size();
}

}  // namespace game::test
