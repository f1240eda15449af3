#pragma once
// A shared library opened at the first call into it rather than with the program: SDL's audio
// and PulseAudio's client bring some thirty libraries (X11, Wayland, ALSA, libsndfile and its
// codecs) whose loading would otherwise come before the first window of a program that has not
// sounded yet. The calls keep the libraries' own names: the forwarders in sdl_on_demand.cpp
// and pulse_on_demand.cpp stand in for them, hidden inside the mixer and the game.

#include <mutex>
#include <string>

namespace sonomerge::platform {

class OnDemandLibrary {
public:
    explicit OnDemandLibrary(const char* soname) : soname_(soname) {}
    OnDemandLibrary(const OnDemandLibrary&) = delete;
    OnDemandLibrary& operator=(const OnDemandLibrary&) = delete;

    // The library's own symbol, opening the library at the first call; nullptr when the library
    // cannot be opened or lacks the symbol. Safe from any thread.
    void* symbol(const char* name);
    // Why the library could not be opened; empty while it could.
    const std::string& failure();

private:
    void open();

    const char* soname_;
    std::once_flag opened_;
    void* handle_ = nullptr;
    std::string failure_;
};

}  // namespace sonomerge::platform

// Defines `name` with the signature the library's header declares for it, as a call of the
// library's own function, looked up once; while the library cannot be had it returns what
// `result()` gives (0, null, nothing).
#define SONOMERGE_FORWARD_ON_DEMAND(library, result, name, parameters, arguments)            \
    extern "C" result name parameters {                                                      \
        using Result = result;                                                               \
        static const auto real = reinterpret_cast<decltype(&name)>((library).symbol(#name)); \
        if (real == nullptr) return Result();                                                \
        return real arguments;                                                               \
    }
