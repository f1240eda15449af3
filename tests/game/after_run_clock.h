#pragma once
// The after-run face's two timers fired as a real run fires them, both started at the end of the
// run: the roll's every 60 ms and the slideshow's every 15 s, the roll's first when both are due.

#include "game/main_window.h"

namespace game::test {

class AfterRunClock {
public:
    explicit AfterRunClock(TForm1& window) : window_(window) {}

    void runUntil(int milliseconds) {
        while (now_ + RollInterval <= milliseconds) {
            now_ += RollInterval;
            window_.Timer1Timer();
            if (now_ % SlideshowInterval == 0) window_.Timer2Timer();
        }
    }
    void runUntilTheRollEnds() {
        while (window_.clear_b->isHidden()) runUntil(now_ + RollInterval);
    }

private:
    static constexpr int RollInterval = 60;
    static constexpr int SlideshowInterval = 15000;

    TForm1& window_;
    int now_ = 0;
};

}  // namespace game::test
