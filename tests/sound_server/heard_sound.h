#pragma once
// What a sink's recording must hold: the sounding part of the same play rendered offline by
// sonomerge-render, byte for byte. Only its first bytes may be missing, because a monitor
// misses what the server rewinds when a stream starts on an idle sink.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sound_server {

// At most this much of a play's start may be missing from a recording: 30 ms at 11,025 Hz.
inline constexpr size_t MostMissingAtStart = 331;

// Resampling to a sink's rate moves a sound's level by a little and lets its peak overshoot a
// little; the fill of a dry 8-bit stream is full scale.
inline constexpr double LevelTolerance = 0.5;
inline constexpr double PeakOvershoot = 1.0;

struct NullSink;
// The longest steady run (testing_support::LongestSteadyRun) that the sink may hold while it
// plays the rendered sound: the sound's own, resampled to the sink, with a margin.
size_t MostSteadySamples(const std::vector<uint8_t>& rendered, const NullSink& sink);

// The bytes sonomerge-render emits for one play of the file on channel 0, from the first byte
// that is not silence to the one before the last: what the classic session plays of it.
std::vector<uint8_t> RenderedSound(const std::filesystem::path& wavFile, const std::filesystem::path& scratch);

// The median RMS level, in dBFS, of the game's ten sound effects (the built ones in the
// program's dat/) as the mixer renders them.
double MedianEffectRmsDbfs(const std::filesystem::path& scratch);

// How many bytes of the rendered sound's start the recording lacks when it holds all the rest
// unbroken; nothing when it does not hold the sound so.
std::optional<size_t> MissingAtStart(const std::vector<uint8_t>& recording, const std::vector<uint8_t>& rendered);

// For a failed MissingAtStart: the sizes, and where in the rendered sound the recording
// first parts from it.
std::string DescribeMismatch(const std::vector<uint8_t>& recording, const std::vector<uint8_t>& rendered);

}  // namespace sound_server
