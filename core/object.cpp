/*
 * Keeps a registry of named objects per type code: each type has a table of RegistryEntry records
 * with a used count and a capacity that grows in steps of 64. SetObjectName stores the name in the
 * object's header and adds or renames its entry, numbering duplicates; FindObjectByName returns a
 * match with one more reference; DropObjectReference removes the entry at the last reference.
 * CreateObjectRegistry must run first, or names reach only the header.
 */
#include "core/object.h"

#include <cstdio>
#include <cstring>

#include "core/memory.h"
#include "core/object_release.h"
#include "platform/unknown.h"

RegistryEntry** g_RegistryTables = nullptr;
i32 g_RegistryCount[OBJECT_TYPE_SLOTS];
i32 g_RegistryCapacity[OBJECT_TYPE_SLOTS];

namespace {

constexpr u32 NAME_CUT = 240;
constexpr i32 GROW_STEP = 64;
constexpr i32 SLACK_ENTRIES = 32;

RegistryEntry* TableFor(u32 type)
{
    if (!g_RegistryTables || type >= OBJECT_TYPE_SLOTS)
        return nullptr;
    return g_RegistryTables[type];
}

void GrowTable(u32 type)
{
    i32 oldCapacity = g_RegistryCapacity[type];
    // Always the next multiple of 64 above the old capacity: 0 gives 64, 64 gives 128, 100 gives
    // 128.
    i32 capacity = (oldCapacity / GROW_STEP + 1) * GROW_STEP;
    // 32 entries beyond the capacity are allocated, and MemAlloc zero-fills them, so entries past
    // the last used one read as free (type 0).
    auto* grown =
        static_cast<RegistryEntry*>(MemAlloc(static_cast<u32>((capacity + SLACK_ENTRIES) * sizeof(RegistryEntry))));
    if (RegistryEntry* old = g_RegistryTables[type]) {
        std::memcpy(grown, old, static_cast<size_t>(oldCapacity) * sizeof(RegistryEntry));
        MemFree(old);
    }
    g_RegistryTables[type] = grown;
    g_RegistryCapacity[type] = capacity;
}

}  // namespace

void CreateObjectRegistry()
{
    // Destroying first means a second create does not leak the old tables.
    DestroyObjectRegistry();
    // Each type's table starts null and is made by GrowTable when the first name of that type
    // arrives.
    g_RegistryTables = static_cast<RegistryEntry**>(MemAlloc(OBJECT_TYPE_SLOTS * sizeof(RegistryEntry*)));
    std::memset(g_RegistryCount, 0, sizeof g_RegistryCount);
    std::memset(g_RegistryCapacity, 0, sizeof g_RegistryCapacity);
}

void DestroyObjectRegistry()
{
    if (!g_RegistryTables)
        return;
    for (int i = 0; i < OBJECT_TYPE_SLOTS; ++i)
        MemFree(g_RegistryTables[i]);
    MemFree(g_RegistryTables);
    g_RegistryTables = nullptr;
    std::memset(g_RegistryCount, 0, sizeof g_RegistryCount);
    std::memset(g_RegistryCapacity, 0, sizeof g_RegistryCapacity);
}

void InitObjectHeader(void* object, u32 type)
{
    auto* header = static_cast<ObjectHeader*>(object);
    header->name[0] = '\0';
    header->type = type;
    header->refCount = 1;
}

void* AddRefObject(void* object)
{
    static_cast<ObjectHeader*>(object)->refCount++;
    return object;
}

i32 DropObjectReference(ObjectHeader* header)
{
    // The object is unregistered only at the last reference; the caller still frees it.
    if (--header->refCount > 0)
        return header->refCount;
    UnregisterObject(header);
    return 0;
}

u32 ReleaseSound(void* object)
{
    auto* holder = static_cast<InterfaceObject*>(object);
    i32 left = DropObjectReference(&holder->header);
    if (left == 0) {
        plat::SafeRelease(holder->iface);
        MemFree(holder);
    }
    return static_cast<u32>(left);
}

