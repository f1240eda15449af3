/*
 * Supplies a QIcon with an engine that scales its artwork by nearest neighbour for each size
 * requested, keeping the proportions. Painting goes through pixmap() too, so drawn and fetched
 * icons look alike.
 */
#include "toolkit/pixel_art_icon.h"

#include "toolkit/nearest_scale.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace toolkit {
namespace {

// Qt's own icon engine scales its pixmaps smoothly, which blurs pixel art.
class PixelArtIconEngine : public QIconEngine {
public:
    explicit PixelArtIconEngine(QImage art) : art_(std::move(art)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        // Square 16x16 art asked for at 48x32 becomes 32x32.
        QPixmap scaled = QPixmap::fromImage(scaledNearest(art_, art_.size().scaled(size, Qt::KeepAspectRatio)));
        if (mode == QIcon::Normal || mode == QIcon::Active) return scaled;
        // Greyed like every other disabled icon of the style.
        QStyleOption option;
        option.palette = QApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, scaled, &option);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device()->devicePixelRatioF();
        // Scaled to device pixels, then tagged with the ratio: at ratio 2 a 20x20 rectangle gets a
        // 40x40 pixmap that still covers 20x20 logical units.
        QPixmap drawn = pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect.topLeft(), drawn);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        return art_.size().scaled(size, Qt::KeepAspectRatio);
    }

    QIconEngine* clone() const override { return new PixelArtIconEngine(art_); }

private:
    QImage art_;
};

}  // namespace

// The QIcon takes ownership of the engine.
QIcon pixelArtIcon(const QImage& art) { return QIcon(new PixelArtIconEngine(art)); }

}  // namespace toolkit
