/*
 * Creates a uniquely named folder with the object and deletes the whole tree with it.
 */
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <stdexcept>

#include "tests/support/whole_files.h"

namespace testing_support {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pomlette-test-XXXXXX").string();
    // mkdtemp replaces the Xs within the string itself, so pattern holds the real name afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder like " + pattern);
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The form with an error code, as a destructor must not throw; what cannot be removed stays
    // behind.
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::write(const std::string& name, std::string_view bytes) const {
    WriteFileBytes(path_ / name, bytes);
    return path_ / name;
}

std::filesystem::path TempFolder::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    return write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace testing_support
