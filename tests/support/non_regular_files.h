#pragma once
// Files that never end or never answer, made where a regular file is expected: a FIFO that no
// one writes to, a link to /dev/zero and a folder. A reader that opens or reads one of them
// the way it reads a regular file hangs, spins or runs out of memory.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string_view>

namespace testing_support {

struct NonRegularFile {
    const char* name;
    void (*make)(const std::filesystem::path& path);
};

inline void PrintTo(const NonRegularFile& kind, std::ostream* os) { *os << kind.name; }

inline void MakeFifo(const std::filesystem::path& path) {
    std::filesystem::remove(path);
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path.string());
}

inline void MakeZeroLink(const std::filesystem::path& path) {
    std::filesystem::remove(path);
    std::filesystem::create_symlink("/dev/zero", path);
}

inline void MakeFolder(const std::filesystem::path& path) {
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
}

inline const NonRegularFile NonRegularFiles[] = {
    {"fifo", MakeFifo},
    {"link_to_dev_zero", MakeZeroLink},
    {"folder", MakeFolder},
};

// A sparse file of `size` bytes that begins with `start`: most of it is a hole that costs no
// disk, but reading it to its end would take hours.
inline void MakeSparseFile(const std::filesystem::path& path, std::string_view start, std::uintmax_t size) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(start.data(), std::streamsize(start.size()));
    }
    std::filesystem::resize_file(path, size);
}

}  // namespace testing_support
