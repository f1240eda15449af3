// The title screen's four commands.

#include "game/epilogue_window.h"
#include "game/main_window.h"
#include "game/records.h"
#include "game/story_window.h"
#include "toolkit/dialogs.h"

namespace game {
namespace {

// startSound() loads this same name ahead, so a click normally finds its wave ready.
const QString kClick = QStringLiteral("1.wav");

const QString kCredits = QStringLiteral(
    "作った人：みなづき ことり\r"
    "作った日：2026年12月19日\r"
    "メール：kotori@example.jp\r"
    "ホームページ：https://www.example.com/kotoriya/\r"
    "\r"
    "ことり屋 presents\r"
    "\r"
    "（君は1000点越えられる？）");

}  // namespace

// Both start commands call this after hide(), so the change from title screen to the two black
// views happens out of sight.
void TForm1::hideStartButtonsOnBlack() {
    start_b->hide();
    start_b2->hide();
    start_b3->hide();
    setBackgroundColor(Qt::black);
    cg1->show();
    roll1->show();
}

void TForm1::start_bClick() {
    hide();
    PlayEffect(kClick);
    hideStartButtonsOnBlack();
    Form2->show();
}

void TForm1::start_b2Click() {
    hide();
    PlayEffect(kClick);
    hideStartButtonsOnBlack();
    // Form3 is set by the window's constructor, which main runs before the event loop can deliver
    // a click.
    Form3->show();
    PlayMusic(QStringLiteral("wa.mid"));
}

void TForm1::start_b3Click() {
    PlayEffect(kClick);
    toolkit::showMessage(this, kCredits);
    PlayEffect(kClick);
}

void TForm1::clear_bClick() {
    PlayEffect(kClick);
    toolkit::showMessage(this, QStringLiteral("おつかれさま♪"));
    PlayEffect(kClick);
    toolkit::showMessage(this, QStringLiteral("クリアすると、おまけで\r「ひみつすたあと」が見れるようになるよ♪"));
    PlayEffect(kClick);
    // close() leads to FormClose, which applies the rule again before saving, so a second run must
    // not change the result.
    ApplyBestScoreRule();
    close();
}

}  // namespace game
