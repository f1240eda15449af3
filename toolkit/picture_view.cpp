/*
 * Shows a bitmap as it is, or a derived copy when it must be stretched or have a colour cut out.
 * Changes to the bitmap, the mode or the size only mark that copy stale; displayImage() rebuilds
 * it at the next paint that needs it.
 */
#include "toolkit/picture_view.h"

#include <QPainter>

#include "toolkit/bitmap_file.h"
#include "toolkit/nearest_scale.h"

namespace toolkit {

PictureView::PictureView(QWidget* parent) : Control(parent) { setAttribute(Qt::WA_NoSystemBackground); }

void PictureView::loadFromFile(const QString& path) {
    // A throw leaves before the assignment, so the old picture stays.
    bitmap_ = loadBitmapFile(path);
    pictureReplaced();
}

void PictureView::setPicture(const QImage& picture) {
    bitmap_ = picture.convertToFormat(QImage::Format_RGB32);
    pictureReplaced();
}

void PictureView::pictureReplaced() {
    if (autoSize_ && !bitmap_.isNull()) resize(bitmap_.size());
    bitmapChanged();
}

void PictureView::bitmapChanged() {
    displayStale_ = true;
    update();
}

BitmapCanvas PictureView::canvas() {
    if (bitmap_.isNull()) {
        bitmap_ = QImage(size(), QImage::Format_RGB32);
        bitmap_.fill(Qt::white);
    }
    // The callback captures this view, so the canvas must not be drawn on after the view is gone.
    return BitmapCanvas(bitmap_, [this] { bitmapChanged(); });
}

void PictureView::setStretch(bool stretch) {
    stretch_ = stretch;
    bitmapChanged();
}

void PictureView::setTransparent(bool transparent) {
    transparent_ = transparent;
    // A transparent view does not cover all its pixels, so Qt has to paint what lies behind it
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent, !transparent);
    bitmapChanged();
}

void PictureView::setAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    if (autoSize_ && !bitmap_.isNull()) resize(bitmap_.size());
}

const QImage& PictureView::displayImage() {
    const bool scaled = stretch_ && bitmap_.size() != size();
    if (!transparent_ && !scaled) return bitmap_;
    if (displayStale_) {
        // The colour is cut out before scaling, because scaling can drop the bottom-left pixel:
        // from 4 rows to 2, the last row shown is source row 2, not 3.
        const QImage shown = transparent_ ? withBottomLeftTransparent(bitmap_) : bitmap_;
        display_ = scaled ? scaledNearest(shown, size()) : shown;
        displayStale_ = false;
    }
    return display_;
}

void PictureView::resizeEvent(QResizeEvent* event) {
    Control::resizeEvent(event);
    displayStale_ = true;
}

void PictureView::paintEvent(QPaintEvent*) {
    if (bitmap_.isNull()) return;
    QPainter painter(this);
    // Pixel art: never smooth, also when the whole window is scaled for a high-DPI screen.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Stretched pictures are scaled beforehand, with the canvas's own mapping.
    painter.drawImage(QPoint(0, 0), displayImage());
}

}  // namespace toolkit
