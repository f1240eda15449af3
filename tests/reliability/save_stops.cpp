// Preloaded into the game by the tests that kill it while it saves: stops the whole game with
// SIGSTOP at one step of the save of my.dat, so that the kill lands exactly there. Where fsync
// does nothing (tmpfs) the whole save takes a few microseconds, too short to be hit from outside.
// POMLETTE_STOP_SAVE_AT names the step:
//   flush   the fsync of the temporary file: its bytes are written, not yet flushed
//   rename  the rename of the flushed temporary file over my.dat
//   folder  the fsync of the folder after that rename: my.dat is the new file already

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <limits.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool StopsAt(std::string_view step) {
    const char* chosen = std::getenv("POMLETTE_STOP_SAVE_AT");
    return chosen && step == chosen;
}

// "my.dat.<letters>.tmp": a save's temporary file.
bool IsRecordsTemporary(std::string_view path) {
    const std::string_view name = path.substr(path.rfind('/') + 1);
    return name.starts_with("my.dat.") && name.ends_with(".tmp");
}

std::string PathOf(int fd) {
    char path[PATH_MAX];
    const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Whether my.dat has been replaced in this process, so that the folder's fsync is that save's.
bool recordsRenamed = false;

void StopIf(bool atStep, std::string_view step) {
    if (atStep && StopsAt(step)) ::raise(SIGSTOP);
}

}  // namespace

extern "C" int fsync(int fd) {
    static const auto next = Next<int (*)(int)>("fsync");
    const int savedErrno = errno;
    struct stat status {};
    if (::fstat(fd, &status) == 0) {
        if (S_ISDIR(status.st_mode))
            StopIf(recordsRenamed, "folder");
        else
            StopIf(IsRecordsTemporary(PathOf(fd)), "flush");
    }
    errno = savedErrno;
    return next(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    const bool records = IsRecordsTemporary(from);
    StopIf(records, "rename");
    const int result = next(from, to);
    if (result == 0 && records) recordsRenamed = true;
    return result;
}
