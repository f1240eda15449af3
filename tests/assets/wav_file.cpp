/*
 * Turns the bytes of a RIFF WAVE file into one list of samples per channel. It walks all the
 * chunks first, keeping the format fields and the sound data, and converts the samples only
 * afterwards, so the two chunks may come in either order. A chunk that runs past the end, a format
 * it does not take or a read out of range gives an empty result.
 */
#include "wav_file.h"

#include "test_files.h"

#include <stdexcept>

std::optional<WavFile> parseWav(const std::string& bytes) {
    try {
        if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
            return std::nullopt;
        WavFile wav;
        std::string data;
        bool haveFormat = false;
        for (std::size_t at = 12; at + 8 <= bytes.size();) {
            const std::string id = bytes.substr(at, 4);
            const std::uint32_t size = u32At(bytes, at + 4);
            if (at + 8 + size > bytes.size()) return std::nullopt;
            if (id == "fmt ") {
                wav.formatTag = u16At(bytes, at + 8);
                wav.channels = u16At(bytes, at + 10);
                wav.rate = static_cast<int>(u32At(bytes, at + 12));
                wav.bits = u16At(bytes, at + 22);
                haveFormat = true;
            } else if (id == "data") {
                data = bytes.substr(at + 8, size);
            }
            // Chunks start at even offsets, and the pad byte is not counted in size: 5 bytes of
            // data move at by 8 + 5 + 1 = 14.
            at += 8 + size + (size & 1);
        }
        // Format tag 1 is plain PCM. The limits on bits and channels also keep frameBytes between
        // 1 and 4, so the loop below always advances.
        if (!haveFormat || data.empty() || wav.formatTag != 1 || (wav.bits != 8 && wav.bits != 16) ||
            wav.channels < 1 || wav.channels > 2)
            return std::nullopt;
        const std::size_t frameBytes = static_cast<std::size_t>(wav.channels * wav.bits / 8);
        wav.samples.resize(static_cast<std::size_t>(wav.channels));
        // Steps by whole frames; an incomplete one at the end is dropped.
        for (std::size_t frame = 0; frame + frameBytes <= data.size(); frame += frameBytes)
            for (int c = 0; c < wav.channels; ++c) {
                // 8-bit samples are unsigned with silence at 128, while 16-bit ones are signed:
                // byte 192 gives 0.5 and the value -16384 gives -0.5.
                const double scaled =
                    wav.bits == 8
                        ? (static_cast<unsigned char>(data[frame + static_cast<std::size_t>(c)]) - 128) / 128.0
                        : static_cast<std::int16_t>(u16At(data, frame + 2 * static_cast<std::size_t>(c))) / 32768.0;
                wav.samples[static_cast<std::size_t>(c)].push_back(scaled);
            }
        return wav;
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}
