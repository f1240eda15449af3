// render-wav: plays a WAV file on an offline Mixer, with no device, and writes what the device
// would have played, up to the play's completion, as a WAV file.
//   render-wav IN.wav OUT.wav

#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <sonomerge/mixer.h>

namespace {

void put(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(char(value >> (8 * i) & 0xFF));
}

// A plain PCM WAV file: the header, then the samples as rendered.
bool writeWav(const std::string& path, const sonomerge::SessionSettings& format, const std::vector<std::byte>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const uint32_t frameBytes = format.channels * format.bitsPerSample / 8;
    const uint32_t size = uint32_t(data.size());
    out << "RIFF";
    put(out, 36 + size + size % 2, 4);
    out << "WAVEfmt ";
    put(out, 16, 4);
    put(out, 1, 2);  // PCM
    put(out, format.channels, 2);
    put(out, format.samplesPerSec, 4);
    put(out, format.samplesPerSec * frameBytes, 4);
    put(out, frameBytes, 2);
    put(out, format.bitsPerSample, 2);
    out << "data";
    put(out, size, 4);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(size));
    if (size % 2) out.put('\0');  // chunks are word-aligned
    return bool(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: render-wav IN.wav OUT.wav\n";
        return 2;
    }
    try {
        sonomerge::Mixer mixer({.offline = true});  // time passes only as it renders
        const sonomerge::Wave wave = mixer.load(argv[1]);
        const sonomerge::SessionSettings format = mixer.settings();
        const std::size_t frameBytes = format.channels * format.bitsPerSample / 8;
        std::optional<uint64_t> heardAt;  // the frame at which the play has been heard to its end
        mixer.play(0, wave, {}, [&](int) { heardAt = mixer.renderedFrames(); });  // called in render()
        std::vector<std::byte> output;
        while (!heardAt) {
            const std::vector<std::byte> piece = mixer.render(1024);
            output.insert(output.end(), piece.begin(), piece.end());
        }
        output.resize(*heardAt * frameBytes);
        if (!writeWav(argv[2], format, output)) {
            std::cerr << "render-wav: cannot write " << argv[2] << '\n';
            return 1;
        }
        std::cout << "rendered " << *heardAt << " frames into " << argv[2] << '\n';
    } catch (const sonomerge::Error& failure) {
        std::cerr << "render-wav: " << failure.what() << '\n';
        return 1;
    }
    return 0;
}
