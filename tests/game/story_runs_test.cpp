// Whole runs from the first cat to the ending, clicked as a player clicks, and what they leave behind.
#include <QTimer>

#include "game/records.h"
#include "tests/support/modal_answer.h"
#include "story_fixture.h"

namespace storytest {
namespace {

struct RunCase {
    const char* name;
    Path clicks;             // everything before the ending caption
    std::vector<int> draws;  // what the random awards draw
    int32_t storedBest;
    int32_t score;
    int32_t best;
    // The ending keeps the colour the narration had before: rupin2 turns it fuchsia and moji_l3
    // navy, so it depends on the clicks taken.
    QColor narrationColor;  // of the ending's "クリア"
};

void PrintTo(const RunCase& run, std::ostream* out) { *out << run.name; }

// StoryFixture already derives from Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class RunTest : public StoryFixture, public ::testing::WithParamInterface<RunCase> {};

TEST_P(RunTest, EndingRecordsTheRunAndBringsBackTheMainWindow) {
    const RunCase& run = GetParam();
    // One run was finished before: this one is the second.
    launch({run.storedBest, 3, 1});
    SeedToDraw(run.draws);
    clickAll(run.clicks);
    ASSERT_FALSE(HasFatalFailure());

    // Both answers are queued before the click, because the modal dialogs hold up the click's
    // handler until someone presses a button.
    testing_support::pressWhenModal(QStringLiteral("はい(&Y)"));
    testing_support::pressWhenModal(QStringLiteral("OK"));
    effects.clear();
    click("moji_l5");

    EXPECT_EQ(game::Score, run.score);
    EXPECT_EQ(game::BestScore, run.best);
    EXPECT_EQ(game::SecretUnlocked, 2);
    EXPECT_EQ(effects, QStringList({QStringLiteral("bye.wav"), QStringLiteral("1.wav")}));
    const auto& dialogs = testing_support::answeredDialogs();
    // Must be fatal, since the checks below index both entries.
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].title, QStringLiteral("確認"));
    EXPECT_TRUE(dialogs[0].text.contains(QStringLiteral("いいですか？")));
    EXPECT_EQ(dialogs[1].title, QStringLiteral("ポムレット"));
    EXPECT_EQ(dialogs[1].text,
              QStringLiteral("君のポイントは%1点だったよ！\nおめでとう\n\nこれまでの最高得点は\n%2点です")
                  .arg(run.score)
                  .arg(run.best));
    EXPECT_EQ(label("moji_l1")->caption(), QStringLiteral("クリア"));
    EXPECT_EQ(label("moji_l1")->color(), run.narrationColor);

    EXPECT_FALSE(form2->isVisible());
    EXPECT_TRUE(form1->isVisible());
    EXPECT_TRUE(form1->Timer1.isActive());
    EXPECT_TRUE(form1->Timer2.isActive());
    EXPECT_EQ(music, QStringList({QStringLiteral("rupin.mid")}));

    // Closing the main window writes my.dat. The run started from 3 plays and 1 finished, so 4 and
    // 2 are expected.
    form1->close();
    EXPECT_EQ(storedRecords(), (StoredRecords{run.best, 4, 2}));
}

// Takes both clicks that cost points, hana2 with -30 and maou2 with -50. With the points from the
// scene table the eight clicks add up to 290, and the ending click adds 100, which makes 390.
const Path kFewest = {"neko1", "hana1", "hana2", "rupin1", "coin2", "maou2", "moji_l3", "neko3"};
// binta and brad each award ten times their draw. Two draws of 19 bring 380, which is the gap
// between the 1170 and 790 of the two cases that use this path.
const Path kEveryClickOfCoin2 = {"neko1", "neko2",   "hana1",   "hana2", "rupin2", "rupin1", "coin2",
                                 "maou2", "moji_l3", "moji_l4", "binta", "neko3",  "rupin3", "brad"};
// maou1 leads past moji_l3 and binta, so only brad draws here and the case lists a single value.
const Path kEveryClickOfCoin1 = {"neko1", "neko2", "hana1",   "hana2", "rupin2", "rupin1",
                                 "coin1", "maou1", "moji_l4", "neko3", "rupin3", "brad"};

INSTANTIATE_TEST_SUITE_P(Story, RunTest,
                         ::testing::Values(RunCase{"least", kFewest, {}, 0, 390, 390, kNavy},
                                           RunCase{"least_below_stored_best", kFewest, {}, 500, 390, 500, kNavy},
                                           RunCase{"most", kEveryClickOfCoin2, {19, 19}, 0, 1170, 1170, kNavy},
                                           RunCase{
                                               "most_with_zero_awards", kEveryClickOfCoin2, {0, 0}, 0, 790, 790, kNavy},
                                           RunCase{"coin1_best", kEveryClickOfCoin1, {19}, 0, 940, 940, kFuchsia}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace storytest
