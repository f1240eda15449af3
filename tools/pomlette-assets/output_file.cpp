/*
 * Writes a byte string to disk, creating parent folders first and replacing earlier content.
 */
#include "output_file.h"

#include <fstream>
#include <stdexcept>

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check below also sees late write errors.
    out.close();
    if (!out) throw std::runtime_error(path.string() + ": cannot be written");
}
