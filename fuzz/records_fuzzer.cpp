// my.dat as the game reads it: the text before Ctrl-Z, three values, a bad one refused.

#include <cstdint>
#include <string>
#include <string_view>

#include "data_file_reader.h"
#include "game_data_error.h"
#include "records_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    game::DataFileReader bytes(std::string_view(reinterpret_cast<const char*>(data), size));
    int32_t values[3] = {};
    try {
        game::ParseStoredValues(bytes, {&values[0], &values[1], &values[2]});
    } catch (const game::GameDataError&) {
        return 0;
    }
    // What was read must come back unchanged once written the game's way.
    const std::string written = game::FormatStoredValues({values[0], values[1], values[2]});
    game::DataFileReader writtenBytes{std::string_view(written)};
    int32_t again[3] = {};
    game::ParseStoredValues(writtenBytes, {&again[0], &again[1], &again[2]});
    for (int i = 0; i < 3; ++i)
        if (again[i] != values[i]) __builtin_trap();
    return 0;
}
