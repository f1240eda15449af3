/*
 * Reads each folder from its environment variable on every call, without caching it or checking
 * that it exists.
 */
#include "tests/support/build_folders.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace testing_support {
namespace {

std::filesystem::path FolderNamed(const char* variable) {
    const char* folder = std::getenv(variable);
    // A variable set to nothing counts as unset too.
    if (!folder || !*folder) throw std::runtime_error(std::string(variable) + " is not set");
    return folder;
}

}  // namespace

std::filesystem::path BuiltProgramFolder() { return FolderNamed("POMLETTE_BIN_DIR"); }

std::filesystem::path SourceFolder() { return FolderNamed("POMLETTE_SOURCE_DIR"); }

}  // namespace testing_support
