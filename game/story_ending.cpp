// The ending caption: confirm, last award, records, result box, back to the main window.

#include "game/story_ending.h"

#include "game/main_window.h"
#include "game/records.h"
#include "game/story_window.h"
#include "toolkit/dialogs.h"

namespace game {

QString RunResultText(int32_t score, int32_t bestScore) {
    const QStringList lines = {
        QStringLiteral("君のポイントは") + QString::number(score) + QStringLiteral("点だったよ！"),
        QStringLiteral("おめでとう"),
        QString(),
        QStringLiteral("これまでの最高得点は"),
        QString::number(bestScore) + QStringLiteral("点です"),
    };
    return lines.join(QLatin1Char('\r'));
}

void TForm2::moji_l5Click() {
    Form1->PlayEffect(QStringLiteral("bye.wav"));
    ShakeWindow();
    const toolkit::ConfirmResult answer = toolkit::confirm(this, QStringLiteral("いいですか？"));
    Form1->PlayEffect(QStringLiteral("1.wav"));
    // Only No keeps the run going; a dialog closed without an answer goes on to the ending.
    if (answer == toolkit::ConfirmResult::No) return;
    AddPoints(10);
    ApplyBestScoreRule();
    CountOneMore(SecretUnlocked);
    moji_l1->setCaption(QStringLiteral("クリア"));
    toolkit::showMessage(this, RunResultText(Score, BestScore));
    hide();
    Form1->show();
    Form1->Timer1.start();
    Form1->Timer2.start();
    Form1->PlayMusic(QStringLiteral("rupin.mid"));
}

}  // namespace game
