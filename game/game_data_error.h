#pragma once
// A data file of the game could not be read or written; the text names the file.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace game {

class GameDataError : public std::runtime_error {
public:
    GameDataError(const std::filesystem::path& file, const std::string& failure);

    // "I/O error <n>: <system text>: <file>", the way the error box shows a failed file operation.
    static GameDataError fromErrno(const std::filesystem::path& file, int errorNumber);

    const std::filesystem::path& file() const noexcept { return file_; }

private:
    std::filesystem::path file_;
};

}  // namespace game
