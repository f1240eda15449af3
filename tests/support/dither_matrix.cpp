/*
 * Parses text lines of whole numbers into an 8 x 8 table, passing over empty lines and those that
 * start with #.
 */
#include "tests/support/dither_matrix.h"
#include "tests/support/build_folders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace testing_support {

DitherMatrix ShippedDitherMatrix() {
    const std::filesystem::path file = SourceFolder() / "assets" / "dither_matrix.txt";
    std::ifstream in(file);
    DitherMatrix matrix{};
    size_t row = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.front() == '#') continue;
        std::istringstream levels(line);
        // Checked before the row is indexed, since a ninth line would write past the array.
        if (row == 8) throw std::runtime_error(file.string() + " has more than eight rows");
        for (int& level : matrix[row])
            if (!(levels >> level)) throw std::runtime_error(file.string() + ": a row of fewer than eight levels");
        ++row;
    }
    // A file that cannot be opened yields no lines, so it ends here too, with row still 0.
    if (row != 8) throw std::runtime_error(file.string() + " has not eight rows");
    return matrix;
}

}  // namespace testing_support
