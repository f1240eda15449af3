// The graphic controls: labels sized to their text, pictures stretched and transparent.
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include "toolkit/fonts.h"
#include "toolkit/label.h"
#include "toolkit/picture_view.h"

namespace {

// Four different colours, so that a swapped, mirrored or blended pixel shows.
QImage checkerboard2x2() {
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(0, 1, qRgb(0, 0, 255));
    image.setPixel(1, 1, qRgb(255, 255, 0));
    return image;
}

TEST(LabelTest, RightAlignedLabelSizedToTextKeepsItsRightEdge) {
    QWidget window;
    toolkit::Label label(&window);
    // The right edge is at 427 + 53 = 480, and each caption and font below must leave it there.
    label.setGeometry(427, 180, 53, 24);
    label.setTextFont(toolkit::pixelFont(toolkit::kPGothicFace, 24, true));
    label.setRightAligned(true);
    label.setAutoSize(true);
    // The captions grow, shrink and end empty, where the width must drop to 0 with the label still
    // ending at 480.
    for (const char* caption : {"+50", "-30", "+190", "+0", ""}) {
        label.setCaption(QString::fromUtf8(caption));
        EXPECT_EQ(label.x() + label.width(), 480) << caption;
        EXPECT_EQ(label.width(), QFontMetrics(label.font()).horizontalAdvance(label.caption())) << caption;
    }
    // A new font alone must resize the label too, without a new caption.
    label.setTextFont(toolkit::pixelFont(toolkit::kPGothicFace, 32, true));
    EXPECT_EQ(label.x() + label.width(), 480);
    EXPECT_EQ(label.height(), QFontMetrics(label.font()).height());
}

TEST(LabelTest, LeftAlignedLabelSizedToTextKeepsItsLeftEdge) {
    QWidget window;
    toolkit::Label label(&window);
    label.setGeometry(124, 204, 141, 29);
    label.setTextFont(toolkit::pixelFont(toolkit::kPGothicFace, 29, true));
    label.setAutoSize(true);
    // The long caption comes first, so that the second one has to shrink the label and not merely
    // leave it large enough.
    label.setCaption(QStringLiteral(" ▲こうげき"));
    const int longWidth = label.width();
    label.setCaption(QStringLiteral("グサッ"));
    EXPECT_EQ(label.x(), 124);
    EXPECT_LT(label.width(), longWidth);
}

TEST(LabelTest, FixedSizeLabelKeepsItsSize) {
    QWidget window;
    toolkit::Label label(&window);
    label.setGeometry(36, 32, 377, 233);
    label.setWordWrap(true);
    label.setTextFont(toolkit::pixelFont(toolkit::kPGothicFace, 35, true));
    // Long enough to wrap in a label without auto-size, where neither the text nor the font may
    // change the geometry.
    label.setCaption(QStringLiteral("ふふ、憶えてる？私の名前はヴァンパイア･ヴラッディー･スター"));
    EXPECT_EQ(label.geometry(), QRect(36, 32, 377, 233));
}

TEST(LabelTest, OpaqueLabelFillsItsBackground) {
    toolkit::Label label;
    label.setGeometry(0, 0, 40, 20);
    label.setBackground(QColor(128, 255, 255));
    // With no text, the far corner checked below can only show the background.
    label.setCaption(QString());
    const QImage shot = label.grab().toImage();
    EXPECT_EQ(shot.pixel(39, 19), qRgb(128, 255, 255));
}

TEST(PictureViewTest, StretchedPictureIsScaledNearestNeighbour) {
    toolkit::PictureView view;
    view.setGeometry(0, 0, 8, 8);
    view.setStretch(true);
    // Two pixels stretched to eight give blocks of 4, so the colour changes between columns 3 and
    // 4. Smooth scaling would blend the pixels around that border.
    view.setPicture(checkerboard2x2());
    const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage source = checkerboard2x2();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(shot.pixel(x, y), source.pixel(x / 4, y / 4)) << x << "," << y;
}

TEST(PictureViewTest, UnstretchedPictureIsDrawnFromTheTopLeftCorner) {
    QWidget window;
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(Qt::white));
    window.resize(8, 8);
    toolkit::PictureView view(&window);
    view.setGeometry(0, 0, 8, 8);
    // The picture's bottom-left colour, magenta, is left out, so the white window shows around the
    // one black pixel.
    view.setTransparent(true);
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(qRgb(255, 0, 255));
    picture.setPixel(0, 0, qRgb(0, 0, 0));
    view.setPicture(picture);
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A centred 4 x 4 picture would put its black pixel at (2, 2) and leave white here.
    EXPECT_EQ(shot.pixel(0, 0), qRgb(0, 0, 0));
    // Outside the 4 x 4 picture, so the window shows through; a stretched picture would still
    // cover this point.
    EXPECT_EQ(shot.pixel(5, 5), qRgb(255, 255, 255));
}

TEST(PictureViewTest, TransparentPictureLeavesOutItsBottomLeftColour) {
    QWidget window;
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(QColor(10, 20, 30)));
    window.resize(4, 4);
    toolkit::PictureView view(&window);
    view.setGeometry(0, 0, 4, 4);
    view.setStretch(true);
    view.setTransparent(true);
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(qRgb(97, 162, 213));  // the bottom-left colour, everywhere but one pixel
    // At scale 2 this pixel covers columns 2 and 3 of rows 0 and 1, which is why the red is looked
    // for at (3, 0).
    picture.setPixel(1, 0, qRgb(200, 0, 0));
    view.setPicture(picture);
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.pixel(0, 3), qRgb(10, 20, 30));
    // Not the bottom-left pixel itself but of the same colour: the colour is left out wherever it
    // occurs.
    EXPECT_EQ(shot.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(shot.pixel(3, 0), qRgb(200, 0, 0));
}

TEST(PictureViewTest, AutoSizedViewTakesThePictureSize) {
    toolkit::PictureView view;
    view.setGeometry(492, 89, 37, 37);
    view.setAutoSize(true);
    // The pixels are never set, since only the size matters: the view keeps its position and gives
    // up its 37 x 37.
    view.setPicture(QImage(256, 16, QImage::Format_RGB32));
    EXPECT_EQ(view.geometry(), QRect(492, 89, 256, 16));
}

TEST(PictureViewTest, FailedLoadKeepsTheOldPicture) {
    toolkit::PictureView view;
    view.setPicture(checkerboard2x2());
    // A failed load must throw before the view gives up its current picture, so the 2 x 2 bitmap
    // is still there afterwards.
    EXPECT_ANY_THROW(view.loadFromFile(QStringLiteral("/nonexistent/picture.bmp")));
    EXPECT_EQ(view.bitmap().size(), QSize(2, 2));
}

}  // namespace
