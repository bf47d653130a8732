// The scene records' arrays (children, keys, tracks, meshes). Growth: to the capacity
// rounded down to the step, plus one step.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/memory.h"
#include "core/object.h"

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

// A new record of the object type (one reference) whose array has room for hint entries,
// rounded past the next step; null when the memory cannot be had.
template <class T, class Item>
T* AllocateWithArray(u32 type, Item* T::*array, i32 T::*capacity, i32 step, i32 hint = 0)
{
    T* record = MemAllocRecord<T>();
    if (!record)
        return nullptr;
    record->*capacity = hint;
    if (!GrowSceneArray(&(record->*array), &(record->*capacity), step)) {
        MemFree(record);
        return nullptr;
    }
    InitObjectHeader(record, type);
    return record;
}

// Appends item with one reference of its own, growing the array when count + 1 reaches
// the capacity. False, with nothing changed, when it cannot grow.
template <class T>
bool AppendCounted(T*** array, i32* count, i32* capacity, i32 step, T* item)
{
    if (*count + 1 >= *capacity && !GrowSceneArray(array, capacity, step))
        return false;
    (*array)[(*count)++] = static_cast<T*>(AddRefObject(item));
    return true;
}

// Gives back the reference of each member, then frees the array.
template <class T>
void ReleaseMembers(T** array, i32 count)
{
    for (i32 i = 0; i < count; ++i)
        ReleaseObject(array[i]);
    MemFree(array);
}