void SetObjectName(void* object, const char* name)
{
    if (!name || !name[0])
        return;
    auto* header = static_cast<ObjectHeader*>(object);

    char buffer[OBJECT_NAME_SIZE] = {};
    size_t length = std::strlen(name);
    size_t n = length + 1;
    // Names of 240 bytes or more are cut to 240 and compared without a terminator; shorter names
    // are compared with it, e.g. "mesh" over 5 bytes.
    if (length >= NAME_CUT) {
        length = NAME_CUT;
        n = NAME_CUT;
    }
    std::memcpy(buffer, name, length);
    std::memcpy(header->name, buffer, sizeof buffer);

    u32 type = header->type;
    RegistryEntry* table = TableFor(type);
    if (!g_RegistryTables || type >= OBJECT_TYPE_SLOTS)
        return;
    i32 count = g_RegistryCount[type];

    // An object already in the table is renamed in place, with no duplicate check or numbering.
    for (i32 i = 0; table && i < g_RegistryCapacity[type]; ++i) {
        if (table[i].type != 0 && table[i].object == header) {
            std::memcpy(table[i].name, buffer, sizeof buffer);
            return;
        }
    }

    bool taken = false;
    for (i32 i = 0; table && i < count && !taken; ++i)
        taken = std::memcmp(table[i].name, buffer, n) == 0;
    if (taken) {
        char prefix[OBJECT_NAME_SIZE + 8];
        std::snprintf(prefix, sizeof prefix, "%s_#", buffer);
        size_t prefixLength = std::strlen(prefix);
        // k is one plus the entries already starting with "name_#": registering "a" twice more
        // gives "a_#0001" and then "a_#0002"; k % 10000 keeps four digits.
        int k = 1;
        for (i32 i = 0; i < count; ++i)
            if (std::strncmp(table[i].name, prefix, prefixLength) == 0)
                ++k;
        char numbered[OBJECT_NAME_SIZE + 16];
        std::snprintf(numbered, sizeof numbered, "%s_#%04d", buffer, k % 10000);
        std::memset(buffer, 0, sizeof buffer);
        std::memcpy(buffer, numbered, std::strlen(numbered));  // at most 246 bytes
        std::memcpy(header->name, buffer, sizeof buffer);
    }

    // The first free entry is reused; with none, the new entry goes at index count.
    i32 freeIndex = -1;
    for (i32 i = 0; table && i < g_RegistryCapacity[type]; ++i) {
        if (table[i].type == 0) {
            freeIndex = i;
            break;
        }
    }
    // Growing when count + 1 reaches capacity (63 of 64 grows to 128) keeps a zero entry after the
    // last used one; copied entries keep their indices, so freeIndex stays valid.
    if (count + 1 >= g_RegistryCapacity[type])
        GrowTable(type);
    // Reloaded because GrowTable may have replaced the table.
    table = g_RegistryTables[type];
    if (freeIndex < 0)
        freeIndex = count;

    RegistryEntry& entry = table[freeIndex];
    entry.type = type;
    entry.object = header;
    std::memcpy(entry.name, buffer, sizeof buffer);
    g_RegistryCount[type] = count + 1;
}

void UnregisterObject(void* object)
{
    auto* header = static_cast<ObjectHeader*>(object);
    RegistryEntry* table = TableFor(header->type);
    if (!table)
        return;
    u32 type = header->type;
    // An entry matches only on both the object pointer and its name, terminator included.
    size_t n = strnlen(header->name, OBJECT_NAME_SIZE - 1) + 1;
    i32 capacity = g_RegistryCapacity[type];
    for (i32 i = 0; i < capacity; ++i) {
        if (table[i].object != header || std::memcmp(table[i].name, header->name, n) != 0)
            continue;
        // The zero entry after the last used one closes the tail.
        i32 count = g_RegistryCount[type];
        // With count 3 and i 1, entries 2 and 3 move down to 1 and 2.
        i32 moved = count > i ? count - i : 0;
        std::memmove(&table[i], &table[i + 1], static_cast<size_t>(moved) * sizeof(RegistryEntry));
        if (moved == 0)
            std::memset(&table[i], 0, sizeof(RegistryEntry));
        g_RegistryCount[type] = count > 0 ? count - 1 : 0;
        return;
    }
}

void* FindObjectByName(const char* name, u32 type)
{
    if (!name || !name[0])
        return nullptr;
    RegistryEntry* table = TableFor(type);
    if (!table)
        return nullptr;
    size_t length = std::strlen(name);
    // Only the first count entries are searched, case-sensitively and by exact length; the caller
    // owns the added reference.
    for (i32 i = 0; i < g_RegistryCount[type]; ++i) {
        const RegistryEntry& entry = table[i];
        if (entry.type == type && entry.name[0] && strnlen(entry.name, OBJECT_NAME_SIZE) == length &&
            std::memcmp(entry.name, name, length) == 0)
            return AddRefObject(entry.object);
    }
    return nullptr;
}
