#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A PCM WAV file, samples scaled to -1..1 (8-bit ones centred on 128).
struct WavFile {
    std::uint16_t formatTag = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<std::vector<double>> samples;  // per channel

    double seconds() const { return samples.empty() ? 0 : static_cast<double>(samples[0].size()) / rate; }
};

// Nothing when the bytes are not a RIFF WAVE with "fmt " and "data" chunks of 8- or 16-bit PCM.
std::optional<WavFile> parseWav(const std::string& bytes);
