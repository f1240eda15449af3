#include "platform/profile.h"

#include <ini.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace platform {
namespace {

std::string ResolveProfilePath(const std::string& fileName) {
    if (fileName.find('/') != std::string::npos) return fileName;
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && configHome[0] == '/') return std::string(configHome) + "/" + fileName;
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) return {};
    return std::string(home) + "/.config/" + fileName;
}

// The integer at the start of text; nothing when it does not start with one.
// Digits beyond 32 bits wrap, as the classic reader's do.
std::optional<int32_t> LeadingInteger(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*text))) return std::nullopt;
    uint32_t value = 0;
    while (std::isdigit(static_cast<unsigned char>(*text))) value = value * 10 + uint32_t(*text++ - '0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

struct Lookup {
    const char* section;
    const char* key;
    std::optional<std::string> value;  // the first occurrence wins
};

// The INI parser ends a key at ':' as well as at '='; the classic reader only at '=', and
// device names, which serve as keys, may hold colons. They travel through the parser as this.
constexpr char kKeyColon = '\x1F';

int TakeFirstMatch(void* user, const char* section, const char* name, const char* value) {
    auto* lookup = static_cast<Lookup*>(user);
    std::string key = name;
    std::replace(key.begin(), key.end(), kKeyColon, ':');
    if (!lookup->value && strcasecmp(section, lookup->section) == 0 && strcasecmp(key.c_str(), lookup->key) == 0)
        lookup->value = value;
    return 1;
}

// Reads a line as the classic reader sees it: its leading blanks dropped (else the parser
// takes an indented line for the continuation of the value above it), and the colons of a
// key hidden from the parser.
char* ReadClassicLine(char* line, int size, void* stream) {
    if (!std::fgets(line, size, static_cast<std::FILE*>(stream))) return nullptr;
    size_t blanks = 0;
    while (line[blanks] == ' ' || line[blanks] == '\t') ++blanks;
    if (blanks > 0) std::memmove(line, line + blanks, std::strlen(line + blanks) + 1);
    if (line[0] != '[')
        for (char* c = line; *c && *c != '='; ++c)
            if (*c == ':') *c = kKeyColon;
    return line;
}

int ParseProfile(const std::string& path, Lookup& lookup) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return -1;
    const int result = ini_parse_stream(ReadClassicLine, file, TakeFirstMatch, &lookup);
    std::fclose(file);
    return result;
}

}  // namespace

int32_t GetPrivateProfileInt(const char* section, const char* key, int32_t defaultValue,
                             const char* fileName) {
    const std::string path = ResolveProfilePath(fileName ? fileName : "");
    if (path.empty() || !section || !key) return defaultValue;
    Lookup lookup{section, key, std::nullopt};
    if (ParseProfile(path, lookup) < 0 || !lookup.value) return defaultValue;
    return LeadingInteger(lookup.value->c_str()).value_or(defaultValue);
}

}  // namespace platform
