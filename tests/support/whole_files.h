#pragma once
// Whole files read and written as bytes.

#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

// Throws when the file cannot be written or read.
void WriteFileBytes(const std::filesystem::path& file, std::string_view bytes);
std::string ReadFileBytes(const std::filesystem::path& file);

}  // namespace testing_support
