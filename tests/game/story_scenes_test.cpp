// The sixteen scenes, each clicked as a player reaches it, checked against what the click did.
#include <QRect>
#include <QString>

#include "game/records.h"
#include "story_fixture.h"

namespace storytest {
namespace {

struct SceneCase {
    const char* trigger;
    Path path;               // clicks that lead to the trigger
    std::vector<int> draws;  // what the random awards draw
    // Compared as a whole, so an extra cue or a changed order fails too.
    std::vector<const char*> cues;
    int32_t points;
    Path shows;
    // Also lists controls that were not visible before the click, such as maou2 for coin1: they
    // must not have appeared.
    Path hides;
    const char* narration;   // moji_l1 afterwards
    const char* secondLine;  // moji_l2 afterwards
    // Colours and captions are the state after the click, whether or not the click set them. The
    // second line of hana1 is still the one neko1 wrote, and binta's navy comes from moji_l3.
    QColor narrationColor;
    QColor secondLineColor;
    QRect triggerPlace;  // where the animated trigger ends up; null for scenes without animation
};

// gtest finds this overload through the parameter's namespace and names the scene in a failure,
// where it would otherwise dump the raw bytes of the struct.
void PrintTo(const SceneCase& scene, std::ostream* out) { *out << scene.trigger; }

const Path kToCoins = {"neko1", "hana1", "rupin1"};

// Takes the path by value, so appending to it leaves kToCoins as it was for the other rows.
Path then(Path path, std::initializer_list<const char*> more) {
    path.insert(path.end(), more);
    return path;
}

const char* const kVampire =
    "ふふ、憶えてる？私の名前はヴァンパイア･ヴラッディー･スター････ビンタ･キングはいたかしら？";

class SceneTest : public StoryFixture, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(SceneTest, ClickDoesWhatTheSceneTells) {
    const SceneCase& scene = GetParam();
    launch();
    // The draws must be fixed before the path is clicked, and no scene on a path may use them up
    // first: for brad the path avoids binta, the other scene that draws.
    SeedToDraw(scene.draws);
    clickAll(scene.path);
    ASSERT_FALSE(HasFatalFailure());
    // The path has played its own sounds and earned its own points. Clearing effects and noting
    // the score here leaves just what the trigger itself does.
    effects.clear();
    const int32_t before = game::Score;

    click(scene.trigger);
    ASSERT_FALSE(HasFatalFailure());

