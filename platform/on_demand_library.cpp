#include "platform/on_demand_library.h"

#include <dlfcn.h>

namespace sonomerge::platform {

void OnDemandLibrary::open() {
    // A library the program has loaded already (one that links SDL itself) is the same instance.
    handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* error = dlerror();
        failure_ = std::string("Cannot load ") + soname_ + ": " + (error != nullptr ? error : "unknown error");
    }
}

void* OnDemandLibrary::symbol(const char* name) {
    std::call_once(opened_, [this] { open(); });
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

const std::string& OnDemandLibrary::failure() {
    std::call_once(opened_, [this] { open(); });
    return failure_;
}

}  // namespace sonomerge::platform
