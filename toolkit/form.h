#pragma once
// A top-level window as the game's layouts describe one: client size, outer bounds, a sizeable
// frame without a maximize button, a background colour, and a close event the form can answer.
// Its caption is the application title until the form gives it one of its own.

#include <QColor>
#include <QWidget>

namespace toolkit {

class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);

    void setClientSize(int width, int height);
    void setBackgroundColor(const QColor& color);

    // Outer bounds, frame included.
    int outerLeft() const { return frameGeometry().x(); }
    int outerTop() const { return frameGeometry().y(); }
    int outerWidth() const { return frameGeometry().width(); }
    int outerHeight() const { return frameGeometry().height(); }
    void setOuterLeft(int left);
    void setOuterTop(int top);
    void setOuterWidth(int width);
    void setOuterHeight(int height);

    // A designed place that would put part of the window off the screen's available area (a
    // scaled or small screen) gives way to the nearest place inside it; other places stand.
    void setVisible(bool visible) override;

signals:
    // Emitted when the window is being closed (close box, system menu, Alt+F4 or close()).
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void moveInsideScreen();
};

}  // namespace toolkit
