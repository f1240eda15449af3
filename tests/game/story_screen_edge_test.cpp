// The story screen's edge cases: awards and their gain label, the score display, the shake,
// the quit picture, the ending's answers, queued clicks and the branches that drop controls.
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <limits>

#include "game/records.h"
#include "game/story_ending.h"
#include "tests/support/modal_answer.h"
#include "story_fixture.h"

namespace storytest {
namespace {

// These clicks lead up to moji_l5 by way of coin1 and maou1. The list stops short of moji_l5 so
// that a test can line up its dialog answers before clicking it.
const Path kToEnding = {"neko1", "hana1", "rupin1", "coin1", "maou1", "moji_l4", "neko3"};

void waitForTick(game::TForm2& form) {
    // wait() runs the event loop and comes back only once the whole emission is over, so handlers
    // connected directly to timeout have finished when the caller reads a label. On a time-out the
    // ASSERT leaves just this helper; the test is marked as failed but goes on.
    QSignalSpy tick(&form.Timer1, &toolkit::ReadoutTimer::timeout);
    ASSERT_TRUE(tick.wait(5000));
}

using StoryScreenTest = StoryFixture;

TEST_F(StoryScreenTest, TakesTheMainWindowsPlaceAtCreationOnly) {
    launch();
    EXPECT_EQ(form2->frameGeometry(), form1->frameGeometry());
    // The main window moves after the story window was created. If the story window followed it,
    // the two corners would still match and the next check would fail.
    form1->move(form1->x() + 30, form1->y() + 20);
    EXPECT_NE(form2->frameGeometry().topLeft(), form1->frameGeometry().topLeft());
}

TEST_F(StoryScreenTest, ScoreLabelsShowTheRecordsAtTheNextTick) {
    // The three numbers are the best score, the play count and the secret count, in the order
    // StoredRecords uses further down.
    launch({430, 0, 0});
    waitForTick(*form2);
    EXPECT_EQ(label("point_l")->caption(), QStringLiteral("0"));
    EXPECT_EQ(label("max_l")->caption(), QStringLiteral("最高とくてん 430点"));

    form2->AddPoints(5);
    EXPECT_EQ(label("point_l")->caption(), QStringLiteral("0")) << "the award is shown by the timer, not at once";
    waitForTick(*form2);
    EXPECT_EQ(label("point_l")->caption(), QStringLiteral("50"));
    // QRect::right() is left + width - 1, so the + 1 gives the edge just past the label. The same
    // 421 is expected for "50" and for "-20", so a wider number has to grow to the left.
    EXPECT_EQ(label("point_l")->geometry().right() + 1, 421);

    // Written straight to the global, past AddPoints, to show that the tick reads Score itself and
    // that a negative value keeps its sign.
    game::Score = -20;
    waitForTick(*form2);
    EXPECT_EQ(label("point_l")->caption(), QStringLiteral("-20"));
    EXPECT_EQ(label("point_l")->geometry().right() + 1, 421);
}

TEST_F(StoryScreenTest, AnAwardFromAHandlerThatOutlastsABeatShowsAsSoonAsItReturns) {
    launch();
    waitForTick(*form2);
    // Begun right after a beat, a handler as long as a scene's animations: past the next beat.
    using Clock = std::chrono::steady_clock;
    // Filled in by the handler below. Should a tick come before the handler ran, the caption would
    // still be "0" and the first check after the wait would fail.
    Clock::time_point handlerEnded;
    // A zero timer fires only when the event loop runs, which is inside the next waitForTick. The
    // spy is connected by then, and the locals captured by reference are still alive.
    QTimer::singleShot(0, [&] {
        form2->AddPoints(5);
        // Blocks the thread that also runs the timers, so no tick can be delivered until the
        // handler returns.
        QThread::msleep(60);
        handlerEnded = Clock::now();
    });
    waitForTick(*form2);
    const double waited = std::chrono::duration<double, std::milli>(Clock::now() - handlerEnded).count();
    EXPECT_EQ(label("point_l")->caption(), QStringLiteral("50"));
    EXPECT_LT(waited, 20) << "the score waited for the next beat";
}

struct GainCase {
    // What AddPoints is given, a tenth of the points: 19 adds 190 to Score and shows "+190". Zero
    // counts as a gain and shows "+0".
    int32_t tens;
    const char* caption;
};

// GoogleTest finds this by the argument's type, so it has to stay in the type's namespace. Without
// it a failure would print the parameter as raw bytes.
void PrintTo(const GainCase& c, std::ostream* out) { *out << c.caption; }

class GainLabelTest : public StoryFixture, public ::testing::WithParamInterface<GainCase> {};

TEST_P(GainLabelTest, AwardShowsItsGainRightAlignedAtTheLayoutPlace) {
    launch();
    form2->AddPoints(GetParam().tens);
    // Holds as an absolute value only because the run starts from a score of 0.
    EXPECT_EQ(game::Score, GetParam().tens * 10);
    toolkit::Label* gain = label("get_l");
    EXPECT_TRUE(gain->isVisible());
    EXPECT_EQ(gain->caption(), QString::fromUtf8(GetParam().caption));
    EXPECT_EQ(gain->geometry().right() + 1, 480);
    EXPECT_EQ(gain->y(), 180);
    EXPECT_EQ(gain->font().pixelSize(), 24);
}

INSTANTIATE_TEST_SUITE_P(Awards, GainLabelTest,
                         ::testing::Values(GainCase{-3, "-30"}, GainCase{-5, "-50"}, GainCase{0, "+0"},
                                           GainCase{19, "+190"}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so + 1
                             // skips the sign and the suffix carries it instead: "-30" becomes
                             // 30_tens_loss and "+0" becomes 0_tens_gain.
                             return std::string(info.param.caption + 1) + "_tens_" +
                                    (info.param.tens < 0 ? "loss" : "gain");
                         });

TEST_F(StoryScreenTest, ShakeMovesTheWindowAndPutsItBack) {
    launch();
    const QPoint home = form2->frameGeometry().topLeft();
    QList<QPoint> places;
    struct MoveRecorder : QObject {
        // A local class cannot use the variables of the function around it, so the list is handed
        // over as a pointer. It must be set before the filter is installed, as the first move
        // event writes through it.
        QList<QPoint>* places;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Move) *places << static_cast<QWidget*>(watched)->frameGeometry().topLeft();
            // False lets the event go on to the window; true would swallow it and the window would
            // miss its own moves.
            return false;
        }
    } recorder;
    recorder.places = &places;
    form2->installEventFilter(&recorder);
    form2->ShakeWindow();
    form2->removeEventFilter(&recorder);
    // One known stop, 4 pixels up and left, proves that the window really moved. The check after
    // it alone would also pass if ShakeWindow did nothing.
    EXPECT_TRUE(places.contains(home - QPoint(4, 4)));
    EXPECT_EQ(form2->frameGeometry().topLeft(), home);
}

