#pragma once
// The game's files lie beside its executable; the current directory plays no part.

#include <QString>
#include <filesystem>
#include <string_view>

namespace game {

// The folder of the running executable.
const std::filesystem::path& ProgramFolder();

// <program folder>/dat
std::filesystem::path DatFolder();

// <program folder>/dat/<name>
std::filesystem::path DatFilePath(std::string_view name);

// <program folder>/cg/<name>
std::filesystem::path CgFilePath(std::string_view name);

// A path as Qt takes it.
QString QtPath(const std::filesystem::path& path);

}  // namespace game
