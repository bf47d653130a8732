#include "core/random.h"

#include <cstdlib>

namespace {
RandomSource g_source = nullptr;
}

i32 EngineRandom()
{
    i32 v = g_source ? g_source() : std::rand();
    return v & 0x7FFFFFFF;  // the callers take remainders of it
}

void SetRandomSource(RandomSource source) { g_source = source; }
