#pragma once
// A push button with a glyph left of its caption; the glyph's bottom-left colour is transparent.

#include <QImage>
#include <QPushButton>

namespace toolkit {

class BitmapButton : public QPushButton {
    Q_OBJECT
public:
    explicit BitmapButton(QWidget* parent = nullptr);
    void setGlyph(const QImage& glyph);
};

}  // namespace toolkit
