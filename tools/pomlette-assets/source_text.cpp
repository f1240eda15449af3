/*
 * Loads a text source whole and gives the parsers helpers for cutting lines into words and
 * numbers. The constructor does all the reading and the lines stay unchanged afterwards, so a
 * parser can keep pointers to them while the SourceText lives. fail() puts the path into its
 * error, but the number helpers throw a plain std::invalid_argument, which the caller has to tie
 * to a line.
 */
#include "source_text.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

SourceText::SourceText(const std::filesystem::path& path) : path_(path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SourceError(path.string() + ": cannot be read");
    const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::istringstream stream(content);
    std::string text;
    for (int number = 1; std::getline(stream, text); ++number) {
        // The file is opened in binary mode, so the CR of a CR LF end is still there on every
        // platform.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        lines_.push_back({number, text});
    }
}

void SourceText::fail(const SourceLine& line, const std::string& message) const {
    throw SourceError(path_.string() + ":" + std::to_string(line.number) + ": " + message);
}

void SourceText::fail(const std::string& message) const { throw SourceError(path_.string() + ": " + message); }

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    // Without this, substr() would throw for text that is empty or all blanks.
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool isCommentOrBlank(const std::string& text) {
    const std::string body = trimmed(text);
    return body.empty() || body.front() == '#';
}

std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

double parseNumber(const std::string& word) {
    double value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars stops at the first character it cannot use, so "12x" yields 12 but ends early and
    // is rejected here.
    if (error != std::errc() || end != word.data() + word.size())
        throw std::invalid_argument("not a number: \"" + word + "\"");
    return value;
}

int parseInteger(const std::string& word) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // "12.5" fails because parsing stops at the point; a value too large for int fails as well.
    if (error != std::errc() || end != word.data() + word.size())
        throw std::invalid_argument("not a whole number: \"" + word + "\"");
    return value;
}
