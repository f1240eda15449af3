#pragma once
// A picture control: shows a bitmap stretched to the control or at its own size from the
// top-left corner, optionally leaving out the colour of the bitmap's bottom-left pixel.
// The bitmap doubles as a drawing surface; pixel art is always scaled nearest-neighbour.

#include <QImage>
#include <QString>
#include "toolkit/bitmap_canvas.h"
#include "toolkit/control.h"

namespace toolkit {

class PictureView : public Control {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);

    // Throws PictureLoadError when the file is not a readable bitmap; the old picture stays.
    void loadFromFile(const QString& path);
    void setPicture(const QImage& picture);
    bool hasPicture() const { return !bitmap_.isNull(); }

    // The drawing surface (32-bit RGB). Call bitmapChanged() after drawing on it.
    QImage& bitmap() { return bitmap_; }
    const QImage& bitmap() const { return bitmap_; }
    void bitmapChanged();
    // A canvas on the bitmap that repaints the view after each drawing. A view without a picture
    // first gets a white bitmap of its own size, as drawing on an empty picture does.
    BitmapCanvas canvas();

    void setStretch(bool stretch);
    void setTransparent(bool transparent);
    // When set, the control takes the size of its picture each time the picture changes.
    void setAutoSize(bool autoSize);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void pictureReplaced();
    const QImage& displayImage();

    QImage bitmap_;
    QImage display_;  // bitmap_ with the transparent colour cut out; rebuilt lazily
    bool displayStale_ = true;
    bool stretch_ = false;
    bool transparent_ = false;
    bool autoSize_ = false;
};

}  // namespace toolkit
