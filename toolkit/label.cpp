/*
 * Draws one text in a chosen font and colour and, with auto-size on, fits the control to it.
 * Changing the caption, the font or auto-size measures the text again, while the colour, alignment
 * and wrap setters only ask for a repaint.
 */
#include "toolkit/label.h"

#include <QFontMetrics>
#include <QPainter>

namespace toolkit {

Label::Label(QWidget* parent) : Control(parent) {}

void Label::setCaption(const QString& caption) {
    // The score readouts rewrite their captions every 50 ms; an unchanged text needs no repaint.
    if (caption == caption_) return;
    caption_ = caption;
    fitToText();
    update();
}

void Label::setTextFont(const QFont& font) {
    setFont(font);
    fitToText();
    update();
}

void Label::setColor(const QColor& color) {
    color_ = color;
    update();
}

void Label::setBackground(const QColor& color) {
    background_ = color;
    update();
}

void Label::setAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    fitToText();
}

void Label::setRightAligned(bool rightAligned) {
    rightAligned_ = rightAligned;
    update();
}

void Label::setWordWrap(bool wordWrap) {
    wordWrap_ = wordWrap;
    update();
}

// Measures the caption as a single line, without wrapping. With right alignment, x 100 and width
// 50, a text 30 wide moves x to 120, so the right edge stays at 150.
void Label::fitToText() {
    if (!autoSize_) return;
    const QFontMetrics metrics(font());
    const QSize size(metrics.horizontalAdvance(caption_), metrics.height());
    // A right-aligned label grows and shrinks to the left.
    const int left = rightAligned_ ? x() + width() - size.width() : x();
    setGeometry(left, y(), size.width(), size.height());
}

void Label::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A default-constructed QColor is invalid, so a new label lets its parent show through.
    if (background_.isValid()) painter.fillRect(rect(), background_);
    painter.setPen(color_);
    painter.setFont(font());
    int flags = Qt::AlignTop | (rightAligned_ ? Qt::AlignRight : Qt::AlignLeft);
    if (wordWrap_) flags |= Qt::TextWordWrap;
    painter.drawText(rect(), flags, caption_);
}

}  // namespace toolkit
