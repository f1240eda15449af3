#pragma once

#include "synthesizer.h"

#include <string>

// The bytes of a PCM WAV file: 8-bit unsigned or 16-bit signed samples, interleaved.
std::string encodeWav(const Channels& channels, int rate, int bits);
