#pragma once
// SaveGameData run in a child process, under limits this test program must not take on itself.

#include <filesystem>

namespace game::test {

struct SaveLimits {
    unsigned long fileSizeLimit = 0;  // bytes a file may grow to; 0: no limit
    // Even root then obeys the permission bits of files and folders, as every player does.
    bool obeyPermissions = false;
};

enum class SaveOutcome { Saved, Failed, Crashed };

SaveOutcome SaveInChild(const std::filesystem::path& datFolder, SaveLimits limits);

}  // namespace game::test
