#include "toolkit/bitmap_button.h"

#include <QIcon>
#include <QPixmap>

#include "toolkit/bitmap_file.h"

namespace toolkit {

BitmapButton::BitmapButton(QWidget* parent) : QPushButton(parent) {}

void BitmapButton::setGlyph(const QImage& glyph)
{
    if (glyph.isNull()) {
        setIcon(QIcon());
        return;
    }
    setIcon(QIcon(QPixmap::fromImage(withBottomLeftTransparent(glyph))));
    setIconSize(glyph.size());
}

}  // namespace toolkit
