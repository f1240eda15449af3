/*
 * Keeps one generator for the whole process, so a single seeding governs every later draw.
 */
#include "game/game_random.h"

#include <chrono>
#include <random>

namespace game {
namespace {

std::mt19937& generator() {
    static std::mt19937 engine;
    return engine;
}

}  // namespace

void Randomize() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    RandSeed(static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
}

void RandSeed(uint32_t seed) { generator().seed(seed); }

// The range must be at least 1: 0 would put the upper bound below 0.
int Random(int range) { return std::uniform_int_distribution<int>(0, range - 1)(generator()); }

}  // namespace game