// How a player answers a confirmation: by one of its buttons, or by its close box (no button).
void answerWith(const char* button) {
    // Called before the click that opens the dialog, because a modal dialog holds up that click
    // until it is answered.
    if (button)
        testing_support::pressWhenModal(QString::fromUtf8(button));
    else
        testing_support::closeWhenModal();
}

struct QuitCase {
    const char* name;
    const char* button;  // null: the close box
    bool quits;
};

void PrintTo(const QuitCase& c, std::ostream* out) { *out << c.name; }

class QuitPictureTest : public StoryFixture, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitPictureTest, OnlyYesEndsTheProgramWithTheRecords) {
    const QuitCase& answer = GetParam();
    launch({20, 5, 0});
    click("neko1");
    // Drops the sounds of the start and of neko1, so that the lists below hold just what the quit
    // picture caused.
    effects.clear();
    answerWith(answer.button);
    click("Image1");

    ASSERT_EQ(testing_support::answeredDialogs().size(), 1u);
    EXPECT_EQ(testing_support::answeredDialogs()[0].title, QStringLiteral("確認"));
    EXPECT_TRUE(testing_support::answeredDialogs()[0].text.contains(QStringLiteral("ホント？")));
    EXPECT_EQ(game::Score, 50);
    if (answer.quits) {
        EXPECT_EQ(effects, QStringList({"bye.wav", "1.wav", "1.wav"}));
        // The 50 points from neko1 beat the stored 20, and the play counted at launch turns 5 into
        // 6. When the answer is not Yes, the file still says 5 although that play has begun.
        EXPECT_EQ(storedRecords(), (StoredRecords{50, 6, 0}));
    } else {
        EXPECT_EQ(effects, QStringList({"bye.wav", "1.wav"}));
        EXPECT_EQ(storedRecords(), (StoredRecords{20, 5, 0})) << "my.dat is not touched";
        EXPECT_TRUE(form2->isVisible());
        EXPECT_TRUE(control("neko2")->isVisible());
        EXPECT_TRUE(control("hana1")->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, QuitPictureTest,
                         ::testing::Values(QuitCase{"yes", "はい(&Y)", true}, QuitCase{"no", "いいえ(&N)", false},
                                           QuitCase{"close_box", nullptr, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoryScreenTest, ClosingTheStoryWindowStoresThePointsSoFar) {
    launch({20, 5, 0});
    clickAll({"neko1", "neko2"});
    form2->close();
    // Two cats at 50 points each make 100, which replaces the best of 20. Closing the window asks
    // nothing here, unlike the quit picture.
    EXPECT_EQ(storedRecords(), (StoredRecords{100, 6, 0}));
}

struct DeclineCase {
    const char* name;
    const char* button;  // null: the close box
};

void PrintTo(const DeclineCase& c, std::ostream* out) { *out << c.name; }

class EndingDeclinedTest : public StoryFixture, public ::testing::WithParamInterface<DeclineCase> {};

TEST_P(EndingDeclinedTest, NothingChangesAndTheEndingCanBeClickedAgain) {
    launch();
    clickAll(kToEnding);
    ASSERT_FALSE(HasFatalFailure());
    // Taken after the path and before the dialog, so the test does not depend on what the path is
    // worth.
    const int32_t score = game::Score;
    effects.clear();

    answerWith(GetParam().button);
    click("moji_l5");
    EXPECT_EQ(effects, QStringList({"bye.wav", "1.wav"}));
    EXPECT_EQ(game::Score, score);
    EXPECT_EQ(game::BestScore, 0);
    EXPECT_EQ(game::SecretUnlocked, 0);
    EXPECT_EQ(label("moji_l1")->caption(), QStringLiteral("ところが、その時！！！"));
    // Still the gain of the last award on the path. A declined ending must not award anything, not
    // even "+0".
    EXPECT_EQ(label("get_l")->caption(), QStringLiteral("+50"));
    EXPECT_TRUE(control("moji_l5")->isVisible());
    EXPECT_TRUE(form2->isVisible());
    EXPECT_FALSE(form1->isVisible());
    EXPECT_TRUE(music.isEmpty());

    // Two answers are lined up for two dialogs in a row, the confirmation and then the result.
    // With the declined one before them, that makes the three counted below.
    testing_support::pressWhenModal(QStringLiteral("はい(&Y)"));
    testing_support::pressWhenModal(QStringLiteral("OK"));
    click("moji_l5");
    EXPECT_EQ(game::Score, score + 100);
    EXPECT_EQ(game::SecretUnlocked, 1);
    EXPECT_EQ(testing_support::answeredDialogs().size(), 3u);
    EXPECT_FALSE(form2->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Answers, EndingDeclinedTest, ::testing::Values(DeclineCase{"no", "いいえ(&N)"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only No declines: closing the dialog without an answer ends the run as Yes does.
TEST_F(StoryScreenTest, EndingClosedWithoutAnAnswerEndsTheRun) {
    launch();
    clickAll(kToEnding);
    ASSERT_FALSE(HasFatalFailure());
    const int32_t score = game::Score;
    // The first answer closes the confirmation and the second accepts the result box. A result box
    // appears only if the run really ended, so two answered dialogs are expected.
    testing_support::closeWhenModal();
    testing_support::pressWhenModal(QStringLiteral("OK"));
    click("moji_l5");
    EXPECT_EQ(game::Score, score + 100);
    EXPECT_EQ(game::SecretUnlocked, 1);
    EXPECT_EQ(testing_support::answeredDialogs().size(), 2u);
    EXPECT_FALSE(form2->isVisible());
    EXPECT_TRUE(form1->isVisible());
}

// The counters stored as 32-bit numbers go round past the largest one, as they always have.
TEST_F(StoryScreenTest, CountersWrapPastTheLargestValue) {
    constexpr int32_t largest = std::numeric_limits<int32_t>::max();
    constexpr int32_t smallest = std::numeric_limits<int32_t>::min();
    launch({0, largest, largest});
    // The play is counted at launch, so 2147483647 has already become -2147483648 before the first
    // click. The secret count wraps later, when the ending is confirmed.
    EXPECT_EQ(game::PlayCount, smallest);
    clickAll(kToEnding);
    ASSERT_FALSE(HasFatalFailure());

    testing_support::pressWhenModal(QStringLiteral("はい(&Y)"));
    testing_support::pressWhenModal(QStringLiteral("OK"));
    click("moji_l5");
    EXPECT_EQ(game::SecretUnlocked, smallest);

    form1->close();
    // The best score is compared with the game's own value because only the two counters matter
    // here. Closing the main window writes the file, and the negative numbers must survive it.
    EXPECT_EQ(storedRecords(), (StoredRecords{game::BestScore, smallest, smallest}));
}

// The two returns in a row make the empty third line. The best score is printed as passed in: -20
// beside 0 shows that the function does not compare the two.
TEST(RunResultTextTest, FiveLinesJoinedBySingleCarriageReturns) {
    EXPECT_EQ(game::RunResultText(730, 940),
              QStringLiteral("君のポイントは730点だったよ！\rおめでとう\r\rこれまでの最高得点は\r940点です"));
    EXPECT_EQ(game::RunResultText(-20, 0),
              QStringLiteral("君のポイントは-20点だったよ！\rおめでとう\r\rこれまでの最高得点は\r0点です"));
}

struct QueuedClickCase {
    const char* name;
    Path before;
    const char* clicked;
    int32_t score;  // after both clicks
    std::vector<const char*> cues;
};

void PrintTo(const QueuedClickCase& c, std::ostream* out) { *out << c.name; }

class QueuedClickTest : public StoryFixture, public ::testing::WithParamInterface<QueuedClickCase> {};

// A second click made during the first one's animation waits, then goes to what lies there by then.
TEST_P(QueuedClickTest, SecondClickGoesToWhatLiesThereAfterTheFirst) {
    const QueuedClickCase& queued = GetParam();
    launch();
    clickAll(queued.before);
    ASSERT_FALSE(HasFatalFailure());
    effects.clear();
    // Read before the first click, since that click may move or hide the control, and the second
    // click is aimed at the place and not at the control.
    const QPoint place = control(queued.clicked)->geometry().center();
    // The connection must fire once only. If the second click landed on the same control again, a
    // lasting connection would queue a third, and so on.
    QObject::connect(
        static_cast<toolkit::Control*>(control(queued.clicked)), &toolkit::Control::mousePressed, form2.get(),
        [this, place] { queueClickAt(place); }, Qt::SingleShotConnection);

    click(queued.clicked);
    // Delivers the second click if it is still waiting once the first one's handler has returned.
    QCoreApplication::processEvents();

    EXPECT_EQ(game::Score, queued.score);
    QStringList cues;
    for (const char* cue : queued.cues) cues << QLatin1String(cue);
    EXPECT_EQ(effects, cues);
}

INSTANTIATE_TEST_SUITE_P(
    Story, QueuedClickTest,
    ::testing::Values(QueuedClickCase{"cat_then_second_cat", {}, "neko1", 100, {"nya.wav", "pi.wav", "nya.wav"}},
                      QueuedClickCase{"flower_then_nothing", {"neko1"}, "hana1", 100, {"2.wav"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoryScreenTest, FlowerBeforeSecondCatLosesTheCat) {
    launch();
    // Noted while the layout is untouched, because the flower hides this cat. Clicking the bare
    // place later shows that nothing there still reacts.
    const QPoint catPlace = control("neko2")->geometry().center();
    clickAll({"neko1", "hana1"});
    EXPECT_FALSE(control("neko2")->isVisible());
    EXPECT_EQ(label("moji_l2")->caption(), QStringLiteral("モコ君がいた"));
    effects.clear();
    clickAt(catPlace);
    EXPECT_TRUE(effects.isEmpty());
    EXPECT_EQ(game::Score, 100);
}

TEST_F(StoryScreenTest, CatBeforeAttackOnTheCoin2BranchDropsAttackAndPortrait) {
    launch();
    clickAll({"neko1", "hana1", "rupin1", "coin2", "maou2", "moji_l3"});
    // Both places are read before neko3 is clicked, as that click takes the two controls away.
    const QPoint attackPlace = control("moji_l4")->geometry().center();
    const QPoint portraitPlace = control("binta")->geometry().center();
    click("neko3");
    EXPECT_FALSE(control("moji_l4")->isVisible());
    EXPECT_FALSE(control("binta")->isVisible());
    const int32_t score = game::Score;
    effects.clear();
    clickAt(attackPlace);
    clickAt(portraitPlace);
    EXPECT_TRUE(effects.isEmpty());
    EXPECT_EQ(game::Score, score);
}

TEST_F(StoryScreenTest, AttackCaptionShrinksToItsTextThenGrowsBy160) {
    launch();
    clickAll({"neko1", "hana1", "rupin1", "coin1", "maou1"});
    toolkit::Label* attack = label("moji_l4");
    click("moji_l4");
    // Measured with the label's own font, so the expected size holds whichever font the machine
    // has. A text 45 pixels wide and 15 high would give 205 by 175; growing from the old size
    // without shrinking first would give something else.
    const QFontMetrics metrics(attack->font());
    EXPECT_EQ(attack->caption(), QStringLiteral("グサッ"));
    EXPECT_EQ(attack->geometry(),
              QRect(124, 204, metrics.horizontalAdvance(QStringLiteral("グサッ")) + 160, metrics.height() + 160));
}

}  // namespace
}  // namespace storytest
