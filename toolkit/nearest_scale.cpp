/*
 * Scales a picture by copying, for each target pixel, the one source pixel that
 * nearestSourceOffset() names, so no colours are blended. A null picture or an empty size gives a
 * null image.
 */
#include "toolkit/nearest_scale.h"

namespace toolkit {

QImage scaledNearest(const QImage& picture, QSize size) {
    if (picture.isNull() || size.isEmpty()) return {};
    const bool is32Bit = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32;
    const QImage source = is32Bit ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    QImage scaled(size, source.format());
    // From 2 pixels to 4 the source offsets are 0, 0, 1, 1.
    for (int y = 0; y < size.height(); ++y) {
        const auto* sourceRow =
            reinterpret_cast<const QRgb*>(source.constScanLine(nearestSourceOffset(y, size.height(), source.height())));
        auto* row = reinterpret_cast<QRgb*>(scaled.scanLine(y));
        for (int x = 0; x < size.width(); ++x) row[x] = sourceRow[nearestSourceOffset(x, size.width(), source.width())];
    }
    return scaled;
}

}  // namespace toolkit
