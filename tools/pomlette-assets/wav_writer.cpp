/*
 * Packs rendered channels into the bytes of a WAV file, the header first and then the samples
 * frame by frame. It needs at least one channel and equal lengths, since the frame count comes
 * from the first; a bits value other than 8 gets 16-bit samples.
 */
#include "wav_writer.h"

#include "little_endian.h"

#include <algorithm>
#include <cmath>

std::string encodeWav(const Channels& channels, int rate, int bits) {
    const auto channelCount = static_cast<std::uint16_t>(channels.size());
    const std::size_t frames = channels.front().size();
    const auto blockAlign = static_cast<std::uint16_t>(channelCount * bits / 8);
    const auto dataBytes = static_cast<std::uint32_t>(frames * blockAlign);

    std::string out = "RIFF";
    // Counts what follows this field, the pad byte included: 3 data bytes give 36 + 3 + 1 = 40,
    // while the data chunk's own size stays 3.
    putU32(out, 4 + 8 + 16 + 8 + dataBytes + (dataBytes & 1));
    out += "WAVEfmt ";
    putU32(out, 16);
    putU16(out, 1);  // PCM
    putU16(out, channelCount);
    putU32(out, static_cast<std::uint32_t>(rate));
    putU32(out, static_cast<std::uint32_t>(rate) * blockAlign);
    putU16(out, blockAlign);
    putU16(out, static_cast<std::uint16_t>(bits));
    out += "data";
    putU32(out, dataBytes);
    for (std::size_t i = 0; i < frames; ++i)
        for (const auto& channel : channels) {
            const double sample = std::clamp(channel[i], -1.0, 1.0);
            // 8-bit samples run from 1 to 255, with silence at 128.
            if (bits == 8)
                out += static_cast<char>(128 + std::lround(sample * 127));
            else
                putU16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(sample * 32767))));
        }
    if (dataBytes & 1) out += '\0';  // RIFF chunks are padded to an even size
    return out;
}
