/*
 * Starting values: first line, first picture, no wipe under way.
 */
#include "game/roll_state.h"

namespace game {

int32_t RollLine = 0;
int32_t RollStep = 0;
uint8_t PictureIndex = 0;
int32_t WipeStep = -1;

}  // namespace game
