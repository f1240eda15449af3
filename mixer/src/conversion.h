#pragma once
// Brings freshly loaded PCM samples of 8 or 16 bits into the session's output format (8- or
// 16-bit), once, at load time, by the classic rules: high bytes of 16-bit samples into 8 bits,
// bytes widened into 16, means rounded down, rates changed by whole factors.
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
// On 8-bit samples, or on signed 16-bit ones (bits 16) by the same rule around silence 0.
uint8_t* ConvertRate(uint8_t* buffer, uint32_t inputRate, uint32_t outputRate, uint16_t channels, int32_t& byteCount,
                     uint16_t bits = 8);

// The frames that ConvertRate makes of frames: a whole factor more or fewer.
int64_t FramesAtRate(int64_t frames, uint32_t inputRate, uint32_t outputRate);
// A new buffer of frames × frameBytes bytes, byteCount set to its size. No frame at all raises
// the memory message as Errc::BadWave, a buffer too large Errc::OutOfMemory; the input is freed
// before raising.
uint8_t* AllocateFrames(uint8_t* input, int64_t frames, int64_t frameBytes, int32_t& byteCount);
// The buffer, when it holds a whole output frame; else it is freed and the memory message raised
// as Errc::BadWave.
uint8_t* RequireWholeFrame(const platform::WaveFormat& output, uint8_t* buffer, int32_t byteCount);

}  // namespace sonomerge
