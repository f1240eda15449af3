/*
 * Looks up a resource by type and name in a module's entries and hands out its bytes. One pointer
 * to the entry serves as the handle from FindResource to LockResource, so nothing is copied and
 * the bytes last only as long as the entry.
 */
#include "sonomerge/platform/resources.h"

#include <strings.h>

#include <atomic>

namespace sonomerge::platform {
namespace {

std::atomic<HINSTANCE> programModule{nullptr};

bool NameMatches(const ResourceEntry& entry, const char* name) {
    // Such a name is a 16-bit number in a pointer's place and must not be dereferenced; it matches
    // unnamed entries only.
    if (IS_INTRESOURCE(name)) return !entry.name && entry.id == uint16_t(reinterpret_cast<uintptr_t>(name));
    return entry.name && strcasecmp(entry.name, name) == 0;
}

}  // namespace

void SetProgramModule(HINSTANCE module) { programModule = module; }

HRSRC FindResource(HINSTANCE module, const char* name, const char* type) {
    if (!module) module = programModule;
    if (!module || !type || IS_INTRESOURCE(type)) return nullptr;
    for (const ResourceEntry& entry : module->entries)
        if (entry.type && strcasecmp(entry.type, type) == 0 && NameMatches(entry, name)) return &entry;
    return nullptr;
}

HGLOBAL LoadResource(HINSTANCE /*module*/, HRSRC resource) { return resource; }

const void* LockResource(HGLOBAL loaded) { return loaded ? loaded->bytes.data() : nullptr; }

uint32_t SizeofResource(HINSTANCE /*module*/, HRSRC resource) {
    return resource ? uint32_t(resource->bytes.size()) : 0;
}

bool FreeResource(HGLOBAL /*loaded*/) { return true; }

}  // namespace sonomerge::platform
