/*
 * Runs the story window around its scenes: it wires each control to its handler, keeps the score
 * display current and plays the gain and shake effects. Scene handlers call AddPoints, which
 * changes the shared Score at once; point_l and max_l follow when Timer1 fires. The window takes
 * its place and size from Form1 and closes Form1 when it closes, so Form1 must exist first.
 */
#include "game/story_window.h"

#include "game/main_window.h"
#include "game/records.h"
#include "game/story_animation.h"
#include "toolkit/dialogs.h"
#include "toolkit/fonts.h"

namespace game {

TForm2* Form2 = nullptr;

namespace {

// get_l jumps from its layout size to this character height and back.
constexpr int kGainJumpPixels = 32;
constexpr int kGainRestPixels = 24;
constexpr int kGainJumpHeight = 12;
constexpr int kShakeStep = 4;

}  // namespace

// The lambda tells Timer1 whether a readout is out of date, using the same caption functions as
// Timer1Timer, so the two agree after an update. It reads point_l and max_l, which is why the
// timer starts only after createControls.
TForm2::TForm2()
    : Timer1([this] { return point_l->caption() != PointCaption() || max_l->caption() != BestScoreCaption(); }) {
    Form2 = this;
    setWindowTitle(QStringLiteral("ものがたり"));
    // FormCreate later replaces this size and the position below with Form1's outer ones.
    setClientSize(479, 322);
    move(206, 118);
    setBackgroundColor(Qt::white);
    setFont(toolkit::pixelFont(toolkit::kPGothicFace, 12));
    createControls();
    connectHandlers();
    FormCreate();
    Timer1.start();
}

void TForm2::connectHandlers() {
    connect(this, &toolkit::Form::closing, this, &TForm2::FormClose);
    connect(&Timer1, &toolkit::ReadoutTimer::timeout, this, &TForm2::Timer1Timer);
    // The control pointers are read here, so createControls must have run. A new clickable control
    // needs a row of its own.
    const std::pair<toolkit::Control*, void (TForm2::*)()> handlers[] = {
        {binta, &TForm2::bintaClick},     {Image1, &TForm2::Image1Click},   {neko1, &TForm2::neko1Click},
        {neko2, &TForm2::neko2Click},     {hana1, &TForm2::hana1Click},     {rupin1, &TForm2::rupin1Click},
        {hana2, &TForm2::hana2Click},     {rupin2, &TForm2::rupin2Click},   {coin1, &TForm2::coin1Click},
        {coin2, &TForm2::coin2Click},     {maou1, &TForm2::maou1Click},     {maou2, &TForm2::maou2Click},
        {moji_l3, &TForm2::moji_l3Click}, {moji_l4, &TForm2::moji_l4Click}, {neko3, &TForm2::neko3Click},
        {brad, &TForm2::bradClick},       {moji_l5, &TForm2::moji_l5Click}, {rupin3, &TForm2::rupin3Click},
    };
    for (const auto& [control, handler] : handlers) connect(control, &toolkit::Control::clicked, this, handler);
}

void TForm2::FormCreate() {
    setOuterWidth(Form1->outerWidth());
    setOuterHeight(Form1->outerHeight());
    setOuterLeft(Form1->outerLeft());
    setOuterTop(Form1->outerTop());
}

void TForm2::FormClose() { Form1->close(); }

void TForm2::Timer1Timer() {
    point_l->setCaption(PointCaption());
    max_l->setCaption(BestScoreCaption());
}

QString TForm2::PointCaption() { return QString::number(Score); }

QString TForm2::BestScoreCaption() {
    return QStringLiteral("最高とくてん ") + QString::number(BestScore) + QStringLiteral("点");
}

// For example, tens = -3 takes 30 from Score and shows -30, the number bringing its own minus
// sign; tens = 0 shows +0.
void TForm2::AddPoints(int32_t tens) {
    const int32_t gain = tens * 10;
    Score += gain;
    get_l->show();
    get_l->setCaption(QStringLiteral("+") + QString::number(gain));
    if (tens < 0) get_l->setCaption(QString::number(gain));
    get_l->move(get_l->x(), get_l->y() - kGainJumpHeight);
    get_l->setTextFont(toolkit::pixelFont(toolkit::kPGothicFace, kGainJumpPixels, true));
    // Paints the raised, enlarged label now, before the lines below undo it. The moves are
    // relative, so both must use the same height or get_l would drift with every gain.
    RepaintAndPause(*this);
    get_l->move(get_l->x(), get_l->y() + kGainJumpHeight);
    get_l->setTextFont(toolkit::pixelFont(toolkit::kPGothicFace, kGainRestPixels, true));
}

void TForm2::ShakeWindow() {
    for (int pass = 0; pass < 4; ++pass) {
        setOuterLeft(outerLeft() - kShakeStep);
        setOuterTop(outerTop() - kShakeStep);
        // Painted at once, because the loop does not return to the event loop between moves.
        repaint();
        setOuterLeft(outerLeft() + kShakeStep);
        setOuterTop(outerTop() + kShakeStep);
        repaint();
    }
}

void TForm2::Image1Click() {
    Form1->PlayEffect(QStringLiteral("bye.wav"));
    ShakeWindow();
    const toolkit::ConfirmResult answer = toolkit::confirm(this, QStringLiteral("ホント？"));
    if (answer == toolkit::ConfirmResult::Yes) {
        Form1->PlayEffect(QStringLiteral("1.wav"));
        Form1->close();
    }
    Form1->PlayEffect(QStringLiteral("1.wav"));
}

}  // namespace game
