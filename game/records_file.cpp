/*
 * Turns the lines of my.dat into 32-bit integers and back. ParseStoredValues looks one byte ahead
 * with peek, collects a run of non-blank bytes and has ParseInt32 judge it as a whole before the
 * target is written. ParseInt32 settles prefix and range and leaves the digits of either base to
 * ParseDigits.
 */
#include "records_file.h"

#include "data_file_reader.h"
#include "game_data_error.h"

#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace game {
namespace {

constexpr std::size_t MaxNumberLength = 32;

std::optional<int> DigitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    // A letter is worth 10 or more, so base 10 rejects it here.
    if (value < 0 || value >= base) return std::nullopt;
    return value;
}

// Accumulates the digits; nullopt when there are none, one is foreign or the value exceeds `limit`.
std::optional<uint64_t> ParseDigits(std::string_view digits, int base, uint64_t limit) {
    if (digits.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        const std::optional<int> digit = DigitValue(c, base);
        if (!digit) return std::nullopt;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(*digit);
        // Checked after each digit, so value never exceeds 32 bits before the next multiplication
        // and cannot overflow its 64.
        if (value > limit) return std::nullopt;
    }
    return value;
}

std::optional<int32_t> ParseInt32(std::string_view run) {
    // "$" takes up to 32 bits as written, so "$FFFFFFFF" is -1.
    if (run.starts_with('$')) {
        const auto bits = ParseDigits(run.substr(1), 16, std::numeric_limits<uint32_t>::max());
        if (!bits) return std::nullopt;
        return static_cast<int32_t>(static_cast<uint32_t>(*bits));
    }
    const bool negative = run.starts_with('-');
    if (negative || run.starts_with('+')) run.remove_prefix(1);
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
    const uint64_t limit = negative ? uint64_t{1} << 31 : std::numeric_limits<int32_t>::max();
    const auto magnitude = ParseDigits(run, 10, limit);
    if (!magnitude) return std::nullopt;
    // Negated in 64 bits, because the magnitude 2147483648 does not fit an int32_t.
    return static_cast<int32_t>(negative ? -static_cast<int64_t>(*magnitude) : static_cast<int64_t>(*magnitude));
}

bool AtBlank(DataFileReader& text) {
    const int byte = text.peek();
    return byte != DataFileReader::End && byte <= 0x20;
}

// Only a CR ends the line, with an LF right after it. In "5\n7\r\n9" the first value is 5, the 7
// is skipped with the rest of that line, and the second value is 9.
void SkipRestOfLine(DataFileReader& text) {
    for (int byte = text.peek(); byte != DataFileReader::End; byte = text.peek()) {
        text.skip();
        if (byte == '\r') break;
    }
    if (text.peek() == '\n') text.skip();
}

}  // namespace

void ParseStoredValues(DataFileReader& text, std::initializer_list<int32_t*> targets) {
    std::size_t valuesLeft = targets.size();
    for (int32_t* target : targets) {
        --valuesLeft;
        while (AtBlank(text)) text.skip();
        if (text.peek() == DataFileReader::End) {
            *target = 0;
            continue;
        }
        // The number stops after 32 bytes; what follows of a longer run goes with the rest of its line.
        std::string run;
        while (run.size() < MaxNumberLength && text.peek() != DataFileReader::End && !AtBlank(text)) {
            run.push_back(static_cast<char>(text.peek()));
            text.skip();
        }
        const std::optional<int32_t> value = ParseInt32(run);
        // A lone "-" or "$" ends here too, having no digits.
        if (!value) throw GameDataError(text.file(), "Invalid number \"" + run + "\"");
        *target = *value;
        // The last value's line may run on for ever: nothing after it is wanted.
        if (valuesLeft > 0) SkipRestOfLine(text);
    }
}

std::string FormatStoredValues(std::initializer_list<int32_t> values) {
    std::string text;
    for (int32_t value : values) text += std::to_string(value) + "\r\n";
    return text;
}

}  // namespace game
