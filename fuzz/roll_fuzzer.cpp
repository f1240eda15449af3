// roll.dat as the game reads it: lines split at CR, at most 513 kept, Ctrl-Z ends the text.

#include <cstdint>
#include <string_view>

#include "data_file_reader.h"
#include "roll_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    game::DataFileReader reader(text);
    const game::RollTable lines = game::ParseRollLines(reader);
    // No line holds a CR or Ctrl-Z, and together they never hold more bytes than the text.
    size_t total = 0;
    for (const std::string& line : lines) {
        if (line.find('\r') != std::string::npos || line.find('\x1A') != std::string::npos) __builtin_trap();
        total += line.size();
        game::IsRollEndMarker(line);
    }
    if (total > text.size()) __builtin_trap();
    return 0;
}
