// A sound file streamed by an offline Mixer: the stream decoder (libsndfile read a piece at a
// time, the streaming resampler, loops from a loop start) and the ring and mixing behind it.
// The first byte picks the output format, the rate and the loops; the rest is the file, held in
// a memory file that the Mixer opens by its path. Every stream must end, or be stopped, within
// a bounded render; a failure to open is the expected outcome of most inputs.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "fuzz_session.h"
#include "sonomerge/mixer.h"

using namespace sonomerge;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::PrepareFuzzSession();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    const int file = memfd_create("stream", MFD_CLOEXEC);
    if (file < 0) return 0;
    for (size_t written = 1; written < size;) {
        const ssize_t count = write(file, data + written, size - written);
        if (count <= 0) break;
        written += size_t(count);
    }
    static const uint32_t rates[] = {11025, 22050, 44100, 48000};
    try {
        Mixer mixer({.stereo = (choice & 1) != 0,
                     .rate = rates[choice >> 1 & 3],
                     .bits = (choice & 8) ? 16 : 8,
                     .offline = true});
        const uint16_t loops = (choice & 0x30) == 0x30 ? PlayOptions::endless : uint16_t(choice >> 4 & 3);
        bool ended = false;
        Stream stream = mixer.stream("/proc/self/fd/" + std::to_string(file),
                                     {.loops = loops, .loopStartFrame = uint64_t(choice >> 6) * 97, .volume = 0.7f},
                                     [&](const StreamEnd&) { ended = true; });
        // Long enough for a small file and its loops; an endless stream is stopped.
        for (int piece = 0; piece < 16 && !ended; ++piece) {
            mixer.render(4093);
            if (stream.active() && stream.length() != 0 && stream.position() > stream.length()) __builtin_trap();
        }
        stream.stop();
    } catch (const Error&) {}
    close(file);
    return 0;
}