    QStringList cues;
    for (const char* cue : scene.cues) cues << QLatin1String(cue);
    EXPECT_EQ(effects, cues);
    EXPECT_EQ(game::Score - before, scene.points);
    EXPECT_TRUE(label("get_l")->isVisible());
    // QString::number brings its own minus sign, so only the plus has to be added: 50 reads +50
    // and -30 reads -30.
    EXPECT_EQ(label("get_l")->caption(),
              (scene.points < 0 ? QString() : QStringLiteral("+")) + QString::number(scene.points));
    for (const char* shown : scene.shows) EXPECT_TRUE(control(shown)->isVisible()) << shown;
    for (const char* hidden : scene.hides) EXPECT_FALSE(control(hidden)->isVisible()) << hidden;
    // Each trigger is spent by its click, so no scene can be played twice in a row.
    EXPECT_FALSE(control(scene.trigger)->isVisible());
    // The narration is Japanese text in UTF-8, unlike the plain ASCII cue names above, which
    // Latin-1 can carry.
    EXPECT_EQ(label("moji_l1")->caption(), QString::fromUtf8(scene.narration));
    EXPECT_EQ(label("moji_l2")->caption(), QString::fromUtf8(scene.secondLine));
    EXPECT_EQ(label("moji_l1")->color(), scene.narrationColor);
    EXPECT_EQ(label("moji_l2")->color(), scene.secondLineColor);
    // A default QRect is null, which marks the scenes without animation. The trigger is hidden by
    // now, but a hidden widget keeps its geometry, so its final place can still be read.
    if (!scene.triggerPlace.isNull()) {
        EXPECT_EQ(control(scene.trigger)->geometry(), scene.triggerPlace);
    }
}

// The rows follow the story, and each path holds just the clicks needed to make its trigger
// visible, so a broken early scene also fails the rows that pass through it. Where an award is
// random, the points follow from the draw: binta with 19 gives 190, brad with 7 gives 70. At coin1
// and coin2 the story splits, which is why the later paths name one of the two.
const SceneCase kScenes[] = {
    {"neko1",
     {},
     {},
     {"nya.wav", "pi.wav"},
     50,
     {"moji_l2", "neko2", "hana1"},
     {},
     "ある日・・・",
     "モコ君がいた",
     kBlack,
     kBlack,
     QRect(200, 28, 57, 49)},
    {"neko2",
     {"neko1"},
     {},
     {"nya.wav"},
     50,
     {"hana1"},
     {},
     "モコ君がいた",
     "",
     kBlack,
     kBlack,
     QRect(200, 28, 57, 49)},
    {"hana1",
     {"neko1"},
     {},
     {"2.wav"},
     50,
     {"hana2", "rupin1"},
     {"neko2"},
     "あっ、ルピンみっけ☆",
     "モコ君がいた",
     kBlack,
     kBlack,
     QRect(412, 80, 41, 37)},
    {"hana2",
     {"neko1", "hana1"},
     {},
     {"nn.wav"},
     -30,
     {"rupin2", "rupin1"},
     {},
     "きれいなおはな♪",
     "  　ルピン見っけてよー！",
     kBlack,
     kBlack,
     QRect()},
    {"rupin2",
     {"neko1", "hana1", "hana2"},
     {},
     {"pi.wav"},
     150,
     {"rupin1"},
     {},
     "おっきいルピン発見♪",
     "",
     kFuchsia,
     kBlack,
     QRect()},
    {"rupin1",
     {"neko1", "hana1"},
     {},
     {"kya.wav", "pi.wav"},
     70,
     {"coin1", "coin2"},
     {"hana2", "rupin2"},
     "",
     "ところが",
     kBlack,
     kBlack,
     QRect(4, 240, 81, 73)},
    {"coin1",
     kToCoins,
     {},
     {"gara.wav"},
     10,
     {"maou1"},
     {"coin2", "maou2"},
     "魔王が現れた！",
     "",
     kBlack,
     kBlack,
     QRect()},
    {"coin2",
     kToCoins,
     {},
     {"gara.wav"},
     100,
     {"maou2"},
     {"coin1", "maou1"},
     "魔王が現れた！",
     "",
     kBlack,
     kBlack,
     QRect()},
    {"maou1",
     then(kToCoins, {"coin1"}),
     {},
     {"2.wav"},
     50,
     {"moji_l4"},
     {"moji_l3", "neko3", "binta"},
     "魔王を倒すんだ！",
     "えいえいおー",
     kBlack,
     kBlue,
     QRect()},
    {"maou2",
     then(kToCoins, {"coin2"}),
     {},
     {"nn.wav"},
     -50,
     {"moji_l3"},
     {"moji_l4"},
     "魔王が巨大化してしまった！",
     "",
     kBlack,
     kBlack,
     QRect(264, 108, 109, 109)},
    {"moji_l3",
     then(kToCoins, {"coin2", "maou2"}),
     {},
     {"gara.wav"},
     50,
     {"moji_l4", "neko3", "binta"},
     {},
     "変身したよ",
     "",
     kNavy,
     kBlack,
     QRect()},
    {"moji_l4",
     then(kToCoins, {"coin1", "maou1"}),
     {},
     {"ken.wav"},
     150,
     {"neko3"},
     {"binta"},
     "魔王を倒すんだ！",
     "えいえいおー",
     kBlack,
     kBlue,
     QRect()},
    {"binta",
     then(kToCoins, {"coin2", "maou2", "moji_l3"}),
     {19},
     {"pi.wav"},
     190,
     {"moji_l4", "neko3"},
     {},
     "オレの名はビンタ・キング････",
     "",
     kNavy,
     kBlack,
     QRect()},
    {"neko3",
     then(kToCoins, {"coin2", "maou2", "moji_l3"}),
     {},
     {"nya.wav"},
     50,
     {"moji_l5", "rupin3"},
     {"moji_l4", "binta"},
     "ところが、その時！！！",
     "",
     kNavy,
     kBlack,
     QRect(140, 252, 57, 49)},
    {"rupin3",
     then(kToCoins, {"coin1", "maou1", "moji_l4", "neko3"}),
     {},
     {"kya.wav"},
     50,
     {"brad", "moji_l5"},
     {},
     kVampire,
     "",
     kBlack,
     kBlue,
     QRect()},
    {"brad",
     then(kToCoins, {"coin1", "maou1", "moji_l4", "neko3", "rupin3"}),
     {7},
     {"get.wav"},
     70,
     {"moji_l5"},
     {},
     "神様はみんな君の味方さ",
     "",
     kBlack,
     kBlue,
     QRect()},
};

// The trigger doubles as the test's name, so it may occur in one row only; gtest refuses duplicate
// names.
INSTANTIATE_TEST_SUITE_P(Story, SceneTest, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.trigger); });

}  // namespace
}  // namespace storytest
