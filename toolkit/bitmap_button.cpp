/*
 * Shows a glyph as the button's icon at the glyph's own pixel size; a null glyph removes the icon.
 */
#include "toolkit/bitmap_button.h"

#include "toolkit/bitmap_file.h"
#include "toolkit/pixel_art_icon.h"

namespace toolkit {

BitmapButton::BitmapButton(QWidget* parent) : QPushButton(parent) {}

void BitmapButton::setGlyph(const QImage& glyph) {
    if (glyph.isNull()) {
        setIcon({});
        return;
    }
    setIcon(pixelArtIcon(withBottomLeftTransparent(glyph)));
    setIconSize(glyph.size());
}

}  // namespace toolkit
