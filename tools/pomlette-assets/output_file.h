#pragma once

#include <filesystem>
#include <string>

// Writes bytes to a file; throws std::runtime_error when it cannot.
void writeFile(const std::filesystem::path& path, const std::string& bytes);
