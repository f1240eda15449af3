#pragma once
// Where the tests find what they check: the build's programs and data, and the source tree, as
// the suite tells them through POMLETTE_BIN_DIR and POMLETTE_SOURCE_DIR.

#include <filesystem>

namespace testing_support {

// The folder of the built game and tools, with the game's dat/ and cg/ beside them. Throws when
// the suite did not say.
std::filesystem::path BuiltProgramFolder();
// The source tree. Throws when the suite did not say.
std::filesystem::path SourceFolder();

}  // namespace testing_support
