/*
 * Shows a still scene whose overlay picture a timer switches on and off, while presses on the
 * label step its caption through three texts. The constructor builds the controls, connects the
 * handlers and last takes its position from Form1, so Form1 must exist first. The timer runs from
 * construction on, even while the window is hidden.
 */
#include "game/epilogue_window.h"

#include "game/game_random.h"
#include "game/main_window.h"
#include "game/wink_overlay.h"
#include "toolkit/bitmap_file.h"
#include "toolkit/fonts.h"

namespace game {

TForm3* Form3 = nullptr;

namespace {

const QString kTitle = QStringLiteral("Epiloge");
const QString kDedication = QStringLiteral("このゲームをルピンミルク（飲み物）に捧げます");
const QString kSignature = QStringLiteral("モコより");

constexpr int kFirstBlinkMs = 5000;
constexpr int kBlinkSpreadMs = 5000;

}  // namespace

TForm3::TForm3() {
    Form3 = this;
    setWindowTitle(QStringLiteral("エピローグ"));
    setClientSize(413, 299);
    move(281, 130);
    setBackgroundColor(Qt::black);
    setFont(toolkit::pixelFont(toolkit::kPGothicFace, 12));
    createControls();
    connect(this, &toolkit::Form::closing, this, &TForm3::FormClose);
    connect(&Timer1, &QTimer::timeout, this, &TForm3::Timer1Timer);
    connect(l1, &toolkit::Control::mousePressed, this, &TForm3::l1MouseDown);
    FormCreate();
}

void TForm3::createControls() {
    const QImage scene = toolkit::embeddedBitmap(QStringLiteral(":/epilogue/night_scene.bmp"));
    Image1 = new toolkit::PictureView(this);
    Image1->setGeometry(QRect(QPoint(0, 0), kSceneViewSize));
    Image1->setStretch(true);
    Image1->setPicture(scene);

    pic2 = new toolkit::PictureView(this);
    pic2->setGeometry(kOverlayArea);
    pic2->setStretch(true);
    pic2->setPicture(WinkOverlay(scene, toolkit::embeddedBitmap(QStringLiteral(":/epilogue/wink.bmp"))));
    pic2->hide();

    l1 = new toolkit::Label(this);
    l1->setGeometry(356, 280, 54, 16);
    l1->setRightAligned(true);
    l1->setTextFont(toolkit::pixelFont(toolkit::kPGothicFace, 16, true, true));
    l1->setColor(Qt::white);
    l1->setAutoSize(true);
    l1->setCaption(kTitle);

    // Precise: a coarse timer would snap the drawn intervals to whole seconds.
    Timer1.setTimerType(Qt::PreciseTimer);
    Timer1.setInterval(kFirstBlinkMs);
    Timer1.start();
}

void TForm3::FormCreate() {
    setOuterLeft(Form1->outerLeft());
    setOuterTop(Form1->outerTop());
}

// Form1's close handler stores the records and quits the event loop, so the program ends with this
// window.
void TForm3::FormClose() { Form1->close(); }

void TForm3::Timer1Timer() {
    // isHidden() reads the picture's own flag; isVisible() would stay false while the window is
    // hidden, and the toggle would stick.
    pic2->setVisible(pic2->isHidden());
    // Random(5000) gives 0 to 4999, so the next switch comes 5000 to 9999 ms later.
    Timer1.setInterval(kFirstBlinkMs + Random(kBlinkSpreadMs));
}

void TForm3::l1MouseDown() {
    const QString caption = l1->caption();
    // The caption itself holds the place in the cycle: title, dedication, signature, title.
    if (caption == kDedication)
        l1->setCaption(kSignature);
    else if (caption == kSignature)
        l1->setCaption(kTitle);
    else if (caption == kTitle)
        l1->setCaption(kDedication);
}

}  // namespace game
