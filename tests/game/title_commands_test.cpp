// The title screen's four commands as a player uses them: the click cues around their message
// boxes, the faces the windows take, the records stored, and the same without a dat folder.

#include "case_names.h"
#include "game_windows_fixture.h"

#include "game/program_folder.h"
#include "game/records.h"
#include "toolkit/fonts.h"
#include "tests/support/sound_files.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <filesystem>

namespace game::test {
namespace {

using Mode = toolkit::MediaPlayer::Mode;
using test::PrintTo;  // the case tables live in this unnamed namespace

constexpr const char* CreditsBox = nullptr;  // its text is checked on its own below
constexpr const char* WellDone = "おつかれさま♪";
constexpr const char* SecretHint = "クリアすると、おまけで\n「ひみつすたあと」が見れるようになるよ♪";

// start_b2 is not checked, because whether it shows depends on the stored records and not on the
// face of the window.
void ExpectTitleScreen(const TForm1& main, const TForm2& story, const TForm3& epilogue) {
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(main.start_b->isVisible());
    EXPECT_TRUE(main.start_b3->isVisible());
    EXPECT_FALSE(main.cg1->isVisible());
    EXPECT_FALSE(main.roll1->isVisible());
    EXPECT_EQ(main.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_FALSE(story.isVisible());
    EXPECT_FALSE(epilogue.isVisible());
}

// The main window hidden with its start buttons gone and its two views shown on black.
void ExpectHiddenFace(const TForm1& main) {
    // isHidden() is used for the children because isVisible() is false for everything inside a
    // hidden window. It would say nothing about the buttons' own state, and the two views would
    // look missing.
    EXPECT_FALSE(main.isVisible());
    for (const QWidget* button : {main.start_b, main.start_b2, main.start_b3}) EXPECT_TRUE(button->isHidden());
    EXPECT_FALSE(main.cg1->isHidden());
    EXPECT_FALSE(main.roll1->isHidden());
    EXPECT_EQ(main.palette().color(QPalette::Window), QColor(Qt::black));
}

// One title command from start to stored records. Both suites below run the same cases, with and
// without the data folder, so a case must hold in both unless CommandsWithoutDat leaves it out.
struct CommandCase {
    const char* name;
    const char* recordsBefore;
    // Runs after the game has started and before the click, so it can change windows and globals
    // that the start has set up.
    std::function<void(TForm1&)> prepare;  // what a run before the click leaves behind
    std::function<QWidget*(TForm1&)> button;
    std::vector<const char*> boxes;
    // One entry more than boxes has: two boxes give three counts, no box gives one.
    std::vector<size_t> cues;  // click cues heard before the first box, between boxes, after the last
    std::function<void(const TForm1&, const TForm2&, const TForm3&)> screens;
    const char* recordsAfter;
};

// The records text is the best score, the play count and the secret count, each ended by CR LF.
// Starting the program counts as a play, which is why even the credits case goes from 3 to 4.
const CommandCase CommandCases[] = {
    {"Credits",
     "150\r\n3\r\n0\r\n",
     [](TForm1&) {},
     [](TForm1& main) { return main.start_b3; },
     {CreditsBox},
     {1, 1},
     ExpectTitleScreen,
     "150\r\n4\r\n0\r\n"},
    {"FinishWithANewBest",
     "150\r\n3\r\n0\r\n",
     [](TForm1& main) {
         // The finish button has to be on screen, as the test clicks it the way a player would.
         main.clear_b->show();
         // Above the stored 150, so 500 is written as the new best. The next case uses 100, which
         // must leave the 150 alone.
         Score = 500;
     },
     [](TForm1& main) { return main.clear_b; },
     {WellDone, SecretHint},
     {1, 1, 1},
     [](const TForm1& main, const TForm2&, const TForm3&) { EXPECT_FALSE(main.isVisible()); },
     "500\r\n4\r\n0\r\n"},
    {"FinishBelowTheBest",
     "150\r\n3\r\n0\r\n",
     [](TForm1& main) {
         main.clear_b->show();
         Score = 100;
     },
     [](TForm1& main) { return main.clear_b; },
     {WellDone, SecretHint},
     {1, 1, 1},
     [](const TForm1& main, const TForm2&, const TForm3&) { EXPECT_FALSE(main.isVisible()); },
     "150\r\n4\r\n0\r\n"},
    {"Start",
     "150\r\n3\r\n0\r\n",
     [](TForm1&) {},
     [](TForm1& main) { return main.start_b; },
     {},
     {1},
     [](const TForm1& main, const TForm2& story, const TForm3& epilogue) {
         ExpectHiddenFace(main);
         EXPECT_TRUE(story.isVisible());
         EXPECT_FALSE(epilogue.isVisible());
     },
     "150\r\n4\r\n0\r\n"},
    {"SecretStart",
     "150\r\n3\r\n1\r\n",
     [](TForm1&) {},
     [](TForm1& main) { return main.start_b2; },
     {},
     {1},
     [](const TForm1& main, const TForm2& story, const TForm3& epilogue) {
         ExpectHiddenFace(main);
         EXPECT_FALSE(story.isVisible());
         EXPECT_TRUE(epilogue.isVisible());
         // The piece has to be still playing when this is checked, after the sounds have been
         // played out; the fixture writes a long one for that.
         EXPECT_EQ(main.mid_p->mode(), Mode::Playing);
         EXPECT_EQ(main.mid_p->fileName(), QtPath(DatFilePath("wa.mid")));
     },
     "150\r\n4\r\n1\r\n"},
};

class TitleCommand : public GameWindows, public ::testing::WithParamInterface<CommandCase> {
protected:
    // Written before the game starts. The suite without data removes the folder afterwards, and
    // this file goes with it.
    TitleCommand() { writeDatFile("wa.mid", testing_support::MidiFileBytes(600.0)); }

    // Starts the game, lets the preload settle and clicks the command as a player does.
    void clickTheCommand() {
        startGame();
        GetParam().prepare(*mainWindow_);
        // Plays out what the start has queued, so that those sounds are not counted as click cues.
        // The clear after it then empties the record for the command.
        playOut();
        playedWhileBoxUp_.clear();
        // Boxes seen so far belong to the start, such as the error about missing data files. The
        // command's own boxes begin at this index.
        firstCommandBox_ = answerer_.seen().size();
        // Does not return until the command's boxes have been answered, so what is played out next
        // is the part after the last box, or the whole sound if there was none.
        clickAsPlayer(GetParam().button(*mainWindow_));
        playedWhileBoxUp_.push_back(playOut());
    }

    void expectTheCommandsBoxes() const {
        // Copies the boxes from the command's first one to the end. The cast is there because
        // iterator offsets are signed.
        const std::vector<SeenBox> boxes(answerer_.seen().begin() + static_cast<std::ptrdiff_t>(firstCommandBox_),
                                         answerer_.seen().end());
        // Guards the indexing in the loop. It leaves only this helper, so the caller still checks
        // cues, screens and records.
        ASSERT_EQ(boxes.size(), GetParam().boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            // Compares pointers, not text: a null entry skips the wording, while the title, icon
            // and button are still checked.
            if (GetParam().boxes[i] != CreditsBox) {
                EXPECT_EQ(boxes[i].text, QString::fromUtf8(GetParam().boxes[i]));
            }
            EXPECT_EQ(boxes[i].title, QStringLiteral("ポムレット"));
            EXPECT_EQ(boxes[i].icon, QMessageBox::NoIcon);
            EXPECT_EQ(boxes[i].buttons, QStringList{QStringLiteral("OK")});
        }
    }

    std::vector<size_t> cuesPerStep() const {
        std::vector<size_t> cues;
        for (const std::vector<uint8_t>& played : playedWhileBoxUp_) cues.push_back(clickCues(played));
        return cues;
    }

    size_t firstCommandBox_ = 0;
};

TEST_P(TitleCommand, CuesBoxesScreensAndRecords) {
    // Must come before the start, which reads the records; written later it would have no effect
    // on the counts.
    writeDatFile("my.dat", GetParam().recordsBefore);

    clickTheCommand();

    expectTheCommandsBoxes();
    EXPECT_EQ(cuesPerStep(), GetParam().cues);
    GetParam().screens(*mainWindow_, *storyWindow_, *epilogueWindow_);
    mainWindow_->close();  // as every way out does: the finish button has done so already
    EXPECT_EQ(readDatFile("my.dat"), GetParam().recordsAfter);
}

// A fixture of its own, because GoogleTest ties the list of cases to the suite and this one runs a
// shorter list.
class TitleCommandWithoutDat : public TitleCommand {};

TEST_P(TitleCommandWithoutDat, EverythingIsSilentAndTheSame) {
    // Has to come before the start, so that the game finds no data at all, neither records nor
    // sounds.
    removeDatFolder();

    clickTheCommand();

    ASSERT_FALSE(answerer_.seen().empty());
    EXPECT_EQ(answerer_.seen().front().icon, QMessageBox::Critical) << "the data files' error at start-up";
    expectTheCommandsBoxes();
    // The same number of steps with no cue in any of them: {1, 1, 1} becomes {0, 0, 0}. A missing
    // or extra step still fails.
    EXPECT_EQ(cuesPerStep(), std::vector<size_t>(GetParam().cues.size(), 0));
    GetParam().screens(*mainWindow_, *storyWindow_, *epilogueWindow_);
    mainWindow_->close();
    EXPECT_FALSE(std::filesystem::exists(DatFolder())) << "records that were never read are not written";
}

// Without my.dat the secret start stays hidden.
std::vector<CommandCase> CommandsWithoutDat() {
    std::vector<CommandCase> cases;
    for (const CommandCase& command : CommandCases) {
        // The string_view makes this a comparison of characters; two const char pointers would be
        // compared by address.
        if (std::string_view(command.name) != "SecretStart") cases.push_back(command);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(TitleScreen, TitleCommand, ::testing::ValuesIn(CommandCases),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(TitleScreen, TitleCommandWithoutDat, ::testing::ValuesIn(CommandsWithoutDat()),
                         [](const auto& info) { return info.param.name; });

class TitleScreen : public GameWindows {};

TEST_F(TitleScreen, CreditsAreEightLinesOfOurOwn) {
    startGame();

    clickAsPlayer(mainWindow_->start_b3);

    ASSERT_EQ(answerer_.seen().size(), 1u);
    const QStringList lines = answerer_.seen()[0].text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 8) << answerer_.seen()[0].text.toStdString();
    EXPECT_TRUE(lines[2].contains(QRegularExpression(QStringLiteral("@example\\.(com|jp)$"))));
    // Matched by pattern, so the path may change. The group at the end allows a slash or the end
    // of the line after com or jp, which keeps out a longer domain that merely begins the same
    // way.
    EXPECT_TRUE(lines[3].contains(QRegularExpression(QStringLiteral("https?://[a-z.]*example\\.(com|jp)(/|$)"))));
    EXPECT_TRUE(lines[4].isEmpty());
    EXPECT_TRUE(lines[5].endsWith(QStringLiteral(" presents")));
    EXPECT_TRUE(lines[6].isEmpty());
    EXPECT_EQ(lines[7], QStringLiteral("（君は1000点越えられる？）"));
}

TEST_F(TitleScreen, CreditsCanBeShownAgainAndAgain) {
    startGame();
    playOut();

    // Each click returns after its box has been answered, so three clicks must give three boxes
    // and not one box with two lost clicks.
    for (int click = 0; click < 3; ++click) clickAsPlayer(mainWindow_->start_b3);

    EXPECT_EQ(answerer_.seen().size(), 3u);
    EXPECT_TRUE(mainWindow_->start_b3->isVisible());
}

TEST_F(TitleScreen, SecretStartWithoutASoundFontIsSilentAndShowsNoMessage) {
    writeDatFile("my.dat", "150\r\n3\r\n1\r\n");
    writeDatFile("wa.mid", testing_support::MidiFileBytes(600.0));
    startGame();
    // Set after the start, when the player exists, and before the click that would open the piece.
    // wa.mid itself is there, so the sound font is the only thing missing.
    mainWindow_->mid_p->setSoundFontFolder(DatFolder() / "no-soundfonts-here");

    clickAsPlayer(mainWindow_->start_b2);

    EXPECT_TRUE(answerer_.seen().empty());
    EXPECT_EQ(mainWindow_->mid_p->mode(), Mode::NotOpen);
    ExpectHiddenFace(*mainWindow_);
    EXPECT_TRUE(epilogueWindow_->isVisible());
}

TEST_F(TitleScreen, CommandButtonsHaveTheirCaptionsInBoldGothic) {
    startGame();

    const std::pair<const toolkit::BitmapButton*, QString> buttons[] = {
        {mainWindow_->start_b, QStringLiteral("すたあと")},
        {mainWindow_->start_b2, QStringLiteral("ひみつすたあと")},
        {mainWindow_->start_b3, QStringLiteral("つくった人")},
        {mainWindow_->clear_b, QStringLiteral("おわり")},
    };
    // The caption goes into the messages because a failure inside the loop would not otherwise say
    // which button it was.
    for (const auto& [button, caption] : buttons) {
        EXPECT_EQ(button->text(), caption);
        EXPECT_EQ(button->font().family(), toolkit::kPGothicFace) << caption.toStdString();
        EXPECT_EQ(button->font().pixelSize(), 15) << caption.toStdString();
        EXPECT_TRUE(button->font().bold()) << caption.toStdString();
    }
}

TEST_F(TitleScreen, MediaPlayerSitsHiddenBetweenTheStartButtons) {
    startGame();

    const toolkit::MediaPlayer* player = mainWindow_->mid_p;
    EXPECT_EQ(player->geometry(), QRect(1, 296, 29, 29));
    EXPECT_TRUE(player->isHidden());
    // The focus chain also holds hidden widgets, so the player keeps its place between the two
    // buttons although Tab passes over it.
    EXPECT_EQ(mainWindow_->start_b->nextInFocusChain(), player);
    EXPECT_EQ(player->nextInFocusChain(), mainWindow_->start_b2);
}

// --- the keyboard and the reset button outside the window ------------------------------------

struct ResetKeyCase {
    const char* name;
    bool afterRun;   // the roll's face instead of the title screen
    // At 20 pixels the button is still out of Tab's reach, at 40 it is not.
    int widenedBy;   // pixels the player dragged the right edge out
    bool reachable;  // whether Tab reaches Button1
    const char* recordsAfter;
};

// Where Tab does not reach the button, the best of 150 stays. Where it does, Space sets the three
// numbers to zero, including the play that the start had just counted.
const ResetKeyCase ResetKeyCases[] = {
    {"TitleScreen", false, 0, false, "150\r\n4\r\n0\r\n"},
    {"AfterARun", true, 0, false, "150\r\n4\r\n0\r\n"},
    {"TitleScreenPartlyWidened", false, 20, false, "150\r\n4\r\n0\r\n"},
    {"TitleScreenWidened", false, 40, true, "0\r\n0\r\n0\r\n"},
    {"AfterARunWidened", true, 40, true, "0\r\n0\r\n0\r\n"},
};

class ResetKeyTest : public GameWindows, public ::testing::WithParamInterface<ResetKeyCase> {};

// Tab goes round the whole focus chain twice; Space is pressed only on the reset button.
TEST_P(ResetKeyTest, TabReachesTheResetButtonOnlyWhileItCanBeSeen) {
    startGame();
    if (GetParam().afterRun) {
        // Starts a run by calling the handler directly, then swaps the windows by hand. This
        // leaves the main window on its black face without playing the story.
        mainWindow_->start_bClick();
        storyWindow_->hide();
        mainWindow_->show();
    }
    mainWindow_->resize(mainWindow_->width() + GetParam().widenedBy, mainWindow_->height());
    // Focus moves only in an active window; without this focusWidget() could stay null and Tab
    // would lead nowhere.
    QApplication::setActiveWindow(mainWindow_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow_.get()));

    bool reached = false;
    for (int press = 0; press < 20 && !reached; ++press) {
        QWidget* focused = QApplication::focusWidget();
        // Before the first Tab no widget may have the focus, so the key then goes to the window
        // itself.
        QTest::keyClick(focused ? focused : mainWindow_.get(), Qt::Key_Tab);
        reached = QApplication::focusWidget() == mainWindow_->Button1;
    }
    EXPECT_EQ(reached, GetParam().reachable);
    // Pressed on no other button, since Space there would run another command and spoil the
    // records under test.
    if (reached) QTest::keyClick(mainWindow_->Button1, Qt::Key_Space);

    mainWindow_->close();
    EXPECT_EQ(readDatFile("my.dat"), GetParam().recordsAfter);
}

INSTANTIATE_TEST_SUITE_P(Keyboard, ResetKeyTest, ::testing::ValuesIn(ResetKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The mouse still reaches it once the window has been widened.
TEST_F(TitleScreen, ClickOnTheResetButtonOfAWidenedWindowZeroesTheRecords) {
    startGame();
    // As wide as the table's reachable cases; at the normal width the button lies outside the
    // window, where a click could not land.
    mainWindow_->resize(mainWindow_->width() + 40, mainWindow_->height());
    clickAsPlayer(mainWindow_->Button1);
    mainWindow_->close();
    EXPECT_EQ(readDatFile("my.dat"), "0\r\n0\r\n0\r\n");
}

}  // namespace
}  // namespace game::test
