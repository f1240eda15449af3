#pragma once
// Nearest-neighbour scaling with one mapping for views and canvases alike: target offset i of a
// length-n target shows source offset i * m / n of a length-m source, so an enlargement by a
// whole factor repeats every pixel exactly that often, and two views that stretch the same
// picture show the same pixel at the same place.

#include <QImage>
#include <QSize>
#include <cstdint>

namespace toolkit {

inline int nearestSourceOffset(int targetOffset, int targetLength, int sourceLength) {
    return int(int64_t(targetOffset) * sourceLength / targetLength);
}

// The picture scaled to size; 32-bit pictures keep their format and alpha.
QImage scaledNearest(const QImage& picture, QSize size);

}  // namespace toolkit
