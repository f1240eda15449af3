#include "records_file.h"

#include "game_data_error.h"

#include <limits>
#include <optional>

namespace game {
namespace {

constexpr std::size_t MaxNumberLength = 32;

bool IsBlank(char byte)
{
    return static_cast<unsigned char>(byte) <= 0x20;
}

std::optional<int> DigitValue(char c, int base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    if (value < 0 || value >= base)
        return std::nullopt;
    return value;
}

// Accumulates the digits; nullopt when there are none, one is foreign or the value exceeds `limit`.
std::optional<uint64_t> ParseDigits(std::string_view digits, int base, uint64_t limit)
{
    if (digits.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        const std::optional<int> digit = DigitValue(c, base);
        if (!digit)
            return std::nullopt;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(*digit);
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

std::optional<int32_t> ParseInt32(std::string_view run)
{
    // "$" takes up to 32 bits as written, so "$FFFFFFFF" is -1.
    if (run.starts_with('$')) {
        const auto bits = ParseDigits(run.substr(1), 16, std::numeric_limits<uint32_t>::max());
        if (!bits)
            return std::nullopt;
        return static_cast<int32_t>(static_cast<uint32_t>(*bits));
    }
    const bool negative = run.starts_with('-');
    if (negative || run.starts_with('+'))
        run.remove_prefix(1);
    const uint64_t limit = negative ? uint64_t{1} << 31 : std::numeric_limits<int32_t>::max();
    const auto magnitude = ParseDigits(run, 10, limit);
    if (!magnitude)
        return std::nullopt;
    return static_cast<int32_t>(negative ? -static_cast<int64_t>(*magnitude) : static_cast<int64_t>(*magnitude));
}

void SkipRestOfLine(std::string_view& text)
{
    const std::size_t lineEnd = text.find('\r');
    if (lineEnd == std::string_view::npos) {
        text = {};
        return;
    }
    text.remove_prefix(lineEnd + 1);
    if (text.starts_with('\n'))
        text.remove_prefix(1);
}

}  // namespace

void ParseStoredValues(std::string_view text, std::initializer_list<int32_t*> targets,
                       const std::filesystem::path& file)
{
    for (int32_t* target : targets) {
        while (!text.empty() && IsBlank(text.front()))
            text.remove_prefix(1);
        if (text.empty()) {
            *target = 0;
            continue;
        }
        // The number stops after 32 bytes; what follows of a longer run goes with the rest of its line.
        std::size_t runLength = 0;
        while (runLength < text.size() && runLength < MaxNumberLength && !IsBlank(text[runLength]))
            ++runLength;
        const std::string_view run = text.substr(0, runLength);
        const std::optional<int32_t> value = ParseInt32(run);
        if (!value)
            throw GameDataError(file, "Invalid number \"" + std::string(run) + "\"");
        *target = *value;
        text.remove_prefix(runLength);
        SkipRestOfLine(text);
    }
}

std::string FormatStoredValues(std::initializer_list<int32_t> values)
{
    std::string text;
    for (int32_t value : values)
        text += std::to_string(value) + "\r\n";
    return text;
}

}  // namespace game
