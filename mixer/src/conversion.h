#pragma once
// Brings freshly loaded samples into the session's output format, once, at load time: 8-bit
// samples at any whole factor of the rate, 16-bit ones at the output's rate.
// Buffers come from std::malloc. Each step returns its input when it changes nothing; else it
// returns a new buffer and has freed its input. A step that raises has freed its input too.

#include <cstdint>

#include "platform/wave_out.h"

namespace sonomerge {

// The most bytes a wave may hold after conversion (256 MiB, over six hours at 11,025 bytes per
// second): a small file at a very low rate would otherwise be raised to gigabytes.
constexpr int64_t MaxWaveBytes = int64_t(256) << 20;

// The byte count that ConvertWave gives byteCount bytes of input, worked out without converting.
int64_t ConvertedLength(const platform::WaveFormat& output, const platform::WaveFormat& input, int32_t byteCount);

uint8_t* ConvertWave(const platform::WaveFormat& output, const platform::WaveFormat& input, uint8_t* buffer,
                     int32_t& byteCount);
uint8_t* ConvertBits(uint8_t* buffer, uint16_t inputBits, uint16_t outputBits, int32_t& byteCount);
// The samples are of the output's size (bitsPerSample), as ConvertBits has left them.
uint8_t* ConvertChannels(uint8_t* buffer, uint16_t inputChannels, uint16_t outputChannels, int32_t& byteCount,
                         uint16_t bitsPerSample = 8);
uint8_t* ConvertRate(uint8_t* buffer, uint32_t inputRate, uint32_t outputRate, uint16_t channels, int32_t& byteCount);

}  // namespace sonomerge
