/*
 * Reads a regular file into a string in pieces of 64 KiB and yields either all of its bytes or
 * nothing.
 */
#include "file_bytes.h"

#include <cerrno>
#include <cstdint>
#include <sys/stat.h>
#include <unistd.h>

#include "files/regular_file.h"

namespace sonomerge::tools {

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    const int fd = files::OpenRegularFile(path.c_str());
    if (fd < 0) return std::nullopt;
    std::optional<std::string> bytes;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && status.st_size <= INT32_MAX) {
        bytes.emplace();
        char buffer[65536];
        for (;;) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) continue;
            // The file can grow after fstat, so the limit is checked again for each piece. A count
            // of 0 is the end of the file and keeps the bytes; an error or an overflow discards
            // them.
            if (count <= 0 || bytes->size() + size_t(count) > size_t(INT32_MAX)) {
                if (count != 0) bytes.reset();
                break;
            }
            bytes->append(buffer, size_t(count));
        }
    }
    ::close(fd);
    return bytes;
}

}  // namespace sonomerge::tools
