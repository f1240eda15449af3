/*
 * Moves a whole file between disk and memory as raw bytes, and throws when it cannot be opened or
 * written.
 */
#include "tests/support/whole_files.h"

#include <fstream>
#include <stdexcept>
#include <vector>

namespace testing_support {

void WriteFileBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The flush comes before the check because bytes still buffered have not failed yet.
    if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

std::string ReadFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    // In large pieces: a recording read while it grows can reach hundreds of MB.
    std::string bytes;
    std::vector<char> piece(1 << 20);
    // The last read comes up short and fails, yet gcount() still counts its bytes.
    while (in.read(piece.data(), std::streamsize(piece.size())) || in.gcount() > 0)
        bytes.append(piece.data(), size_t(in.gcount()));
    return bytes;
}

}  // namespace testing_support
