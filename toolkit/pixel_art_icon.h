#pragma once
// An icon made from pixel art: every size it is asked for, also the larger ones a high-DPI
// screen asks for, is scaled pixel by pixel, so its edges stay hard.

#include <QIcon>
#include <QImage>

namespace toolkit {

QIcon pixelArtIcon(const QImage& art);

}  // namespace toolkit
