// A monkey on the title and story screens (and the epilogue the secret start opens): thousands
// of random presses, releases and keys, seeded and so reproducible, every dialog answered at
// random. Nothing crashes, no scene runs twice, the score stays within what the story can give,
// and the program ends cleanly.

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <QPushButton>
#include <algorithm>
#include <fstream>
#include <map>
#include <random>

#include "game/game_random.h"
#include "game/program_folder.h"
#include "game/records.h"
#include "tests/support/modal_answer.h"
#include "story_fixture.h"

namespace storytest {
namespace {

constexpr int EventCount = 5000;
// Every award at most once: the positive ones in tens, and the two losses.
constexpr int32_t HighestScore = (5 + 5 + 5 + 15 + 7 + 10 + 5 + 5 + 15 + 19 + 5 + 5 + 19 + 10) * 10;
constexpr int32_t LowestScore = (-3 - 5) * 10;

// The two confirmations may be declined and asked again; every other scene runs once at most.
const char* const RepeatableScenes[] = {"Image1", "moji_l5"};
const char* const Scenes[] = {"binta", "Image1", "neko1", "neko2",   "hana1",   "rupin1", "hana2", "rupin2",  "coin1",
                              "coin2", "maou1",  "maou2", "moji_l3", "moji_l4", "neko3",  "brad",  "moji_l5", "rupin3"};

struct MonkeyCase {
    const char* name;
    uint32_t seed;
    StoredRecords stored;  // a finished run shows the secret start button on the title screen
};

void PrintTo(const MonkeyCase& c, std::ostream* os) { *os << c.name; }

class Monkey : public StoryFixture, public ::testing::WithParamInterface<MonkeyCase> {
protected:
    // The program's three windows as start-up makes them, the title screen showing.
    void openTitleScreen(StoredRecords stored) {
        std::ofstream(game::DatFilePath("my.dat"), std::ios::binary) << stored.best << "\r\n"
                                                                     << stored.plays << "\r\n"
                                                                     << stored.finished << "\r\n";
        form1 = std::make_unique<game::TForm1>();
        form2 = std::make_unique<game::TForm2>();
        form3 = std::make_unique<game::TForm3>();
        form1->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form1.get()));
    }

    void countSceneRuns() {
        // The reset button is off the screen but in the tab order: keys can reach it.
        QObject::connect(form1->Button1, &QPushButton::clicked, [this] { resetPressed_ = true; });
        for (const char* name : Scenes) {
            auto* scene = qobject_cast<toolkit::Control*>(control(name));
            ASSERT_NE(scene, nullptr) << name;
            QObject::connect(scene, &toolkit::Control::clicked, [this, name] { ++runs_[name]; });
        }
    }

    void queueRandomAnswers(int count) {
        static const QString Buttons[] = {QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)"),
                                          QStringLiteral("OK")};
        for (int i = 0; i < count; ++i) {
            const uint32_t pick = random_() % 4;
            if (pick == 3)
                testing_support::closeWhenModal();
            else
                testing_support::pressWhenModal(Buttons[pick]);
        }
    }

    QWidget* visibleWindow() const {
        for (QWidget* window : {static_cast<QWidget*>(form2.get()), static_cast<QWidget*>(form1.get()),
                                static_cast<QWidget*>(form3.get())})
            if (window->isVisible()) return window;
        return nullptr;
    }

    void randomEvent(QWidget* window) {
        static const Qt::MouseButton Buttons[] = {Qt::LeftButton, Qt::LeftButton, Qt::LeftButton, Qt::RightButton,
                                                  Qt::MiddleButton};
        static const Qt::Key Keys[] = {Qt::Key_Space, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab,
                                       Qt::Key_Y,     Qt::Key_N,      Qt::Key_F4,     Qt::Key_Up};
        const QPoint place(int(random_() % uint32_t(window->width())), int(random_() % uint32_t(window->height())));
        const Qt::MouseButton button = Buttons[random_() % std::size(Buttons)];
        switch (random_() % 4) {
            case 0:
                QTest::mousePress(window->windowHandle(), button, Qt::NoModifier, place);
                break;
            case 1:
                QTest::mouseRelease(window->windowHandle(), button, Qt::NoModifier, place);
                break;
            case 2:
                QTest::mouseClick(window->windowHandle(), button, Qt::NoModifier, place);
                break;
            default:
                QTest::keyClick(window->windowHandle(), Keys[random_() % std::size(Keys)],
                                random_() % 5 == 0 ? Qt::AltModifier : Qt::NoModifier);
                break;
        }
    }

    std::mt19937 random_;
    std::map<std::string, int> runs_;
    bool resetPressed_ = false;
};

TEST_P(Monkey, RandomPlayNeverBreaksTheStory) {
    random_.seed(GetParam().seed);
    queueRandomAnswers(400);
    ASSERT_NO_FATAL_FAILURE(openTitleScreen(GetParam().stored));
    game::RandSeed(GetParam().seed);  // after the start-up's own Randomize
    ASSERT_NO_FATAL_FAILURE(countSceneRuns());

    int32_t finishedBefore = game::SecretUnlocked;
    for (int event = 0; event < EventCount; ++event) {
        QWidget* window = visibleWindow();
        if (!window) break;  // the player quit through the quit picture
        randomEvent(window);
        if (event % 50 == 0) QTest::qWait(1);  // the story's timers run too
        ASSERT_GE(game::Score, LowestScore) << "event " << event;
        ASSERT_LE(game::Score, HighestScore) << "event " << event;
    }
    for (const auto& [name, count] : runs_) {
        if (std::find(std::begin(RepeatableScenes), std::end(RepeatableScenes), name) == std::end(RepeatableScenes)) {
            EXPECT_LE(count, 1) << name;
        }
    }
    EXPECT_LE(game::SecretUnlocked - finishedBefore, 1) << "the ending ran twice";

    if (form1->isVisible() || form2->isVisible() || form3->isVisible()) form1->close();
    QApplication::processEvents();
    const StoredRecords stored = storedRecords();
    const StoredRecords before = GetParam().stored;
    EXPECT_EQ(stored.plays, resetPressed_ ? 0 : before.plays + 1);
    EXPECT_GE(stored.best, resetPressed_ ? 0 : before.best);
    EXPECT_LE(stored.finished, before.finished + 1);
    EXPECT_FALSE(form1->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Seeds, Monkey,
                         ::testing::Values(MonkeyCase{"first_start", 1, {0, 0, 0}}, MonkeyCase{"second", 2, {40, 2, 0}},
                                           MonkeyCase{"third", 3, {40, 2, 0}},
                                           MonkeyCase{"secret_unlocked", 20261219, {300, 9, 1}},
                                           MonkeyCase{"secret_unlocked_again", 77, {300, 9, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace storytest
