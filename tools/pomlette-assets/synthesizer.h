#pragma once

#include "sound_recipe.h"

#include <vector>

// Rendered samples, one vector per channel, each sample within -peak..peak,
// faded to silence at both ends.
using Channels = std::vector<std::vector<double>>;

Channels synthesize(const SoundRecipe& recipe);
