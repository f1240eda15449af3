#pragma once
// Writes unsigned 8-bit PCM samples as a WAV file.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace sonomerge::tools {

// False when the file cannot be written completely.
bool WriteWav8(const std::filesystem::path& path, uint16_t channels, uint32_t samplesPerSec,
               const std::vector<uint8_t>& samples);

}  // namespace sonomerge::tools
