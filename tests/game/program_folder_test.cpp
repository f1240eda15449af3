// The game's files are found beside its executable, wherever the current directory is.

#include "program_folder.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace game::test {
namespace {

TEST(ProgramFolder, IsTheFolderOfThisExecutableWhateverTheCurrentDirectory)
{
    const std::filesystem::path before = std::filesystem::current_path();
    TempFolder elsewhere;
    std::filesystem::current_path(elsewhere.path());

    const std::filesystem::path folder = ProgramFolder();

    std::filesystem::current_path(before);
    EXPECT_TRUE(folder.is_absolute());
    EXPECT_TRUE(std::filesystem::exists(folder / "game_program_folder_test"));
}

TEST(ProgramFolder, BuildsDatAndCgPaths)
{
    EXPECT_EQ(DatFolder(), ProgramFolder() / "dat");
    EXPECT_EQ(DatFilePath("my.dat"), ProgramFolder() / "dat" / "my.dat");
    EXPECT_EQ(CgFilePath("pic0.bmp"), ProgramFolder() / "cg" / "pic0.bmp");
}

}  // namespace
}  // namespace game::test
