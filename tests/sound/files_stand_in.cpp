// Loose-file reading for the sound tests until the data-file functions are on main.
#include <cstdio>

#include "app/memory.h"
#include "sound/file_access.h"

// Reads the whole file into a MemAlloc block 128 bytes longer than the file; returns 1 only when a
// block exists and at least one byte was read.
int LoadFile(const char* path, u8** data, u32* size)
{
    *data = nullptr;
    *size = 0;
    if (!path || !path[0])
        return 0;
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return 0;
    std::fseek(f, 0, SEEK_END);
    long length = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (length > 0) {
        *data = static_cast<u8*>(MemAlloc(static_cast<u32>(length) + 128));
        *size = static_cast<u32>(std::fread(*data, 1, static_cast<size_t>(length), f));
    }
    std::fclose(f);
    return *data && *size ? 1 : 0;
}

u32 DescrambleData(u8* data, u32 size)
{
    // Leaves the bytes unchanged; returns 1 only when the first byte has its top bit set.
    return size > 0 && data[0] >= 0x80 ? 1 : 0;
}
