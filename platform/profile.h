#pragma once
// Integer values from private INI files, read the way the classic private-profile reader does.

#include <cstdint>
#include <optional>
#include <string>

namespace sonomerge::platform {

// Reads key in section of fileName as a decimal integer. Section and key names match without
// regard to case; the value's surrounding blanks are ignored and a leading integer with an
// optional sign is taken, the rest of the value ignored. A missing file, section or key, or a
// value that does not start with a number, gives defaultValue; so does a file that is not a
// regular file. Lines may be of any length. A bare file name is looked up in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config).
int32_t GetPrivateProfileInt(const char* section, const char* key, int32_t defaultValue, const char* fileName);
// The same integer as written, its sign and every digit, for a reader that checks the whole
// value itself; nothing where GetPrivateProfileInt gives the default. Digits beyond 32 bits
// wrap there, not here.
std::optional<std::string> GetPrivateProfileIntText(const char* section, const char* key, const char* fileName);

}  // namespace sonomerge::platform
