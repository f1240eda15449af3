/*
 * Combines a row of source pixels with a target row. rasterRowFunction maps an operation code to
 * one of the loops above it, which share a signature and hold no state between calls.
 */
#include "toolkit/raster_row.h"

#include <cstring>
#include <functional>

#include "toolkit/bitmap_canvas.h"

namespace toolkit {
namespace {

constexpr QRgb kOpaque = 0xFF000000u;

void copyRow(QRgb* target, const QRgb* source, int count, const BrushRow&) {
    // A row copied rightwards within itself would read pixels it has already written.
    const std::less<const QRgb*> before;
    // std::less orders pointers into unrelated buffers too, where a bare < has no guaranteed
    // result.
    if (before(source, target) && before(target, source + count)) {
        std::memmove(target, source, size_t(count) * sizeof(QRgb));
        for (int i = 0; i < count; ++i) target[i] |= kOpaque;
        return;
    }
    for (int i = 0; i < count; ++i) target[i] = source[i] | kOpaque;
}

void mergeRow(QRgb* __restrict target, const QRgb* __restrict source, int count, const BrushRow& brush) {
    int i = 0;
    for (; i + 8 <= count; i += 8)
        for (int k = 0; k < 8; ++k) target[i + k] = (source[i + k] & brush[k]) | kOpaque;
    // i is a multiple of 8 here, so the brush starts again at 0: with count 19, pixels 16 to 18
    // take entries 0 to 2.
    for (int k = 0; i < count; ++i, ++k) target[i] = (source[i] & brush[k]) | kOpaque;
}

void notSourceRow(QRgb* __restrict target, const QRgb* __restrict source, int count, const BrushRow&) {
    for (int i = 0; i < count; ++i) target[i] = ~source[i] | kOpaque;
}

void paintRow(QRgb* __restrict target, const QRgb* __restrict source, int count, const BrushRow&) {
    for (int i = 0; i < count; ++i) target[i] = target[i] | source[i] | kOpaque;
}

void keepRow(QRgb*, const QRgb*, int, const BrushRow&) {}

}  // namespace

RasterRowFunction rasterRowFunction(RasterOp op) {
    switch (op) {
        case SRCCOPY:
            return copyRow;
        case MERGECOPY:
            return mergeRow;
        case NOTSRCCOPY:
            return notSourceRow;
        case SRCPAINT:
            return paintRow;
    }
    // A do-nothing function instead of null lets the caller call the result unchecked.
    return keepRow;
}

}  // namespace toolkit
