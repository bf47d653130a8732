/*
 * Zero-filled allocation with 64 extra bytes, freed by MemFree.
 */
#include "core/memory.h"

#include <cstdlib>

void* MemAlloc(u32 size) { return std::calloc(1, static_cast<size_t>(size) + 64); }

void MemFree(void* block) { std::free(block); }
