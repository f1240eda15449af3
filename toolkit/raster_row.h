#pragma once
// One target row of a raster operation, as plain loops over 32-bit words that the compiler
// vectorises. The caller picks the row function once per block copy.

#include <QRgb>
#include <array>
#include <cstdint>

namespace toolkit {

enum RasterOp : uint32_t;

// The brush over eight target pixels, starting at the row's first pixel; it repeats after that.
using BrushRow = std::array<QRgb, 8>;

using RasterRowFunction = void (*)(QRgb* target, const QRgb* source, int count, const BrushRow& brush);

// Every pixel written is opaque. Only the copy allows source and target to overlap. An unknown
// operation leaves the target as it is.
RasterRowFunction rasterRowFunction(RasterOp op);

}  // namespace toolkit
