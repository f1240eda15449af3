/*
 * Builds the exception's text from the failure, a colon and the path, and keeps the path so that
 * handlers can ask for it.
 */
#include "game_data_error.h"

#include <cstring>

namespace game {

GameDataError::GameDataError(const std::filesystem::path& file, const std::string& failure)
    : std::runtime_error(failure + ": " + file.string()), file_(file) {}

GameDataError GameDataError::fromErrno(const std::filesystem::path& file, int errorNumber) {
    return GameDataError(file, "I/O error " + std::to_string(errorNumber) + ": " + std::strerror(errorNumber));
}

}  // namespace game
