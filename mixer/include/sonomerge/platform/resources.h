#pragma once
// Resources compiled into a program: each module carries a table of typed byte images found
// by name or by number (a number travels in a name pointer's low 16 bits, upper bits zero).

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

struct ResourceEntry {
    const char* type;  // e.g. "WAVE"
    const char* name;  // null for a resource known only by its number
    uint16_t id;       // its number when name is null
    std::span<const uint8_t> bytes;
};

struct ResourceModule {
    std::span<const ResourceEntry> entries;
};
using HINSTANCE = const ResourceModule*;
using HRSRC = const ResourceEntry*;
using HGLOBAL = const ResourceEntry*;

inline const char* MAKEINTRESOURCE(uint16_t id) { return reinterpret_cast<const char*>(uintptr_t(id)); }
inline bool IS_INTRESOURCE(const void* name) { return (reinterpret_cast<uintptr_t>(name) >> 16) == 0; }

// The program's own module, used when a call names no module; empty unless the program sets one.
void SetProgramModule(HINSTANCE module);

// Names and types match without regard to case, as resource names do.
HRSRC FindResource(HINSTANCE module, const char* name, const char* type);
HGLOBAL LoadResource(HINSTANCE module, HRSRC resource);
const void* LockResource(HGLOBAL loaded);
uint32_t SizeofResource(HINSTANCE module, HRSRC resource);
bool FreeResource(HGLOBAL loaded);

}  // namespace platform
