#pragma once
// The counters of the main window's text roll and slideshow.

#include <cstdint>

namespace game {

extern int32_t RollLine;      // index in RollLines of the line being fed in; -1 before the first
extern int32_t RollStep;      // -1: next tick takes the next line; 0..24: the next row; 25: all rows fed
extern uint8_t PictureIndex;  // the next slideshow picture, 0..9; 10 when the slideshow is over
extern int32_t WipeStep;      // -1: no wipe under way; 0..15: the step the next wipe call performs

}  // namespace game
