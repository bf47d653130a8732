// Growth of the scene records' arrays (children, keys, tracks): to the capacity rounded
// down to the step, plus one step.
#pragma once
#include <cstdint>
#include <cstring>

#include "app/memory.h"

// Reallocates *array to the next capacity, copying the old entries; the new entries are
// zero. With a null array, *capacity is the wanted size. False, with nothing changed,
// when the memory cannot be had.
template <class T>
bool GrowSceneArray(T** array, i32* capacity, i32 step)
{
    i64 old = *capacity > 0 ? *capacity : 0;
    i64 grown = old / step * step + step;
    if (grown > INT32_MAX || static_cast<u64>(grown) * sizeof(T) > UINT32_MAX - 64)
        return false;
    auto* fresh = static_cast<T*>(MemAlloc(static_cast<u32>(grown * sizeof(T))));
    if (!fresh)
        return false;
    if (*array) {
        std::memcpy(fresh, *array, static_cast<size_t>(old) * sizeof(T));
        MemFree(*array);
    }
    *array = fresh;
    *capacity = static_cast<i32>(grown);
    return true;
}
