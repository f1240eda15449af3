#include "platform/profile.h"

#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "files/regular_file.h"

namespace sonomerge::platform {
namespace {

std::string ResolveProfilePath(const std::string& fileName) {
    if (fileName.find('/') != std::string::npos) return fileName;
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && configHome[0] == '/') return std::string(configHome) + "/" + fileName;
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) return {};
    return std::string(home) + "/.config/" + fileName;
}

// Blanks in the sense of the classic reader: white space other than the line feed.
bool IsBlank(int c) { return c != '\n' && std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// A name read a byte at a time and compared with the wanted one without regard to case. It
// keeps no more than the wanted name's length, so a line of any length costs nothing. With
// trimEnd, blanks at the name's end do not count.
class NameMatcher {
public:
    NameMatcher(std::string_view wanted, bool trimEnd) : wanted_(wanted), trimEnd_(trimEnd) {}

    void Add(int c) {
        if (trimEnd_ && IsBlank(c)) {
            if (kept_.size() + blanks_.size() < wanted_.size())
                blanks_.push_back(char(c));
            else
                blanksOverflow_ = true;
            return;
        }
        if (blanksOverflow_ || kept_.size() + blanks_.size() + 1 > wanted_.size()) {
            tooLong_ = true;
            return;
        }
        kept_ += blanks_;
        kept_.push_back(char(c));
        blanks_.clear();
    }
    bool Matches() const {
        return !tooLong_ && kept_.size() == wanted_.size() &&
               strncasecmp(kept_.data(), wanted_.data(), wanted_.size()) == 0;
    }

private:
    std::string_view wanted_;
    bool trimEnd_;
    std::string kept_;
    std::string blanks_;  // held back until a non-blank shows they are inside the name
    bool blanksOverflow_ = false;
    bool tooLong_ = false;
};

// The first occurrence of a key in a section. Lines are read one byte at a time and end only
// at a line feed, whatever their length. A line holds a "[section]", a "key=value" (the key
// ends at the first '='), a comment starting with ';' or '#', or nothing that counts. Leading
// blanks are dropped; blanks after a key and around a value do not count.
class ProfileSearch {
public:
    ProfileSearch(std::FILE* file, const char* section, const char* key) : file_(file), section_(section), key_(key) {}

    // Whether the key was found; its value is the integer it starts with, if any, as written.
    bool Run(std::optional<std::string>& value) {
        SkipByteOrderMark();
        for (int c = Next(); c != EOF; c = Next()) {
            while (IsBlank(c)) c = Next();
            if (c == '[') {
                ReadSection();
            } else if (c == ';' || c == '#') {
                SkipLine();
            } else if (c != '\n' && c != EOF && ReadKeyLine(c)) {
                value = ReadLeadingInteger();
                return true;
            }
        }
        return false;
    }

private:
    int Next() { return std::getc(file_); }

    void SkipByteOrderMark() {
        const int first = Next();
        if (first == 0xEF && Next() == 0xBB && Next() == 0xBF) return;
        std::rewind(file_);
    }

    void SkipLine() {
        for (int c = Next(); c != '\n' && c != EOF; c = Next()) {}
    }

    // After '['. The name is everything up to the ']'; a line without one changes nothing.
    void ReadSection() {
        NameMatcher name(section_, false);
        int c = Next();
        for (; c != ']' && c != '\n' && c != EOF; c = Next()) name.Add(c);
        if (c != ']') return;
        inSection_ = name.Matches();
        SkipLine();
    }

    // From the key's first byte; true, positioned after the '=', when it is the key wanted.
    bool ReadKeyLine(int c) {
        NameMatcher name(key_, true);
        for (; c != '=' && c != '\n' && c != EOF; c = Next()) name.Add(c);
        if (c != '=') return false;
        if (inSection_ && name.Matches()) return true;
        SkipLine();
        return false;
    }

    // The sign and digits, every one of them: a value of any length is read whole.
    std::optional<std::string> ReadLeadingInteger() {
        int c = Next();
        while (IsBlank(c)) c = Next();
        std::string text;
        if (c == '+' || c == '-') {
            text.push_back(char(c));
            c = Next();
        }
        if (!IsDigit(c)) return std::nullopt;
        for (; IsDigit(c); c = Next()) text.push_back(char(c));
        return text;
    }

    std::FILE* file_;
    const char* section_;
    const char* key_;
    bool inSection_ = false;
};

}  // namespace

std::optional<std::string> GetPrivateProfileIntText(const char* section, const char* key, const char* fileName) {
    const std::string path = ResolveProfilePath(fileName ? fileName : "");
    if (path.empty() || !section || !key) return std::nullopt;
    const int fd = files::OpenRegularFile(path.c_str());
    if (fd < 0) return std::nullopt;
    std::FILE* file = fdopen(fd, "r");
    if (!file) {
        ::close(fd);
        return std::nullopt;
    }
    std::optional<std::string> value;
    ProfileSearch(file, section, key).Run(value);
    std::fclose(file);
    return value;
}

int32_t GetPrivateProfileInt(const char* section, const char* key, int32_t defaultValue, const char* fileName) {
    const std::optional<std::string> text = GetPrivateProfileIntText(section, key, fileName);
    if (!text) return defaultValue;
    // Digits beyond 32 bits wrap, as the classic reader's do.
    uint32_t value = 0;
    for (const char c : *text)
        if (IsDigit(c)) value = value * 10 + uint32_t(c - '0');
    return static_cast<int32_t>(text->front() == '-' ? 0u - value : value);
}

}  // namespace sonomerge::platform
