#pragma once

#include <filesystem>

// Writes fresh records (three zeros) unless the file is already there, so that a
// rebuild never wipes a player's scores. Returns whether it wrote.
bool writeFreshRecords(const std::filesystem::path& path);
