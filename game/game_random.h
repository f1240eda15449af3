#pragma once
// The process-wide random number generator: seeded from the time of day at start-up,
// drawn from by the story's awards and the epilogue's blink.

#include <cstdint>

namespace game {

// Seeds from the time of day.
void Randomize();
// Seeds with a fixed value (tests).
void RandSeed(uint32_t seed);
// A uniformly distributed integer from 0 to range - 1.
int Random(int range);

}  // namespace game
