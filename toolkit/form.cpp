#include "toolkit/form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "toolkit/application_title.h"

namespace toolkit {
namespace {

// The nearest start of a span of `length` inside [first, first + room); the first place when it
// cannot fit at all, so that the title bar stays reachable.
int placeInside(int start, int length, int first, int room) {
    return std::max(first, std::min(start, first + room - length));
}

}  // namespace

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    setWindowTitle(applicationTitle());
}

void Form::setClientSize(int width, int height) { resize(width, height); }

void Form::setBackgroundColor(const QColor& color) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, color);
    setPalette(palette);
}

void Form::setOuterLeft(int left) { move(left, outerTop()); }

void Form::setOuterTop(int top) { move(outerLeft(), top); }

void Form::setOuterWidth(int width) { resize(width - (outerWidth() - this->width()), height()); }

void Form::setOuterHeight(int height) { resize(width(), height - (outerHeight() - this->height())); }

void Form::setVisible(bool visible) {
    const bool showing = visible && !isVisible();
    if (showing) moveInsideScreen();
    QWidget::setVisible(visible);
    // The frame's size is known only once the window is on the screen: a second look then.
    if (showing) QTimer::singleShot(0, this, &Form::moveInsideScreen);
}

void Form::moveInsideScreen() {
    const QRect frame = frameGeometry();
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen) screen = this->screen();
    const QRect available = screen->availableGeometry();
    if (available.contains(frame)) return;
    // A window's move() places its frame.
    move(placeInside(frame.x(), frame.width(), available.x(), available.width()),
         placeInside(frame.y(), frame.height(), available.y(), available.height()));
}

void Form::closeEvent(QCloseEvent* event) {
    emit closing();
    event->accept();
}

}  // namespace toolkit
