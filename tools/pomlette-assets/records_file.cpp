/*
 * Creates a records file in one step that fails if the file is already there, so no separate
 * existence check can go stale.
 */
#include "records_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

bool writeFreshRecords(const std::filesystem::path& path) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    // "x": create only; an existing file (or folder) is left exactly as it is.
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (!file) {
        if (errno == EEXIST) return false;
        throw std::runtime_error(path.string() + ": " + std::strerror(errno));
    }
    const char fresh[] = "0\r\n0\r\n0\r\n";
    const bool written = std::fwrite(fresh, 1, sizeof fresh - 1, file) == sizeof fresh - 1;
    // fclose comes first so that it runs even after a short write. A partial file has to go, or
    // the next run would find it and keep it.
    if (std::fclose(file) != 0 || !written) {
        std::filesystem::remove(path);
        throw std::runtime_error(path.string() + ": cannot be written");
    }
    return true;
}
