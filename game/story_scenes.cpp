// The story's scenes: one click handler per picture or caption, each hiding its own trigger.

#include <QThread>

#include "game/game_random.h"
#include "game/main_window.h"
#include "game/story_animation.h"
#include "game/story_window.h"

namespace game {
namespace {

// The bytes are read as Latin-1, and Form1 must exist before a scene plays.
void cue(const char* fileName) { Form1->PlayEffect(QLatin1String(fileName)); }

// The two awards of random size: 0 to 19 tens.
int32_t randomAward() { return Random(20); }

const QColor kFuchsia(255, 0, 255);
const QColor kNavy(0, 0, 128);
const QColor kBlue(0, 0, 255);

}  // namespace

// Opens two ways on, neko2 and hana1. AddPoints repaints and pauses, so moji_l2 is already up
// beside neko1 while the gain jumps, and the pictures change only afterwards.
void TForm2::neko1Click() {
    cue("nya.wav");
    Wiggle(*this, *neko1, 8);
    cue("pi.wav");
    moji_l2->show();
    AddPoints(5);
    neko1->hide();
    neko2->show();
    hana1->show();
}

void TForm2::neko2Click() {
    AddPoints(5);
    cue("nya.wav");
    Wiggle(*this, *neko2, 8);
    moji_l1->setCaption(QStringLiteral("モコ君がいた"));
    moji_l2->setCaption(QString());
    neko2->hide();
}

void TForm2::hana1Click() {
    cue("2.wav");
    Shrink(*this, *hana1, 6);
    AddPoints(5);
    hana1->hide();
    hana2->show();
    // neko2 is still up when the player went straight to hana1; left clickable, it would overwrite
    // these captions later.
    neko2->hide();
    moji_l1->setCaption(QStringLiteral("あっ、ルピンみっけ☆"));
    rupin1->show();
}

// This detour costs 30 points, and rupin2 then gives 150. hana2 goes before AddPoints so that it
// is gone from the frame painted there; rupin1, shown by hana1Click, stays as the way on.
void TForm2::hana2Click() {
    hana2->hide();
    AddPoints(-3);
    rupin2->show();
    cue("nn.wav");
    moji_l1->setCaption(QStringLiteral("きれいなおはな♪"));
    moji_l2->setCaption(QStringLiteral("  　ルピン見っけてよー！"));
}

void TForm2::rupin2Click() {
    rupin2->hide();
    AddPoints(15);
    cue("pi.wav");
    moji_l1->setColor(kFuchsia);
    moji_l1->setCaption(QStringLiteral("おっきいルピン発見♪"));
    moji_l2->setCaption(QString());
}

void TForm2::rupin1Click() {
    cue("kya.wav");
    Grow(*this, *rupin1, 6);
    AddPoints(7);
    // Which of hana2 and rupin2 is still showing depends on how far the player took the detour, so
    // both are hidden.
    hana2->hide();
    rupin1->hide();
    rupin2->hide();
    coin1->show();
    coin2->show();
    QThread::msleep(10);
    moji_l1->setCaption(QString());
    moji_l2->setCaption(QStringLiteral("ところが"));
    cue("pi.wav");
}

// Both coins go whichever was clicked, so a run takes one of them. coin1 gives 1 * 10 = 10 points
// and leads to maou1; coin2 gives 10 * 10 = 100 and leads to maou2, whose click costs 50.
void TForm2::coinClick(int32_t tens, toolkit::PictureView* demonKing) {
    cue("gara.wav");
    coin1->hide();
    coin2->hide();
    AddPoints(tens);
    moji_l1->setCaption(QStringLiteral("魔王が現れた！"));
    moji_l2->setCaption(QString());
    demonKing->show();
}

void TForm2::coin1Click() { coinClick(1, maou1); }

void TForm2::coin2Click() { coinClick(10, maou2); }

void TForm2::maou1Click() {
    cue("2.wav");
    maou1->hide();
    moji_l1->setCaption(QStringLiteral("魔王を倒すんだ！"));
    moji_l2->setColor(kBlue);
    moji_l2->setCaption(QStringLiteral("えいえいおー"));
    AddPoints(5);
    moji_l4->show();
}

void TForm2::maou2Click() {
    cue("nn.wav");
    Grow(*this, *maou2, 10);
    AddPoints(-5);
    moji_l1->setCaption(QStringLiteral("魔王が巨大化してしまった！"));
    moji_l2->setCaption(QString());
    maou2->hide();
    moji_l3->show();
}

void TForm2::moji_l3Click() {
    cue("gara.wav");
    moji_l4->show();
    moji_l3->hide();
    moji_l1->setCaption(QStringLiteral("変身したよ"));
    moji_l1->setColor(kNavy);
    AddPoints(5);
    // With neko3 up already, moji_l4 can be skipped on this route; after maou1Click, it is
    // moji_l4Click that brings neko3.
    neko3->show();
    binta->show();
}

void TForm2::moji_l4Click() {
    cue("ken.wav");
    moji_l4->setCaption(QStringLiteral("グサッ"));
    Grow(*this, *moji_l4, 40);
    AddPoints(15);
    moji_l4->hide();
    neko3->show();
}

void TForm2::bintaClick() {
    binta->hide();
    cue("pi.wav");
    moji_l1->setCaption(QStringLiteral("オレの名はビンタ・キング････"));
    moji_l2->setCaption(QString());
    AddPoints(randomAward());
}

void TForm2::neko3Click() {
    cue("nya.wav");
    Wiggle(*this, *neko3, 16);
    AddPoints(5);
    // moji_l4 and binta may still be showing, since neko3 can be clicked before them.
    moji_l4->hide();
    neko3->hide();
    binta->hide();
    moji_l1->setCaption(QStringLiteral("ところが、その時！！！"));
    moji_l2->setCaption(QString());
    moji_l5->show();
    rupin3->show();
}

// moji_l5 stays up from neko3Click, so the ending can be chosen before or after this scene and
// bradClick.
void TForm2::rupin3Click() {
    cue("kya.wav");
    rupin3->hide();
    brad->show();
    moji_l1->setCaption(
        QStringLiteral("ふふ、憶えてる？私の名前はヴァンパイア･ヴラッディー･スター････ビンタ･キングはいたかしら？"));
    AddPoints(5);
}

void TForm2::bradClick() {
    brad->hide();
    cue("get.wav");
    moji_l1->setCaption(QStringLiteral("神様はみんな君の味方さ"));
    moji_l2->setCaption(QString());
    AddPoints(randomAward());
}

}  // namespace game
