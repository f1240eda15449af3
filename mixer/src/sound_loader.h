#pragma once
// A Mixer's load: a sound file decoded whole through libsndfile (opened at the first load) and
// converted once to the session's output format. It reads what Debian's libsndfile reads (WAV
// of every PCM width and float, WAVE_FORMAT_EXTENSIBLE, RF64, FLAC, Ogg Vorbis, Opus, MP3, AIFF
// and the rest), mono or stereo. Integer samples are kept as integers and 64-bit floats as
// doubles until they are quantised, so that each output sample is the one nearest the file's.
// The classic entries keep their own reader (loader.cpp).

#include <string>

#include "load_rules.h"
#include "sonomerge/platform/wave_format.h"
#include "sound_image.h"

namespace sonomerge {

struct MixWave;

// The wave, its samples in the output format; raises Error naming the sound (name) and saying
// what it found: Errc::OpenFailed when libsndfile cannot be had, Errc::UnsupportedFormat for a
// format, encoding, channel count or rate a Mixer does not take, Errc::BadWave for a damaged or
// cut-short file or one without samples, Errc::OutOfMemory for one longer than a wave may be.
MixWave* LoadSound(const platform::WaveFormat& output, const LoadRules& rules, const SoundImage& image,
                   const std::string& name);

}  // namespace sonomerge
