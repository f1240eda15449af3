#include "roll_file.h"

namespace game {

RollTable ParseRollLines(std::string_view text)
{
    RollTable lines;
    for (std::string& line : lines) {
        if (text.empty())
            break;
        const std::size_t lineEnd = text.find('\r');
        line = text.substr(0, lineEnd);
        if (lineEnd == std::string_view::npos)
            break;
        text.remove_prefix(lineEnd + 1);
        if (text.starts_with('\n'))
            text.remove_prefix(1);
    }
    return lines;
}

bool IsRollEndMarker(std::string_view line)
{
    return line == "end";
}

}  // namespace game
