// my.dat as the game reads it: the text before Ctrl-Z, three values, a bad one refused.

#include <cstdint>
#include <string_view>

#include "game_data_error.h"
#include "data_file_io.h"
#include "records_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    int32_t values[3] = {};
    try {
        game::ParseStoredValues(game::TextBeforeEndOfFileMark(bytes), {&values[0], &values[1], &values[2]},
                                "my.dat");
    } catch (const game::GameDataError&) {
        return 0;
    }
    // What was read must come back unchanged once written the game's way.
    int32_t again[3] = {};
    game::ParseStoredValues(game::FormatStoredValues({values[0], values[1], values[2]}),
                            {&again[0], &again[1], &again[2]}, "my.dat");
    for (int i = 0; i < 3; ++i)
        if (again[i] != values[i])
            __builtin_trap();
    return 0;
}
