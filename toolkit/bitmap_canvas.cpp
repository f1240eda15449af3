#include "toolkit/bitmap_canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <utility>
#include <vector>

#include "toolkit/nearest_scale.h"

namespace toolkit {
namespace {

constexpr QRgb kOpaque = 0xFF000000u;

bool is32Bit(const QImage& image) {
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
}

QImage asRgb32(const QImage& source) { return is32Bit(source) ? source : source.convertToFormat(QImage::Format_RGB32); }

}  // namespace

BitmapCanvas::BitmapCanvas(QImage& target, std::function<void()> changed)
    : image_(target), changed_(std::move(changed)) {
    if (!image_.isNull() && image_.format() != QImage::Format_RGB32)
        image_ = image_.convertToFormat(QImage::Format_RGB32);
}

void BitmapCanvas::setBrushColor(const QColor& color) {
    brushColor_ = color.rgb();
    patternBrush_ = false;
}

void BitmapCanvas::setPatternBrush(const QImage& pattern) {
    // Pixels outside a pattern smaller than 8 x 8 count as black.
    const QImage tile = asRgb32(pattern).copy(0, 0, 8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) pattern_[y * 8 + x] = tile.pixel(x, y) | kOpaque;
    patternBrush_ = true;
}

void BitmapCanvas::clearPatternBrush() { patternBrush_ = false; }

QRgb BitmapCanvas::brushAt(int x, int y) const { return patternBrush_ ? pattern_[(y & 7) * 8 + (x & 7)] : brushColor_; }

BrushRow BitmapCanvas::brushRowAt(int x, int y) const {
    BrushRow row;
    for (int k = 0; k < 8; ++k) row[k] = brushAt(x + k, y);
    return row;
}

std::array<BrushRow, 8> BitmapCanvas::brushRowsFrom(int x) const {
    std::array<BrushRow, 8> rows;
    for (int y = 0; y < 8; ++y) rows[y] = brushRowAt(x, y);
    return rows;
}

void BitmapCanvas::notifyChanged() const {
    if (changed_) changed_();
}

void BitmapCanvas::bitBlt(const QRect& target, const QImage& source, QPoint sourceTopLeft, RasterOp op) {
    if (image_.isNull() || source.isNull()) return;
    // The source itself when it has the right format, so that a copy onto the same bitmap reads
    // the rows this copy writes.
    QImage converted;
    if (!is32Bit(source)) converted = asRgb32(source);
    const QImage& from = converted.isNull() ? source : converted;
    const QPoint offset = sourceTopLeft - target.topLeft();
    const QRect sourceArea = target.intersected(image_.rect()).translated(offset).intersected(from.rect());
    const QRect area = sourceArea.translated(-offset);
    if (area.isEmpty()) return;

    // Detached before the first row is read: a source that is the target then reads the new rows.
    uchar* targetBits = image_.bits();
    const qsizetype targetStride = image_.bytesPerLine();
    const uchar* sourceBits = from.constBits();
    const qsizetype sourceStride = from.bytesPerLine();
    const RasterRowFunction combineRow = rasterRowFunction(op);
    const std::array<BrushRow, 8> brushRows = brushRowsFrom(area.left());
    // Only a copy within the same rows of one bitmap overlaps; the other operations read it first.
    std::vector<QRgb> scratch;
    if (op != SRCCOPY && sourceBits == targetBits && offset.y() == 0) scratch.resize(area.width());

    // Copying a bitmap onto itself: walk the rows so that none is overwritten before it is read.
    const bool bottomUp = offset.y() < 0;
    for (int i = 0; i < area.height(); ++i) {
        const int y = bottomUp ? area.bottom() - i : area.top() + i;
        const auto* sourceRow =
            reinterpret_cast<const QRgb*>(sourceBits + (y + offset.y()) * sourceStride) + area.left() + offset.x();
        if (!scratch.empty()) sourceRow = std::copy_n(sourceRow, area.width(), scratch.data()) - area.width();
        auto* targetRow = reinterpret_cast<QRgb*>(targetBits + y * targetStride) + area.left();
        combineRow(targetRow, sourceRow, area.width(), brushRows[y & 7]);
    }
    notifyChanged();
}

void BitmapCanvas::stretchBlt(const QRect& target, const QImage& source, const QRect& sourceArea, RasterOp op) {
    if (image_.isNull() || source.isNull() || target.isEmpty() || sourceArea.isEmpty()) return;
    // A copy when the source is the target, so that every pixel is read before it changes.
    const QImage from = &source == &image_ ? image_.copy() : asRgb32(source);
    const QRect area = target.intersected(image_.rect());
    const RasterRowFunction combineRow = rasterRowFunction(op);
    // The source pixels of one run of target pixels that have a source pixel under them.
    std::vector<QRgb> run;
    run.reserve(area.width());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const int sy = sourceArea.y() + nearestSourceOffset(y - target.y(), target.height(), sourceArea.height());
        if (sy < 0 || sy >= from.height()) continue;
        const auto* sourceRow = reinterpret_cast<const QRgb*>(from.constScanLine(sy));
        auto* targetRow = reinterpret_cast<QRgb*>(image_.scanLine(y));
        const auto flushRun = [&](int end) {
            const int start = end - int(run.size());
            combineRow(targetRow + start, run.data(), int(run.size()), brushRowAt(start, y));
            run.clear();
        };
        for (int x = area.left(); x <= area.right(); ++x) {
            const int sx = sourceArea.x() + nearestSourceOffset(x - target.x(), target.width(), sourceArea.width());
            if (sx >= 0 && sx < from.width())
                run.push_back(sourceRow[sx]);
            else if (!run.empty())
                flushRun(x);
        }
        if (!run.empty()) flushRun(area.right() + 1);
    }
    notifyChanged();
}

void BitmapCanvas::rectangle(const QRect& area) {
    if (image_.isNull() || area.isEmpty()) return;
    const QRect clipped = area.intersected(image_.rect());
    const QRgb pen = pen_ | kOpaque;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
        QRgb* const first = row + clipped.left();
        QRgb* const end = row + clipped.right() + 1;
        if (y == area.top() || y == area.bottom()) {
            std::fill(first, end, pen);
            continue;
        }
        if (patternBrush_)
            for (int x = clipped.left(); x <= clipped.right(); ++x) row[x] = brushAt(x, y);
        else
            std::fill(first, end, brushColor_);
        if (clipped.left() == area.left()) row[area.left()] = pen;
        if (clipped.right() == area.right()) row[area.right()] = pen;
    }
    notifyChanged();
}

void BitmapCanvas::textOut(int x, int y, const QString& text) {
    if (image_.isNull()) return;
    // Plain pixels in the two colours, as on a device context without smoothing.
    QFont font = font_;
    font.setStyleStrategy(QFont::NoAntialias);
    QPainter painter(&image_);
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    painter.fillRect(x, y, metrics.horizontalAdvance(text), metrics.height(), QColor(textBackground_));
    painter.setPen(QColor(textColor_));
    painter.drawText(x, y + metrics.ascent(), text);
    painter.end();
    notifyChanged();
}

}  // namespace toolkit
