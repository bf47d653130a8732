// The program's only allocator: zero-filled blocks with 64 bytes of slack, so that
// parsers reading a little past a file's end see zeros.
#pragma once
#include "platform/types.h"

void* MemAlloc(u32 size);
void MemFree(void* block);

// Allocates a zero-filled record of type T through MemAlloc (records are plain data).
template <class T>
T* MemAllocRecord()
{
    return static_cast<T*>(MemAlloc(sizeof(T)));
}
