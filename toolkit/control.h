#pragma once
// The base of the game's graphic controls: a click is a left press and release over the control;
// any button press is reported too.

#include <QWidget>

namespace toolkit {

class Control : public QWidget {
    Q_OBJECT
public:
    explicit Control(QWidget* parent = nullptr) : QWidget(parent) {}

signals:
    void clicked();
    void mousePressed(Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

}  // namespace toolkit
