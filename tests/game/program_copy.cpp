/*
 * Runs the current test program a second time from a fresh temporary folder that has empty dat/
 * and cg/ folders beside the program. The parent sets an environment marker, forks, waits for the
 * child and deletes the folder. The child finds the marker already set, gets an empty result and
 * goes on with the real tests.
 */
#include "program_copy.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace game::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCopyMarker = "POMLETTE_TEST_COPY";

fs::path MakeFreshFolder()
{
    std::string pattern = (fs::temp_directory_path() / "pomlette-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw fs::filesystem_error("mkdtemp", std::error_code(errno, std::generic_category()));
    return pattern;
}

// A hard link where the file system allows one, a copy elsewhere.
void PlaceProgram(const fs::path& program, const fs::path& copy)
{
    std::error_code linkError;
    fs::create_hard_link(program, copy, linkError);
    if (linkError)
        fs::copy_file(program, copy);
}

int RunAndWait(const fs::path& copy, char** argv)
{
    const pid_t child = fork();
    if (child == 0) {
        execv(copy.c_str(), argv);
        // _exit leaves out the exit handlers and stream buffers that fork copied from the parent.
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) < 0)
        return 127;
    // A child killed by signal 11 gives 128 + 11 = 139, as a shell reports it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::optional<int> RunFromFreshCopy(int, char** argv)
{
    if (std::getenv(kCopyMarker))
        return std::nullopt;
    const fs::path program = fs::read_symlink("/proc/self/exe");
    const fs::path folder = MakeFreshFolder();
    const fs::path copy = folder / program.filename();
    PlaceProgram(program, copy);
    fs::create_directory(folder / "dat");
    fs::create_directory(folder / "cg");
    // Set before the fork so that the copy inherits it; without it each copy would start another
    // one.
    setenv(kCopyMarker, program.c_str(), 1);
    const int status = RunAndWait(copy, argv);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return status;
}

}  // namespace game::test
