// What the sound code needs of the data-file functions (app/files.h, being written now):
// replaced by that header once it is on main.
#pragma once
#include "platform/types.h"

// Reads a data file whole (archive first, then the loose file) into a MemAlloc'd buffer that
// the caller frees; 1 when both the buffer and the size are non-zero, else 0.
int LoadFile(const char* path, u8** data, u32* size);
// Unscrambles in place; 1 when the data was scrambled, 0 when it was plain.
u32 DescrambleData(u8* data, u32 size);
