#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// Where the build put the game's programs and data (set by pomlette_add_test).
std::filesystem::path binDir();

// The whole content of a file on disk or of a ":/" resource; empty when unreadable.
std::string readAll(const std::string& path);

std::uint16_t u16At(const std::string& bytes, std::size_t at);
std::uint32_t u32At(const std::string& bytes, std::size_t at);
