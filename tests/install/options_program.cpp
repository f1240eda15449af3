// A program of the current header, for a library of a later release whose options have grown.
// Each options object lies in a buffer whose bytes after it are a mark that no field's default
// has, so a library that reads past the program's options reads the mark. The options that the
// program sets must arrive: the output format, the loops and the volume of its plays.

#include <sonomerge/mixer.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <span>
#include <string>
#include <vector>

namespace {

// A copy of value inside a buffer, with 64 marked bytes after it.
template <class Options>
class Marked {
public:
    explicit Marked(const Options& value) {
        std::memset(bytes_, 0xA5, sizeof bytes_);
        options_ = new (bytes_) Options(value);
    }
    ~Marked() { options_->~Options(); }
    Marked(const Marked&) = delete;
    Marked& operator=(const Marked&) = delete;
    const Options& operator*() const { return *options_; }

private:
    alignas(Options) unsigned char bytes_[sizeof(Options) + 64];
    Options* options_;
};

void Put(std::vector<std::byte>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(std::byte(value >> (8 * i)));
}

void PutId(std::vector<std::byte>& out, const char* id) {
    for (int i = 0; i < 4; ++i) out.push_back(std::byte(id[i]));
}

// A RIFF WAVE image of 8-bit mono samples at 11,025 a second.
std::vector<std::byte> WaveImage(size_t count, uint8_t sample) {
    std::vector<std::byte> image;
    const auto size = uint32_t(count);
    PutId(image, "RIFF");
    Put(image, 4 + 8 + 16 + 8 + size + size % 2, 4);
    PutId(image, "WAVE");
    PutId(image, "fmt ");
    Put(image, 16, 4);
    Put(image, 1, 2);  // PCM
    Put(image, 1, 2);  // mono
    Put(image, 11025, 4);
    Put(image, 11025, 4);
    Put(image, 1, 2);
    Put(image, 8, 2);
    PutId(image, "data");
    Put(image, size, 4);
    image.insert(image.end(), count, std::byte(sample));
    if (size % 2) image.push_back(std::byte(0));
    return image;
}

bool Silent(const std::vector<std::byte>& out) {
    return std::all_of(out.begin(), out.end(), [](std::byte b) { return b == std::byte(0); });
}

int Fail(const std::string& what) {
    std::cerr << what << '\n';
    return 1;
}

}  // namespace

int main() {
    try {
        const Marked<sonomerge::MixerOptions> options({.stereo = true, .rate = 22050, .bits = 16, .offline = true});
        sonomerge::Mixer mixer(*options);
        const sonomerge::SessionSettings settings = mixer.settings();
        if (settings.channels != 2 || settings.samplesPerSec != 22050 || settings.bitsPerSample != 16)
            return Fail("the Mixer's options did not arrive");

        const std::vector<std::byte> image = WaveImage(100, 200);
        const sonomerge::Wave wave = mixer.load(image);
        uint64_t endedAt = 0;
        const Marked<sonomerge::PlayOptions> threeTimes({.loops = 2});
        mixer.play(0, wave, *threeTimes, [&](int) { endedAt = mixer.renderedFrames(); });
        if (Silent(mixer.render(100))) return Fail("the play was not heard");
        mixer.render(22050);
        // 100 samples at 11,025 a second last 200 frames at 22,050: three passes 600, and the
        // completion is called at the frame where the play ended.
        if (endedAt != 600) return Fail("the play ended after " + std::to_string(endedAt) + " frames, not its loops");

        const Marked<sonomerge::PlayOptions> silent({.volume = 0});
        mixer.play(1, wave, *silent);
        if (!Silent(mixer.render(150))) return Fail("a play at volume 0 was heard");
        std::cout << "the options arrived as the program's header laid them out\n";
        return 0;
    } catch (const std::exception& error) {
        return Fail(error.what());
    }
}
