#pragma once
// The story screen's click animations. They force their own repaints and sleep between steps
// without handling messages: clicks made meanwhile wait in the queue.

#include <QWidget>

namespace game {

// Repaints the whole window at once, then sleeps 5 ms.
void RepaintAndPause(QWidget& window);

// Four passes; each pass changes `control` twice, with RepaintAndPause on `window` after each change.
// Left - d, then left + d: the control ends where it started.
void Wiggle(QWidget& window, QWidget& control, int d);
// Width + d, then height + d: the top-left corner stays.
void Grow(QWidget& window, QWidget& control, int d);
// Width - d, then height - d: the top-left corner stays.
void Shrink(QWidget& window, QWidget& control, int d);

}  // namespace game
