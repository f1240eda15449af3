#pragma once

#include "sound_spec.h"

#include <vector>

// Rendered samples, one vector per channel, each sample within -peak..peak,
// faded to silence at both ends.
using Channels = std::vector<std::vector<double>>;

Channels synthesize(const SoundSpec& spec);
