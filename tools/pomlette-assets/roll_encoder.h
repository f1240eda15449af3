#pragma once

#include <filesystem>
#include <string>

// The roll text, read as UTF-8, as the game reads it: code page 932, CR LF line ends,
// closed by the line "end".
std::string encodeRoll(const std::filesystem::path& source);
