// The game finds dat/ and cg/ beside its program. Window tests therefore run from a copy of
// their program in a fresh folder, which then is the game's folder for them alone; the copy
// runs the cases with one QApplication, as the game does.

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

#include "temp_folder.h"

extern char** environ;

namespace {

constexpr const char* CopyMarker = "POMLETTE_TEST_RELOCATED";

int RunCopy(char** argv)
{
    const game::test::TempFolder folder;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::filesystem::path copy = folder.path() / self.filename();
    std::filesystem::copy_file(self, copy);
    ::setenv(CopyMarker, "1", 1);
    // The mixer's settings come from the user's configuration folder; the tests use its defaults.
    ::setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);

    pid_t child = -1;
    if (::posix_spawn(&child, copy.c_str(), nullptr, nullptr, argv, environ) != 0)
        return 127;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv(CopyMarker))
        return RunCopy(argv);
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("ポムレット"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
