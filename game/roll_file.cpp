/*
 * Cuts the roll's text into a fixed table of lines and recognises the line that closes it.
 */
#include "roll_file.h"

#include "data_file_reader.h"

namespace game {

RollTable ParseRollLines(DataFileReader& text) {
    RollTable lines;
    for (std::string& line : lines) {
        int byte = text.peek();
        for (; byte != DataFileReader::End && byte != '\r'; byte = text.peek()) {
            line.push_back(static_cast<char>(byte));
            text.skip();
        }
        // A last line without a CR is kept: its bytes are already in the entry.
        if (byte == DataFileReader::End) break;
        text.skip();
        if (text.peek() == '\n') text.skip();
    }
    return lines;
}

bool IsRollEndMarker(std::string_view line) { return line == "end"; }

}  // namespace game
