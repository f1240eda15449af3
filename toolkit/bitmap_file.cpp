/*
 * Loads BMP pictures from memory, Qt resources or files, and can clear a background colour.
 * Decoding and opening failures throw PictureLoadError, whereas embeddedBitmap gives a null image
 * instead.
 */
#include "toolkit/bitmap_file.h"

#include <QFile>

#include "files/regular_qfile.h"

namespace toolkit {

QImage decodeBitmap(const QByteArray& bytes) {
    QImage image;
    if (!image.loadFromData(bytes, "BMP")) throw PictureLoadError("Not a readable bitmap");
    return image.convertToFormat(QImage::Format_RGB32);
}

// Named: a picture of no named format has Qt load every image plugin to ask whether it is theirs.
QImage embeddedBitmap(const QString& resource) { return QImage(resource, "BMP"); }

QImage loadBitmapFile(const QString& path) {
    QFile file;
    if (!sonomerge::files::OpenRegularFile(file, path))
        throw PictureLoadError(QStringLiteral("Cannot open %1").arg(path).toStdString());
    try {
        return decodeBitmap(file.readAll());
    } catch (const PictureLoadError&) {
        // Replaces the decoder's message, which cannot name the path.
        throw PictureLoadError(QStringLiteral("Not a readable bitmap: %1").arg(path).toStdString());
    }
}

QImage withBottomLeftTransparent(const QImage& picture) {
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    if (result.isNull()) return result;
    // Alpha is forced to opaque on both sides of the comparison, so colour alone decides: with a
    // corner of 0x00FF00FF, a pixel of 0xFFFF00FF also becomes 0.
    const QRgb key = result.pixel(0, result.height() - 1) | 0xFF000000u;
    for (int y = 0; y < result.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if ((row[x] | 0xFF000000u) == key) row[x] = 0;
    }
    return result;
}

}  // namespace toolkit
