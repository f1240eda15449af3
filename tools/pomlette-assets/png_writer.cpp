/*
 * Copies a picture into a Qt image with one colour made transparent, scales it if an edge is given
 * and saves it.
 */
#include "png_writer.h"

#include <QImage>
#include <stdexcept>

void writeIconPng(const Picture& picture, const std::filesystem::path& path, int edge) {
    QImage image(picture.width, picture.height, QImage::Format_ARGB32);
    // Pixels are matched by colour alone, so the same colour inside the drawing turns transparent
    // too.
    const Rgb clear = picture.at(0, picture.height - 1);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const Rgb& c = picture.at(x, y);
            image.setPixel(x, y, c == clear ? qRgba(0, 0, 0, 0) : qRgb(c.red, c.green, c.blue));
        }
    if (edge > 0) image = image.scaled(edge, edge, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!image.save(QString::fromStdString(path.string()), "PNG"))
        throw std::runtime_error(path.string() + ": cannot be written");
}
