/*
 * Turns a left press and a left release inside the control into clicked(); a release dragged
 * outside only forgets the press.
 */
#include "toolkit/control.h"

#include <QMouseEvent>

namespace toolkit {

void Control::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    emit mousePressed(event->button());
}

void Control::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click) emit clicked();
}

}  // namespace toolkit
