/*
 * Converts a UTF-8 text into the roll's form: code page 932, CR LF line ends and a closing "end".
 * Blank lines at the end are dropped, and a line that breaks a rule stops the whole encoding
 * instead of being altered.
 */
#include "roll_encoder.h"

#include "source_text.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// The game reads at most this many lines, the closing "end" included.
constexpr std::size_t maxLines = 513;

}  // namespace

std::string encodeRoll(const std::filesystem::path& path) {
    const SourceText source(path);
    std::vector<SourceLine> lines = source.lines();
    while (!lines.empty() && trimmed(lines.back().text).empty()) lines.pop_back();
    // The 1 stands for the closing line, so 512 source lines still pass.
    if (lines.size() + 1 > maxLines)
        source.fail("the game reads only " + std::to_string(maxLines) + " lines, \"end\" included");

    std::string out;
    for (const SourceLine& line : lines) {
        if (line.text == "end") source.fail(line, "\"end\" would stop the roll here; the closing \"end\" is added");
        // Unsigned, because UTF-8 bytes from 0x80 up could be negative as plain char and fall
        // below 0x20.
        for (unsigned char byte : line.text)
            if (byte < 0x20 || byte == 0x7F)
                source.fail(line, "control characters (tabs included) do not belong in the roll");
        // Made anew for each line, so no decoder state or error carries over.
        QStringDecoder fromUtf8(QStringDecoder::Utf8);
        const QString text = fromUtf8(QByteArray::fromStdString(line.text));
        if (fromUtf8.hasError()) source.fail(line, "not UTF-8");
        QStringEncoder toCp932("windows-31j");
        const QByteArray encoded = toCp932(text);
        if (toCp932.hasError()) source.fail(line, "a character has no code page 932 form");
        out += encoded.toStdString() + "\r\n";
    }
    return out + "end\r\n";
}
