/*
 * Opens first and checks the type on the descriptor itself, so the file checked is the file
 * returned even if the path changes meanwhile.
 */
#include "files/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sonomerge::files {

int OpenRegularFile(const char* path) {
    // Without O_NONBLOCK, opening a FIFO waits until someone opens it for writing.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        errno = ENOENT;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        // close() may overwrite errno, so the fcntl failure is kept across it.
        const int failure = errno;
        ::close(fd);
        errno = failure;
        return -1;
    }
    return fd;
}

}  // namespace sonomerge::files
