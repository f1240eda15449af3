#pragma once

#include "tune_text.h"

#include <string>

// The bytes of a format 1 standard MIDI file: a tempo track, then one track per part.
std::string encodeMidi(const Tune& tune);
