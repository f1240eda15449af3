/*
 * Runs dlopen at most once per library, on whichever call needs it first, and keeps the handle or
 * the error text; later lookups use that stored result, so a failed load is not retried.
 */
#include "platform/on_demand_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace sonomerge::platform {

void OnDemandLibrary::open() {
    // A library the program has loaded already (one that links SDL itself) is the same instance.
    handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* error = dlerror();
        failure_ = std::string("Cannot load ") + soname_ + ": " + (error != nullptr ? error : "unknown error");
    }
}

bool OnDemandLibrary::available() {
    // Threads that arrive during the first open wait here, so afterwards handle_ and failure_ no
    // longer change and need no lock.
    std::call_once(opened_, [this] { open(); });
    return handle_ != nullptr;
}

const std::string& OnDemandLibrary::failure() {
    // Forces the attempt, so the text is settled before it is read; it stays empty after a
    // successful load.
    available();
    return failure_;
}

void* OnDemandLibrary::function(const char* name) {
    void* found = available() ? dlsym(handle_, name) : nullptr;
    if (found == nullptr) {
        // The second available() only tells a missing symbol from a failed load.
        std::fprintf(stderr, "%s: %s\n", name, available() ? "not in the installed library" : failure_.c_str());
        std::abort();
    }
    return found;
}

OnDemandLibrary& sdlLibrary() {
    static auto* const library = new OnDemandLibrary("libSDL2-2.0.so.0");
    return *library;
}

OnDemandLibrary& pulseLibrary() {
    static auto* const library = new OnDemandLibrary("libpulse.so.0");
    return *library;
}

OnDemandLibrary& soxrLibrary() {
    static auto* const library = new OnDemandLibrary("libsoxr.so.0");
    return *library;
}

OnDemandLibrary& sndfileLibrary() {
    static auto* const library = new OnDemandLibrary("libsndfile.so.1");
    return *library;
}

}  // namespace sonomerge::platform
