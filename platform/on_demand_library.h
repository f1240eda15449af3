#pragma once
// A shared library opened at the first call into it rather than with the program: SDL's audio
// and PulseAudio's client bring some thirty libraries (X11, Wayland, ALSA, libsndfile and its
// codecs) whose loading would otherwise come before the first window of a program that has not
// sounded yet, libsoxr the OpenMP runtime, and libsndfile its seven codec libraries. The mixer
// links none of them: each call looks up the library's own function, once, by the name and
// type its header declares.

#include <mutex>
#include <string>

namespace sonomerge::platform {

class OnDemandLibrary {
public:
    explicit OnDemandLibrary(const char* soname) : soname_(soname) {}
    OnDemandLibrary(const OnDemandLibrary&) = delete;
    OnDemandLibrary& operator=(const OnDemandLibrary&) = delete;

    // Opens the library at the first call; false when it cannot be had (failure() says why).
    // Safe from any thread.
    bool available();
    const std::string& failure();
    // The library's own function: the library is opened first. One it lacks ends the program
    // with a message, as a missing symbol at start-up would.
    void* function(const char* name);

private:
    void open();

    const char* soname_;
    std::once_flag opened_;
    void* handle_ = nullptr;
    std::string failure_;
};

// The libraries the mixer opens on demand; never destroyed, so that a thread that ends after the
// program's statics may still call them.
OnDemandLibrary& sdlLibrary();
OnDemandLibrary& pulseLibrary();
OnDemandLibrary& soxrLibrary();
OnDemandLibrary& sndfileLibrary();

}  // namespace sonomerge::platform

// The library's function `name` (declared by the library's header, never linked), looked up at
// the first call from this place: SONOMERGE_ON_DEMAND(sdlLibrary(), SDL_OpenAudioDevice)(...).
#define SONOMERGE_ON_DEMAND(library, name)                                                      \
    ([]() {                                                                                     \
        static const auto found = reinterpret_cast<decltype(&name)>((library).function(#name)); \
        return found;                                                                           \
    }())
