#pragma once
// Resources compiled into a program: each module carries a table of typed byte images found
// by name or by number (a number travels in a name pointer's low 16 bits, upper bits zero).

#include <cstddef>
#include <cstdint>
#include <span>

#include "sonomerge/export.h"

namespace sonomerge::platform {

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
SONOMERGE_API void SetProgramModule(HINSTANCE module);

// Names and types match without regard to case, as resource names do.
SONOMERGE_API HRSRC FindResource(HINSTANCE module, const char* name, const char* type);
SONOMERGE_API HGLOBAL LoadResource(HINSTANCE module, HRSRC resource);
SONOMERGE_API const void* LockResource(HGLOBAL loaded);
SONOMERGE_API uint32_t SizeofResource(HINSTANCE module, HRSRC resource);
SONOMERGE_API bool FreeResource(HGLOBAL loaded);

}  // namespace sonomerge::platform
