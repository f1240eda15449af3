#pragma once
// Drawing on a 32-bit bitmap the way a GDI device context does: block copies with raster
// operations, plain or stretched, a brush that is a colour or a repeated 8 x 8 pattern, filled
// rectangles and text. Every operation is exact per pixel and clipped to both bitmaps.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "toolkit/raster_row.h"

namespace toolkit {

// The raster operations, with their GDI codes.
enum RasterOp : uint32_t {
    SRCCOPY = 0x00CC0020,     // target := source
    MERGECOPY = 0x00C000CA,   // target := source AND brush
    NOTSRCCOPY = 0x00330008,  // target := NOT source
    SRCPAINT = 0x00EE0086,    // target := target OR source
};

// A rectangle given by its edges, right and bottom exclusive.
inline QRect rectFromEdges(int left, int top, int right, int bottom) {
    return QRect(left, top, right - left, bottom - top);
}

class BitmapCanvas {
public:
    // Draws on target, which becomes 32-bit RGB if it is not; changed runs after every drawing.
    explicit BitmapCanvas(QImage& target, std::function<void()> changed = {});

    void setPenColor(const QColor& color) { pen_ = color.rgb(); }
    // A solid brush; it also ends a pattern brush.
    void setBrushColor(const QColor& color);
    // The top-left 8 x 8 pixels of pattern, repeated over the target from its origin.
    void setPatternBrush(const QImage& pattern);
    // Back to the solid brush colour.
    void clearPatternBrush();

    void setFont(const QFont& font) { font_ = font; }
    void setTextColor(const QColor& color) { textColor_ = color.rgb(); }
    void setTextBackground(const QColor& color) { textBackground_ = color.rgb(); }

    // Copies the source area of the target's size, starting at source point (sx, sy).
    void bitBlt(const QRect& target, const QImage& source, QPoint sourceTopLeft, RasterOp op);
    // Copies the source area onto the target area; every target pixel takes the source pixel
    // under it (nearest neighbour), so an enlargement by n makes exact n x n blocks.
    void stretchBlt(const QRect& target, const QImage& source, const QRect& sourceArea, RasterOp op);

    // The outline in the pen colour, the inside filled with the brush.
    void rectangle(const QRect& area);

    // Text with its cell's top-left corner at (x, y), on the text background colour.
    void textOut(int x, int y, const QString& text);

private:
    QRgb brushAt(int x, int y) const;
    // The brush of target row y from pixel x on.
    BrushRow brushRowAt(int x, int y) const;
    // The brush rows from pixel x on, for target rows 0 to 7 of the pattern.
    std::array<BrushRow, 8> brushRowsFrom(int x) const;
    void notifyChanged() const;

    QImage& image_;
    std::function<void()> changed_;
    QRgb pen_ = qRgb(0, 0, 0);
    QRgb brushColor_ = qRgb(255, 255, 255);
    bool patternBrush_ = false;
    std::array<QRgb, 64> pattern_{};
    QFont font_;
    QRgb textColor_ = qRgb(0, 0, 0);
    QRgb textBackground_ = qRgb(255, 255, 255);
};

}  // namespace toolkit
