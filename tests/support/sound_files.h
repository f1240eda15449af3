#pragma once
// Small sound files made by the tests themselves: 8-bit PCM WAV images and Standard MIDI Files.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// A RIFF WAVE image: PCM, 8 bits, mono, 11,025 samples per second.
std::string WaveFileBytes(const std::vector<uint8_t>& samples);

// A format-0 Standard MIDI File at 120 beats per minute that sounds one note (middle C on
// the piano) for `noteSeconds` and ends `tailSeconds` later.
std::string MidiFileBytes(double noteSeconds, double tailSeconds = 0.0);
// Note-ons alone on channel 1 at 120 beats a minute, each at its time in seconds from the start
// (in order), each of its own key from middle C up; the song ends at the last.
std::string MidiNoteOnsBytes(const std::vector<double>& startSeconds);

// What SDL is handed for 8-bit samples: signed 16-bit native-order samples, (b - 128) x 256.
// Back to the bytes, for comparing with what was written; nothing when a sample is not one
// widened from 8 bits.
std::optional<std::vector<uint8_t>> NarrowedFromS16(const std::vector<uint8_t>& recorded);

// Every start of `pattern` in `stream`, without overlaps.
std::vector<size_t> FindAll(const std::vector<uint8_t>& stream, const std::vector<uint8_t>& pattern);

}  // namespace testing_support
