/*
 * Holds a setting to its range, both ends included, and words the refusal for every source alike.
 */
#include "checked_value.h"

#include "sonomerge/error.h"

namespace sonomerge {

std::string FromIni(const std::string& section, const char* key) { return "SONOMERGE.INI [" + section + "] " + key; }

int32_t CheckedValue(const SettingRange& range, int64_t value, const std::string& from, const std::string& written) {
    if (value < range.low || value > range.high)
        throw Error(Errc::InvalidArgument, std::string(range.option) + " " +
                                               (written.empty() ? std::to_string(value) : written) +
                                               " is out of range " + std::to_string(range.low) + ".." +
                                               std::to_string(range.high) + " (" + from + ")");
    // Compared in 64 bits before narrowing, so 4294967304 against 0..8 is refused rather than
    // wrapped to 8.
    return int32_t(value);
}

}  // namespace sonomerge
