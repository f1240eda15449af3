#include "program_folder.h"

namespace game {

const std::filesystem::path& ProgramFolder()
{
    static const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return folder;
}

std::filesystem::path DatFolder()
{
    return ProgramFolder() / "dat";
}

std::filesystem::path DatFilePath(std::string_view name)
{
    return DatFolder() / name;
}

std::filesystem::path CgFilePath(std::string_view name)
{
    return ProgramFolder() / "cg" / name;
}

QString QtPath(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

}  // namespace game
