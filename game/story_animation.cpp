/*
 * Animates a control by changing it in eight small steps and blocking the calling thread between
 * them, at least 40 ms a call.
 */
#include "game/story_animation.h"

#include <QThread>

namespace game {
namespace {

template <typename FirstChange, typename SecondChange>
void FourPasses(QWidget& window, FirstChange first, SecondChange second) {
    for (int pass = 0; pass < 4; ++pass) {
        first();
        RepaintAndPause(window);
        second();
        RepaintAndPause(window);
    }
}

}  // namespace

void RepaintAndPause(QWidget& window) {
    // repaint draws at once; update would wait for the event loop, which does not run during the
    // animation.
    window.repaint();
    QThread::msleep(5);
}

void Wiggle(QWidget& window, QWidget& control, int d) {
    FourPasses(
        window, [&] { control.move(control.x() - d, control.y()); },
        [&] { control.move(control.x() + d, control.y()); });
}

// Each step starts from the current size, so d = 3 adds 12 to both width and height.
void Grow(QWidget& window, QWidget& control, int d) {
    FourPasses(
        window, [&] { control.resize(control.width() + d, control.height()); },
        [&] { control.resize(control.width(), control.height() + d); });
}

void Shrink(QWidget& window, QWidget& control, int d) { Grow(window, control, -d); }

}  // namespace game
