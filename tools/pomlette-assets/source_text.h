#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// One line of an asset source, kept with its number for error messages.
struct SourceLine {
    int number = 0;
    std::string text;
};

// A failure in an asset source; the message names the file and line.
class SourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An asset source read whole, split into lines (CR LF or LF).
class SourceText {
public:
    explicit SourceText(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return path_; }
    const std::vector<SourceLine>& lines() const { return lines_; }

    [[noreturn]] void fail(const SourceLine& line, const std::string& message) const;
    [[noreturn]] void fail(const std::string& message) const;

private:
    std::filesystem::path path_;
    std::vector<SourceLine> lines_;
};

// Text helpers shared by the source parsers.
std::string trimmed(const std::string& text);
bool isCommentOrBlank(const std::string& text);
std::vector<std::string> splitWords(const std::string& text);
// Parses the whole word as a number; throws std::invalid_argument otherwise.
double parseNumber(const std::string& word);
int parseInteger(const std::string& word);
