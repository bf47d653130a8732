// Counts the allocations of a performance program. Engine allocations go through calloc;
// the program is linked with --wrap=calloc and --wrap=malloc, and includes this header
// once.
#pragma once
#include <atomic>
#include <cstdlib>

extern "C" {
void* __real_calloc(size_t count, size_t size);
void* __real_malloc(size_t size);
}

inline std::atomic<long> g_allocations{0};

extern "C" {
void* __wrap_calloc(size_t count, size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __real_calloc(count, size);
}

void* __wrap_malloc(size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __real_malloc(size);
}
}
