// The story screen's controls, created bottom to top so that later ones are drawn over earlier ones.

#include "game/story_window.h"
#include "toolkit/bitmap_file.h"
#include "toolkit/fonts.h"

namespace game {
namespace {

// The last two numbers are a size, not a corner: {40, 76, 385, 189} spans x from 40 to 425 and y
// from 76 to 265.
struct Place {
    int left, top, width, height;
};

// Stretched scales the bitmap to its Place; OwnSize turns that scaling off.
enum class Drawing { Stretched, OwnSize };

// Builds one picture control from a bitmap compiled into the program, named by its ":/" resource
// path. Transparency is switched on for each of them, and stretching is the default.
toolkit::PictureView* makePicture(QWidget* parent, const char* name, const char* resource, Place place, bool visible,
                                  Drawing drawing = Drawing::Stretched) {
    auto* picture = new toolkit::PictureView(parent);
    picture->setObjectName(QLatin1String(name));
    picture->setGeometry(place.left, place.top, place.width, place.height);
    picture->setStretch(drawing == Drawing::Stretched);
    picture->setTransparent(true);
    picture->setPicture(toolkit::embeddedBitmap(QLatin1String(resource)));
    picture->setVisible(visible);
    return picture;
}

// Bold P Gothic at a character height in pixels, as every label of the screen has.
QFont labelFont(int pixelHeight) { return toolkit::pixelFont(toolkit::kPGothicFace, pixelHeight, true); }

// The look of one label. FixedWrapped keeps the box of its Place and wraps the caption inside it;
// the other two let the box follow the text, and the last of them holds the right edge instead of
// the left.
struct LabelLook {
    int pixelHeight;
    QColor color;
    enum Sizing { FixedWrapped, SizedToText, SizedToTextRightAligned } sizing;
    QColor background = QColor();  // invalid: transparent
};

toolkit::Label* makeLabel(QWidget* parent, const char* name, const QString& caption, Place place, LabelLook look,
                          bool visible) {
    auto* label = new toolkit::Label(parent);
    label->setObjectName(QLatin1String(name));
    // The layout's place first: a right-aligned label keeps this right edge from here on.
    label->setGeometry(place.left, place.top, place.width, place.height);
    label->setRightAligned(look.sizing == LabelLook::SizedToTextRightAligned);
    label->setWordWrap(look.sizing == LabelLook::FixedWrapped);
    // Wrapping and automatic sizing exclude each other here: FixedWrapped has the first, the two
    // other modes the second.
    label->setAutoSize(look.sizing != LabelLook::FixedWrapped);
    label->setTextFont(labelFont(look.pixelHeight));
    label->setColor(look.color);
    label->setBackground(look.background);
    // The caption follows the font and the sizing mode, so a label that fits itself to its text
    // has both in place when the text arrives.
    label->setCaption(caption);
    label->setVisible(visible);
    return label;
}

const QColor kYellow(255, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kLightCyan(128, 255, 255);

}  // namespace

// Qt puts a new child above its siblings, so the order of these statements is the stacking order,
// and moving one changes what covers what. The backdrop Image2, for example, overlaps moji_l2 from
// x 268 to 425 and y 200 to 265 and is drawn over it there.
void TForm2::createControls() {
    using L = LabelLook;
    moji_l2 = makeLabel(this, "moji_l2", QStringLiteral("モコ君がいた"), {40, 76, 385, 189},
                        {64, Qt::black, L::FixedWrapped}, false);
    Image2 = makePicture(this, "Image2", ":/story/backdrop.bmp", {268, 200, 209, 121}, true);
    moji_l1 = makeLabel(this, "moji_l1", QStringLiteral("ある日・・・"), {36, 32, 377, 233},
                        {35, Qt::black, L::FixedWrapped}, true);
    binta = makePicture(this, "binta", ":/story/portrait.bmp", {4, 140, 121, 149}, false);
    Image1 = makePicture(this, "Image1", ":/story/quit.bmp", {4, 292, 97, 25}, true);
    Label1 = makeLabel(this, "Label1", QStringLiteral("きみのポイント"), {308, 224, 86, 13},
                       {13, Qt::white, L::SizedToText}, true);
    max_l = makeLabel(this, "max_l", QStringLiteral("最高とくてん"), {300, 276, 75, 13},
                      {13, Qt::white, L::SizedToText}, true);
    // The right edge stays at 340 + 81 = 421, so a longer or shorter number grows or shrinks to
    // the left and Label3, at x 420, keeps its distance.
    point_l = makeLabel(this, "point_l", QStringLiteral("9999"), {340, 236, 81, 37},
                        {37, kYellow, L::SizedToTextRightAligned}, true);
    Label3 = makeLabel(this, "Label3", QStringLiteral("てん"), {420, 256, 31, 15}, {15, kYellow, L::SizedToText}, true);
    neko1 = makePicture(this, "neko1", ":/story/cat.bmp", {200, 28, 57, 49}, true);
    // Right-aligned like point_l, with its edge at 427 + 53 = 480.
    get_l = makeLabel(this, "get_l", QStringLiteral("+999"), {427, 180, 53, 24},
                      {24, Qt::red, L::SizedToTextRightAligned}, false);
    // Same bitmap and place as neko1, but created hidden: once shown, it lies exactly over neko1.
    neko2 = makePicture(this, "neko2", ":/story/cat.bmp", {200, 28, 57, 49}, false);
    hana1 = makePicture(this, "hana1", ":/story/flower.bmp", {412, 80, 65, 61}, false);
    rupin1 = makePicture(this, "rupin1", ":/story/rupin.bmp", {4, 240, 57, 49}, false);
    hana2 = makePicture(this, "hana2", ":/story/flower.bmp", {410, 16, 65, 61}, false);
    rupin2 = makePicture(this, "rupin2", ":/story/rupin.bmp", {256, 0, 101, 93}, false);
    coin1 = makePicture(this, "coin1", ":/story/coin1.bmp", {44, 152, 69, 69}, false);
    coin2 = makePicture(this, "coin2", ":/story/coin10.bmp", {196, 252, 53, 49}, false);
    maou1 = makePicture(this, "maou1", ":/story/demon_king.bmp", {264, 108, 69, 69}, false);
    // Shares bitmap and place with maou1 and lies above it; both begin hidden.
    maou2 = makePicture(this, "maou2", ":/story/demon_king.bmp", {264, 108, 69, 69}, false);
    // This label, moji_l4 and moji_l5 have a background colour of their own, while the other
    // labels leave it invalid and so transparent.
    moji_l3 = makeLabel(this, "moji_l3", QStringLiteral("変身する▲"), {268, 172, 146, 29},
                        {29, QColor(128, 0, 128), L::SizedToText, QColor(255, 128, 255)}, false);
    moji_l4 = makeLabel(this, "moji_l4", QStringLiteral(" ▲こうげき"), {124, 204, 141, 29},
                        {29, kBlue, L::SizedToText, kLightCyan}, false);
    neko3 = makePicture(this, "neko3", ":/story/cat.bmp", {140, 252, 57, 49}, false);
    // The one picture here that is not stretched to its Place.
    brad = makePicture(this, "brad", ":/story/cloaked_figure.bmp", {348, 136, 65, 65}, false, Drawing::OwnSize);
    moji_l5 = makeLabel(this, "moji_l5", QStringLiteral("▲Ｇ．Ｆ．"), {124, 232, 113, 29},
                        {29, kBlue, L::SizedToText, kLightCyan}, false);
    // The same bitmap serves rupin1 at 57 by 49, rupin2 at 101 by 93 and this one at 29 by 29,
    // which works because all three are stretched.
    rupin3 = makePicture(this, "rupin3", ":/story/rupin.bmp", {0, 0, 29, 29}, false);

    // Sets the interval only; nothing here starts the timer.
    Timer1.setInterval(50);
}

}  // namespace game
