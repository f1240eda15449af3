// A program that defines names the mixer uses inside: the clock, SDL's audio start-up, the
// regular-file opener and the sample widening under the top-level names they once had and,
// against a shared library, the clock under the mixer's own internal name. Against a static
// library a clash of any of them fails the link; the mixer keeps its own, so none is ever
// called. Plays the WAV file given and says how it went.
//   interposer FILE.wav

#include <sonomerge/mixer.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iostream>

namespace {
int calls = 0;
}

namespace platform {
uint32_t timeGetTime() {
    ++calls;
    return 0;
}
}  // namespace platform

namespace files {
bool initSdlAudio() {
    ++calls;
    return false;
}
int OpenRegularFile(const char*) {
    ++calls;
    return -1;
}
void widenToS16(uint8_t*, size_t) { ++calls; }
}  // namespace files

#ifdef SONOMERGE_INTERNAL_NAMES
namespace sonomerge::platform {
uint32_t timeGetTime() {
    ++calls;
    return 0;
}
}  // namespace sonomerge::platform
#endif

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    try {
        sonomerge::Mixer mixer;
        const sonomerge::Wave wave = mixer.load(argv[1]);
        bool played = false;
        mixer.play(0, wave, {}, [&](int) { played = true; });
        mixer.wait(std::chrono::seconds(10));
        std::cout << (played ? "played" : "not played") << ", program's clock called " << calls << " times\n";
        return played && calls == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
