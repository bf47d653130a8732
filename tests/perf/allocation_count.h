// Counts the allocations of a performance program. Engine allocations go through calloc;
// the program is linked with --wrap=calloc, --wrap=malloc and --wrap=realloc, and includes
// this header once. The replaced operator new goes through the wrapped malloc, so that
// containers inside the shared C++ library are counted too (their own malloc calls are
// not: a shared library's calls are not wrapped).
#pragma once
#include <atomic>
#include <cstdlib>
#include <new>

extern "C" {
void* __real_calloc(size_t count, size_t size);
void* __real_malloc(size_t size);
void* __real_realloc(void* block, size_t size);
}

inline std::atomic<long> g_allocations{0};
// This thread's allocations: a program whose libraries run threads of their own (the GL
// driver, the sound mixer) reads the main thread's.
inline thread_local long t_allocations = 0;

inline void CountAllocation()
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    ++t_allocations;
}

extern "C" {
void* __wrap_calloc(size_t count, size_t size)
{
    CountAllocation();
    return __real_calloc(count, size);
}

void* __wrap_malloc(size_t size)
{
    CountAllocation();
    return __real_malloc(size);
}

void* __wrap_realloc(void* block, size_t size)
{
    CountAllocation();
    return __real_realloc(block, size);
}
}

// The other forms of new in the shared library call this one; the deletes free (kept out
// of line: inlined, the compiler takes malloc and free for a mismatch with new).
[[gnu::noinline]] void* operator new(std::size_t size)
{
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept { std::free(block); }
