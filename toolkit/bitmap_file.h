#pragma once
// Reading Windows bitmaps the way every picture control of the game does.

#include <QImage>
#include <QString>
#include <stdexcept>

namespace toolkit {

class PictureLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Loads a BMP file as 32-bit RGB; throws PictureLoadError when it cannot be read.
QImage loadBitmapFile(const QString& path);
// The same for a bitmap already in memory (resources, fuzzing).
QImage decodeBitmap(const QByteArray& bytes);
// A bitmap embedded in the program, as stored (a null image when there is none).
QImage embeddedBitmap(const QString& resource);

// Makes the colour of the bottom-left pixel transparent, as transparent pictures do.
QImage withBottomLeftTransparent(const QImage& picture);

}  // namespace toolkit
