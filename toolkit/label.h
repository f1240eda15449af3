#pragma once
// A text label: sized to its text (right-aligned labels keep their right edge) or of a fixed
// size with word wrap; transparent or on a background colour.

#include <QColor>
#include <QString>
#include "toolkit/control.h"

namespace toolkit {

class Label : public Control {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    const QString& caption() const { return caption_; }
    void setTextFont(const QFont& font);
    void setColor(const QColor& color);
    QColor color() const { return color_; }
    // Opaque on this colour; an invalid colour makes the label transparent.
    void setBackground(const QColor& color);
    void setAutoSize(bool autoSize);
    void setRightAligned(bool rightAligned);
    void setWordWrap(bool wordWrap);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fitToText();

    QString caption_;
    QColor color_ = Qt::black;
    QColor background_;
    bool autoSize_ = false;
    bool rightAligned_ = false;
    bool wordWrap_ = false;
};

}  // namespace toolkit
